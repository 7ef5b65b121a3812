// A function of a library loaded with LoadLibraryA, as the pointer type it has.
#pragma once

#include "platform/WinBase.h"

namespace platform {

// Sets `pointer` to the library's function of that name, null when it has none; true when it was
// found. The address goes through the generic function type, which stands for any, so the cast
// to the function's own type is one the compiler takes without a word.
template <typename Function>
bool BindFunction(HMODULE library, const char* name, Function& pointer) {
  using Generic = void (*)();
  pointer = reinterpret_cast<Function>(reinterpret_cast<Generic>(GetProcAddress(library, name)));
  return pointer != nullptr;
}

}  // namespace platform
