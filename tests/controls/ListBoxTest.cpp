// The "Listbox" class: sorting on add only, searches, single and multiple selection by the
// mouse and keys, notices for the user's actions only, scrolling, item data and the look.
#include <gtest/gtest.h>

#include "tests/controls/ControlHost.h"

namespace {

// Reads the items back through messages. The two message numbers are parameters, so a control with
// its own count and text messages can be read the same way. LB_GETTEXT takes no buffer size, so
// texts must stay under 64 characters.
std::vector<std::string> Items(HWND list, UINT countMessage = LB_GETCOUNT,
                               UINT textMessage = LB_GETTEXT) {
  std::vector<std::string> items;
  LRESULT count = SendMessageA(list, countMessage, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char buffer[64] = {};
    SendMessageA(list, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.emplace_back(buffer);
  }
  return items;
}

// Returns the list's own answer, the index where the text went, which the sorting test checks.
LRESULT Add(HWND list, const char* text) {
  return SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The test framework builds a new fixture for each test, so windows and recorded notices don't
// carry over from one test to another.
class ListBoxTest : public ::testing::Test {
 protected:
  // Fourteen pixels or so a row; 100 pixels show a handful of rows.
  HWND AddList(DWORD style, std::initializer_list<const char*> items, int height = 100) {
    // The client edge makes a border two pixels wide, which Row and the pixel checks below allow
    // for.
    HWND list =
        host.Add("Listbox", "", style | WS_TABSTOP, 10, 10, 150, height, 40, WS_EX_CLIENTEDGE);
    for (const char* item : items) Add(list, item);
    // Whatever was recorded while the list was being filled is dropped, so a test counts from
    // zero.
    host.ClearNotices();
    return list;
  }

  // The centre of row `row` counted from the top row shown.
  POINT Row(HWND list, int row) {
    // With rows of 14 pixels, row 2 gives 2 + 28 + 7 = 37 pixels below the top of the list. The
    // row number equals the item index only while the list isn't scrolled.
    RECT rect = host.RectInHost(list);
    int itemHeight = ItemHeight(list);
    return POINT{rect.left + 30, rect.top + 2 + row * itemHeight + itemHeight / 2};
  }

  // Measured from the pixels of a probe list: the height of its highlighted row.
  int ItemHeight(HWND list) {
    // The probe stands at x = 200, clear of the list, which ends at 160. It has no border, and its
    // single selected item paints one navy band whose height is the answer.
    HWND probe = host.Add("Listbox", "", 0, 200, 10, 100, 60, 41);
    Add(probe, "x");
    SendMessageA(probe, LB_SETCURSEL, 0, 0);
    // The row height depends on the font, so the probe must take over the list's font before its
    // band is measured.
    SendMessageA(probe, WM_SETFONT, SendMessageA(list, WM_GETFONT, 0, 0), FALSE);
    RECT band = host.Bounds(host.RectInHost(probe), Rgb(0, 0, 128));
    DestroyWindow(probe);
    return band.bottom - band.top;
  }

  void ClickRow(HWND list, int row) {
    POINT point = Row(list, row);
    host.Click(point.x, point.y);
  }

  ControlHost host;
};

TEST_F(ListBoxTest, SortingAppliesToAddOnly) {
  HWND list = AddList(LBS_SORT | LBS_NOTIFY, {"COM3", "com1", "COM2"});
  EXPECT_EQ(Items(list), (std::vector<std::string>{"com1", "COM2", "COM3"}));
  EXPECT_EQ(Add(list, "COM0"), 0) << "the add answers the sorted index";
  // LB_INSERTSTRING ignores the sort style: "ZZZ" stays at 1, in front of "com1". That makes five
  // items, so -1 appends at index 5, and 9 is then past the end of six.
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("ZZZ")), 1);
  EXPECT_EQ(
      SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("AAA")),
      5);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"COM0", "ZZZ", "com1", "COM2", "COM3", "AAA"}));
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  HWND plain = AddList(0, {"b", "a"});
  EXPECT_EQ(Items(plain), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ListBoxTest, SearchesMatchAPrefixWithoutRegardToCase) {
  HWND list = AddList(0, {"COM1", "COM2", "LPT1", "com10"});
  auto find = [&](UINT message, int start, const char* text) {
    return SendMessageA(list, message, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
  };
  EXPECT_EQ(find(LB_FINDSTRING, -1, "com"), 0);
  // The search begins at 2, passes over "LPT1" and finds "com10" at 3.
  EXPECT_EQ(find(LB_FINDSTRING, 1, "com"), 3);
  EXPECT_EQ(find(LB_FINDSTRING, 3, "com"), 0) << "wraps";
  EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "com1"), 0);
  EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "com"), LB_ERR);
  // LB_SELECTSTRING searches as LB_FINDSTRING does and also selects what it finds. On a miss it
  // answers LB_ERR and must not clear the earlier selection.
  EXPECT_EQ(find(LB_SELECTSTRING, -1, "lp"), 2);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(find(LB_SELECTSTRING, -1, "x"), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "no match keeps the selection";
  EXPECT_TRUE(host.Notices().empty());
}

TEST_F(ListBoxTest, ItemsTextsLengthsAndData) {
  HWND list = AddList(0, {"alpha", "be"});
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), 5);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 7, 0), LB_ERR);
  char buffer[16] = {};
  // The answer is the length of the text without its closing zero, so "be" gives 2.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_STREQ(buffer, "be");
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
  // The number is a mark tied to "be"; it shows below that item data moves along when the items in
  // front are deleted.
  EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 1, 4711), LB_OKAY);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 4711);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // A deletion answers how many items remain. Item 0 goes, so the selected "be" slides from 1 to 0
  // and takes its selection and its data with it.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 1);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "the selection follows its item";
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 4711);
  // This time the selected item itself goes, so nothing is selected afterwards, and a further
  // deletion finds no item at 0.
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), LB_ERR);
  Add(list, "x");
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, TheUsersChoicesNotifyAndProgrammaticOnesDoNot) {
  HWND list = AddList(LBS_NOTIFY, {"a", "b", "c", "d"});
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
  // Here LB_ERR isn't a failure: -1 clears the selection, and the message answers LB_ERR for that
  // as well.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_TRUE(host.Notices().empty());
  ClickRow(list, 2);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(host.Count(list, LBN_SELCHANGE), 1);
  // From row 2 the first key reaches 3, the last row, and sends a notice. The second has nowhere
  // to go and sends none, which leaves the count at 2.
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(host.Count(list, LBN_SELCHANGE), 2) << "the last step stops at the end";
  host.Key(VK_HOME);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // Home gave the third notice; the typed letter moves the selection from 0 to "c" at 2 and gives
  // the fourth.
  host.Type("c");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "a letter picks the next item with it";
  EXPECT_EQ(host.Count(list, LBN_SELCHANGE), 4);

  // The same click on a list without LBS_NOTIFY must still move the selection; just the notice is
  // missing.
  HWND quiet = AddList(0, {"a", "b"});
  ClickRow(quiet, 1);
  EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(host.CodesFrom(quiet).empty()) << "without LBS_NOTIFY the parent hears nothing";
}

TEST_F(ListBoxTest, MultipleSelectionTogglesByClickAndSpace) {
  HWND list = AddList(LBS_NOTIFY | LBS_MULTIPLESEL, {"0", "1", "2", "3", "4"});
  // LB_SETCURSEL belongs to single-selection lists, so this style refuses it and the clicks below
  // start with nothing selected.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), LB_ERR) << "no single selection here";
  // Each click flips its row and sends a notice: 1, 4 and 2 go on, then 2 goes off again. That
  // makes four notices but only two selected rows.
  ClickRow(list, 1);
  ClickRow(list, 4);
  ClickRow(list, 2);
  ClickRow(list, 2);
  EXPECT_EQ(host.Count(list, LBN_SELCHANGE), 4);
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
  int items[8] = {};
  // The wParam is the room in the array, counted in items, and the answer is how many were
  // written. The indices come in list order, not in the order of the clicks.
  EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 4);
  EXPECT_EQ(SendMessageA(list, LB_GETSEL, 4, 0), 1);
  EXPECT_EQ(SendMessageA(list, LB_GETSEL, 3, 0), 0);

  // The caret stays on the row clicked last, even though that click deselected it.
  EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 2);
  host.Key(VK_UP);  // the focus row was 2; now 1
  EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 1);
  // Space flips the row under the caret. Row 1 was selected by the first click, so it goes off and
  // only row 4 remains.
  host.Key(VK_SPACE);
  EXPECT_EQ(SendMessageA(list, LB_GETSEL, 1, 0), 0);

  host.ClearNotices();
  // An index of -1 means the whole list, so all five rows go on; taking row 3 out then leaves
  // four.
  SendMessageA(list, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 5);
  SendMessageA(list, LB_SETSEL, FALSE, 3);
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 4);
  EXPECT_TRUE(host.Notices().empty()) << "LB_SETSEL is silent";
  // Four rows are selected, but the room given is 2, so two indices are written and 2 is the
  // answer.
  EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(items)), 2)
      << "no more items than there is room for";
}

TEST_F(ListBoxTest, MoreItemsThanRowsScrollToKeepTheSelectionInSight) {
  // A list 60 pixels high has 56 inside its border, about four rows of 14, so twenty items can't
  // fit.
  HWND list = AddList(LBS_NOTIFY | WS_VSCROLL, {}, 60);
  for (int i = 0; i < 20; ++i) Add(list, ("item " + std::to_string(i)).c_str());
  // Nothing has been clicked yet, so the list needs the focus before it can be worked by keys.
  SetFocus(list);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
  host.Key(VK_END);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 19);
  LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  // With about four rows in view, showing item 19 puts the top near 16. A top above 10 proves that
  // the list scrolled, and a top of at most 19 that the selected row isn't above the view.
  EXPECT_GT(top, 10);
  EXPECT_LE(top, 19);
  host.Key(VK_HOME);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);

  // The scroll bar's lower arrow at the bottom right scrolls one row.
  RECT rect = host.RectInHost(list);
  // The point lies inside the border, over the arrow button at the lower end of the bar.
  host.Click(rect.right - 10, rect.bottom - 8);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "scrolling leaves the selection";
  SendMessageA(list, LB_SETTOPINDEX, 5, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 5);
  // With the top at 5, item 18 is far below the rows in view, so selecting it has to scroll the
  // list.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 18, 0), 18);
  top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  EXPECT_LE(top, 18);
  EXPECT_GT(top, 5) << "a programmatic selection is brought into sight too";
}

TEST_F(ListBoxTest, TheSelectedRowIsNavyWithWhiteText) {
  HWND list = AddList(0, {"first", "second"});
  RECT rect = host.RectInHost(list);
  // The two-pixel border is left out, so its colours can't be counted as part of a row.
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  EXPECT_EQ(host.CountPixels(inside, Rgb(0, 0, 128)), 0);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  RECT band = host.Bounds(inside, Rgb(0, 0, 128));
  // The navy band must run from border to border, not merely behind the text.
  EXPECT_EQ(band.left, inside.left);
  EXPECT_EQ(band.right, inside.right);
  EXPECT_GT(band.top, inside.top + 5) << "the second row, not the first";
  EXPECT_GT(host.CountNear(band, Rgb(255, 255, 255)), 10);
  // Black left in the band would mean that the text kept its unselected colour.
  EXPECT_EQ(host.CountNear(band, Rgb(0, 0, 0), 16), 0);
}

}  // namespace

namespace {

TEST_F(ListBoxTest, TheThumbDragsAndTheWheelTurns) {
  HWND list = AddList(WS_VSCROLL, {}, 100);
  for (int i = 0; i < 40; ++i) Add(list, ("row " + std::to_string(i)).c_str());
  RECT rect = host.RectInHost(list);
  int barX = rect.right - 10;
  // The thumb starts just under the upper arrow; drag it to the bottom of the track.
  host.Press(barX, rect.top + 2 + 16 + 3);
  // The pointer goes past the end of the track onto the lower arrow, and the thumb must simply
  // stop at its last position.
  host.MoveTo(barX, rect.bottom - 2);
  host.Release(barX, rect.bottom - 2);
  LRESULT bottom = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  // About six of the forty rows fit, so the last possible top index is near 34.
  EXPECT_GT(bottom, 30) << "dragged to the end";
  // A capture kept after the release would go on sending mouse input to the list.
  EXPECT_EQ(GetCapture(), nullptr);
  // A click on the track above the thumb pages up.
  host.Click(barX, rect.top + 2 + 16 + 3);
  EXPECT_LT(SendMessageA(list, LB_GETTOPINDEX, 0, 0), bottom);
  // Starting at 10 leaves room both ways, so neither turn of the wheel is cut short at an end of
  // the list.
  SendMessageA(list, LB_SETTOPINDEX, 10, 0);
  // The turn is a signed number in the high word of wParam, and 120 is one notch. A negative turn
  // goes down the list, from 10 to 13.
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 13) << "a notch turns three rows";
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 10);
}

}  // namespace

namespace {

// With LBS_USETABSTOPS each part after a tab starts at the next stop (dialog units from the
// row's text) beyond the text before it; the parts' left edges are found in the row's pixels.
TEST_F(ListBoxTest, TabsSetTheColumnsOfARow) {
  const int unit = LOWORD(GetDialogBaseUnits());  // pixels per 4 dialog units
  // Adding 2 before the division by 4 rounds to the nearest pixel: with a base unit of 7, 10
  // dialog units are 70 / 4 = 17.5 and become 18.
  auto px = [unit](int units) { return (units * unit + 2) / 4; };
  struct Case {
    const char* Name;
    std::vector<int> Stops;  // LB_SETTABSTOPS; empty: not sent
    const char* Text;
    std::vector<int> Starts;  // each part's stop in dialog units
  };
  // In the third case the twelve letters already reach beyond the stop at 10, so "m" goes to 60
  // and "n" to 100. In the last case the single stop acts as a spacing: 24, then 48.
  const Case cases[] = {
      {"every 32 units unless set", {}, "a\tb\tc", {0, 32, 64}},
      {"the stops given", {40, 90}, "a\tb\tc", {0, 40, 90}},
      {"a long part moves on to the next stop", {10, 60, 100},
       "abcdefghijkl\tm\tn", {0, 60, 100}},
      {"one stop repeats", {24}, "a\tb\tc", {0, 24, 48}},
  };
  for (const Case& c : cases) {
    // AddList makes lists 150 pixels wide. With a base unit of 8 the stop at 100 units lies 200
    // pixels in, so this list is made wider.
    HWND list = host.Add("Listbox", "", LBS_USETABSTOPS, 10, 10, 380, 60, 40, WS_EX_CLIENTEDGE);
    if (!c.Stops.empty()) {
      EXPECT_TRUE(SendMessageA(list, LB_SETTABSTOPS, c.Stops.size(),
                               reinterpret_cast<LPARAM>(c.Stops.data())))
          << c.Name;
    }
    Add(list, c.Text);
    const RECT rect = host.RectInHost(list);
    // The text starts two pixels inside the border, and the stops are measured from there, not
    // from the edge of the window.
    const int textLeft = rect.left + 2 + 2, top = rect.top + 2, bottom = rect.bottom - 2;
    // The left edge of each run of dark columns, with gaps wider than a letter's between runs.
    std::vector<int> starts;
    // A value far to the left makes the first dark column open a run, whatever its position.
    int lastDark = -100;
    // The scan begins one pixel before the text's place, so ink that starts too early gives -1 and
    // fails the lower bound below.
    for (int x = textLeft - 1; x < rect.right - 2; ++x) {
      bool dark = false;
      // A column counts as dark as soon as one of its pixels does.
      for (int y = top; y < bottom && !dark; ++y) dark = (host.Pixel(x, y) & 0xFF) < 96;
      if (!dark) continue;
      // Neighbouring columns are 1 apart and letters of one part a few pixels. With a base unit of
      // 8, px(6) is 12 pixels, so only the wider gap left by a tab opens a new run.
      if (x - lastDark > px(6)) starts.push_back(x - textLeft);
      lastDark = x;
    }
    // The loop below indexes the expected starts by the number found, so a differing count has to
    // end the test here.
    ASSERT_EQ(starts.size(), c.Starts.size()) << c.Name;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_GE(starts[i], px(c.Starts[i])) << c.Name << ", part " << i;
      // A glyph may leave a little blank space at its left side, hence the two pixels of slack to
      // the right and none to the left.
      EXPECT_LE(starts[i], px(c.Starts[i]) + 2) << c.Name << ", part " << i;
    }
    // The next case puts its list in the same place, so this one has to be gone before pixels are
    // read again.
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, TabStopsOutOfOrderAreRefused) {
  HWND list = AddList(LBS_USETABSTOPS, {"a\tb"});
  const int falling[2] = {50, 20};
  const int negative[1] = {-4};
  EXPECT_FALSE(SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(falling)));
  EXPECT_FALSE(SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(negative)));
  // A count of 1 without an array is refused, while a count of 0 needs no array and succeeds.
  EXPECT_FALSE(SendMessageA(list, LB_SETTABSTOPS, 1, 0));
  EXPECT_TRUE(SendMessageA(list, LB_SETTABSTOPS, 0, 0));
}

}  // namespace
