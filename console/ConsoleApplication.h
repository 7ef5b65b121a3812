// The console's application type: its main window is the MainWindow.
#pragma once

#include "console/CommandLine.h"
#include "framework/Application.h"

class ConsoleApplication : public Application {
 public:
  // What the command line asked for; the main window takes it when it is made.
  ConsoleOptions Options;

  void NewMainWindow() override;
};
