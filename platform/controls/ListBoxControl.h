// The "Listbox" class.
#pragma once

#include "platform/Windows.h"

namespace controls {

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace controls
