// The choice of the display's whole scale factor from the program's and the desktop's settings.
#include "platform/ui/DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/ui/DisplayBackend.h"

namespace platform {
namespace {

// The setting as a factor, or 0 when it is not a whole number in range.
int FactorOf(const char* setting) {
  if (!setting || !*setting) return 0;
  const char* end = setting + std::strlen(setting);
  int value = 0;
  auto [stop, error] = std::from_chars(setting, end, value);
  if (error != std::errc() || stop != end || value < 1 || value > MaxDisplayScale) return 0;
  return value;
}

}  // namespace

int ChooseDisplayScale(const char* zavixScale, const char* gdkScale, double xftDpi,
                       ScreenSize window, ScreenSize workArea) {
  if (int own = FactorOf(zavixScale)) return own;
  int factor = FactorOf(gdkScale);
  if (factor == 0) factor = xftDpi >= 240 ? 3 : xftDpi >= 144 ? 2 : 1;
  const bool fit =
      window.Width > 0 && window.Height > 0 && workArea.Width > 0 && workArea.Height > 0;
  while (fit && factor > 1 &&
         (window.Width * factor > workArea.Width || window.Height * factor > workArea.Height)) {
    --factor;
  }
  return factor;
}

namespace {
ScreenSize largestWindow;
}  // namespace

void SetLargestWindowSize(ScreenSize window) {
  largestWindow = window;
}

ScreenSize LargestWindowSize() {
  return largestWindow;
}

int DisplayScale() {
  DisplayBackend* backend = CurrentDisplayBackend();
  return backend ? std::clamp(backend->ScaleFactor(), 1, MaxDisplayScale) : 1;
}

}  // namespace platform
