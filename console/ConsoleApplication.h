// The console's application type: its main window is the MainWindow.
#pragma once

#include "framework/Application.h"

class ConsoleApplication : public Application {
 public:
  void NewMainWindow() override;
};
