// The program's own module, whose handle is fixed and non-null (resources are found by id in
// it), and shared libraries loaded on demand.
#include <dlfcn.h>

#include "platform/WinBase.h"

namespace {
// The handle is the address of this anchor, so it is unique to the program and never null.
const char moduleAnchor = 0;

HMODULE OwnModule() {
  return reinterpret_cast<HMODULE>(const_cast<char*>(&moduleAnchor));
}
}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName != nullptr) {
    // A loaded library is known by the handle LoadLibraryA gave, never by its name.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return OwnModule();
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(library);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module == nullptr || module == OwnModule() || procName == nullptr) {
    SetLastError(module == nullptr || procName == nullptr ? ERROR_INVALID_HANDLE
                                                          : ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(module, procName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The program's own module stays for as long as it runs.
  if (module == OwnModule()) return TRUE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}
