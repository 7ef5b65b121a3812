// The "Static" class: left, centred and right-aligned text, coloured by its parent.
#pragma once

#include "platform/Windows.h"

namespace controls {

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace controls
