// The dialog manager: keyboard navigation by IsDialogMessageA, the dialog procedure's result
// rules, dialog units and template geometry, and the modal loop.
#include <string>

#include "platform/gdi/Surface.h"

#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Drives dialogs built from static templates with synthetic keys and direct messages, then checks
// focus, commands, geometry and the modal loop's results. SetUp registers the templates under
// consecutive numbers, resets the shared records and makes an owner window. The common dialog
// procedure writes messages and commands into file-level vectors, while the test control class
// writes to the fixture's log and reports its keyboard wishes from its user data. A test cannot
// act while DialogBoxParamA runs, so the modal tests set an idle hook beforehand, act from inside
// the loop through it, and clear it afterwards.
constexpr char ControlClass[] = "UiTestControl";
constexpr DWORD Stop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// A control whose WM_GETDLGCODE answer is its user data.
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(LoggedMessage{window, message, wParam, lParam});
  // User data left at 0 claims no keys; a test stores a DLGC_ code there to change how the dialog
  // treats this control.
  if (message == WM_GETDLGCODE) return GetWindowLongA(window, GWL_USERDATA);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The last digit of the id picks the row: id 14 gives y = 5 + 12 * 4 = 53. Rows are 12 units apart
// and controls 10 high, so ids in one template need different last digits to avoid overlapping.
DialogItemTemplate Item(int id, DWORD style, LPCSTR className = ControlClass) {
  return DialogItemTemplate{className, nullptr, id,    5, static_cast<short>(5 + 12 * (id % 10)),
                            40,        10,      style, 0};
}

// Only 10, 14 and 15 can be reached with Tab: 11 is no tab stop, 12 is disabled and 13 is not
// visible.
const DialogItemTemplate TabItems[] = {
    Item(10, Stop),
    Item(11, WS_CHILD | WS_VISIBLE),
    Item(12, Stop | WS_DISABLED),
    Item(13, WS_CHILD | WS_TABSTOP),
    Item(14, Stop),
    Item(15, Stop),
};
// Ids 1 and 2 are IDOK and IDCANCEL, so these controls are the ones Enter and Escape can name; the
// next template leaves out 2.
const DialogItemTemplate WithCancelItems[] = {Item(1, Stop), Item(2, Stop), Item(14, Stop),
                                              Item(15, Stop)};
const DialogItemTemplate WithoutCancelItems[] = {Item(1, Stop), Item(14, Stop), Item(15, Stop)};
// WS_GROUP opens a group that runs to the next item with that style, which makes 20 to 22 one
// group and 23 to 24 another.
const DialogItemTemplate GroupItems[] = {
    Item(20, Stop | WS_GROUP), Item(21, WS_CHILD | WS_VISIBLE), Item(22, WS_CHILD | WS_VISIBLE),
    Item(23, Stop | WS_GROUP), Item(24, WS_CHILD | WS_VISIBLE),
};
// The push button opens a group of its own, which ends the radio group at 32.
const DialogItemTemplate RadioItems[] = {
    Item(30, Stop | WS_GROUP | BS_AUTORADIOBUTTON, "BUTTON"),
    Item(31, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, "BUTTON"),
    Item(32, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, "BUTTON"),
    Item(33, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, "BUTTON"),
};
const DialogItemTemplate GeometryItems[] = {
    {ControlClass, "x", 40, 5, 6, 40, 12, Stop, 0},
    {"EDIT", nullptr, 41, 50, 6, 40, 12, Stop | WS_BORDER, 0},
};

// The order must follow TemplateId, since SetUp registers entry i under TabsId + i, and the last
// number in each entry must match the length of its item array.
const DialogTemplate Templates[] = {
    {"Tabs", DialogStyle, 0, 10, 10, 100, 100, nullptr, 0, TabItems, 6},
    {"Cancel", DialogStyle, 0, 10, 10, 100, 80, nullptr, 0, WithCancelItems, 4},
    {"NoCancel", DialogStyle, 0, 10, 10, 100, 80, nullptr, 0, WithoutCancelItems, 3},
    {"Groups", DialogStyle, 0, 10, 10, 100, 80, nullptr, 0, GroupItems, 5},
    {"Radios", DialogStyle, 0, 10, 10, 100, 80, nullptr, 0, RadioItems, 4},
    {"Geometry", DialogStyle & ~WS_VISIBLE, 0, 10, 20, 100, 50, nullptr, 0, GeometryItems, 2},
};
enum TemplateId { TabsId = 9101, CancelId, NoCancelId, GroupsId, RadiosId, GeometryId };

struct Command {
  int Id;
  int Code;
  HWND Control;
};
// The dialog procedures are plain functions without captures, so they record into file-level
// variables, which SetUp resets before each test.
std::vector<Command> commands;
std::vector<UINT> dialogMessages;
LRESULT initAnswer = TRUE;
// An id to focus during WM_INITDIALOG; 0 leaves the focus alone.
int focusInInit = 0;

// Answers TRUE for commands, which marks them handled, and FALSE for other messages, which leaves
// them to default processing; WM_INITDIALOG gets whatever answer the test has chosen.
LRESULT TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  dialogMessages.push_back(message);
  switch (message) {
    case WM_INITDIALOG:
      if (focusInInit) SetFocus(GetDlgItem(dialog, focusInInit));
      return initAnswer;
    case WM_COMMAND:
      commands.push_back(Command{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return TRUE;
    default:
      return FALSE;
  }
}

class Dialogs : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WNDCLASSA existing;
    // The class may still be registered from an earlier test, so it is registered only when the
    // lookup fails.
    if (!GetClassInfoA(nullptr, ControlClass, &existing)) {
      WNDCLASSA control;
      control.lpfnWndProc = ControlProc;
      control.lpszClassName = ControlClass;
      RegisterClassA(&control);
    }
    for (int i = 0; i < 6; ++i) RegisterDialogTemplate(TabsId + i, &Templates[i]);
    commands.clear();
    dialogMessages.clear();
    initAnswer = TRUE;
    focusInInit = 0;
    owner = MakeTopLevel(50, 50, 400, 300);
  }
  HWND Open(int id) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner,
                                     TestDialogProc, 0);
    // Lets the messages caused by opening the dialog run out before the test starts pressing keys.
    platform::PumpPending();
    return dialog;
  }
  HWND owner = nullptr;
};

TEST_F(Dialogs, TabVisitsVisibleEnabledTabStopsAndWraps) {
  HWND dialog = Open(TabsId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10)) << "WM_INITDIALOG answered TRUE";
  struct Step {
    bool Shift;
    int Expected;
  };
  // Starting from 10, Tab goes 14, 15 and wraps to 10; Shift+Tab then wraps back to 15 and goes on
  // to 14 and 10.
  const Step steps[] = {{false, 14}, {false, 15}, {false, 10}, {true, 15}, {true, 14}, {true, 10}};
  for (const Step& step : steps) {
    Log().clear();
    if (step.Shift) {
      platform::PressKeyWith(VK_SHIFT, VK_TAB);
    } else {
      platform::PressKey(VK_TAB);
    }
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.Expected) << (step.Shift ? "Shift+Tab" : "Tab");
    // Other keys, such as Shift itself, may reach the control; only Tab must not.
    for (const LoggedMessage& m : Only(WM_KEYDOWN)) {
      EXPECT_NE(m.WParam, static_cast<WPARAM>(VK_TAB)) << "Tab is the dialog's, not the control's";
    }
    EXPECT_TRUE(Only(WM_CHAR).empty());
  }
  // With no starting control the search gives the first tab stop going forward and the last one
  // going back.
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), GetDlgItem(dialog, 10));
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), GetDlgItem(dialog, 15));
  // A control that wants Tab keeps it.
  SetWindowLongA(GetDlgItem(dialog, 15), GWL_USERDATA, DLGC_WANTTAB);
  SetFocus(GetDlgItem(dialog, 15));
  Log().clear();
  platform::PressKey(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 15);
  // The focus would have wrapped to 10 otherwise; here it stays and the control receives the key
  // press once.
  EXPECT_EQ(Only(WM_KEYDOWN, GetDlgItem(dialog, 15)).size(), 1u);
}

TEST_F(Dialogs, EnterAndEscapeBecomeCommands) {
  struct Row {
    const char* Name;
    int Template;
    int Key;
    int FocusId;
    LRESULT FocusCode;    // what the focused control answers to WM_GETDLGCODE
    int DefaultId;        // set with DM_SETDEFID when non-zero
    int ExpectedId;       // 0: no command at all
    int ExpectedControl;  // the id whose handle LPARAM carries; 0 for none
  };
  const Row rows[] = {
      {"Escape with a control 2", CancelId, VK_ESCAPE, 14, 0, 0, IDCANCEL, 2},
      {"Escape without a control 2", NoCancelId, VK_ESCAPE, 14, 0, 0, IDCANCEL, 0},
      {"Enter without a default", CancelId, VK_RETURN, 14, 0, 0, IDOK, 1},
      {"Enter with a default id", CancelId, VK_RETURN, 14, 0, 15, 15, 15},
      {"Enter on a push button", NoCancelId, VK_RETURN, 15, DLGC_UNDEFPUSHBUTTON, 0, 15, 15},
      {"Enter to a control wanting all keys", CancelId, VK_RETURN, 14, DLGC_WANTALLKEYS, 0, 0, 0},
      {"Escape to a control wanting all keys", CancelId, VK_ESCAPE, 14, DLGC_WANTALLKEYS, 0, 0, 0},
  };
  for (const Row& row : rows) {
    HWND dialog = Open(row.Template);
    ASSERT_NE(dialog, nullptr) << row.Name;
    HWND focus = GetDlgItem(dialog, row.FocusId);
    // The code must be in place before the key is pressed, because the dialog asks the focused
    // control what it wants when it handles the key.
    SetWindowLongA(focus, GWL_USERDATA, row.FocusCode);
    SetFocus(focus);
    // Rows with 0 leave the dialog without a default id, the case in which Enter falls back to
    // IDOK.
    if (row.DefaultId) SendMessageA(dialog, DM_SETDEFID, row.DefaultId, 0);
    commands.clear();
    Log().clear();
    platform::PressKey(row.Key);
    // Where the control claims the key, the press must reach it and no command may appear; in the
    // other rows it is exactly the reverse.
    if (!row.ExpectedId) {
      EXPECT_TRUE(commands.empty()) << row.Name;
      EXPECT_EQ(Only(WM_KEYDOWN, focus).size(), 1u) << row.Name;
    } else {
      ASSERT_EQ(commands.size(), 1u) << row.Name;
      EXPECT_EQ(commands[0].Id, row.ExpectedId) << row.Name;
      EXPECT_EQ(commands[0].Code, BN_CLICKED) << row.Name;
      EXPECT_EQ(commands[0].Control,
                row.ExpectedControl ? GetDlgItem(dialog, row.ExpectedControl) : nullptr)
          << row.Name;
      EXPECT_TRUE(Only(WM_KEYDOWN, focus).empty()) << row.Name;
    }
    DestroyWindow(dialog);
  }
}

TEST_F(Dialogs, ArrowsMoveWithinTheGroupOnly) {
  HWND dialog = Open(GroupsId);
  ASSERT_NE(dialog, nullptr);
  struct Step {
    int From;
    int Key;
    int Expected;
  };
  // Items 21, 22 and 24 are not tab stops, yet arrows reach them. Down from 22 wraps to 20 and
  // Down from 24 to 23, so neither leaves its group.
  const Step steps[] = {{20, VK_DOWN, 21}, {21, VK_RIGHT, 22}, {22, VK_DOWN, 20},
                        {20, VK_UP, 22},   {23, VK_DOWN, 24},  {24, VK_DOWN, 23}};
  for (const Step& step : steps) {
    SetFocus(GetDlgItem(dialog, step.From));
    platform::PressKey(step.Key);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.Expected) << "from " << step.From;
  }
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 24), FALSE), GetDlgItem(dialog, 23));
  // A control that wants the arrows keeps them.
  SetWindowLongA(GetDlgItem(dialog, 20), GWL_USERDATA, DLGC_WANTARROWS);
  SetFocus(GetDlgItem(dialog, 20));
  platform::PressKey(VK_DOWN);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 20);
}

TEST_F(Dialogs, ArrowsChooseAutomaticRadioButtons) {
  HWND dialog = Open(RadiosId);
  ASSERT_NE(dialog, nullptr);
  // One button starts checked, so the first move has to clear it as well as check the next.
  CheckDlgButton(dialog, 30, BST_CHECKED);
  SetFocus(GetDlgItem(dialog, 30));
  commands.clear();
  platform::PressKey(VK_DOWN);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 31);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 31), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_UNCHECKED);
  ASSERT_FALSE(commands.empty());
  // Only the last command is looked at, so earlier notifications do not matter.
  EXPECT_EQ(commands.back().Id, 31);
  platform::PressKey(VK_UP);
  // From 31 the first Up reaches 30, and the second wraps round to 32.
  platform::PressKey(VK_UP);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 32) << "wraps inside the group, never to the push button";
  EXPECT_EQ(IsDlgButtonChecked(dialog, 32), BST_CHECKED);
}

TEST_F(Dialogs, DialogProcedureResultRules) {
  HBRUSH own = CreateSolidBrush(RGB(1, 2, 3));
  // The procedure is a lambda turned into a plain function pointer by the unary plus, so it cannot
  // capture a local; a static is within its reach.
  static HBRUSH ownBrush;
  ownBrush = own;
  auto procedure = [](HWND dialog, UINT message, WPARAM, LPARAM) -> LRESULT {
    switch (message) {
      case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(ownBrush);  // the answer itself
      case WM_USER + 5:
        // For an ordinary message the return value only says whether it was handled, so
        // SendMessageA must give 42 and not TRUE.
        SetWindowLongA(dialog, DWL_MSGRESULT, 42);
        return TRUE;  // handled; the answer is in DWL_MSGRESULT
      case WM_CLOSE:
        return FALSE;  // default processing: Cancel
      case WM_COMMAND:
        commands.push_back(Command{IDCANCEL, 0, nullptr});
        return TRUE;
      case WM_INITDIALOG:
        return TRUE;
      default:
        return FALSE;
    }
  };
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(CancelId), owner, +procedure, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageA(dialog, WM_CTLCOLORSTATIC, 0, 0), reinterpret_cast<LRESULT>(own));
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 5, 0, 0), 42);
  // The procedure answers FALSE to this message, and default processing gives 0.
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(SendMessageA(dialog, WM_CTLCOLORDLG, 0, 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)))
      << "unanswered: the default dialog background";
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(dialog, DM_GETDEFID, 0, 0)), 0u);
  SendMessageA(dialog, DM_SETDEFID, 14, 0);
  // The id is in the low word and the DC_HASDEFID mark in the high word, so a dialog without a
  // default, as just above, gives plain 0.
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(14, DC_HASDEFID));
  commands.clear();
  // The procedure declines WM_CLOSE, so default processing must send it one WM_COMMAND, which it
  // records.
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(dialog)) << "closing a dialog cancels it; it does not destroy it";
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_NE(GetWindowLongA(dialog, DWL_DLGPROC), 0);
  DestroyWindow(dialog);
  DeleteObject(own);
}

TEST_F(Dialogs, BackgroundComesFromTheDialogColourAnswer) {
  static HBRUSH background;
  background = CreateSolidBrush(RGB(0, 128, 255));
  auto colouring = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(background);
    // The comparison gives 1 for WM_INITDIALOG and 0 otherwise, which serve as TRUE and FALSE.
    return message == WM_INITDIALOG;
  };
  HWND coloured = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(TabsId), owner, +colouring, 0);
  HWND plain = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(TabsId), owner, TestDialogProc, 0);
  ASSERT_NE(coloured, nullptr);
  ASSERT_NE(plain, nullptr);
  platform::PaintAll();
  RECT client;
  GetClientRect(coloured, &client);
  int x = client.right - 3, y = client.bottom - 3;  // clear of the controls
  EXPECT_EQ(platform::WindowSurface(coloured)->At(x, y), 0x000080FFu);
  COLORREF face = GetSysColor(COLOR_3DFACE);
  // A COLORREF has red in its lowest byte while a surface pixel has blue there, so the expected
  // value is put together channel by channel.
  EXPECT_EQ(platform::WindowSurface(plain)->At(x, y),
            (static_cast<std::uint32_t>(GetRValue(face)) << 16) | (GetGValue(face) << 8) |
                GetBValue(face));
  DestroyWindow(coloured);
  DestroyWindow(plain);
  DeleteObject(background);
}

TEST_F(Dialogs, SetFontComesFirstAndInitAnswerPlacesTheFocus) {
  struct Row {
    const char* Name;
    LRESULT Answer;
    int FocusInInit;
    int ExpectedFocus;
  };
  const Row rows[] = {
      {"TRUE: first tab stop", TRUE, 0, 10},
      {"TRUE overrides the procedure's choice", TRUE, 14, 10},
      {"FALSE keeps the procedure's choice", FALSE, 14, 14},
  };
  for (const Row& row : rows) {
    dialogMessages.clear();
    initAnswer = row.Answer;
    focusInInit = row.FocusInInit;
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(TabsId), owner, TestDialogProc, 77);
    ASSERT_NE(dialog, nullptr) << row.Name;
    // Positions are stored plus one, so 0 means not seen. As font must be above 0 and below init,
    // the two checks also prove that WM_INITDIALOG arrived.
    std::size_t font = 0, init = 0;
    for (std::size_t i = 0; i < dialogMessages.size(); ++i) {
      if (dialogMessages[i] == WM_SETFONT && !font) font = i + 1;
      if (dialogMessages[i] == WM_INITDIALOG) init = i + 1;
    }
    EXPECT_NE(font, 0u) << row.Name;
    EXPECT_LT(font, init) << row.Name;
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.ExpectedFocus) << row.Name;
    EXPECT_NE(SendMessageA(dialog, WM_GETFONT, 0, 0), 0) << row.Name;
    DestroyWindow(dialog);
  }
}

TEST_F(Dialogs, DialogUnitsFromTheDialogFont) {
  HDC dc = GetDC(nullptr);
  TEXTMETRICA metrics;
  SIZE extent;
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                                    &extent));
  ReleaseDC(nullptr, dc);
  // The 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds
  // it: an extent of 338 gives 13, then 14 / 2 = 7.
  int cx = (extent.cx / 26 + 1) / 2;
  int cy = metrics.tmHeight;
  ASSERT_GT(cx, 0);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELPARAM(cx, cy));
  // Four horizontal units make one base width and eight vertical units one base height; adding
  // half the divisor rounds to nearest. With cx = 6, 5 units are 7.5 pixels and become 32 / 4 = 8.
  auto scaleX = [cx](int v) { return (v * cx + 2) / 4; };
  auto scaleY = [cy](int v) { return (v * cy + 4) / 8; };

  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(GeometryId), owner, TestDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
  RECT client;
  GetClientRect(dialog, &client);
  // The template's size is that of the client area; the frame and caption come on top, as fixed
  // pixels, in the outer size below.
  EXPECT_EQ(client.right, scaleX(100));
  EXPECT_EQ(client.bottom, scaleY(50));
  RECT outer;
  GetWindowRect(dialog, &outer);
  EXPECT_EQ(outer.right - outer.left, scaleX(100) + 6);
  EXPECT_EQ(outer.bottom - outer.top, scaleY(50) + 25);
  POINT ownerOrigin{0, 0}, dialogOrigin{0, 0};
  ClientToScreen(owner, &ownerOrigin);
  ClientToScreen(dialog, &dialogOrigin);
  // The template's position is measured from the owner's client origin to the dialog's client
  // origin, so the frame plays no part in it.
  EXPECT_EQ(dialogOrigin.x - ownerOrigin.x, scaleX(10));
  EXPECT_EQ(dialogOrigin.y - ownerOrigin.y, scaleY(20));

  HWND item = GetDlgItem(dialog, 40);
  ASSERT_NE(item, nullptr);
  RECT itemRect;
  GetWindowRect(item, &itemRect);
  POINT topLeft{itemRect.left, itemRect.top};
  ScreenToClient(dialog, &topLeft);
  // MapDialogRect takes edges, not sizes, so the item at (5, 6) of 40 by 12 units ends at 45 and
  // 18.
  RECT mapped{5, 6, 45, 18};
  MapDialogRect(dialog, &mapped);
  EXPECT_EQ(topLeft.x, mapped.left);
  EXPECT_EQ(topLeft.y, mapped.top);
  EXPECT_EQ(topLeft.x, scaleX(5));
  EXPECT_EQ(topLeft.y, scaleY(6));
  EXPECT_EQ(itemRect.right - itemRect.left, scaleX(40));
  EXPECT_EQ(itemRect.bottom - itemRect.top, scaleY(12));
  // A bordered field is drawn sunken, in the same outer size.
  HWND field = GetDlgItem(dialog, 41);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(GetWindowLongA(field, GWL_STYLE) & WS_BORDER, 0);
  EXPECT_EQ(GetWindowLongA(field, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  RECT fieldOuter, fieldClient;
  GetWindowRect(field, &fieldOuter);
  GetClientRect(field, &fieldClient);
  EXPECT_EQ(fieldOuter.bottom - fieldOuter.top, scaleY(12));
  // The sunken edge takes two pixels at the top and two at the bottom out of the unchanged outer
  // height.
  EXPECT_EQ(fieldClient.bottom, scaleY(12) - 4);
  char text[8];
  EXPECT_EQ(GetDlgItemTextA(dialog, 40, text, sizeof text), 1u);
  EXPECT_STREQ(text, "x");
  EXPECT_TRUE(SetDlgItemTextA(dialog, 40, "yz"));
  EXPECT_EQ(SendDlgItemMessageA(dialog, 40, WM_GETTEXTLENGTH, 0, 0), 2);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalLoopDisablesTheOwnerAndDeliversOtherWindowsTimers) {
  HWND ticker = MakeTopLevel(500, 50, 100, 100);
  HWND field = MakeChild(owner, 5, 10, 10, 80, 20);
  SetFocus(field);
  HWND focusWhenDeactivated = nullptr;
  OnMessage(owner, WM_ACTIVATE, [&](HWND window, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // The focus is read while the owner is being deactivated, which shows whether its field still
    // holds the focus at that moment.
    if (LOWORD(wParam) == WA_INACTIVE) focusWhenDeactivated = GetFocus();
    return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
  });
  platform::PumpPending();
  // On the test clock the 1000 ms timer comes due when the hook advances the time, without a real
  // wait.
  platform::UseTestClock(true);
  SetTimer(ticker, 3, 1000, nullptr);
  Log().clear();
  int step = 0;
  bool ownerDisabledInside = false;
  HWND dialogSeen = nullptr;
  std::size_t ticksInside = 0;
  // The hook acts when the modal loop has nothing left to do. Its first call notes the state and
  // moves the clock on by one period; by the second the loop has delivered the tick, so the count
  // is taken and the dialog ended with 7.
  platform::SetIdleHook([&]() -> bool {
    ++step;
    if (step == 1) {
      dialogSeen = GetActiveWindow();
      ownerDisabledInside = !IsWindowEnabled(owner);
      platform::AdvanceTestClock(1000);
      return true;
    }
    ticksInside = Only(WM_TIMER, ticker).size();
    EndDialog(dialogSeen, 7);
    return true;
  });
  INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(CancelId), owner, TestDialogProc, 0);
  // The hook holds references to locals of this test, so it must be gone before they are.
  platform::SetIdleHook({});
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(ownerDisabledInside);
  EXPECT_NE(dialogSeen, owner);
  EXPECT_FALSE(IsWindow(dialogSeen));
  EXPECT_EQ(ticksInside, 1u);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(focusWhenDeactivated, field) << "the owner could note its focused control";

  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4321), owner, TestDialogProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "a missing template leaves the owner alone";
}

TEST_F(Dialogs, QuitEndsAModalDialogAndReachesTheOuterLoop) {
  platform::SetIdleHook([] {
    PostQuitMessage(3);
    return true;
  });
  // The dialog returns 0, not the quit code 3; the code travels on with WM_QUIT, which must still
  // be waiting for the outer loop.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(CancelId), owner, TestDialogProc, 0), 0);
  platform::SetIdleHook({});
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(Dialogs, ModalDialogClosesWithEscapeThroughItsCancelButton) {
  // The items and the template are static, so the pointers handed to the registration stay valid
  // after the test returns.
  static const DialogItemTemplate items[] = {
      {"BUTTON", "OK", IDOK, 5, 5, 40, 14, Stop | BS_DEFPUSHBUTTON, 0},
      {"BUTTON", "Cancel", IDCANCEL, 50, 5, 40, 14, Stop, 0},
  };
  static const DialogTemplate buttons{"Buttons", DialogStyle, 0, 0,     0, 100,
                                      30,        nullptr,     0, items, 2};
  RegisterDialogTemplate(9201, &buttons);
  auto ending = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      // Adding 100 sets the result apart from the bare ids: Escape must give 102 and Enter 101,
      // which shows that this call supplied it.
      EndDialog(dialog, LOWORD(wParam) + 100);
      return TRUE;
    }
    return FALSE;
  };
  struct Row {
    const char* Name;
    int Key;
    INT_PTR Expected;
  };
  const Row rows[] = {{"Escape", VK_ESCAPE, IDCANCEL + 100}, {"Enter", VK_RETURN, IDOK + 100}};
  for (const Row& row : rows) {
    int key = row.Key;
    // The key is pressed from the idle hook because the dialog exists only while DialogBoxParamA
    // is running.
    platform::SetIdleHook([key] {
      platform::PressKey(key);
      return true;
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(9201), owner, +ending, 0), row.Expected)
        << row.Name;
    platform::SetIdleHook({});
  }
}

}  // namespace

namespace {

TEST_F(Dialogs, NavigationWorksInAnOrdinaryTopLevelWindow) {
  HWND main = MakeTopLevel(0, 0, 300, 200);
  HWND first = CreateWindowExA(0, ControlClass, nullptr, Stop, 5, 5, 50, 20, main,
                               reinterpret_cast<HMENU>(101), nullptr, nullptr);
  HWND second = CreateWindowExA(0, "Button", "Go", Stop | BS_PUSHBUTTON, 5, 30, 50, 20, main,
                                reinterpret_cast<HMENU>(102), nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Offers each pumped message to IsDialogMessageA first, as an ordinary message loop does for a
  // window with dialog keys; true means it has been dealt with.
  auto asDialog = [main](MSG& message) { return IsDialogMessageA(main, &message) != FALSE; };
  SetFocus(first);
  platform::InjectKey(VK_TAB, true);
  platform::InjectKey(VK_TAB, false);
  platform::PumpPending(asDialog);
  EXPECT_EQ(GetFocus(), second);
  Log().clear();
  platform::InjectKey(VK_RETURN, true);
  platform::InjectKey(VK_RETURN, false);
  platform::PumpPending(asDialog);
  auto pressed = Only(WM_COMMAND, main);
  ASSERT_EQ(pressed.size(), 1u) << "Enter on a focused push button presses it";
  EXPECT_EQ(LOWORD(pressed[0].WParam), 102);
  EXPECT_EQ(reinterpret_cast<HWND>(pressed[0].LParam), second);
  SetFocus(first);
  Log().clear();
  // Only the press is queued before the check, so the command has to come from key down; the
  // release follows at the end.
  platform::InjectKey(VK_RETURN, true);
  platform::PumpPending(asDialog);
  pressed = Only(WM_COMMAND, main);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(LOWORD(pressed[0].WParam), IDOK) << "elsewhere Enter is IDOK";
  EXPECT_EQ(pressed[0].LParam, 0) << "there is no control 1";
  platform::InjectKey(VK_RETURN, false);
  platform::PumpPending(asDialog);
}

}  // namespace
