// The whole factor by which windows are drawn on a high-density screen, where it comes from,
// and the mapping of device pixels back to the units the window manager works in.
#pragma once

namespace platform {

// Beyond four times, a window of the console's size no longer fits the largest screens.
constexpr int MaxDisplayScale = 4;

// The factor the screen asks for. The first of these that says something decides:
//   1. ZAVIX_SCALE: this program's own setting, a whole number from 1 to MaxDisplayScale;
//   2. GDK_SCALE: the desktop's whole-number setting for every program, the same range;
//   3. the screen's density, Xft.dpi: 144 or more gives 2, 240 or more gives 3, below 144 or
//      none (0) gives 1.
// A setting that is not such a number (empty, "0", "1.5", "auto", "9") says nothing, so the
// next one decides.
int ChooseDisplayScale(const char* zavixScale, const char* gdkScale, double xftDpi);

// The installed backend's factor; 1 without a backend.
int DisplayScale();

// A device pixel's unit: rounds down, also left of and above the origin, so that every device
// pixel of a unit lands on that unit and a pixel just outside a window stays outside it.
constexpr int UnitFromPixel(int pixel, int scale) {
  if (scale <= 1) return pixel;
  return pixel >= 0 ? pixel / scale : -((-pixel + scale - 1) / scale);
}

}  // namespace platform
