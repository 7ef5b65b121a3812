// The whole factor by which windows are drawn on a high-density screen, where it comes from,
// and the mapping of device pixels back to the units the window manager works in.
#pragma once

namespace platform {

// Beyond four times, a window of the console's size no longer fits the largest screens.
constexpr int MaxDisplayScale = 4;

struct ScreenSize {
  int Width = 0;
  int Height = 0;
};

// The factor the screen asks for. The first of these that says something decides:
//   1. ZAVIX_SCALE: this program's own setting, a whole number from 1 to MaxDisplayScale;
//   2. GDK_SCALE: the desktop's whole-number setting for every program, the same range;
//   3. the screen's density, Xft.dpi: 144 or more gives 2, 240 or more gives 3, below 144 or
//      none (0) gives 1.
// A setting that is not such a number (empty, "0", "1.5", "auto", "9") says nothing, so the
// next one decides. A factor from the desktop (2 or 3) is lowered to the largest one at which a
// window of `window` units fits the work area of `workArea` device pixels, never below 1: a
// window taller than the screen hides its bottom edge. The program's own setting is taken as it
// is. A window or work area of no size asks for no fit.
int ChooseDisplayScale(const char* zavixScale, const char* gdkScale, double xftDpi,
                       ScreenSize window = {}, ScreenSize workArea = {});

// The size in units of the largest window the program shows, its frame included (the console's
// main window): the backend fits the factor to it. Set before the display starts; 0 x 0, the
// default, asks for no fit.
void SetLargestWindowSize(ScreenSize window);
ScreenSize LargestWindowSize();

// The installed backend's factor; 1 without a backend.
int DisplayScale();

// A device pixel's unit: rounds down, also left of and above the origin, so that every device
// pixel of a unit lands on that unit and a pixel just outside a window stays outside it.
constexpr int UnitFromPixel(int pixel, int scale) {
  if (scale <= 1) return pixel;
  return pixel >= 0 ? pixel / scale : -((-pixel + scale - 1) / scale);
}

}  // namespace platform
