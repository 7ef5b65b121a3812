// The application object: making the main window, the message loop and its order, idle work,
// the keyboard filters, and the closing path.
#include <functional>

#include "platform/ui/Clock.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// A main window whose WM_CREATE refuses creation.
class RefusingWindow : public Window {
 public:
  using Window::Window;
  // A result of -1 from WM_CREATE makes the window creation fail, which is how tests reach the
  // failure path of Init and CreateOrFree.
  void OnCreate(WindowMessage& msg) override { msg.Result = -1; }
};

// An application whose window and idle behaviour are set through fields. The fields that choose
// the main window must be set before Init, since NewMainWindow reads them when it is called.
class TestApplication : public Application {
 public:
  EventLog* Log = nullptr;
  bool RefuseCreation = false;
  bool KeyboardMain = false;  // the main window gets KeyboardHandling
  int IdleCalls = 0;
  // OnIdle's answer, and what it does at each call.
  bool IdleAnswer = false;
  std::function<void(int)> IdleWork;

  void NewMainWindow() override {
    if (RefuseCreation) {
      MainWindow = new RefusingWindow(nullptr, Name);
    } else {
      MainWindow = new ProbeWindow(nullptr, Name, Log);
      if (KeyboardMain) MainWindow->EnableKeyboardHandling();
    }
  }
  bool OnIdle() override {
    // Counted before the work runs, so IdleWork sees 1 on the first call.
    ++IdleCalls;
    if (IdleWork) IdleWork(IdleCalls);
    return IdleAnswer;
  }
};

class ApplicationTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Test.Log = &Log;
    platform::SetIdleHook([this] {
      // A loop about to block: counted, and the loop is ended so that no test can hang.
      ++Waits;
      // The quit is posted at the first wait by default. A test that clears StopWhenWaiting
      // expects the loop to end by itself, and the limit of 1000 waits is then the backstop.
      if (StopWhenWaiting || Waits > 1000) PostQuitMessage(5);
      return true;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be removed before the fixture is destroyed.
    platform::SetIdleHook({});
    // Null when the test never made a window, when creation was refused, or when closing the
    // window already freed it.
    if (Test.MainWindow != nullptr) Test.MainWindow->Free();
    FrameworkTest::TearDown();
  }

  TestApplication Test;
  int Waits = 0;
  bool StopWhenWaiting = true;
};

TEST_F(ApplicationTest, InitMakesCreatesAndShowsTheMainWindow) {
  const char* name = "Demo title";
  Test.Init(name);
  EXPECT_EQ(Test.Name, name) << "the text itself, not a copy";
  EXPECT_EQ(TheApplication, &Test);
  ASSERT_NE(Test.MainWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(Test.MainWindow->Handle));
  char title[32] = {};
  GetWindowTextA(Test.MainWindow->Handle, title, sizeof title);
  EXPECT_STREQ(title, "Demo title");
}

TEST_F(ApplicationTest, AMainWindowThatCannotBeCreatedIsFreedAndRunReturnsAtOnce) {
  Test.RefuseCreation = true;
  const auto before = platform::TopLevelWindows().size();
  Test.Init("refused");
  EXPECT_EQ(Test.MainWindow, nullptr);
  EXPECT_EQ(platform::TopLevelWindows().size(), before) << "nothing on screen";
  Test.Run();
  EXPECT_EQ(Waits, 0) << "Run did not loop";
  EXPECT_FALSE(Test.QuitReceived);
}

TEST_F(ApplicationTest, MessagesBeforeTheQuitAreHandledAndThoseBehindItAreNot) {
  Test.Init("queue");
  // The cast holds because RefuseCreation is false, so NewMainWindow made a ProbeWindow.
  auto* main = static_cast<ProbeWindow*>(Test.MainWindow);
  PostMessageA(main->Handle, WM_USER + 1, 0, 0);
  // The quit keeps its place between the two posted messages, so the first is handled and the
  // second is not.
  PostQuitMessage(0);
  PostMessageA(main->Handle, WM_USER + 2, 0, 0);
  Test.Run();
  EXPECT_TRUE(Test.QuitReceived);
  EXPECT_TRUE(main->Saw(WM_USER + 1));
  EXPECT_FALSE(main->Saw(WM_USER + 2));
}

TEST_F(ApplicationTest, IdleWorkThatAsksAgainNeverWaits) {
  Test.Init("idle");
  Test.IdleAnswer = true;
  // The fifth idle call posts the quit. An idle answer of true must bring the next call without a
  // wait, so the hook never counts one.
  Test.IdleWork = [](int call) {
    if (call == 5) PostQuitMessage(0);
  };
  Test.Run();
  EXPECT_EQ(Test.IdleCalls, 5);
  EXPECT_EQ(Waits, 0);
}

TEST_F(ApplicationTest, WithoutIdleWorkTheLoopWaits) {
  Test.Init("wait");
  Test.Run();
  EXPECT_GE(Test.IdleCalls, 1);
  EXPECT_GE(Waits, 1) << "blocked in WaitMessage after an empty check";
}

TEST_F(ApplicationTest, ClosingTheMainWindowEndsTheLoop) {
  Test.Init("close");
  auto* button = new ProbeButton(Test.MainWindow, "button", 5, 5, 3, &Log);
  ASSERT_TRUE(button->Create());
  // The quit must now come from closing the window, not from the idle hook.
  StopWhenWaiting = false;
  // Kept aside because MainWindow is null once the window has closed.
  HWND handle = Test.MainWindow->Handle;
  PostMessageA(handle, WM_CLOSE, 0, 0);
  Test.Run();
  EXPECT_TRUE(Test.QuitReceived);
  EXPECT_EQ(Test.MainWindow, nullptr);
  EXPECT_FALSE(IsWindow(handle));
  // The test never frees the button; closing its parent must do that.
  EXPECT_TRUE(Logged("button Done"));
  Test.Done();
}

TEST_F(ApplicationTest, DialogKeysOfTheActiveMainWindowAreConsumed) {
  Test.KeyboardMain = true;
  Test.Init("keys");
  WindowObject* main = Test.MainWindow;
  auto* a = new ProbeButton(main, "a", 5, 5, 1, &Log);
  auto* b = new ProbeButton(main, "b", 5, 40, 2, &Log);
  ASSERT_TRUE(a->Create());
  ASSERT_TRUE(b->Create());
  platform::PumpPending();
  EXPECT_EQ(Test.KeyboardWindow, main) << "shown and activated";
  SetFocus(a->Handle);
  // Drops what creation and focus changes produced, so that only messages from the Tab press
  // onward are checked.
  a->Messages.clear();

  PostMessageA(a->Handle, WM_KEYDOWN, VK_TAB, 0);
  MSG message;
  ASSERT_TRUE(Test.PumpMessage(message));
  EXPECT_EQ(GetFocus(), b->Handle) << "Tab moved the focus";
  for (UINT m : a->Messages) EXPECT_NE(m, WM_KEYDOWN) << "consumed, not dispatched";

  // The message still holds the Tab press just consumed; neither filter may claim it.
  EXPECT_FALSE(Test.TranslateMdiKeys(message)) << "no MDI client";
  EXPECT_FALSE(Test.TranslateAccelerators(message)) << "no accelerator table";
  platform::PumpPending();
  EXPECT_FALSE(Test.PumpMessage(message)) << "the queue is empty";

  platform::InjectActivate(main->Handle, false);
  platform::PumpPending();
  EXPECT_EQ(Test.KeyboardWindow, nullptr);
}

TEST_F(ApplicationTest, CreateOrFreeKeepsNullAndFreesWhatFails) {
  EXPECT_EQ(Test.CreateOrFree(nullptr), nullptr);
  auto* refusing = new RefusingWindow(nullptr, "refusing");
  // The refused window has been freed by this call, so the pointer must not be used again.
  EXPECT_EQ(Test.CreateOrFree(refusing), nullptr);
  auto* fine = new ProbeWindow(nullptr, "fine", &Log);
  EXPECT_EQ(Test.CreateOrFree(fine), fine);
  // This window was not stored as MainWindow, so TearDown would not free it.
  fine->Free();
  EXPECT_TRUE(Test.CanClose()) << "without a main window";
}

}  // namespace
