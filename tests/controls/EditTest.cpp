// The "Edit" class driven by keys and the mouse: what the parent hears, digits-only fields,
// the text limit, the clipboard and undo, caret movement and selection, fields that do not
// scroll, read-only fields, colour requests and how the selection looks.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Clipboard.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/controls/ControlHost.h"

namespace {

// Acts as a user at "Edit" controls and checks their text, selection, notifications, clipboard use
// and pixels. The fixture owns a ControlHost, built anew for each test; AddEdit places a field in
// it, gives it the focus and empties the notice list, so that injected keys then go to that field.
// State is read back with window messages or from the host's records and painted surface. Tests
// that loop over cases destroy the field after each one, since the next is put in the same place.
constexpr DWORD kSingleLine = WS_TABSTOP | ES_AUTOHSCROLL;

class EditTest : public ::testing::Test {
 protected:
  // Notices are cleared last because creation and SetFocus may send some, EN_SETFOCUS among them;
  // a test then counts only what it causes itself.
  HWND AddEdit(DWORD style = kSingleLine, const char* text = "", int width = 120) {
    HWND edit = host.Add("Edit", text, style, 10, 10, width, 20, 21, WS_EX_CLIENTEDGE);
    SetFocus(edit);
    host.ClearNotices();
    return edit;
  }

  std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    // The pointers receive full 32-bit positions; the return value packs them into 16 bits each.
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  ControlHost host;
};

TEST_F(EditTest, TypingNotifiesEachChangeAndSettingTheTextOnlyEnChange) {
  HWND multi = AddEdit(WS_TABSTOP | ES_MULTILINE);
  SetWindowTextA(multi, "1\r\n2");
  EXPECT_TRUE(host.Notices().empty()) << "a multi-line field's WM_SETTEXT sends nothing";
  HWND edit = AddEdit();
  // SetWindowTextA arrives as WM_SETTEXT too, so the two calls give one EN_CHANGE each and no
  // EN_UPDATE.
  SetWindowTextA(edit, "12.5");
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("7"));
  EXPECT_EQ(host.CodesFrom(edit), (std::vector<WORD>{EN_CHANGE, EN_CHANGE}))
      << "a single-line field's WM_SETTEXT sends EN_CHANGE";
  host.ClearNotices();
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
  // Puts the caret behind the "7"; the typed "42" then makes "742", each character sending
  // EN_UPDATE before EN_CHANGE.
  SendMessageA(edit, EM_SETSEL, 1, 1);
  host.Type("42");
  EXPECT_EQ(TextOf(edit), "742");
  EXPECT_EQ(host.CodesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
  EXPECT_EQ(GetWindowTextLengthA(edit), 3);
  SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
  host.Type("\xE8\xF8");  // Czech letters arrive as their Windows-1250 bytes
  EXPECT_EQ(TextOf(edit), "742\xE8\xF8");
}

TEST_F(EditTest, FocusChangesAreNotified) {
  HWND first = AddEdit();
  HWND second = host.Add("Edit", "", kSingleLine, 10, 40, 120, 20, 22, WS_EX_CLIENTEDGE);
  host.ClearNotices();
  SetFocus(second);
  EXPECT_EQ(host.CodesFrom(first), std::vector<WORD>{EN_KILLFOCUS});
  EXPECT_EQ(host.CodesFrom(second), std::vector<WORD>{EN_SETFOCUS});
}

TEST_F(EditTest, ADigitsOnlyFieldRefusesEverythingButDigits) {
  struct Case {
    const char* Name;
    const char* Typed;
    const char* Expected;
  } cases[] = {
      {"a letter", "12a3", "123"},
      {"a point and a minus", "-1.5", "15"},
      {"a blank", "4 2", "42"},
      {"a Czech letter", "9\xE8", "9"},
  };
  for (const Case& c : cases) {
    HWND edit = AddEdit(WS_TABSTOP | ES_RIGHT | ES_NUMBER);
    // A refused character is dropped alone and typing goes on: "12a3" keeps the 3 after the "a".
    host.Type(c.Typed);
    EXPECT_EQ(TextOf(edit), c.Expected) << c.Name;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, ADigitsOnlyFieldRefusesToPasteLetters) {
  HWND edit = AddEdit(WS_TABSTOP | ES_NUMBER);
  // Unlike typing, a paste is refused whole: "12x" doesn't leave "12" behind.
  platform::SetClipboardText("12x");
  host.Chord(VK_CONTROL, 'V');
  EXPECT_EQ(TextOf(edit), "");
  platform::SetClipboardText("120");
  host.Chord(VK_CONTROL, 'V');
  EXPECT_EQ(TextOf(edit), "120");
}

TEST_F(EditTest, TheTextLimitStopsTypingAndPasting) {
  HWND edit = AddEdit();
  EXPECT_EQ(static_cast<std::size_t>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
  SendMessageA(edit, EM_LIMITTEXT, 15, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 15);
  // Twenty characters against a limit of 15: fifteen go in with an EN_CHANGE each, the other five
  // each send EN_MAXTEXT.
  host.Type("0123456789abcdefghij");
  EXPECT_EQ(TextOf(edit), "0123456789abcde");
  EXPECT_EQ(host.Count(edit, EN_MAXTEXT), 5);
  EXPECT_EQ(host.Count(edit, EN_CHANGE), 15);

  // Selecting "abcde" frees five places, so "VWXYZ123" is cut to "VWXYZ".
  SendMessageA(edit, EM_SETSEL, 10, 15);
  platform::SetClipboardText("VWXYZ123");
  host.Chord(VK_CONTROL, 'V');
  EXPECT_EQ(TextOf(edit), "0123456789VWXYZ") << "the paste is cut to the room left";

  SendMessageA(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(static_cast<std::size_t>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
  SetWindowTextA(edit, "");
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  SetWindowTextA(edit, "longer than three");
  EXPECT_EQ(TextOf(edit), "longer than three") << "a text set from outside is not limited";
}

TEST_F(EditTest, ClipboardKeysAndUndo) {
  HWND edit = AddEdit();
  host.Type("hello");
  host.Chord(VK_SHIFT, VK_HOME);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 5}));
  host.Chord(VK_CONTROL, 'C');
  EXPECT_EQ(platform::GetClipboardText(), "hello");
  // End drops the selection; otherwise the paste would replace "hello" with itself and not append.
  host.Key(VK_END);
  host.Chord(VK_CONTROL, 'V');
  EXPECT_EQ(TextOf(edit), "hellohello");
  EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), TRUE);
  // The paste is its own undo step, so the typed "hello" stays.
  host.Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(TextOf(edit), "hello");
  host.Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(TextOf(edit), "hellohello") << "a second undo redoes";

  host.Chord(VK_CONTROL, 'A');
  host.Chord(VK_CONTROL, 'X');
  EXPECT_EQ(TextOf(edit), "");
  EXPECT_EQ(platform::GetClipboardText(), "hellohello");
  // The cut is the last change, so one undo restores all ten characters; EM_EMPTYUNDOBUFFER then
  // leaves nothing to undo.
  SendMessageA(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(edit), "hellohello");
  SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), FALSE);
  EXPECT_EQ(SendMessageA(edit, EM_UNDO, 0, 0), FALSE);
}

TEST_F(EditTest, ClipboardMessagesAndReplaceSelection) {
  HWND edit = AddEdit(kSingleLine, "abcdef");
  // Positions lie between characters and the end is exclusive, so 1 to 3 in "abcdef" is "bc".
  SendMessageA(edit, EM_SETSEL, 1, 3);
  SendMessageA(edit, WM_COPY, 0, 0);
  EXPECT_EQ(platform::GetClipboardText(), "bc");
  SendMessageA(edit, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(edit), "adef");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), "bc");
  SendMessageA(edit, EM_SETSEL, 0, 1);
  SendMessageA(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(TextOf(edit), "c");
  // WM_CLEAR left the caret at 0, so "xy" goes in front of "c" and the caret ends behind it, at 2.
  // The paste below starts from there.
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xy"));
  EXPECT_EQ(TextOf(edit), "xyc");
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{2, 2}));
  platform::SetClipboardText("one\r\ntwo");
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), "xyonec") << "a single-line field takes the first line";
}

TEST_F(EditTest, KeysMoveTheCaretAndEditTheText) {
  struct Step {
    int Modifier;  // 0 for none
    int Key;
  };
  // Keys run first, then Typed goes in as a marker of where the caret ended. For "abcd", End and
  // two Shift+Left select 2 to 4, a plain Left lands on 2, and "!" gives "ab!cd".
  struct Case {
    const char* Name;
    const char* Start;
    std::vector<Step> Keys;
    const char* Typed;
    const char* Expected;
  } cases[] = {
      {"backspace at the end", "abc", {{0, VK_END}, {0, VK_BACK}}, "", "ab"},
      {"backspace in the middle", "abc", {{0, VK_END}, {0, VK_LEFT}, {0, VK_BACK}}, "", "ac"},
      {"delete at the start", "abc", {{0, VK_HOME}, {0, VK_DELETE}}, "", "bc"},
      {"shift+end then typing replaces",
       "abc",
       {{0, VK_HOME}, {0, VK_RIGHT}, {VK_SHIFT, VK_END}},
       "Z",
       "aZ"},
      {"right on a selection lands on its end",
       "abcd",
       {{VK_CONTROL, 'A'}, {0, VK_RIGHT}},
       "!",
       "abcd!"},
      {"left on a selection lands on its start",
       "abcd",
       {{0, VK_END}, {VK_SHIFT, VK_LEFT}, {VK_SHIFT, VK_LEFT}, {0, VK_LEFT}},
       "!",
       "ab!cd"},
      {"ctrl+left goes a word back",
       "one two",
       {{0, VK_END}, {VK_CONTROL, VK_LEFT}},
       "_",
       "one _two"},
      {"backspace at the start does nothing", "abc", {{0, VK_HOME}, {0, VK_BACK}}, "", "abc"},
      {"delete a selection",
       "abcdef",
       {{0, VK_HOME}, {VK_SHIFT, VK_RIGHT}, {VK_SHIFT, VK_RIGHT}, {0, VK_DELETE}},
       "",
       "cdef"},
  };
  for (const Case& c : cases) {
    HWND edit = AddEdit(kSingleLine, c.Start);
    for (const Step& step : c.Keys) {
      if (step.Modifier != 0) {
        host.Chord(step.Modifier, step.Key);
      } else {
        host.Key(step.Key);
      }
    }
    host.Type(c.Typed);
    EXPECT_EQ(TextOf(edit), c.Expected) << c.Name;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, TheMousePlacesTheCaretAndDragsASelection) {
  HWND edit = AddEdit(kSingleLine, "0123456789");
  RECT rect = host.RectInHost(edit);
  int y = (rect.top + rect.bottom) / 2;
  // rect is the outer rectangle, 10 to 130 across, so the insets of 5 and 2 keep the points inside
  // the field.
  host.Click(rect.right - 5, y);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{10, 10})) << "right of the text: the end";
  host.Click(rect.left + 2, y);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0})) << "at the left: the start";
  host.Press(rect.left + 2, y);
  host.MoveTo(rect.right - 5, y);
  // Capture during the drag keeps the moves coming to the field even when the pointer leaves it;
  // it must end with the release.
  EXPECT_EQ(GetCapture(), edit);
  host.Release(rect.right - 5, y);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 10}));
  EXPECT_EQ(GetCapture(), nullptr);
  host.Type("x");
  EXPECT_EQ(TextOf(edit), "x");
}

TEST_F(EditTest, AClickGivesTheFocusWithoutSelectingAndSetSelSelectsAll) {
  HWND other = host.Add("Button", "b", BS_PUSHBUTTON, 200, 10, 50, 20, 3);
  HWND edit = AddEdit(kSingleLine, "250");
  // AddEdit gave the edit the focus, so it is moved away for the click to bring it back.
  SetFocus(other);
  host.ClickCentre(edit);
  EXPECT_EQ(GetFocus(), edit);
  auto [start, end] = Selection(edit);
  EXPECT_EQ(start, end);
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 3}));
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  auto after = Selection(edit);
  EXPECT_EQ(after.first, after.second) << "start -1 drops the selection";
}

TEST_F(EditTest, AFieldWithoutScrollingTakesNoMoreThanItShows) {
  HWND fixed = AddEdit(WS_TABSTOP | ES_RIGHT, "", 60);
  // How many digits fit in 60 pixels depends on the font, so only loose bounds are checked: some
  // were taken, not all 40.
  host.Type(std::string(40, '8'));
  std::size_t taken = TextOf(fixed).size();
  EXPECT_GT(taken, 3u);
  EXPECT_LT(taken, 40u);
  EXPECT_GT(host.Count(fixed, EN_MAXTEXT), 0);

  HWND scrolling = AddEdit(WS_TABSTOP | ES_AUTOHSCROLL, "", 60);
  host.Type(std::string(40, '8'));
  EXPECT_EQ(TextOf(scrolling).size(), 40u);
  RECT rect = host.RectInHost(scrolling);
  // Two pixels are cut from each side to leave the WS_EX_CLIENTEDGE border out of the measurement.
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  RECT ink = host.Bounds(inside, Rgb(0, 0, 0));
  EXPECT_GE(ink.left, inside.left + 1) << "scrolled text stays inside the margin";
  EXPECT_GT(ink.right, ink.left);
}

TEST_F(EditTest, ARightAlignedFieldShowsItsTextAtTheRight) {
  HWND edit = host.Add("Edit", "1234", WS_TABSTOP | ES_RIGHT, 10, 10, 100, 20, 5, WS_EX_CLIENTEDGE);
  RECT rect = host.RectInHost(edit);
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  RECT ink = host.Bounds(inside, Rgb(0, 0, 0));
  // The field spans 10 to 110, so inside runs from 12 to 108: the ink must start beyond 52 and
  // reach at least 102.
  EXPECT_GT(ink.left, inside.left + 40);
  EXPECT_GE(ink.right, inside.right - 6);
}

TEST_F(EditTest, AReadOnlyFieldRefusesChangesButCopies) {
  HWND edit = AddEdit(kSingleLine | ES_READONLY, "fixed");
  host.Type("x");
  host.Key(VK_BACK);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  platform::SetClipboardText("before");
  host.Chord(VK_CONTROL, 'X');
  EXPECT_EQ(TextOf(edit), "fixed");
  EXPECT_EQ(platform::GetClipboardText(), "before") << "Ctrl+X does nothing on a read-only field";
  host.Chord(VK_CONTROL, 'C');
  EXPECT_EQ(platform::GetClipboardText(), "fixed") << "Ctrl+C still copies";
  EXPECT_TRUE(host.Notices().empty());
  SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
  // The text is still selected; without End, "!" would replace it.
  host.Key(VK_END);
  host.Type("!");
  EXPECT_EQ(TextOf(edit), "fixed!");
}

TEST_F(EditTest, ColourRequestsFollowTheFieldsState) {
  HWND edit = AddEdit(kSingleLine, "5");
  // Returns the latest colour request of one fresh paint. Pixel is called just for the painting it
  // forces, and 0 stands for no request, as back() on an empty vector is undefined.
  auto last = [&] {
    host.ClearColourRequests();
    InvalidateRect(edit, nullptr, FALSE);
    host.Pixel(0, 0);
    std::vector<UINT> requests = host.ColourRequestsOf(edit);
    return requests.empty() ? 0u : requests.back();
  };
  EXPECT_EQ(last(), WM_CTLCOLOREDIT);
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_EQ(last(), WM_CTLCOLORSTATIC);
  // Read-only is switched off first, so that WM_CTLCOLORSTATIC below can come from the disabled
  // state alone.
  SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
  EnableWindow(edit, FALSE);
  EXPECT_EQ(last(), WM_CTLCOLORSTATIC);
}

TEST_F(EditTest, TheFieldIsWhiteAndTheSelectionNavyWhileFocused) {
  HWND edit = AddEdit(kSingleLine, "88888");
  RECT rect = host.RectInHost(edit);
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  // The inside measures 116 by 16, 1856 pixels, so more than 1000 white ones means a white
  // background with glyphs on it.
  EXPECT_GT(host.CountPixels(inside, Rgb(255, 255, 255)), 1000);
  EXPECT_EQ(host.CountPixels(inside, Rgb(0, 0, 128)), 0);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  int navy = host.CountPixels(inside, Rgb(0, 0, 128));
  EXPECT_GT(navy, 50);
  HWND other = host.Add("Button", "b", BS_PUSHBUTTON, 200, 10, 50, 20, 3);
  SetFocus(other);
  EXPECT_EQ(host.CountPixels(inside, Rgb(0, 0, 128)), 0) << "hidden without the focus";
  EnableWindow(edit, FALSE);
  EXPECT_EQ(host.CountNear(inside, Rgb(0, 0, 0)), 0);
  // Tolerance 16 accepts 112 to 144 per channel; the black check above reaches only 48, so this
  // grey can't be counted there.
  EXPECT_GT(host.CountNear(inside, Rgb(128, 128, 128), 16), 10) << "disabled: grey text";
}

TEST_F(EditTest, AMultiLineFieldTakesEnterAndMovesBetweenLines) {
  HWND edit = host.Add("Edit", "", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 10, 10, 150, 80, 30,
                       WS_EX_CLIENTEDGE);
  SetFocus(edit);
  host.Type("ab");
  host.Key(VK_RETURN);
  host.Type("cd");
  EXPECT_EQ(TextOf(edit), "ab\r\ncd");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
  // The caret was behind "cd" in column 2, and Up keeps the column: "X" goes behind "ab".
  host.Key(VK_UP);
  host.Type("X");
  EXPECT_EQ(TextOf(edit), "abX\r\ncd");
  // Down and Home put the caret at the start of "cd", where one backspace removes both "\r" and
  // "\n".
  host.Key(VK_DOWN);
  host.Key(VK_HOME);
  host.Key(VK_BACK);
  EXPECT_EQ(TextOf(edit), "abXcd") << "backspace takes the whole line break";
  EXPECT_NE(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

}  // namespace

namespace {

// A subclass as the framework makes one: the control's procedure is replaced and the old one
// is called through CallWindowProcA, with nothing but the handle to go by.
WNDPROC previousProcedure = nullptr;
int messagesSeen = 0;

// Counts the message, then passes it on unchanged and returns its result, so the control behaves
// as before and messagesSeen proves the subclass was in the path.
LRESULT Forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++messagesSeen;
  return CallWindowProcA(previousProcedure, window, message, wParam, lParam);
}

TEST_F(EditTest, ASubclassedFieldStillFindsItsState) {
  HWND edit = AddEdit(kSingleLine | ES_NUMBER);
  // SetWindowLongA returns the procedure it replaces; it must be stored before the next message,
  // as Forward calls through it.
  previousProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Forward)));
  ASSERT_NE(previousProcedure, nullptr);
  host.Type("1x2");
  EXPECT_EQ(TextOf(edit), "12");
  EXPECT_GT(messagesSeen, 3);
  EXPECT_EQ(host.Count(edit, EN_CHANGE), 2);
  // Two characters are in already, so a limit of 2 leaves no room for the "3".
  SendMessageA(edit, EM_LIMITTEXT, 2, 0);
  host.Type("3");
  EXPECT_EQ(TextOf(edit), "12");
}

}  // namespace

namespace {

// On a Czech keyboard AltGr (Ctrl with Alt) types characters such as "@" on the V key; that
// must type, not paste.
TEST_F(EditTest, AltGrTypesInsteadOfRunningAShortcut) {
  HWND edit = AddEdit();
  platform::SetClipboardText("pasted");
  // Chord holds one modifier, so the two are injected by hand and kept down until V is up. Had
  // Ctrl+V run, "pasted" would appear.
  platform::InjectKey(VK_CONTROL, true);
  platform::InjectKey(VK_MENU, true);
  platform::PumpPending();
  platform::InjectKey('V', true, "@");
  platform::PumpPending();
  platform::InjectKey('V', false);
  platform::InjectKey(VK_MENU, false);
  platform::InjectKey(VK_CONTROL, false);
  platform::PumpPending();
  EXPECT_EQ(TextOf(edit), "@");
}

}  // namespace

namespace {

TEST_F(EditTest, AMultiLineFieldScrollsDownToTheCaret) {
  HWND edit = host.Add("Edit", "", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 10, 10, 150, 44, 30,
                       WS_EX_CLIENTEDGE);
  SetFocus(edit);
  // Types "a" to "f" with Enter between them but not after the last, giving six lines and the
  // caret on the sixth.
  for (int line = 0; line < 6; ++line) {
    host.Type(std::string(1, static_cast<char>('a' + line)));
    if (line < 5) host.Key(VK_RETURN);
  }
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 6);
  RECT rect = host.RectInHost(edit);
  RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  // Two lines fit; the caret's line, the last, is shown, so the first ones are scrolled away.
  // A click at the top of the field lands on a line after the first.
  host.Click(inside.left + 3, inside.top + 3);
  auto [start, end] = Selection(edit);
  EXPECT_EQ(start, end);
  // Each line but the last takes three characters with its break, so the second starts at 3; the
  // first line's positions, 0 and 1, are ruled out.
  EXPECT_GT(start, 3u) << "the first line shown is not the first line of the text";
  // Ctrl+Home scrolls the first line back into view, so the same click now gives 0.
  host.Chord(VK_CONTROL, VK_HOME);
  host.Click(inside.left + 3, inside.top + 3);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0})) << "back at the top";
}

}  // namespace
