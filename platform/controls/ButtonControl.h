// The "Button" class: push buttons, check boxes, radio buttons and group boxes.
#pragma once

#include "platform/Windows.h"

namespace controls {

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace controls
