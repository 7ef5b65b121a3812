// The "Edit" class: single and multi-line entry fields with caret, selection, clipboard,
// single-level undo, text limit, digits-only and right-aligned kinds.
#pragma once

#include "platform/Windows.h"

namespace controls {

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes `edit` the edit field of a drop-down combo box: the keys that belong to the combo box
// (Up, Down, Page Up, Page Down, F4, Alt+Up/Down, and Enter and Escape while the list is open)
// go on to `combo`.
void AttachEditToCombo(HWND edit, HWND combo);

}  // namespace controls
