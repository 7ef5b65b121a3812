// The predefined window classes "Button", "Static", "Edit", "Listbox" and "Combobox".
#pragma once

// Registers the predefined classes once; later calls do nothing. The window manager calls it
// before it looks up any class by name.
void RegisterPredefinedClasses();
