// zavix-config: the configuration console's program.
#include <cstdio>

#include "console/ConsoleApplication.h"
#include "framework/WindowObject.h"
#include "platform/Windows.h"
#include "platform/ui/DisplayBackend.h"
#include "resources/ConsoleResources.h"

namespace {

ConsoleApplication TheConsole;

}  // namespace

int main() {
  StartFramework();
  InitCommonControls();
  RegisterConsoleResources();
  if (!platform::StartDisplay()) {
    std::fprintf(stderr,
                 "zavix-config: no display. The console is a desktop program: start it in a "
                 "graphical session (DISPLAY must name an X server).\n");
    return 1;
  }
  TheConsole.Init("ZAVIX Config");
  TheConsole.Run();
  TheConsole.Done();
  return 0;
}
