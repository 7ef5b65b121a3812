// The "Combobox" class: prefix selection, sorting on add only, the closed box's arrow keys and
// letters, the drop-down list opened by click and keys and closed by a choice, Escape or a
// click outside, the editable kind with its own field, and how the box and its list look.
#include <gtest/gtest.h>

#include "platform/controls/ComboBoxControl.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/controls/ControlHost.h"

namespace {

// CBS_SORT is not part of this style, so items keep the order in which a test adds them and the
// expected indices can be read off the list.
constexpr DWORD kDropDownList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kDropDown = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

LRESULT Add(HWND combo, const char* text) {
  return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

LRESULT Selected(HWND combo) {
  return SendMessageA(combo, CB_GETCURSEL, 0, 0);
}

bool Dropped(HWND combo) {
  return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

std::vector<std::string> Items(HWND combo) {
  std::vector<std::string> items;
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXT takes no buffer size, so an item may have at most 63 characters plus the
    // terminating zero. Longer test items need a larger buffer.
    char buffer[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.emplace_back(buffer);
  }
  return items;
}

class ComboBoxTest : public ::testing::Test {
 protected:
  // The console's boxes: 80 wide, created 100 high (the closed box and its list together).
  HWND AddCombo(DWORD style, std::initializer_list<const char*> items, int height = 100) {
    // Every combo box gets the same place and the id 107, which the notice checks compare with.
    // The height covers the closed box and its list, so it limits how many rows the list can show.
    HWND combo = host.Add("Combobox", "", style, 10, 10, 80, height, 107, WS_EX_CLIENTEDGE);
    for (const char* item : items) Add(combo, item);
    // Whatever creating and filling the box may have reported is dropped, so each test counts from
    // zero.
    host.ClearNotices();
    return combo;
  }

  // The centre of the open list's row `row`, in host coordinates.
  POINT ListRow(HWND combo, int row) {
    // The list has to be open when this is called. Rows are counted from the top of what is
    // visible, not from the first item, which matters once the list has scrolled. A row is 8
    // pixels lower than the closed box and the frame takes one: with a box 24 high, row 2 has its
    // centre at 1 + 2 * 16 + 8 = 41 below the list's top.
    RECT list = host.RectInHost(controls::DropDownListOf(combo));
    RECT box = host.RectInHost(combo);
    int rowHeight = (box.bottom - box.top) - 8;
    return POINT{list.left + 20, list.top + 1 + row * rowHeight + rowHeight / 2};
  }

  ControlHost host;
};

TEST_F(ComboBoxTest, SelectStringMatchesAPrefixWithoutRegardToCase) {
  HWND combo = AddCombo(kDropDownList, {"COM1", "COM2", "COM10"});
  auto select = [&](int start, const char* text) {
    return SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(start),
                        reinterpret_cast<LPARAM>(text));
  };
  // A start of -1 begins the search at the first item. All three items match "com", so the start
  // index alone decides which one is taken.
  EXPECT_EQ(select(-1, "com"), 0);
  EXPECT_EQ(Selected(combo), 0);
  EXPECT_EQ(TextOf(combo), "COM1") << "the closed box shows the selected item";
  EXPECT_EQ(select(0, "com"), 1) << "the search starts after the given index";
  EXPECT_EQ(select(-1, "com1"), 0);
  EXPECT_EQ(select(-1, "LPT"), CB_ERR);
  EXPECT_EQ(Selected(combo), 0) << "no match leaves the selection";
  // The search begins at index 1, after the given 0. "COM2" does not match and "COM10" has the
  // prefix, so the answer is 2 and not the exact "COM1" at 0.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>("COM1")), 2);
  // The exact search still ignores case but compares the whole text, so "COM1" is passed over.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("com10")),
            2);
  EXPECT_TRUE(host.Notices().empty()) << "programmatic selection notifies nothing";
}

TEST_F(ComboBoxTest, SortingAppliesToAddOnly) {
  HWND sorted = AddCombo(kDropDownList | CBS_SORT, {"In2", "Dif", "in1"});
  // Sorting ignores case: by plain character codes "In2" would come before "in1", because capitals
  // have the lower codes.
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"Dif", "in1", "In2"}));
  // CB_INSERTSTRING puts the item where it is told even in a sorted box, and -1 means the end. The
  // fifth item therefore gets index 4, although "AAA" would sort before "Dif".
  EXPECT_EQ(SendMessageA(sorted, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("1A2")), 0);
  EXPECT_EQ(SendMessageA(sorted, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("AAA")),
            4);
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"1A2", "Dif", "in1", "In2", "AAA"}));
  HWND plain = AddCombo(kDropDownList, {"Dif", "In1", "In2", "1A2"});
  EXPECT_EQ(Items(plain), (std::vector<std::string>{"Dif", "In1", "In2", "1A2"}));
}

TEST_F(ComboBoxTest, SetCurSelNotifiesNothing) {
  HWND combo = AddCombo(kDropDownList, {"000", "00.0", "0.00"});
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(TextOf(combo), "0.00");
  // Index 7 is beyond the three items. The error code does not mean that nothing happened, since
  // the earlier selection is lost as well.
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(Selected(combo), CB_ERR) << "an index past the end clears the selection";
  EXPECT_EQ(TextOf(combo), "");
  EXPECT_TRUE(host.Notices().empty());
}

TEST_F(ComboBoxTest, ArrowKeysOnTheClosedBoxNotifyEachStep) {
  HWND combo = AddCombo(kDropDownList, {"0", "1", "2", "3", "4"});
  SetFocus(combo);
  // Taking the focus itself sends a notice, which the loop at the end would otherwise include.
  host.ClearNotices();
  // Notices is a running total, not a count for each step. Where a key changes nothing, at either
  // end of the list, the number stays the same as in the row before.
  struct Step {
    const char* Name;
    int Key;
    LRESULT Expected;
    int Notices;
  } steps[] = {
      {"down from no selection", VK_DOWN, 0, 1},
      {"down", VK_DOWN, 1, 2},
      {"down", VK_DOWN, 2, 3},
      {"up", VK_UP, 1, 4},
      {"end", VK_END, 4, 5},
      {"down at the end changes nothing", VK_DOWN, 4, 5},
      {"home", VK_HOME, 0, 6},
      {"up at the top changes nothing", VK_UP, 0, 6},
  };
  for (const Step& step : steps) {
    host.Key(step.Key);
    EXPECT_EQ(Selected(combo), step.Expected) << step.Name;
    EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), step.Notices) << step.Name;
    EXPECT_FALSE(Dropped(combo)) << step.Name;
  }
  for (const Notice& notice : host.Notices()) EXPECT_EQ(notice.Id, 107);
}

TEST_F(ComboBoxTest, ALetterOnTheClosedBoxPicksTheNextItemWithIt) {
  HWND combo = AddCombo(kDropDownList, {"Dif", "In1", "In2", "1A2"});
  SetFocus(combo);
  // The search starts after the current selection: from none it finds "In1" at 1, then "In2" at 2,
  // then runs past "1A2" and "Dif" back to 1. The letter x matches nothing, so it neither moves
  // the selection nor adds a fourth notice.
  host.Type("i");
  EXPECT_EQ(Selected(combo), 1);
  host.Type("i");
  EXPECT_EQ(Selected(combo), 2);
  host.Type("i");
  EXPECT_EQ(Selected(combo), 1) << "wraps round";
  host.Type("x");
  EXPECT_EQ(Selected(combo), 1);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 3);
}

TEST_F(ComboBoxTest, TheListOpensOnAClickAndAClickOnAnItemChoosesIt) {
  HWND combo = AddCombo(kDropDownList, {"Dif", "In1", "In2", "1A2"});
  host.ClickCentre(combo);
  ASSERT_TRUE(Dropped(combo));
  // The order is part of the check: the box takes the focus first and reports the opening after
  // that.
  EXPECT_EQ(host.CodesFrom(combo), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
  HWND list = controls::DropDownListOf(combo);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  // A popup is not clipped to the parent's client area as a child window would be, so the list can
  // reach beyond the parent's edge.
  EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & (WS_POPUP | WS_CHILD),
            static_cast<LONG_PTR>(WS_POPUP));
  EXPECT_EQ(GetFocus(), combo) << "the keyboard stays with the box";

  RECT box = host.RectInHost(combo);
  RECT listRect = host.RectInHost(list);
  EXPECT_EQ(listRect.top, box.bottom) << "the list lies right under the box";
  EXPECT_EQ(listRect.left, box.left);
  EXPECT_EQ(listRect.right, box.right);

  host.ClearNotices();
  // The row's position is worked out before the click, while the list is still open.
  POINT row = ListRow(combo, 2);
  host.Click(row.x, row.y);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Selected(combo), 2);
  EXPECT_EQ(TextOf(combo), "In2");
  std::vector<WORD> codes = host.CodesFrom(combo);
  // An ASSERT, because front() and back() must not be called on an empty vector. Only the first
  // and last code are fixed, so other notices may come between them.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), CBN_SELCHANGE);
  EXPECT_EQ(codes.back(), CBN_CLOSEUP);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 1);
  EXPECT_EQ(GetCapture(), nullptr) << "the mouse is free again";
}

TEST_F(ComboBoxTest, EscapeAndAClickOutsideCloseTheListWithoutAChange) {
  HWND combo = AddCombo(kDropDownList, {"Dif", "In1", "In2"});
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  host.ClickCentre(combo);
  ASSERT_TRUE(Dropped(combo));
  // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons. The box
  // asks for all keys only while its list is open, and the exact comparison after Escape shows
  // that it gives them back.
  EXPECT_EQ(SendMessageA(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS)
      << "an open list takes Enter and Escape";
  // The highlight is moved away from the selection first, so Escape has something to discard.
  // Without this step a box that accepted the highlight on Escape would pass too.
  host.Key(VK_DOWN);
  EXPECT_EQ(Selected(combo), 1) << "in the open list the arrows move only the highlight";
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_EQ(Selected(combo), 1);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 0);
  EXPECT_EQ(host.CodesFrom(combo).back(), CBN_CLOSEUP);
  EXPECT_EQ(SendMessageA(combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);

  host.ClickCentre(combo);
  ASSERT_TRUE(Dropped(combo));
  // The box covers x 10 to 89 and its list ends by y 110, so this point lies outside both.
  host.Click(300, 250);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_EQ(Selected(combo), 1);
  host.ClickCentre(combo);
  ASSERT_TRUE(Dropped(combo));
  // The same click must not close the list as a click outside it and then open it again as a click
  // on the box.
  host.ClickCentre(combo);
  EXPECT_FALSE(Dropped(combo)) << "a second click on the box closes it";
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 0);
}

TEST_F(ComboBoxTest, KeysOpenTheListAndEnterTakesTheHighlight) {
  HWND combo = AddCombo(kDropDownList, {"0", "1", "2", "3"});
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  host.ClearNotices();
  host.Key(VK_F4);
  ASSERT_TRUE(Dropped(combo));
  // The highlight starts on the selected item 0, so two steps reach 2. The selection itself stays
  // put and nothing is notified until Enter.
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 0);
  host.Key(VK_RETURN);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_EQ(Selected(combo), 2);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 1);

  host.Chord(VK_MENU, VK_DOWN);
  EXPECT_TRUE(Dropped(combo)) << "Alt+Down opens";
  host.Chord(VK_MENU, VK_UP);
  EXPECT_FALSE(Dropped(combo)) << "Alt+Up closes";
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(Dropped(combo));
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_EQ(Selected(combo), 2);
}

TEST_F(ComboBoxTest, ADisabledBoxTakesNoInputAndIsGrey) {
  HWND combo = AddCombo(kDropDownList, {"Dif", "In1"});
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  RECT box = host.RectInHost(combo);
  // The field is cut in by 3 pixels to leave out the sunken edge, and by 20 on the right to leave
  // out the arrow button, whose white and black edges would spoil the counts.
  RECT field{box.left + 3, box.top + 3, box.right - 20, box.bottom - 3};
  EXPECT_GT(host.CountPixels(field, Rgb(255, 255, 255)), 100);
  EnableWindow(combo, FALSE);
  host.ClickCentre(combo);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_TRUE(host.Notices().empty());
  EXPECT_EQ(host.CountPixels(field, Rgb(255, 255, 255)) < 30, true) << "the field turns grey";
  EXPECT_EQ(host.CountNear(field, Rgb(0, 0, 0), 16), 0);
  EXPECT_GT(host.CountNear(field, Rgb(128, 128, 128), 16), 5);
}

TEST_F(ComboBoxTest, TheBoxKeepsItsClosedHeightAndTheListTheRest) {
  // The 160 pixels are shared between the closed box and the list, so a taller closed box leaves
  // fewer rows.
  HWND combo = AddCombo(kDropDownList, {}, 160);
  for (int i = 0; i < 31; ++i) Add(combo, std::to_string(i).c_str());
  SetFocus(combo);
  RECT box = host.RectInHost(combo);
  int closed = box.bottom - box.top;
  EXPECT_GE(closed, 18);
  EXPECT_LE(closed, 26);
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT list = host.RectInHost(controls::DropDownListOf(combo));
  EXPECT_LE(list.bottom - list.top, 160 - closed);
  // The list shows whole rows only, so it may fall short of the remaining space by less than one
  // row. With a closed height of 21, say, 139 pixels remain and a row is 13: ten rows and the
  // frame make 132, which lies between 126 and 139.
  EXPECT_GT(list.bottom - list.top, 160 - closed - (closed - 8));
  RECT dropped;
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  RECT screen;
  // CB_GETDROPPEDCONTROLRECT answers in screen coordinates, so the comparison uses GetWindowRect
  // and not the rectangle in the host.
  GetWindowRect(controls::DropDownListOf(combo), &screen);
  EXPECT_EQ(dropped.top, screen.top);
  EXPECT_EQ(dropped.bottom, screen.bottom);

  // 31 items in ten rows: the list scrolls to keep the highlight in sight.
  host.Key(VK_END);
  // Taking off the two frame lines and dividing by the row height gives the number of visible
  // rows, and one less is the last row's index. After End this row must hold item 30.
  POINT last = ListRow(combo, (list.bottom - list.top - 2) / (closed - 8) - 1);
  host.Click(last.x, last.y);
  EXPECT_EQ(Selected(combo), 30);

  HWND few = AddCombo(kDropDownList, {"a", "b"}, 160);
  SendMessageA(few, CB_SHOWDROPDOWN, TRUE, 0);
  RECT small = host.RectInHost(controls::DropDownListOf(few));
  EXPECT_EQ(small.bottom - small.top, 2 * (closed - 8) + 2)
      << "a short list is as tall as its items";
}

TEST_F(ComboBoxTest, TheEditableKindHasItsOwnField) {
  HWND combo = AddCombo(kDropDown, {"COM1", "COM2"});
  HWND edit = controls::ComboEditOf(combo);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetParent(edit), combo);
  SetFocus(combo);
  EXPECT_EQ(GetFocus(), edit) << "the box hands the focus to its field";
  // The focus passes through the box to its field, but the parent hears of it only once.
  EXPECT_EQ(host.Count(combo, CBN_SETFOCUS), 1);
  host.ClearNotices();

  host.Type("X9");
  EXPECT_EQ(TextOf(combo), "X9");
  // Each typed character sends one CBN_EDITUPDATE and one CBN_EDITCHANGE, so two letters make two
  // of each.
  EXPECT_EQ(host.Count(combo, CBN_EDITCHANGE), 2);
  EXPECT_EQ(host.Count(combo, CBN_EDITUPDATE), 2);
  EXPECT_EQ(Selected(combo), CB_ERR);

  host.ClearNotices();
  EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("com2")),
            1);
  EXPECT_EQ(TextOf(edit), "COM2") << "CB_SELECTSTRING also sets the field";
  SetWindowTextA(combo, "free text");
  EXPECT_EQ(TextOf(combo), "free text");
  EXPECT_TRUE(host.Notices().empty()) << "texts set from outside are silent";

  // CB_SETEDITSEL packs both ends into lParam, the start in the low word and the end in the high
  // word. From 5 to 9 is the word "text" in "free text".
  SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(5, 9));
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 9u);
  SendMessageA(combo, CB_LIMITTEXT, 3, 0);
  // The field is emptied first because it still holds nine characters, more than the new limit of
  // three, and would leave no room for typing.
  SetWindowTextA(combo, "");
  host.Type("abcdef");
  EXPECT_EQ(TextOf(combo), "abc");

  host.Key(VK_UP);
  EXPECT_EQ(Selected(combo), 0) << "arrow keys in the field step through the list";
  EXPECT_EQ(TextOf(combo), "COM1");
  // The notices were last cleared before CB_SELECTSTRING, so this one also confirms that neither
  // it nor the texts set and typed since then sent a CBN_SELCHANGE.
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 1);
  host.Key(VK_F4);
  EXPECT_TRUE(Dropped(combo));
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(Dropped(combo));

  HWND other = host.Add("Button", "b", BS_PUSHBUTTON, 200, 10, 50, 20, 3);
  host.ClearNotices();
  // The focus leaves the inner field, not the box itself, yet the parent must see the notice as
  // coming from the combo box.
  SetFocus(other);
  EXPECT_EQ(host.Count(combo, CBN_KILLFOCUS), 1);
}

TEST_F(ComboBoxTest, ResetContentEmptiesTheListAndTheBox) {
  HWND combo = AddCombo(kDropDownList, {"a", "b"});
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  SendMessageA(combo, CB_SETITEMDATA, 0, 99);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), 99);
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0), 1);
  // CB_DELETESTRING returns the number of items left. Item 1 was selected and moves up to index 0,
  // so the selection must move with it instead of pointing past the end.
  EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 1);
  EXPECT_EQ(Selected(combo), 0) << "the selection follows its item";
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Selected(combo), CB_ERR);
  EXPECT_EQ(TextOf(combo), "");
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, TheClosedBoxShowsItsArrowButtonAndTheListItsHighlight) {
  HWND combo = AddCombo(kDropDownList, {"Dif", "In1", "In2"});
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  RECT box = host.RectInHost(combo);
  // The button is 16 pixels wide and lies inside the two-pixel sunken edge of the box.
  RECT arrow{box.right - 18, box.top + 2, box.right - 2, box.bottom - 2};
  int width = arrow.right - arrow.left;
  int height = arrow.bottom - arrow.top;
  // The triangle's rows have 7, 5, 3 and 1 pixels, 16 in all. The two dark edges share their
  // corner, hence the -1: for a button 16 wide and 17 high they add 32, which makes 48.
  EXPECT_EQ(host.CountPixels(arrow, Rgb(0, 0, 0)), (7 + 5 + 3 + 1) + (width + height - 1))
      << "the triangle and the button's dark lower and right edges";
  EXPECT_EQ(host.Pixel(arrow.left, arrow.top + 3), Rgb(255, 255, 255)) << "raised";
  RECT field{box.left + 2, box.top + 2, arrow.left, box.bottom - 2};
  EXPECT_EQ(host.CountPixels(field, Rgb(0, 0, 128)), 0);
  SetFocus(combo);
  EXPECT_GT(host.CountPixels(field, Rgb(0, 0, 128)), 100) << "the focused box is highlighted";

  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT list = host.RectInHost(controls::DropDownListOf(combo));
  // The popup's pixels live on its own surface, not on the host's.
  platform::PaintAll();
  // A list that is not shown may have nothing to read, so it is opened first and painted before
  // its surface is taken.
  Surface* surface = platform::WindowSurface(controls::DropDownListOf(combo));
  ASSERT_NE(surface, nullptr);
  int rowHeight = (box.bottom - box.top) - 8;
  // The mask drops the top byte, leaving the three colour bytes to compare.
  EXPECT_EQ(surface->At(0, 0) & 0xFFFFFF, 0u) << "the list's black frame";
  EXPECT_EQ(surface->At(5, 1 + rowHeight / 2) & 0xFFFFFF, Rgb(255, 255, 255));
  // Item 1 is selected, so the highlight is looked for in the second row, one row height below the
  // white first row.
  EXPECT_EQ(surface->At(5, 1 + rowHeight + rowHeight / 2) & 0xFFFFFF, Rgb(0, 0, 128))
      << "the selected item highlighted";
  EXPECT_EQ(list.right - list.left, surface->Width);
}

}  // namespace

namespace {

TEST_F(ComboBoxTest, TheWheelTurnsTheOpenListButNeverTheClosedBox) {
  HWND combo = AddCombo(kDropDownList, {}, 100);
  for (int i = 0; i < 31; ++i) Add(combo, std::to_string(i).c_str());
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  // The high word of wParam is a signed distance, 120 for one notch, and a negative value scrolls
  // down. The cast to WORD keeps the sign bits in 16 bits, so they do not spill over when the
  // halves are joined.
  SendMessageA(combo, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(Selected(combo), 0);
  EXPECT_TRUE(host.Notices().empty());
  SetFocus(combo);
  host.Key(VK_F4);
  ASSERT_TRUE(Dropped(combo));
  SendMessageA(combo, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  // Row 0 is the first visible row. After two notches of three rows each it holds item 6, so the
  // click picks 6 although it lands at the very top of the list.
  POINT first = ListRow(combo, 0);
  host.Click(first.x, first.y);
  EXPECT_EQ(Selected(combo), 6) << "two notches scrolled six rows";
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 1);
}

}  // namespace

namespace {

TEST_F(ComboBoxTest, TabInTheOpenListTakesTheHighlightAndClosesIt) {
  HWND combo = AddCombo(kDropDownList, {"0", "1", "2"});
  SetFocus(combo);
  host.Key(VK_F4);
  // Nothing is selected at first, so the first Down only brings the highlight to item 0 and the
  // second to 1. That is why two presses end at 1 here, while they end at 2 in the test that
  // starts with item 0 selected.
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  host.Key(VK_TAB);
  EXPECT_FALSE(Dropped(combo));
  EXPECT_EQ(Selected(combo), 1);
  EXPECT_EQ(host.Count(combo, CBN_SELCHANGE), 1);
}

}  // namespace
