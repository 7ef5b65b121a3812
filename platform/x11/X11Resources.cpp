// Reading the screen density from the server's resource database, through the X resource
// manager so that the entry is matched as every other X program matches it.
#include "platform/x11/X11Resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

double XftDpiFromResources(const char* resources) {
  if (!resources || !*resources) return 0;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return 0;
  double dpi = 0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    // The number as written, whatever the locale's decimal mark: "192", "192.0", " 96".
    std::string text(value.addr, value.size);
    std::size_t start = text.find_first_not_of(" \t");
    double parsed = 0;
    if (start != std::string::npos) {
      auto [stop, error] = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
      if (error == std::errc() && std::isfinite(parsed) && parsed > 0) dpi = parsed;
    }
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace platform
