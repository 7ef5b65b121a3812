// The demonstration window as its own program on a private Xvfb, driven with xdotool as a
// person would: what the screen shows, clicks, Czech typing, Tab, the drop-down list, the
// modal dialog, the close message, and no CPU use while idle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/e2e/DemoWindow.h"
#include "tests/e2e/XvfbSession.h"

namespace {

using demo::ControlRect;
using e2e::XvfbSession;

POINT Centre(int id) {
  RECT r = ControlRect(id);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class DemoX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = XvfbSession::Start(800, 600, &error);
    ASSERT_NE(session, nullptr) << error;
    program = session->Launch({E2E_DEMO_PATH});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->WaitForOutput("ready\n", 10000)) << program->Output();
    auto found = session->FindWindow(demo::kTitleUtf8);
    ASSERT_TRUE(found) << "no window titled " << demo::kTitleUtf8;
    window = *found;
    // Shown once the fault field's red is on the screen.
    RECT fault = ControlRect(demo::kFaultValue);
    ASSERT_TRUE(session->WaitForPixel(window, fault.left + 4, fault.top + 4, 0xFF0000));
  }
  void Click(int id) {
    POINT p = Centre(id);
    ASSERT_TRUE(session->Click(window, p.x, p.y));
  }
  // The report lines that start with `prefix`, waiting until there are at least `count`.
  std::vector<std::string> WaitForLines(const std::string& prefix, std::size_t count,
                                        int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      auto lines = program->OutputLines(prefix);
      if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::unique_ptr<XvfbSession> session;
  e2e::ChildProcess* program = nullptr;
  Window window = 0;
};

TEST_F(DemoX11, ScreenShowsWhatTheHeadlessSurfaceHolds) {
  auto shown = session->Capture(window);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(session->Screenshot(window, XvfbSession::ArtifactsDir() + "/demo-window.png"));

  // The same window made in this process on the headless backend.
  platform::StartHeadless();
  demo::SetReportSink({});
  HWND local = demo::CreateDemoWindow();
  ASSERT_NE(local, nullptr);
  platform::PaintAll();
  Surface* expected = platform::WindowSurface(local);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(shown->Width, expected->Width) << "the X window is client-sized";
  ASSERT_EQ(shown->Height, expected->Height);
  int different = 0;
  int left = expected->Width, top = expected->Height, right = -1, bottom = -1;
  for (std::size_t i = 0; i < expected->Pixels.size(); ++i) {
    if (shown->Pixels[i] == expected->Pixels[i]) continue;
    ++different;
    const int x = static_cast<int>(i % expected->Width), y = static_cast<int>(i / expected->Width);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  EXPECT_EQ(different, 0) << "pixels that differ between the screen and the surface, within ("
                          << left << ", " << top << ")-(" << right << ", " << bottom << ")";
  DestroyWindow(local);
}

TEST_F(DemoX11, WindowCarriesTitleIconAndFixedSize) {
  std::string title;
  ASSERT_TRUE(session->ReadProperty(window, "_NET_WM_NAME", &title));
  EXPECT_EQ(title, demo::kTitleUtf8) << "Windows-1250 title shown as UTF-8";
  std::vector<long> icon;
  ASSERT_TRUE(session->ReadProperty(window, "_NET_WM_ICON", nullptr, &icon));
  ASSERT_EQ(icon.size(), 2u + 16 * 16);
  EXPECT_EQ(icon[0], 16);
  EXPECT_EQ(icon[1], 16);
  // Format-32 values come back as longs; the pixel is the low 32 bits.
  EXPECT_EQ(static_cast<std::uint32_t>(icon[2]), 0xFFFFFFFFu) << "white border, opaque";
  EXPECT_EQ(static_cast<std::uint32_t>(icon[2 + 17]), 0xFFFF0000u) << "red inside";
  // The size hints: minimum and maximum both the client size, so it cannot be resized.
  std::vector<long> hints;
  ASSERT_TRUE(session->ReadProperty(window, "WM_NORMAL_HINTS", nullptr, &hints));
  ASSERT_GE(hints.size(), 9u);
  auto geometry = session->Geometry(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(hints[5], geometry->Width);
  EXPECT_EQ(hints[6], geometry->Height);
  EXPECT_EQ(hints[7], geometry->Width);
  EXPECT_EQ(hints[8], geometry->Height);
}

TEST_F(DemoX11, ClickOnAButtonNotifiesIt) {
  Click(demo::kPush);
  EXPECT_EQ(WaitForLines("command", 1), std::vector<std::string>{"command 101 0"});
  Click(demo::kUnchecked);
  ASSERT_EQ(WaitForLines("command", 2).size(), 2u);
  EXPECT_EQ(program->OutputLines("command")[1], "command 105 0");
  // The box changed the window's title, and the display shows the new one.
  EXPECT_TRUE(session->FindWindow(demo::kCheckedTitleUtf8, 5000));
  std::string title;
  EXPECT_TRUE(session->ReadProperty(window, "_NET_WM_NAME", &title));
  EXPECT_EQ(title, demo::kCheckedTitleUtf8);
}

TEST_F(DemoX11, TypedCzechLettersArriveAsWindows1250) {
  Click(demo::kEdit);
  ASSERT_FALSE(WaitForLines("focus 113", 1).empty());
  // e, s, c, r, z with caron; y, a, i, e acute; u ring; capital C, R caron; then plain a1.
  ASSERT_TRUE(
      session->Type("\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\xC3\xBD\xC3\xA1\xC3\xAD"
                    "\xC3\xA9\xC5\xAF\xC4\x8C\xC5\x98"
                    "a1"));
  auto edits = WaitForLines("edit", 14);
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.back(), "edit EC9AE8F89EFDE1EDE9F9C8D86131");
  // Accent keys, as a Czech keyboard types d and t with caron: the pair makes one letter.
  ASSERT_TRUE(session->Key("dead_caron d dead_caron T dead_abovering u"));
  edits = WaitForLines("edit", 17);
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.back(), "edit EC9AE8F89EFDE1EDE9F9C8D86131EF8DF9");
  // The repainted edit reaches the screen: its white field now holds black letters.
  RECT edit = ControlRect(demo::kEdit);
  int dark = 0;
  for (int i = 0; i < 40 && dark < 30; ++i) {
    auto shown = session->Capture(window);
    ASSERT_TRUE(shown);
    dark = 0;
    for (int y = edit.top + 3; y < edit.bottom - 3; ++y) {
      for (int x = edit.left + 3; x < edit.right - 3; ++x) dark += shown->At(x, y) == 0x000000;
    }
    if (dark < 30) usleep(50000);
  }
  EXPECT_GE(dark, 30) << "black text pixels in the edit on the screen";
}

TEST_F(DemoX11, TabMovesTheFocusAlongTheTabStops) {
  Click(demo::kEdit);
  ASSERT_EQ(WaitForLines("focus", 1), std::vector<std::string>{"focus 113"});
  ASSERT_TRUE(session->Key("Tab"));
  ASSERT_EQ(WaitForLines("focus", 2).size(), 2u);
  ASSERT_TRUE(session->Key("shift+Tab"));
  auto focus = WaitForLines("focus", 3);
  EXPECT_EQ(focus, (std::vector<std::string>{"focus 113", "focus 115", "focus 113"}));
  // The arrow keys reach the closed drop-down list, which moves its selection.
  ASSERT_TRUE(session->Key("Tab Down Down Up"));
  EXPECT_EQ(WaitForLines("combo", 3),
            (std::vector<std::string>{"combo 1 Beta", "combo 2 Gamma", "combo 1 Beta"}));
  // Keys that arrive as synthetic events count like any others.
  ASSERT_TRUE(session->KeySynthetic(window, "shift+Tab"));
  focus = WaitForLines("focus", 5);
  ASSERT_EQ(focus.size(), 5u);
  EXPECT_EQ(focus.back(), "focus 113");
}

TEST_F(DemoX11, DropDownListOpensShowsItemsAndSelectsOnClick) {
  RECT combo = ControlRect(demo::kDropList);
  ASSERT_TRUE(session->Click(window, (combo.left + combo.right) / 2, combo.top + 10));
  auto popup = session->FindPopup();
  ASSERT_TRUE(popup) << "the list opens as its own window";
  auto list = session->Capture(*popup);
  ASSERT_TRUE(list);
  EXPECT_TRUE(session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/demo-dropdown.png"));
  int highlighted = 0, dark = 0;
  for (std::uint32_t p : list->Pixels) {
    highlighted += p == 0x000080;
    dark += (p >> 16) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
  }
  EXPECT_GT(highlighted, 20) << "the selected item is highlighted";
  EXPECT_GT(dark, 20) << "the other items' text";
  // Three items: the middle of the list is the second one.
  ASSERT_TRUE(session->Click(*popup, list->Width / 2, list->Height / 2));
  EXPECT_EQ(WaitForLines("combo", 1), std::vector<std::string>{"combo 1 Beta"});
  auto gone = session->FindPopup(0);
  for (int i = 0; i < 50 && gone; ++i) {
    usleep(50000);
    gone = session->FindPopup(0);
  }
  EXPECT_FALSE(gone) << "the list closes after the choice";

  // Opened again, a press outside it closes it without a choice.
  ASSERT_TRUE(session->Click(window, (combo.left + combo.right) / 2, combo.top + 10));
  ASSERT_TRUE(session->FindPopup());
  POINT outside = Centre(demo::kCzechText);
  ASSERT_TRUE(session->Click(window, outside.x, outside.y));
  gone = session->FindPopup(0);
  for (int i = 0; i < 50 && gone; ++i) {
    usleep(50000);
    gone = session->FindPopup(0);
  }
  EXPECT_FALSE(gone) << "a press elsewhere closes the list";

  // A press on the desktop, outside every window of the program, closes it too.
  ASSERT_TRUE(session->Click(window, (combo.left + combo.right) / 2, combo.top + 10));
  ASSERT_TRUE(session->FindPopup());
  ASSERT_EQ(session->Run({"xdotool", "mousemove", "780", "580", "click", "1"}).ExitCode, 0);
  gone = session->FindPopup(0);
  for (int i = 0; i < 50 && gone; ++i) {
    usleep(50000);
    gone = session->FindPopup(0);
  }
  EXPECT_FALSE(gone) << "a press on the desktop closes the list";
  EXPECT_EQ(program->OutputLines("combo").size(), 1u) << "no choice was made";
}

// The part of the main window below its row of push buttons, whose look does not change
// while the focus moves between them.
int DifferentBelowButtons(const Surface& a, const Surface& b) {
  int different = 0;
  RECT buttons = ControlRect(demo::kPush);
  for (int y = buttons.bottom + 2; y < a.Height && y < b.Height; ++y) {
    for (int x = 0; x < a.Width && x < b.Width; ++x) different += a.At(x, y) != b.At(x, y);
  }
  return different;
}

TEST_F(DemoX11, ModalDialogBlocksItsOwnerAndClosesWithEscape) {
  auto before = session->Capture(window);
  ASSERT_TRUE(before);
  Click(demo::kOpenDialog);
  ASSERT_TRUE(program->WaitForOutput("dialog open", 5000));
  auto dialog = session->FindWindow(demo::kDialogTitle);
  ASSERT_TRUE(dialog);
  std::vector<long> transientFor;
  ASSERT_TRUE(session->ReadProperty(*dialog, "WM_TRANSIENT_FOR", nullptr, &transientFor));
  ASSERT_EQ(transientFor.size(), 1u);
  EXPECT_EQ(static_cast<Window>(transientFor[0]), window);
  for (int i = 0; i < 250 && session->FocusedWindow() != *dialog; ++i) usleep(20000);
  EXPECT_EQ(session->FocusedWindow(), *dialog) << "the dialog takes the keyboard";
  EXPECT_TRUE(session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/demo-dialog.png"));

  Click(demo::kPush);
  usleep(700000);
  EXPECT_TRUE(program->OutputLines("command 101").empty()) << "the owner takes no clicks";
  ASSERT_TRUE(session->Key("Escape"));
  EXPECT_TRUE(program->WaitForOutput("dialog end 2", 5000)) << program->Output();
  EXPECT_TRUE(session->WaitForNoWindow(demo::kDialogTitle));
  // What the dialog covered shows the owner again.
  int different = -1;
  for (int i = 0; i < 40 && different != 0; ++i) {
    usleep(50000);
    auto after = session->Capture(window);
    ASSERT_TRUE(after);
    different = DifferentBelowButtons(*before, *after);
  }
  EXPECT_EQ(different, 0) << "pixels not restored after the dialog closed";
  // The keyboard is back with the owner: Tab reaches its controls again.
  for (int i = 0; i < 250 && session->FocusedWindow() != window; ++i) usleep(20000);
  EXPECT_EQ(session->FocusedWindow(), window);
  std::size_t focusLines = program->OutputLines("focus").size();
  ASSERT_TRUE(session->Key("Tab"));
  auto focus = WaitForLines("focus", focusLines + 1);
  ASSERT_GT(focus.size(), focusLines);
  EXPECT_NE(focus.back(), "focus 0") << "a control has the focus";
  Click(demo::kPush);
  EXPECT_FALSE(WaitForLines("command 101", 1).empty()) << "the owner works again";
}

TEST_F(DemoX11, MessageBoxIsOwnedTakesTheKeyboardAndClosesWithEnter) {
  Click(demo::kOpenMessage);
  ASSERT_TRUE(program->WaitForOutput("message open", 5000));
  auto box = session->FindWindow(demo::kMessageTitle);
  ASSERT_TRUE(box);
  std::vector<long> transientFor;
  ASSERT_TRUE(session->ReadProperty(*box, "WM_TRANSIENT_FOR", nullptr, &transientFor));
  ASSERT_EQ(transientFor.size(), 1u);
  EXPECT_EQ(static_cast<Window>(transientFor[0]), window);
  for (int i = 0; i < 250 && session->FocusedWindow() != *box; ++i) usleep(20000);
  EXPECT_EQ(session->FocusedWindow(), *box);
  EXPECT_TRUE(session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/demo-message.png"));
  ASSERT_TRUE(session->Key("Return"));
  EXPECT_TRUE(program->WaitForOutput("message end 1", 5000)) << program->Output();
  EXPECT_TRUE(session->WaitForNoWindow(demo::kMessageTitle));
}

TEST_F(DemoX11, ClipboardCarriesTextBothWays) {
  Click(demo::kEdit);
  ASSERT_TRUE(session->Type("Kopie \xC5\x99"));  // ends in r with caron
  ASSERT_FALSE(WaitForLines("edit 4B6F70696520F8", 1).empty()) << program->Output();
  ASSERT_TRUE(session->Key("ctrl+a ctrl+c"));
  std::optional<std::string> copied;
  for (int i = 0; i < 50 && copied != "Kopie \xC5\x99"; ++i) {
    copied = session->ReadClipboard();
    if (copied != "Kopie \xC5\x99") usleep(50000);
  }
  EXPECT_EQ(copied, std::optional<std::string>("Kopie \xC5\x99")) << "the copy owns CLIPBOARD";

  // Another program's text pasted over the selection: the paste asks the owner and waits.
  ASSERT_TRUE(session->Key("ctrl+a"));
  ASSERT_NE(session->Launch({"xdotool", "key", "ctrl+v"}), nullptr);
  bool pasted = session->ServeClipboard("Vlo\xC5\xBE \xC4\x8D", [this] {
    return !program->OutputLines("edit 566C6F9E20E8").empty();
  });
  EXPECT_TRUE(pasted) << program->Output();
}

TEST_F(DemoX11, DeleteWindowMessageReachesWmClose) {
  ASSERT_TRUE(session->SendDeleteWindow(window));
  EXPECT_TRUE(program->WaitForOutput("close", 5000));
  EXPECT_EQ(program->WaitForExit(5000), 0);
}

TEST_F(DemoX11, IdleProgramUsesNoCpu) {
  usleep(300000);
  double before = program->CpuSeconds();
  ASSERT_GE(before, 0);
  usleep(2500000);
  double spent = program->CpuSeconds() - before;
  EXPECT_LT(spent, 0.25) << "seconds of CPU in 2.5 s of idling";
}

TEST(DemoWithoutDisplay, SaysSoAndFails) {
  auto result = e2e::RunTool({E2E_DEMO_PATH}, {{"DISPLAY", ""}});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Output.find("ready"), std::string::npos);
}

}  // namespace
