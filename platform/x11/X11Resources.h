// The X resources the display backend reads from the server: the screen density that decides
// the scale of the program's windows.
#pragma once

#include <X11/Xlib.h>

namespace platform {

// Xft.dpi from a resource database in its text form (the RESOURCE_MANAGER property of the root
// window that xrdb sets, "Xft.dpi:\t192\n..."); 0 when it is missing or not a positive number.
double XftDpiFromResources(const char* resources);

// The scale for this display: the program's and the desktop's settings from the environment,
// else the server's Xft.dpi (see ChooseDisplayScale).
int DisplayScaleFor(Display* display);

}  // namespace platform
