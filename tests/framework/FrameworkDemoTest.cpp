// The demonstration window headless: every control kind bound to its object, and the routed
// notifications doing their work when the buttons are clicked.
#include <unistd.h>

#include <cstdlib>

#include "tests/framework/DemoWindow.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Initialises a DemoApplication, drives its window with synthetic clicks and reads the outcome
// back from window texts and check states. The steps of the one test build on each other: the two
// counting clicks must come before the copy, which overwrites the same value field. The test ends
// by closing the window itself, so TearDown frees the window only when it is still there.
class FrameworkDemoTest : public FrameworkTest {
 protected:
  void TearDown() override {
    // Demo is separate from the fixture's App, so the base TearDown does not free this window;
    // freeing it first lets the base drain any messages left behind.
    if (Demo.MainWindow != nullptr) Demo.MainWindow->Free();
    FrameworkTest::TearDown();
  }
  static std::string TextOf(HWND handle) {
    char text[64] = {};
    GetWindowTextA(handle, text, sizeof text);
    return text;
  }
  // A click in the middle of a control, in the main window's client coordinates.
  void Click(Window* control) {
    platform::ClickAt(Demo.MainWindow->Handle,
                      control->Attributes.X + control->Attributes.Width / 2,
                      control->Attributes.Y + control->Attributes.Height / 2);
  }
  DemoApplication Demo;
};

TEST_F(FrameworkDemoTest, EveryControlKindIsBoundAndWorks) {
  Demo.Init("Framework demo");
  auto* window = static_cast<DemoWindow*>(Demo.MainWindow);
  ASSERT_NE(window, nullptr);
  Window* controls[] = {window->Group,  window->Count, window->Check,  window->RadioA,
                        window->RadioB, window->Label, window->Edit,   window->List,
                        window->Combo,  window->Value, window->Number, window->CopyNumber};
  for (Window* control : controls) {
    ASSERT_NE(control->Handle, nullptr) << control->GetClassName();
    EXPECT_EQ(ObjectFromHandle(control->Handle), control) << control->GetClassName();
  }
  EXPECT_EQ(TextOf(window->Value->Handle), "0");
  Click(window->Count);
  Click(window->Count);
  EXPECT_EQ(TextOf(window->Value->Handle), "2");

  Click(window->RadioB);
  EXPECT_EQ(window->RadioB->GetCheck(), 1);
  EXPECT_EQ(window->RadioA->GetCheck(), 0) << "one group";
  Click(window->Check);
  EXPECT_EQ(window->Check->GetCheck(), 1);

  // Indexes count from zero in sorted order, so 1 picks Pt 100.
  window->List->SetSelIndex(1);
  window->Number->SetText("3.14159");
  Click(window->CopyNumber);
  EXPECT_EQ(TextOf(window->Value->Handle), "3.14");
  EXPECT_EQ(TextOf(window->Label->Handle), "Pt 100") << "sorted list: Ni 1000, Pt 100, Pt 1000";

  char path[] = "/tmp/framework-demo-XXXXXX.png";
  // The 4 is the length of ".png", which mkstemps keeps behind the replaced X's.
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(platform::SaveScreenshot(window->Handle, path));
  unlink(path);

  // Copied before the close, since the window object must not be used afterwards.
  HWND handle = window->Handle;
  platform::InjectClose(handle);
  platform::PumpPending();
  EXPECT_EQ(Demo.MainWindow, nullptr);
  EXPECT_FALSE(IsWindow(handle));
}

}  // namespace
