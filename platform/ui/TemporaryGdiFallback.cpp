// Temporary: stands in for the X11 backend's factory until the X11 display code provides it.
// The real definition replaces this weak one at link time; this file goes once it exists.
#include "platform/ui/DisplayBackend.h"

__attribute__((weak)) std::unique_ptr<DisplayBackend> CreateX11Backend() {
  return nullptr;
}
