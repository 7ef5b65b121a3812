// The demonstration window rendered on the headless backend and checked at chosen pixels:
// the look of every control kind in its states, from the same code the X server shows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/e2e/DemoWindow.h"

namespace {

using demo::ControlRect;

// Each test gets its own freshly created and painted window and then only reads, either pixels
// from the surface or button states. A test that changed a control would have to paint again
// before looking at its pixels.
class DemoHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StartHeadless();
    // The sink captures this fixture, so it must not outlive it; TearDown puts an empty one in its
    // place.
    demo::SetReportSink([this](const std::string& line) { reports.push_back(line); });
    window = demo::CreateDemoWindow();
    ASSERT_NE(window, nullptr);
    // The checks read the surface directly, so the painting has to be done before the first of
    // them runs.
    platform::PaintAll();
    surface = platform::WindowSurface(window);
    ASSERT_NE(surface, nullptr);
  }
  void TearDown() override {
    // The window is null or already gone when SetUp failed early or a test closed it.
    if (IsWindow(window)) DestroyWindow(window);
    // Messages left over from the destruction are handled here, while the sink still points to a
    // living fixture.
    platform::PumpPending();
    demo::SetReportSink({});
  }
  // Right and bottom are exclusive, as usual for a RECT, and each match adds 1. An empty or
  // inverted area gives 0.
  int Count(RECT area, const std::function<bool(std::uint32_t)>& matches) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) n += matches(surface->At(x, y));
    }
    return n;
  }
  int CountOf(RECT area, std::uint32_t rgb) const {
    return Count(area, [rgb](std::uint32_t p) { return p == rgb; });
  }
  // The box around the pixels of `area` that are not the grey face.
  RECT Ink(RECT area) const {
    // Starts inverted so that the first ink pixel sets all four sides: a single one at (5, 7)
    // gives {5, 7, 6, 8}. An area without ink comes back still inverted.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (surface->At(x, y) == 0xC0C0C0) continue;
        box.left = std::min<LONG>(box.left, x);
        box.right = std::max<LONG>(box.right, x + 1);
        box.top = std::min<LONG>(box.top, y);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  }
  // The left part of a check box or radio button, where its mark is drawn.
  static RECT MarkArea(int id) {
    RECT r = ControlRect(id);
    // 16 pixels from the left edge, to keep the label's letters out of the count.
    return RECT{r.left, r.top, r.left + 16, r.bottom};
  }
  static RECT Inside(RECT r, int by) {
    InflateRect(&r, -by, -by);
    return r;
  }
  // The limit of 0x40 lets black through but not the 0x808080 of disabled text, which the checks
  // for greyed controls depend on.
  static bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }

  HWND window = nullptr;
  Surface* surface = nullptr;
  std::vector<std::string> reports;
};

TEST_F(DemoHeadless, FaultFieldIsWhiteOnRed) {
  // Two pixels in, past the sunken edge that is checked separately below.
  RECT inside = Inside(ControlRect(demo::kFaultValue), 2);
  int all = (inside.right - inside.left) * (inside.bottom - inside.top);
  int red = CountOf(inside, 0xFF0000);
  EXPECT_GT(red, all * 3 / 4) << "the brush of WM_CTLCOLORSTATIC fills the field";
  // Pure red has a blue part of 0, so a blue above 0x80 can only come from the letters.
  EXPECT_GT(Count(inside, [](std::uint32_t p) { return (p & 0xFF) > 0x80; }), 10)
      << "white text on it";
  // Every pixel is red, white, or a mixture of the two (the letters' soft edges).
  EXPECT_EQ(
      Count(inside,
            [](std::uint32_t p) { return (p >> 16) != 0xFF || ((p >> 8) & 0xFF) != (p & 0xFF); }),
      0);
  // The sunken client edge around it.
  RECT r = ControlRect(demo::kFaultValue);
  // Dark on the left and light on the right reads as sunken; a raised push button has it the other
  // way round.
  EXPECT_EQ(surface->At(r.left, r.top + 10), 0x808080u);
  EXPECT_EQ(surface->At(r.right - 1, r.top + 10), 0xFFFFFFu);
}

TEST_F(DemoHeadless, CheckedBoxAndRadioShowTheirMarks) {
  // The outline may hold dark pixels too, so the marked control is compared with its unmarked twin
  // instead of with zero.
  int checked = Count(MarkArea(demo::kChecked), Dark);
  int unchecked = Count(MarkArea(demo::kUnchecked), Dark);
  EXPECT_GT(checked, unchecked + 5) << "the check mark";
  int first = Count(MarkArea(demo::kFirstRadio), Dark);
  int second = Count(MarkArea(demo::kSecondRadio), Dark);
  EXPECT_GT(first, second + 3) << "the radio dot";
  EXPECT_EQ(IsDlgButtonChecked(window, demo::kChecked), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, demo::kSecondRadio), BST_UNCHECKED);
}

TEST_F(DemoHeadless, DisabledTextIsGreyAndEnabledTextBlack) {
  RECT disabledEdit = Inside(ControlRect(demo::kDisabledEdit), 2);
  EXPECT_EQ(CountOf(disabledEdit, 0x000000), 0);
  EXPECT_GT(CountOf(disabledEdit, 0x808080), 5) << "grey letters";
  RECT disabledCombo = ControlRect(demo::kDisabledCombo);
  disabledCombo.bottom = disabledCombo.top + 20;
  disabledCombo.right -= 20;  // the text part, without the arrow button
  EXPECT_EQ(Count(Inside(disabledCombo, 2), Dark), 0);
  EXPECT_GT(Count(ControlRect(demo::kCzechText), Dark), 20) << "enabled text is black";
}

TEST_F(DemoHeadless, PushButtonsAreRaisedAndTheDefaultOneFramed) {
  RECT plain = ControlRect(demo::kOpenDialog);
  // This row is used for the default button as well, so both buttons must stand side by side.
  int middle = (plain.top + plain.bottom) / 2;
  EXPECT_EQ(surface->At(plain.left, middle), 0xFFFFFFu) << "lit from the top left";
  EXPECT_EQ(surface->At(plain.right - 1, middle), 0x000000u) << "shadowed bottom right";
  EXPECT_EQ(surface->At(plain.right - 2, middle), 0x808080u);
  EXPECT_EQ(surface->At(middle, plain.bottom - 1), 0x000000u);
  RECT byDefault = ControlRect(demo::kDefault);
  EXPECT_EQ(surface->At(byDefault.left, middle), 0x000000u) << "the default button's frame";
  // The frame takes the outermost pixel and moves the lit edge one pixel inwards.
  EXPECT_EQ(surface->At(byDefault.left + 1, middle), 0xFFFFFFu);
}

TEST_F(DemoHeadless, StaticTextsKeepTheirAlignment) {
  RECT left = Ink(ControlRect(demo::kLeftText));
  RECT centre = Ink(ControlRect(demo::kCentreText));
  RECT right = Ink(ControlRect(demo::kRightText));
  // One box serves for all three texts, so they must share the same left and right edges.
  RECT box = ControlRect(demo::kLeftText);
  EXPECT_NEAR(left.left, box.left, 2);
  EXPECT_NEAR(right.right, box.right, 2);
  EXPECT_NEAR((centre.left + centre.right) / 2, (box.left + box.right) / 2, 2);
  // A text wide enough to fill the box would touch both edges under any alignment; staying within
  // its own half rules that out.
  EXPECT_LT(left.right, (box.left + box.right) / 2);
  EXPECT_GT(right.left, (box.left + box.right) / 2);
}

TEST_F(DemoHeadless, GroupFrameIsEtchedAndTheDropDownHasItsArrow) {
  RECT group = ControlRect(demo::kGroup);
  int y = (group.top + group.bottom) / 2;
  // The etched line is grey with white to its right on both sides, so the colours do not swap as
  // they do on a raised edge.
  EXPECT_EQ(surface->At(group.left, y), 0x808080u);
  EXPECT_EQ(surface->At(group.left + 1, y), 0xFFFFFFu);
  EXPECT_EQ(surface->At(group.right - 2, y), 0x808080u);
  EXPECT_EQ(surface->At(group.right - 1, y), 0xFFFFFFu);
  // The arrow is black on the enabled list and greyed on the disabled one.
  auto arrow = [](int id) {
    RECT r = ControlRect(id);
    // An area 11 wide and 14 high within the arrow button, set in from the right and the top to
    // miss the button's own dark edges.
    return RECT{r.right - 14, r.top + 4, r.right - 3, r.top + 18};
  };
  EXPECT_GT(Count(arrow(demo::kDropList), Dark), 5);
  EXPECT_EQ(Count(arrow(demo::kDisabledCombo), Dark), 0);
  EXPECT_GT(CountOf(arrow(demo::kDisabledCombo), 0x808080), 3);
}

}  // namespace
