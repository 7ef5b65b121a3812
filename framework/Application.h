// The application object: makes and shows the main window, runs the message loop until the
// quit message, filters keyboard messages for the active dialog-style window and runs modal
// dialogs for the windows.
#pragma once

#include "framework/WindowObject.h"
#include "platform/Windows.h"

class DialogObject;

class Application {
 public:
  const char* Name = nullptr;  // not owned
  WindowObject* MainWindow = nullptr;
  WindowObject* KeyboardWindow = nullptr;
  WindowObject* MdiClient = nullptr;
  HACCEL AcceleratorTable = nullptr;
  bool QuitReceived = false;

  // The fields start cleared; the program's object is allocated statically.
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application() = default;

  // Name kept, TheApplication = this, then OpenMainWindow with the derived type in force (so
  // this is an operation of its own, not the constructor).
  void Init(const char* name);

  // ---- virtual operations, in slot order ----
  virtual void Done();
  virtual void OpenMainWindow();
  virtual void NewMainWindow();
  virtual bool OnIdle();
  virtual bool CanClose();

  // ---- operations that are not virtual ----
  void Run();
  bool PumpMessage(MSG& message);
  bool FilterMessage(MSG& message);
  bool TranslateMdiKeys(MSG& message);
  bool TranslateAccelerators(MSG& message);
  bool HandleDialogKeys(MSG& message);
  void SetKeyboardWindow(WindowObject* window) { KeyboardWindow = window; }
  WindowObject* CreateOrFree(WindowObject* window);
  // Runs the dialog modally and frees it whatever the outcome; 2 (IDCANCEL) for null.
  int RunDialog(DialogObject* dialog);
};
