// The "Static" class: the parent's colour answer, the three alignments, greyed text when
// disabled, and repainting when the text changes.
#include <gtest/gtest.h>

#include "tests/controls/ControlHost.h"

namespace {

// These are compared with pixels read back from the host; colours handed to Windows, as in
// AnswerColours below, are built with RGB instead.
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kGrey = Rgb(128, 128, 128);
constexpr std::uint32_t kFace = Rgb(192, 192, 192);

class StaticTest : public ::testing::Test {
 protected:
  ControlHost host;
};

// A value field as the console marks a fault: its parent answers WM_CTLCOLORSTATIC with a red
// brush and white text.
TEST_F(StaticTest, AFieldMarkedFaultyIsWhiteOnRed) {
  HWND field =
      host.Add("Static", "-12.5", SS_RIGHT | WS_GROUP, 10, 10, 80, 20, 0, WS_EX_CLIENTEDGE);
  // The border is cut off so that the counts cover only what the brush and the text paint.
  RECT rect = host.RectInHost(field);
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  EXPECT_GT(host.CountPixels(inside, kBlack), 10);
  EXPECT_EQ(host.CountPixels(inside, kRed), 0);
  // The text colour comes first, then the background. No other call follows before the pixels are
  // read, so this one must be enough to bring the new colours to the screen.
  host.AnswerColours(field, RGB(255, 255, 255), RGB(255, 0, 0));
  int area = (inside.right - inside.left) * (inside.bottom - inside.top);
  int red = host.CountPixels(inside, kRed);
  int white = host.CountPixels(inside, kWhite);
  EXPECT_GT(red, area / 2) << "the brush fills the background";
  EXPECT_GT(white, 10) << "the text is in the answered colour";
  EXPECT_EQ(host.CountPixels(inside, kBlack), 0);
  EXPECT_EQ(host.Pixel(rect.left, rect.top), kGrey) << "the sunken edge stays";
}

TEST_F(StaticTest, TextSitsWhereItsAlignmentPutsIt) {
  struct Case {
    const char* Name;
    DWORD Style;
  } cases[] = {{"left", SS_LEFT}, {"centre", SS_CENTER}, {"right", SS_RIGHT}};
  RECT bounds[3];
  for (int i = 0; i < 3; ++i) {
    // The labels are 16 pixels high and 30 apart, so the ink of one can't enter the bounds of
    // another.
    HWND label = host.Add("Static", "Hodnota", cases[i].Style, 10, 10 + 30 * i, 200, 16, 0);
    bounds[i] = host.Bounds(host.RectInHost(label), kBlack);
    ASSERT_GT(bounds[i].right, bounds[i].left) << cases[i].Name;
  }
  int width = bounds[0].right - bounds[0].left;
  // A label runs from x = 10 to 210, which puts the left text near 10, the right one near 210 and
  // the middle of the centred one at 110.
  EXPECT_LE(bounds[0].left, 12) << "left: at the left edge";
  EXPECT_GE(bounds[2].right, 206) << "right: at the right edge";
  int centre = (bounds[1].left + bounds[1].right) / 2;
  EXPECT_NEAR(centre, 110, 2) << "centre: in the middle";
  // Equal widths show that the same whole word was drawn each time, with nothing cut off at an
  // edge.
  EXPECT_EQ(bounds[1].right - bounds[1].left, width);
  EXPECT_EQ(bounds[2].right - bounds[2].left, width);
}

TEST_F(StaticTest, SettingTheTextRepaintsTheLabel) {
  HWND label = host.Add("Static", "", SS_LEFT, 10, 10, 100, 16, 0);
  RECT rect = host.RectInHost(label);
  EXPECT_EQ(host.CountPixels(rect, kBlack), 0);
  // The "e" is written as \x65 because a hex escape takes in the hex digits that follow it: \xF8
  // with a plain "e" behind it would be read as one longer number.
  SetWindowTextA(label, "P\xF8\x65vodn\xEDk:");
  EXPECT_GT(host.CountNear(rect, kBlack), 20);
  EXPECT_EQ(TextOf(label), "P\xF8\x65vodn\xEDk:");
  SetWindowTextA(label, "");
  // Clearing the text has to erase the old letters, not just draw nothing over them.
  EXPECT_EQ(host.CountPixels(rect, kBlack), 0);
}

TEST_F(StaticTest, ADisabledLabelIsGrey) {
  HWND label = host.Add("Static", "Vstupy:", SS_LEFT, 10, 10, 100, 16, 0);
  RECT rect = host.RectInHost(label);
  EnableWindow(label, FALSE);
  // The label was painted in black before it was disabled, so no black may be left over from that
  // state.
  EXPECT_EQ(host.CountPixels(rect, kBlack), 0);
  EXPECT_GT(host.CountNear(rect, kGrey, 16), 10);
}

TEST_F(StaticTest, LongTextWrapsAtWordsInsteadOfRunningOut) {
  HWND label = host.Add("Static", "jedna dva tri ctyri pet sest", SS_LEFT, 10, 10, 60, 60, 0);
  RECT rect = host.RectInHost(label);
  RECT ink = host.Bounds(rect, kBlack);
  // The label ends at x = 70, and ink taller than 20 pixels can't come from a single line of this
  // font.
  EXPECT_LE(ink.right, 70);
  EXPECT_GT(ink.bottom - ink.top, 20) << "more than one line";
  // This point is inside the label but below the wrapped lines, where the plain background must
  // show.
  EXPECT_EQ(host.Pixel(15, 65), kFace);
}

TEST_F(StaticTest, ALabelTakesNoFocusAndNoClick) {
  HWND label = host.Add("Static", "Port:", SS_LEFT, 10, 10, 100, 16, 0);
  host.ClickCentre(label);
  EXPECT_NE(GetFocus(), label);
  EXPECT_TRUE(host.Notices().empty());
  EXPECT_EQ(SendMessageA(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // STN_CLICKED is sent only by a label with SS_NOTIFY; the first label lacks that style and stays
  // silent under the same click.
  HWND notifying = host.Add("Static", "Klik", SS_LEFT | SS_NOTIFY, 10, 40, 100, 16, 9);
  host.ClickCentre(notifying);
  EXPECT_EQ(host.Count(notifying, STN_CLICKED), 1);
}

}  // namespace
