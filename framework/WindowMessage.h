// One delivered message as the window objects see it: built on the stack by the entry that
// received it and passed by reference to every handler.
#pragma once

#include "platform/Windows.h"

struct WindowMessage {
  HWND Handle = nullptr;
  UINT Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  // What goes back to the caller; a handler that neither sets it nor asks for default
  // processing answers 1.
  LRESULT Result = 1;
};
