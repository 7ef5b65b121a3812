// zavix-config: the configuration console's program.
#include <cstdio>
#include <string>

#include "console/CommandLine.h"
#include "console/ConsoleApplication.h"
#include "console/MainWindow.h"
#include "console/StatusBar.h"
#include "framework/WindowObject.h"
#include "link/FrameLog.h"
#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/DisplayScale.h"
#include "resources/ConsoleResources.h"

namespace {

ConsoleApplication TheConsole;

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer before anything of the window system starts.
  std::string message;
  bool toStdout = false;
  const int status = ParseCommandLine(argc, argv, TheConsole.Options, message, toStdout);
  if (status >= 0) {
    std::fputs(message.c_str(), toStdout ? stdout : stderr);
    return status;
  }
  if (!TheConsole.Options.LogFile.empty() && !FrameLog().Open(TheConsole.Options.LogFile.c_str())) {
    std::fprintf(stderr, "zavix-config: do souboru záznamu '%s' nelze zapisovat\n",
                 TheConsole.Options.LogFile.c_str());
    return 2;
  }
  StartFramework();
  InitCommonControls();
  RegisterConsoleResources();
  // On a dense screen the window is drawn larger only as far as it still fits the screen.
  platform::SetLargestWindowSize({MainWindowWidth, MainWindowHeight + StatusBar::Height});
  if (!platform::StartDisplay()) {
    std::fprintf(stderr,
                 "zavix-config: není displej. Konzole je program pro pracovní plochu: spusťte ji "
                 "v grafickém sezení (DISPLAY musí jmenovat X server).\n");
    return 1;
  }
  TheConsole.Init("ZAVIX Config");
  TheConsole.Run();
  TheConsole.Done();
  return 0;
}
