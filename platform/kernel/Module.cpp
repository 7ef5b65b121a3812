// The program's one module: its handle is fixed and non-null; resources are found by id in it.
#include "platform/WinBase.h"

namespace {
// The handle is the address of this anchor, so it is unique to the program and never null.
const char moduleAnchor = 0;
}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName != nullptr) {
    // No other module is loaded by name.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(const_cast<char*>(&moduleAnchor));
}
