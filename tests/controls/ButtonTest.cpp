// The "Button" class as a person uses it: radio groups like the console's relay groups, check
// boxes, push buttons that hold the mouse, the dialog codes, and how each kind looks.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/controls/ControlHost.h"

namespace {

// WS_GROUP is left out on purpose here: a radio button with this style joins the group that the
// last control with WS_GROUP before it has started.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

LRESULT Check(HWND button) {
  return SendMessageA(button, BM_GETCHECK, 0, 0);
}

// Two relay groups as the console lays them out: a group box starts each group, two radio
// buttons follow, and a centred label with the group style ends the group. A radio button
// after the label belongs to the label's group, not to the relay's.
class RelayGroupsTest : public ::testing::Test {
 protected:
  // The order of these calls matters, since a group runs from one control with WS_GROUP to the
  // next in creation order, not by position on screen. Moving a line moves a radio button into
  // another group and changes the expected vectors below.
  void SetUp() override {
    host.Add("Button", "Rel\xE9 1:", BS_GROUPBOX | WS_GROUP, 10, 10, 180, 130, 0);
    hysteresis1 = host.Add("Button", "Hystereze", kRadio, 20, 30, 100, 20, 114);
    window1 = host.Add("Button", "Okno", kRadio, 20, 55, 100, 20, 115);
    // WS_GROUP on the label closes the relay's group after "Okno". Without it the radio button
    // that follows would belong to relay 1 and would be cleared by a click on "Okno".
    host.Add("Static", "Hodnota", SS_CENTER | WS_GROUP, 20, 80, 100, 16, 0);
    afterLabel = host.Add("Button", "Jin\xFD", kRadio, 20, 100, 100, 20, 120);
    host.Add("Button", "Rel\xE9 2:", BS_GROUPBOX | WS_GROUP, 200, 10, 180, 130, 0);
    hysteresis2 = host.Add("Button", "Hystereze", kRadio, 210, 30, 100, 20, 117);
    window2 = host.Add("Button", "Okno", kRadio, 210, 55, 100, 20, 118);
    host.Add("Static", "Hodnota", SS_CENTER | WS_GROUP, 210, 80, 100, 16, 0);
  }

  // The states come back in creation order, and the expected vectors rely on that: {0, 1, 1, 1, 0}
  // reads as "Okno" checked for relay 1, the lone button checked, "Hystereze" checked for relay 2.
  std::vector<LRESULT> Checks() {
    return {Check(hysteresis1), Check(window1), Check(afterLabel), Check(hysteresis2),
            Check(window2)};
  }

  ControlHost host;
  HWND hysteresis1 = nullptr, window1 = nullptr, afterLabel = nullptr;
  HWND hysteresis2 = nullptr, window2 = nullptr;
};

TEST_F(RelayGroupsTest, ClickingARadioButtonClearsOnlyTheRestOfItsGroup) {
  // One button in each of the three groups starts checked, so a click that cleared too much would
  // show up as a lost 1 in a neighbouring group.
  SendMessageA(hysteresis1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(afterLabel, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(hysteresis2, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(host.Notices().empty()) << "BM_SETCHECK notifies nothing";
  EXPECT_EQ(Checks(), (std::vector<LRESULT>{1, 0, 1, 1, 0}));

  // The steps build on each other: every row starts from the state that the row before it left.
  // The second row clicks a button that is already checked, which must change no state but still
  // notify.
  struct Step {
    const char* Name;
    HWND Target;
    std::vector<LRESULT> Expected;
  } steps[] = {
      {"Okno of relay 1", window1, {0, 1, 1, 1, 0}},
      {"Hystereze of relay 2, already checked", hysteresis2, {0, 1, 1, 1, 0}},
      {"Okno of relay 2", window2, {0, 1, 1, 0, 1}},
      {"Hystereze of relay 1", hysteresis1, {1, 0, 1, 0, 1}},
  };
  for (const Step& step : steps) {
    // Clearing here makes the single expected notice belong to this step alone.
    host.ClearNotices();
    HWND target = step.Target;
    host.ClickCentre(target);
    EXPECT_EQ(Checks(), step.Expected) << step.Name;
    // An ASSERT, because the lines after it read element 0, which does not exist when no notice
    // came.
    ASSERT_EQ(host.Notices().size(), 1u) << step.Name;
    EXPECT_EQ(host.Notices()[0].From, target) << step.Name;
    EXPECT_EQ(host.Notices()[0].Code, BN_CLICKED) << step.Name;
    EXPECT_EQ(host.Notices()[0].Id, GetDlgCtrlID(target)) << step.Name;
  }
}

TEST_F(RelayGroupsTest, ARadioButtonHasTheRadioDialogCode) {
  EXPECT_EQ(SendMessageA(window1, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

class ButtonTest : public ::testing::Test {
 protected:
  ControlHost host;
};

TEST_F(ButtonTest, AnAutoCheckBoxTogglesAndNotifiesOnEveryUserClickOnly) {
  HWND box = host.Add("Button", "Parametry", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 120, 20, 112);
  host.ClickCentre(box);
  EXPECT_EQ(Check(box), BST_CHECKED);
  host.ClickCentre(box);
  EXPECT_EQ(Check(box), BST_UNCHECKED);
  EXPECT_EQ(host.Count(box, BN_CLICKED), 2);

  host.ClearNotices();
  // The box is unchecked at this point, so BM_SETCHECK makes a real change and its silence is not
  // just the result of nothing happening.
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Check(box), BST_CHECKED);
  EXPECT_TRUE(host.Notices().empty()) << "BM_SETCHECK is silent";

  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(box), BST_UNCHECKED) << "BM_CLICK acts as a click";
  EXPECT_EQ(host.Count(box, BN_CLICKED), 1);

  host.ClearNotices();
  // Keyboard input goes to the focused window, so the focus has to be set before the key is sent.
  SetFocus(box);
  host.Key(VK_SPACE);
  EXPECT_EQ(Check(box), BST_CHECKED) << "Space toggles on its release";
  EXPECT_EQ(host.Count(box, BN_CLICKED), 1);
}

// BS_CHECKBOX lacks the automatic toggle: the click is reported with BN_CLICKED, and the parent is
// expected to answer with BM_SETCHECK. This test's parent does not, so the box stays unchecked.
TEST_F(ButtonTest, APlainCheckBoxNotifiesButLeavesItsStateToTheParent) {
  HWND box = host.Add("Button", "Manual", BS_CHECKBOX, 10, 10, 120, 20, 7);
  host.ClickCentre(box);
  EXPECT_EQ(Check(box), BST_UNCHECKED);
  EXPECT_EQ(host.Count(box, BN_CLICKED), 1);
}

TEST_F(ButtonTest, APressedButtonKeepsTheMouseAndClicksOnlyWhenReleasedOverItself) {
  // The first button covers x 10 to 109 and the second x 150 to 249, both at y 10 to 33. So (50,
  // 20) and (60, 20) hit the first one and (200, 20) hits the second.
  HWND button = host.Add("Button", "Z\xE1pis", BS_PUSHBUTTON, 10, 10, 100, 24, 116);
  HWND other = host.Add("Button", "Other", BS_PUSHBUTTON, 150, 10, 100, 24, 117);
  // BM_GETSTATE returns several flags at once, such as the check state and the focus, so the
  // pushed bit has to be masked out.
  auto pushed = [&] { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };

  host.Press(50, 20);
  EXPECT_TRUE(pushed());
  EXPECT_EQ(GetCapture(), button);
  host.MoveTo(200, 20);
  EXPECT_FALSE(pushed()) << "drawn up while the mouse is outside";
  host.MoveTo(60, 20);
  EXPECT_TRUE(pushed());
  host.MoveTo(200, 20);
  host.Release(200, 20);
  EXPECT_FALSE(pushed());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(host.Notices().empty()) << "released over another button: no click at all";

  // A full click after the abandoned one shows that the earlier press left nothing behind that
  // would block or double the next click.
  host.Click(50, 20);
  EXPECT_EQ(host.Count(button, BN_CLICKED), 1);
  EXPECT_EQ(host.Count(other, BN_CLICKED), 0);
  EXPECT_EQ(GetFocus(), button) << "a clicked button takes the focus";
}

TEST_F(ButtonTest, ADisabledButtonTakesNoInput) {
  HWND box = host.Add("Button", "Parametry", BS_AUTOCHECKBOX, 10, 10, 120, 20, 112);
  EnableWindow(box, FALSE);
  host.ClickCentre(box);
  // EnableWindow holds back mouse and keyboard input but not sent messages, so BM_CLICK reaches
  // the control and the control has to refuse it by itself.
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(box), BST_UNCHECKED);
  EXPECT_TRUE(host.Notices().empty());
}

TEST_F(ButtonTest, DialogCodesTellTheKinds) {
  // The codes are compared for equality, not by mask, so an extra flag fails a row just as a
  // missing one does.
  struct Case {
    const char* Name;
    DWORD Style;
    LRESULT Expected;
  } cases[] = {
      {"push button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"default push button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"check box", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"radio button", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"group box", BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case& c : cases) {
    HWND button = host.Add("Button", "x", c.Style, 10, 10, 80, 20, 1);
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), c.Expected) << c.Name;
    // All cases use the same place and the same id, so each button goes away before the next one
    // is created.
    DestroyWindow(button);
  }
}

TEST_F(ButtonTest, SetStyleMakesAButtonTheDefault) {
  HWND button = host.Add("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // BM_SETSTYLE carries button styles, which live in the low word. WS_CHILD and WS_VISIBLE sit in
  // the high word and must survive the change, or the button would vanish or lose its parent.
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & (WS_CHILD | WS_VISIBLE),
            static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE));
  // The corner of an ordinary push button is white, so black at this pixel can only come from the
  // default frame.
  EXPECT_EQ(host.Pixel(10, 10), Rgb(0, 0, 0)) << "the default button's black frame";
}

// ---- the classic look ----------------------------------------------------------------------

constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kGrey = Rgb(128, 128, 128);
constexpr std::uint32_t kFace = Rgb(192, 192, 192);

TEST_F(ButtonTest, ACheckedBoxShowsItsMarkInTheWhiteSquare) {
  HWND box = host.Add("Button", "", BS_AUTOCHECKBOX, 10, 10, 120, 20, 1);
  // The box is 20 high and the mark 13, so the mark starts (20 - 13) / 2 = 3 rows below y 10, at
  // 13, and ends before 26.
  RECT square{10, 13, 23, 26};  // thirteen pixels, centred on the line
  // The sunken border takes two pixels on each side, which leaves 9 by 9, the 81 white pixels
  // expected below.
  RECT inside{12, 15, 21, 24};
  EXPECT_EQ(host.CountPixels(inside, kBlack), 0);
  EXPECT_EQ(host.CountPixels(inside, kWhite), 81);
  EXPECT_EQ(host.Pixel(square.left, square.top), kGrey) << "sunken: dark upper-left";
  EXPECT_EQ(host.Pixel(square.right - 1, square.bottom - 1), kWhite) << "light lower-right";
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(host.CountPixels(inside, kBlack), 21) << "the seven-by-seven check mark";
  // The mark keeps one pixel of white around it: its seven columns are 1 to 7 of the inner 0 to 8,
  // so these two points lie on its first and last column.
  EXPECT_EQ(host.Pixel(inside.left + 1, inside.top + 3), kBlack) << "the mark's left arm";
  EXPECT_EQ(host.Pixel(inside.left + 7, inside.top + 1), kBlack) << "the mark's right arm";
}

TEST_F(ButtonTest, ARadioButtonIsRoundWithADotWhenChecked) {
  HWND radio = host.Add("Button", "", BS_AUTORADIOBUTTON, 10, 10, 120, 20, 1);
  // Twelve pixels across from the top of the centred 13-pixel mark: rows 13 to 24.
  EXPECT_EQ(host.Pixel(16, 19), kWhite);
  EXPECT_EQ(host.Pixel(10, 13), kFace) << "the corners are outside the circle";
  EXPECT_EQ(host.Pixel(15, 13), kGrey) << "the upper arc is dark";
  EXPECT_EQ(host.Pixel(16, 24), kWhite) << "the lower arc is light";
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(host.Pixel(16, 19), kBlack);
  // The rectangle is 4 by 4, so 12 black pixels out of 16 leave four unpainted and the dot is not
  // a plain square.
  EXPECT_EQ(host.CountPixels(RECT{14, 17, 18, 21}, kBlack), 12) << "the dot";
}

TEST_F(ButtonTest, DisabledTextIsGreyWithAWhiteShadow) {
  HWND box = host.Add("Button", "Parametry", BS_AUTOCHECKBOX, 10, 10, 120, 20, 1);
  // The text area starts at 27, clear of the mark, which ends at 22. Otherwise the mark's own grey
  // and white border would be counted as text.
  RECT text{27, 10, 130, 30};
  EXPECT_GT(host.CountNear(text, kBlack), 20);
  EnableWindow(box, FALSE);
  EXPECT_EQ(host.CountNear(text, kBlack), 0);
  EXPECT_GT(host.CountNear(text, kGrey, 16), 10);
  EXPECT_GT(host.CountPixels(text, kWhite), 5);
}

TEST_F(ButtonTest, APushButtonIsRaisedAndSinksWhilePressed) {
  host.Add("Button", "Na\xE8\xEDst", BS_PUSHBUTTON, 10, 10, 80, 24, 110);
  EXPECT_EQ(host.Pixel(10, 10), kWhite);
  // The button ends before x 90 and y 34, so (89, 33) is its last pixel and (88, 32) lies one
  // pixel further in.
  EXPECT_EQ(host.Pixel(89, 33), kBlack);
  EXPECT_EQ(host.Pixel(88, 32), kGrey);
  EXPECT_EQ(host.Pixel(13, 20), kFace);
  host.Press(50, 20);
  EXPECT_EQ(host.Pixel(10, 10), kBlack) << "pressed in";
  EXPECT_EQ(host.Pixel(11, 11), kGrey);
  host.Release(50, 20);
  // The clicked button now has the focus, yet its corner is white again: the black outer line
  // belongs to the pressed state and the default style, not to the focus.
  EXPECT_EQ(host.Pixel(10, 10), kWhite);
}

TEST_F(ButtonTest, AFocusedButtonShowsTheDottedFrame) {
  HWND button = host.Add("Button", "Z\xE1pis", BS_PUSHBUTTON, 10, 10, 100, 24, 116);
  // The button spans x 10 to 109, so three pixels in from both sides gives 13 up to 107, a row of
  // 94. All of it must be plain face colour first, or the count of inverted pixels would mean
  // little.
  RECT frameRow{13, 13, 107, 14};  // three pixels inside the button's edge
  EXPECT_EQ(host.CountPixels(frameRow, kFace), 94);
  SetFocus(button);
  // Inverting the face colour gives 255 - 192 = 63, and half of the 94 pixels is 47.
  EXPECT_EQ(host.CountPixels(frameRow, Rgb(63, 63, 63)), 47) << "every other pixel inverted";
}

TEST_F(ButtonTest, AGroupBoxHasAnEtchedFrameCutByItsCaption) {
  // The letter e is written as \x65 because a hex escape swallows every hex digit after it: "\xF8"
  // followed by a plain e would be read as one number too large for a char.
  host.Add("Button", "M\xEC\xF8\x65n\xED:", BS_GROUPBOX | WS_GROUP, 10, 10, 200, 100, 0);
  EXPECT_EQ(host.Pixel(10, 60), kGrey) << "etched: a dark line";
  EXPECT_EQ(host.Pixel(11, 60), kWhite) << "with a light one beside it";
  EXPECT_EQ(host.Pixel(150, 109), kWhite);
  RECT caption{16, 10, 70, 26};
  EXPECT_GT(host.CountNear(caption, kBlack), 20) << "the caption is drawn";
  // The height of the top line depends on the font, so it is searched for downwards at x 150, well
  // to the right of the caption. If no grey pixel is found the loop stops at 30 and the ASSERT
  // fails.
  int topLine = 10;
  while (topLine < 30 && host.Pixel(150, topLine) != kGrey) ++topLine;
  ASSERT_LT(topLine, 20) << "the top line runs through the middle of the caption's height";
  EXPECT_EQ(host.CountPixels(RECT{150, topLine, 200, topLine + 1}, kGrey), 50);
  EXPECT_LT(host.CountPixels(RECT{18, topLine, 38, topLine + 1}, kGrey), 5)
      << "the frame is cut under the caption";
}

TEST_F(ButtonTest, AShorterCaptionLeavesNothingOfTheLongerOne) {
  HWND group = host.Add("Button", "Intern\xED hodnoty:", BS_GROUPBOX, 10, 10, 200, 100, 0);
  // The band begins to the right of where the shorter caption ends. Any dark pixel left in it
  // after the change is a remnant of the old text, so the repaint must reach beyond the new
  // caption's width.
  RECT band{60, 10, 150, 26};
  EXPECT_GT(host.CountNear(band, kBlack), 10);
  SetWindowTextA(group, "Pam\xEC\x9D");
  EXPECT_EQ(host.CountNear(band, kBlack), 0);
}

TEST_F(ButtonTest, CheckBoxesAndGroupBoxesTakeTheirBackgroundFromTheParent) {
  HWND box = host.Add("Button", "", BS_AUTOCHECKBOX, 10, 10, 120, 20, 1);
  HWND group = host.Add("Button", "G", BS_GROUPBOX, 10, 40, 120, 60, 2);
  HWND push = host.Add("Button", "P", BS_PUSHBUTTON, 10, 110, 60, 24, 3);
  host.AnswerColours(box, Rgb(255, 255, 255), RGB(0, 128, 0));
  // The caption is empty and the mark ends at x 22, so this pixel shows nothing but the background
  // the parent answered with.
  EXPECT_EQ(host.Pixel(100, 20), Rgb(0, 128, 0));
  // The check for an empty list is needed because std::all_of is true for an empty range, and a
  // control that never asked its parent would pass.
  auto only = [&](HWND control, UINT message) {
    std::vector<UINT> requests = host.ColourRequestsOf(control);
    return !requests.empty() &&
           std::all_of(requests.begin(), requests.end(), [&](UINT m) { return m == message; });
  };
  EXPECT_TRUE(only(box, WM_CTLCOLORSTATIC));
  EXPECT_TRUE(only(group, WM_CTLCOLORSTATIC));
  EXPECT_TRUE(only(push, WM_CTLCOLORBTN));
}

}  // namespace
