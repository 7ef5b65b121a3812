// Shared pieces of the framework tests: the headless platform started once, an application
// object per test, and window and control types that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Window.h"
#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

// What the probes saw, in order: "name Operation" or "name Operation id".
using EventLog = std::vector<std::string>;

// A window that records its dispatched messages, the routed calls and its finalisation, and
// whose close question the test answers.
class ProbeWindow : public Window {
 public:
  ProbeWindow(WindowObject* parent, const char* name, EventLog* log)
      : Window(parent, name), Name(name), Log(log) {}

  std::string Name;
  EventLog* Log;
  std::vector<UINT> Messages;
  bool AllowClose = true;

  void Dispatch(WindowMessage& msg) override {
    Messages.push_back(msg.Message);
    Window::Dispatch(msg);
  }
  void Command(WindowMessage& msg, UINT id) override {
    Record("Command " + std::to_string(id));
    Window::Command(msg, id);
  }
  void ChildNotify(WindowMessage& msg, UINT id) override {
    Record("ChildNotify " + std::to_string(id));
    Window::ChildNotify(msg, id);
  }
  bool CanClose() override { return AllowClose && Window::CanClose(); }
  void OnDestroy(WindowMessage& msg) override {
    Record("OnDestroy");
    Window::OnDestroy(msg);
  }
  void Done() override {
    Record("Done");
    Window::Done();
  }
  bool Saw(UINT message) const {
    for (UINT m : Messages) {
      if (m == message) return true;
    }
    return false;
  }

 private:
  void Record(const std::string& what) { Log->push_back(Name + " " + what); }
};

// A push button that records its notifications and its finalisation.
class ProbeButton : public Button {
 public:
  ProbeButton(WindowObject* parent, const char* name, int x, int y, int id, EventLog* log)
      : Button(parent, name, x, y, 80, 24, id), Name(name), Log(log) {}

  std::string Name;
  EventLog* Log;
  std::vector<UINT> Messages;

  void Dispatch(WindowMessage& msg) override {
    Messages.push_back(msg.Message);
    Button::Dispatch(msg);
  }
  void OnDestroy(WindowMessage& msg) override {
    Log->push_back(Name + " OnDestroy");
    Button::OnDestroy(msg);
  }
  void Done() override {
    Log->push_back(Name + " Done");
    Button::Done();
  }
};

// Starts the headless platform once; gives each test an application object that is the
// TheApplication, and cleans up whatever a test left: windows, queued messages.
class FrameworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::StartHeadless();
    StartFramework();
  }

  void SetUp() override { TheApplication = &App; }

  void TearDown() override {
    if (App.MainWindow != nullptr) App.MainWindow->Free();
    DrainQueue();
    TheApplication = nullptr;
  }

  // A child ProbeWindow with its window, at the parent's client origin.
  ProbeWindow* MakeChild(WindowObject* parent, const char* name) {
    auto* child = new ProbeWindow(parent, name, &Log);
    child->Attributes.X = 0;
    child->Attributes.Y = 0;
    child->Attributes.Width = 60;
    child->Attributes.Height = 60;
    EXPECT_TRUE(child->Create());
    return child;
  }

  // A shown top-level ProbeWindow made the Application's main window.
  ProbeWindow* MakeMainWindow(const char* name = "main") {
    auto* window = new ProbeWindow(nullptr, name, &Log);
    window->Attributes.X = 10;
    window->Attributes.Y = 10;
    window->Attributes.Width = 400;
    window->Attributes.Height = 300;
    App.MainWindow = window;
    EXPECT_TRUE(window->Create());
    window->Show(SW_SHOWNORMAL);
    return window;
  }

  // Removes every queued message; answers the exit code of a WM_QUIT among them, or -1.
  static int DrainQueue() {
    int quitCode = -1;
    MSG message;
    for (int guard = 0; guard < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
         ++guard) {
      if (message.message == WM_QUIT) quitCode = static_cast<int>(message.wParam);
    }
    return quitCode;
  }

  bool Logged(const std::string& event) const {
    for (const std::string& e : Log) {
      if (e == event) return true;
    }
    return false;
  }

  Application App;
  EventLog Log;
};
