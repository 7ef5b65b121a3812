// The application object: start-up of the main window, the message loop and its three
// keyboard filters, and running modal dialogs for the windows.
#include "framework/Application.h"

#include "framework/DialogObject.h"
#include "framework/Window.h"

// Brings up the main window and then feeds messages to the program's windows until WM_QUIT
// arrives. Init has to come before Run, which returns at once if no main window could be made. Run
// calls PumpMessage for one message at a time, and a message is translated and dispatched only
// when no keyboard filter has taken it.
void Application::Init(const char* name) {
  MainWindow = nullptr;
  KeyboardWindow = nullptr;
  MdiClient = nullptr;
  AcceleratorTable = nullptr;
  QuitReceived = false;
  Name = name;
  TheApplication = this;
  StartFramework();
  OpenMainWindow();
}

void Application::Done() {}

// NewMainWindow only constructs the object, so a derived application can supply its own window
// there; creating and showing it stay here. MainWindow ends up null if creation fails.
void Application::OpenMainWindow() {
  NewMainWindow();
  MainWindow = CreateOrFree(MainWindow);
  if (MainWindow != nullptr) MainWindow->Show(SW_SHOWNORMAL);
}

void Application::NewMainWindow() {
  MainWindow = new Window(nullptr, Name);
}

// False lets Run sleep in WaitMessage until something arrives; an override that returns true is
// called again whenever the queue is empty.
bool Application::OnIdle() {
  return false;
}

bool Application::CanClose() {
  return MainWindow == nullptr || MainWindow->CanClose();
}

void Application::Run() {
  if (MainWindow == nullptr) return;
  MSG message;
  do {
    if (!PumpMessage(message) && !OnIdle()) WaitMessage();
  } while (!QuitReceived);
}

bool Application::PumpMessage(MSG& message) {
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  // PeekMessageA returns nonzero for WM_QUIT too, so the message has to be recognised here to end
  // the loop.
  if (message.message == WM_QUIT) {
    QuitReceived = true;
  } else if (!FilterMessage(message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

bool Application::FilterMessage(MSG& message) {
  return TranslateMdiKeys(message) || TranslateAccelerators(message) || HandleDialogKeys(message);
}

bool Application::TranslateMdiKeys(MSG& message) {
  return MdiClient != nullptr && MdiClient->Handle != nullptr &&
         TranslateMDISysAccel(MdiClient->Handle, &message) != 0;
}

bool Application::TranslateAccelerators(MSG& message) {
  return MainWindow != nullptr && MainWindow->Handle != nullptr && AcceleratorTable != nullptr &&
         TranslateAcceleratorA(MainWindow->Handle, AcceleratorTable, &message) != 0;
}

bool Application::HandleDialogKeys(MSG& message) {
  return KeyboardWindow != nullptr && KeyboardWindow->Handle != nullptr &&
         IsDialogMessageA(KeyboardWindow->Handle, &message) != 0;
}

// A window whose Create fails is freed here, so callers must go on with the returned pointer and
// not the one they passed in.
WindowObject* Application::CreateOrFree(WindowObject* window) {
  if (window == nullptr) return nullptr;
  if (!window->Create()) {
    window->Free();
    return nullptr;
  }
  return window;
}

int Application::RunDialog(DialogObject* dialog) {
  if (dialog == nullptr) return IDCANCEL;
  const int result = dialog->Execute();
  dialog->Free();
  return result;
}
