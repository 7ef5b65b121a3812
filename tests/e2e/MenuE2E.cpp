// The menu bar on a real X server, driven with xdotool: a drop-down opened by a click on its
// title and by the keyboard (F10, Alt+letter, arrows, Enter, Esc), an item chosen arriving as
// WM_COMMAND, Ctrl+S through an accelerator, and screenshots of an open drop-down at scale 1
// and 2 in the artifacts folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

class MenuE2E : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    scale = GetParam();
    std::string error;
    session = XvfbSession::Start(1024, 768, &error);
    ASSERT_NE(session, nullptr) << error;
    program = session->Launch({E2E_MENU_DEMO_PATH}, {{"ZAVIX_SCALE", std::to_string(scale)}});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->WaitForOutput("ready\n", 10000)) << program->Output();
    auto found = session->FindWindow("Menu demo");
    ASSERT_TRUE(found);
    window = *found;
    // The bar is on the screen once its titles' black text is.
    ASSERT_TRUE(WaitForInk(window, 0, 0, 60, 19)) << "no menu bar drawn";
  }

  // Waits until the window shows black inside the rectangle (units).
  bool WaitForInk(Window target, int left, int top, int right, int bottom) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      if (auto shown = session->Capture(target)) {
        for (int y = top * scale; y < bottom * scale && y < shown->Height; ++y) {
          for (int x = left * scale; x < right * scale && x < shown->Width; ++x) {
            if (shown->At(x, y) == 0) return true;
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  int scale = 1;
  std::unique_ptr<XvfbSession> session;
  e2e::ChildProcess* program = nullptr;
  Window window = 0;
};

TEST_P(MenuE2E, ByMouseAnItemClickedArrivesAsItsCommand) {
  ASSERT_TRUE(session->Click(window, 12 * scale, 9 * scale));
  ASSERT_TRUE(program->WaitForOutput("init 0\n", 5000)) << program->Output();
  auto popup = session->FindPopup();
  ASSERT_TRUE(popup) << "no drop-down on the screen";
  auto where = session->Geometry(*popup);
  auto bar = session->Geometry(window);
  ASSERT_TRUE(where && bar);
  EXPECT_EQ(where->Y, bar->Y + 19 * scale) << "the drop-down opens under the bar";
  ASSERT_TRUE(WaitForInk(*popup, 0, 0, 200, 60));
  // The pointer over the first item lights it.
  ASSERT_TRUE(session->MoveMouse(*popup, 30 * scale, 10 * scale));
  ASSERT_TRUE(session->WaitForPixel(*popup, 5 * scale, 10 * scale, 0x000080));
  EXPECT_TRUE(session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/menu-dropdown-scale" +
                                        std::to_string(scale) + ".png"));
  ASSERT_TRUE(session->Click(*popup, 30 * scale, 10 * scale));
  ASSERT_TRUE(program->WaitForOutput("command 101 0\n", 5000)) << program->Output();

  // A click outside an open drop-down closes it without a command: the next Down is the
  // window's and opens nothing, and Ctrl+S is the accelerator's again (which lets the window
  // grey its item first, as the drop-down would).
  ASSERT_TRUE(session->Click(window, 12 * scale, 9 * scale));
  ASSERT_TRUE(program->WaitForOutput("init 0\ncommand 101 0\ninit 0\n", 5000));
  ASSERT_TRUE(session->Click(window, 200 * scale, 150 * scale));
  ASSERT_TRUE(session->Key("Down"));
  ASSERT_TRUE(session->Key("ctrl+s"));
  ASSERT_TRUE(program->WaitForOutput("command 101 1\n", 5000)) << program->Output();
  EXPECT_EQ(program->Output(),
            "ready\ninit 0\ncommand 101 0\ninit 0\ninit 0\ncommand 101 1\n");
}

TEST_P(MenuE2E, ByKeyboardTheMenuOpensIsSteeredAndChooses) {
  ASSERT_TRUE(session->Key("F10"));
  ASSERT_TRUE(session->Key("Right"));
  ASSERT_TRUE(session->Key("Down"));
  ASSERT_TRUE(program->WaitForOutput("init 1\n", 5000)) << program->Output();
  ASSERT_TRUE(session->Key("Return"));
  ASSERT_TRUE(program->WaitForOutput("command 201 0\n", 5000)) << program->Output();

  // Alt+S opens "Soubor" with its first item lit; Down skips the grey item and the separator.
  ASSERT_TRUE(session->Key("alt+s"));
  ASSERT_TRUE(program->WaitForOutput("init 0\n", 5000)) << program->Output();
  auto popup = session->FindPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(session->WaitForPixel(*popup, 5 * scale, 10 * scale, 0x000080));
  EXPECT_TRUE(session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/menu-keyboard-scale" +
                                        std::to_string(scale) + ".png"));
  ASSERT_TRUE(session->Key("Down"));
  ASSERT_TRUE(session->Key("Return"));
  ASSERT_TRUE(program->WaitForOutput("command 103 0\n", 5000)) << program->Output();

  // Esc closes the drop-down, then the bar; then Ctrl+S is the accelerator's again.
  ASSERT_TRUE(session->Key("alt+n"));
  ASSERT_TRUE(program->WaitForOutput("init 2\n", 5000)) << program->Output();
  ASSERT_TRUE(session->Key("Escape"));
  ASSERT_TRUE(session->Key("Escape"));
  ASSERT_TRUE(session->Key("ctrl+s"));
  ASSERT_TRUE(program->WaitForOutput("command 101 1\n", 5000)) << program->Output();
  EXPECT_EQ(program->OutputLines("command"),
            (std::vector<std::string>{"command 201 0", "command 103 0", "command 101 1"}));
}

INSTANTIATE_TEST_SUITE_P(Scales, MenuE2E, ::testing::Values(1, 2));

}  // namespace
