// framework_demo: shows the demonstration window on the display and runs until it is closed.
#include <cstdio>

#include "platform/start/DisplayStart.h"
#include "tests/framework/DemoWindow.h"

namespace {
DemoApplication demo;
}

int main() {
  StartFramework();
  InitCommonControls();
  if (!platform::StartDisplay()) {
    std::fprintf(stderr, "framework_demo: no display (is DISPLAY set?)\n");
    return 1;
  }
  demo.Report = [](const std::string& what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
  };
  demo.Init("Framework demo");
  if (demo.MainWindow == nullptr) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  demo.Run();
  demo.Done();
  return 0;
}
