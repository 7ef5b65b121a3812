// Message boxes: owned and modal with their own loop, centred on the owner, the text and the
// OK button laid out, and every way a person closes one.
#include <cstdlib>
#include <string>

#include "platform/gdi/Surface.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// What a person does to an open box.
enum class Action { Enter, Escape, Space, ClickOk, ClickYes, ClickNo, CloseBox };

// Aims at the middle of the control. GetWindowRect answers in screen coordinates, while the click
// is given relative to the box, hence the conversion. The box must hold a control with this id.
void ClickButton(HWND box, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(box, id), &r);
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(box, &centre);
  platform::ClickAt(box, centre.x, centre.y);
}

// Only the clicks and the close name the box. The key presses carry no window, so those rows also
// depend on the open box having the keyboard focus.
void Act(HWND box, Action what) {
  switch (what) {
    case Action::Enter:
      platform::PressKey(VK_RETURN);
      break;
    case Action::Escape:
      platform::PressKey(VK_ESCAPE);
      break;
    case Action::Space:
      platform::PressKey(VK_SPACE);
      break;
    case Action::ClickOk:
      ClickButton(box, IDOK);
      break;
    case Action::ClickYes:
      ClickButton(box, IDYES);
      break;
    case Action::ClickNo:
      ClickButton(box, IDNO);
      break;
    case Action::CloseBox:
      platform::InjectClose(box);
      break;
  }
}

class MessageBoxes : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    owner = MakeTopLevel(100, 100, 500, 400);
    platform::PumpPending();
  }
  HWND owner = nullptr;
};

TEST_F(MessageBoxes, ModalOwnedCentredWithTextAndOk) {
  // The literal is split after \xF8 because the next letter, e, is a hex digit and would be read
  // as part of the escape.
  const char text[] =
      "P\xF8"
      "evodn\xEDk nen\xED kompatibiln\xED s t\xEDmto n\xE1strojem.";
  // The test clock is switched on before the timer is set, so its 1000 ms pass only when the hook
  // below advances the clock.
  platform::UseTestClock(true);
  SetTimer(owner, 1, 1000, nullptr);
  Log().clear();
  // These are filled in by the hook while the box is open, because its windows are gone once
  // MessageBoxA returns.
  HWND box = nullptr;
  bool ownerDisabled = false;
  RECT boxRect{}, ownerRect{};
  std::string caption, shownText;
  HWND okButton = nullptr;
  std::uint32_t iconPixel = 0;
  int step = 0;
  // MessageBoxA blocks here, so the test looks inside from the idle hook. The first call inspects
  // the box and makes the timer due; a later call presses Enter, leaving the box's loop a chance
  // to deliver the tick in between.
  platform::SetIdleHook([&]() -> bool {
    if (++step == 1) {
      box = GetActiveWindow();
      ownerDisabled = !IsWindowEnabled(owner);
      GetWindowRect(box, &boxRect);
      GetWindowRect(owner, &ownerRect);
      char buffer[128];
      GetWindowTextA(box, buffer, sizeof buffer);
      caption = buffer;
      HWND label = GetWindow(box, GW_CHILD);  // the text comes before the button
      if (label) {
        GetWindowTextA(label, buffer, sizeof buffer);
        shownText = buffer;
      }
      okButton = GetDlgItem(box, IDOK);
      platform::PaintAll();
      // Without a surface iconPixel stays 0, and the check for red at the end fails.
      if (Surface* surface = platform::WindowSurface(box)) iconPixel = surface->At(28, 28);
      platform::AdvanceTestClock(1000);  // the owner's timer keeps running meanwhile
      return true;
    }
    platform::PressKey(VK_RETURN);
    return true;
  });
  int result = MessageBoxA(owner, text, "ZAVIX-X", MB_OK | MB_ICONERROR);
  // The hook refers to locals of this test, so it is removed before they go out of scope.
  platform::SetIdleHook({});
  EXPECT_EQ(result, IDOK);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box, owner);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(caption, "ZAVIX-X");
  EXPECT_EQ(shownText, text);
  EXPECT_NE(okButton, nullptr);
  // The clock moved by exactly one period of 1000 ms, so one tick is due and no more.
  EXPECT_EQ(Only(WM_TIMER, owner).size(), 1u) << "the box's loop delivered the owner's timer";
  // Centred on the owner, to a pixel of rounding.
  int boxCentreX = (boxRect.left + boxRect.right) / 2,
      ownerCentreX = (ownerRect.left + ownerRect.right) / 2;
  int boxCentreY = (boxRect.top + boxRect.bottom) / 2,
      ownerCentreY = (ownerRect.top + ownerRect.bottom) / 2;
  // Halving in integers drops half a pixel when the sum of the edges is odd: edges 100 and 601
  // give 350, not 350.5.
  EXPECT_LE(std::abs(boxCentreX - ownerCentreX), 1);
  EXPECT_LE(std::abs(boxCentreY - ownerCentreY), 1);
  // Wide enough for the text: an icon, margins and a one-line label.
  EXPECT_GT(boxRect.right - boxRect.left, 200);
  // The mask keeps the red byte of 0x00RRGGBB, which must be 255; green and blue are not compared.
  EXPECT_EQ(iconPixel & 0x00FF0000u, 0x00FF0000u) << "the red error icon";
}

TEST_F(MessageBoxes, EveryWayOfClosingAnswersOk) {
  struct Row {
    const char* Name;
    Action What;
  };
  const Row rows[] = {{"Enter", Action::Enter},
                      {"Escape", Action::Escape},
                      {"Space on the focused OK", Action::Space},
                      {"click on OK", Action::ClickOk},
                      {"the close box", Action::CloseBox}};
  for (const Row& row : rows) {
    Action what = row.What;
    int calls = 0;
    platform::SetIdleHook([what, &calls]() -> bool {
      HWND box = GetActiveWindow();
      // The action is tried up to five times. The sixth call ends the box with 0, which differs
      // from IDOK, so the row fails.
      if (++calls > 5) {
        EndDialog(box, 0);  // it did not close: end with a wrong answer rather than hang
        return true;
      }
      Act(box, what);
      return true;
    });
    EXPECT_EQ(
        MessageBoxA(owner, "Hodnoty jsou mimo pracovn\xED rozsah!", "Chyba", MB_OK | MB_ICONERROR),
        IDOK)
        << row.Name;
    EXPECT_LE(calls, 2) << row.Name;
    platform::SetIdleHook({});
    // Only the owner may remain; a box left behind would make this 2 and disturb the next row.
    EXPECT_EQ(platform::TopLevelWindows().size(), 1u) << row.Name;
  }
}

TEST_F(MessageBoxes, AQuestionIsAnsweredAnoOrNeAndEscapeMeansNe) {
  struct Row {
    const char* Name;
    UINT Type;
    Action What;
    int Expected;
  };
  // Each click row has the other button as the default, so the expected answer can only come from
  // the click itself. MB_YESNO offers no Cancel, so Escape and the close box are expected to
  // answer IDNO.
  const Row rows[] = {
      {"Enter on the first default", MB_YESNO, Action::Enter, IDYES},
      {"Enter with Ne as default", MB_YESNO | MB_DEFBUTTON2, Action::Enter, IDNO},
      {"Escape", MB_YESNO, Action::Escape, IDNO},
      {"the close box", MB_YESNO, Action::CloseBox, IDNO},
      {"a click on Ano", MB_YESNO | MB_DEFBUTTON2, Action::ClickYes, IDYES},
      {"a click on Ne", MB_YESNO, Action::ClickNo, IDNO},
  };
  for (const Row& row : rows) {
    Action what = row.What;
    std::string yes, no;
    int calls = 0;
    platform::SetIdleHook([&]() -> bool {
      HWND box = GetActiveWindow();
      // 0 is neither IDYES nor IDNO, so a box that ignores its action fails the row.
      if (++calls > 5) {
        EndDialog(box, 0);
        return true;
      }
      // The labels are read before acting, since the action may close the box and take its buttons
      // with it.
      char buffer[16];
      GetWindowTextA(GetDlgItem(box, IDYES), buffer, sizeof buffer);
      yes = buffer;
      GetWindowTextA(GetDlgItem(box, IDNO), buffer, sizeof buffer);
      no = buffer;
      Act(box, what);
      return true;
    });
    EXPECT_EQ(MessageBoxA(owner, "Nahradit?", "Ulo\x9Eit", row.Type), row.Expected) << row.Name;
    platform::SetIdleHook({});
    EXPECT_LE(calls, 2) << row.Name;
    EXPECT_EQ(yes, "Ano") << row.Name;
    EXPECT_EQ(no, "Ne") << row.Name;
  }
}

}  // namespace
