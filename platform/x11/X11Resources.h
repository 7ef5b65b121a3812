// The X resources the display backend reads from the server: the screen density that decides
// the scale of the program's windows.
#pragma once

namespace platform {

// Xft.dpi from a resource database in its text form (the RESOURCE_MANAGER property of the root
// window that xrdb sets, "Xft.dpi:\t192\n..."); 0 when it is missing or not a positive number.
double XftDpiFromResources(const char* resources);

}  // namespace platform
