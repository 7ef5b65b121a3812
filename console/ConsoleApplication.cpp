// The console's application type.
#include "console/ConsoleApplication.h"

#include "console/MainWindow.h"

void ConsoleApplication::NewMainWindow() {
  MainWindow = new ::MainWindow(Name);
}
