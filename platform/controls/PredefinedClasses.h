// The predefined window classes "Button", "Static", "Edit", "Listbox" and "Combobox".
#pragma once

// Registers the predefined classes once; later calls do nothing. The start of the display calls
// it (and InitCommonControls), so the window manager finds them by name without knowing them.
void RegisterPredefinedClasses();
