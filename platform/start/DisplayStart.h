// The start of the windowing part of the platform: it chooses the display backend and registers
// the predefined control classes. It sits above the window manager, the controls and the X11
// backend, so that the window manager knows neither of them.
#pragma once

namespace platform {

// X11 when DISPLAY is set and the display opens; false otherwise (nothing installed). The
// predefined classes are registered either way.
bool StartDisplay();
// The headless backend: surfaces in memory only, `scale` device pixels per unit (1 to
// MaxDisplayScale), as on a high-density screen. Registers the predefined classes.
void StartHeadless(int scale = 1);

}  // namespace platform
