// The "Combobox" class: drop-down lists and drop-down combo boxes with their own edit field,
// the drop-down list as a popup window, and the internal class of that popup.
#pragma once

#include "platform/Windows.h"

namespace controls {

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DropDownListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class name of the drop-down list's popup window.
inline constexpr const char* kDropDownListClass = "ComboLBox";

// The popup window that shows the list of `combo` (null before the list first opens).
HWND DropDownListOf(HWND combo);
// The combo box's edit field (null for a drop-down list).
HWND ComboEditOf(HWND combo);

// The edit field of a drop-down combo box gained or lost the focus; `other` is the window
// that lost or gains it.
void ComboEditFocusChanged(HWND combo, bool focused, HWND other);

}  // namespace controls
