// The demonstration window as a program of its own, on the X server DISPLAY names.
#include <cstdio>

#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/e2e/DemoWindow.h"

int main() {
  if (!platform::StartDisplay()) {
    std::fprintf(stderr, "demo_window: no X display (set DISPLAY)\n");
    return 1;
  }
  HWND window = demo::CreateDemoWindow();
  if (!window) {
    std::fprintf(stderr, "demo_window: the window could not be created\n");
    return 1;
  }
  platform::PaintAll();
  std::printf("ready\n");
  std::fflush(stdout);
  return demo::RunDemoLoop(window);
}
