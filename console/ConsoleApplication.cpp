// The console's application type.
#include "console/ConsoleApplication.h"

#include "console/MainWindow.h"

// Creates the main window and hands it the options before storing it.
void ConsoleApplication::NewMainWindow() {
  auto* window = new ::MainWindow(Name);
  window->Options = Options;
  MainWindow = window;
}
