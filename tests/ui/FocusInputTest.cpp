// Focus and activation messages, mouse routing by hit test and capture, and the input a
// disabled window refuses.
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

class FocusInput : public UiTest {};

// X and Y are relative to the client area of Window, the form in which WM_LBUTTONDOWN packs its
// position.
struct Press {
  HWND Window;
  int X, Y;
};

// Filters the fixture's shared log, keeping arrival order, so it covers every press since the last
// Log().clear(); tests clear the log before the click they measure.
std::vector<Press> ButtonDowns() {
  std::vector<Press> out;
  for (const LoggedMessage& m : Log()) {
    if (m.Message == WM_LBUTTONDOWN) {
      out.push_back(Press{m.Window, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
    }
  }
  return out;
}

TEST_F(FocusInput, ActivationMessagesBetweenTwoWindows) {
  HWND a = MakeTopLevel(0, 0, 200, 150);
  EXPECT_EQ(GetActiveWindow(), a);
  // Drops the messages of a's own creation and activation, so the counts below cover just the
  // handover from a to b.
  Log().clear();
  HWND b = MakeTopLevel(300, 0, 200, 150);
  EXPECT_EQ(GetActiveWindow(), b);
  auto aActivate = Only(WM_ACTIVATE, a);
  auto bActivate = Only(WM_ACTIVATE, b);
  ASSERT_EQ(aActivate.size(), 1u);
  ASSERT_EQ(bActivate.size(), 1u);
  // The activation state is in the low word alone; the high word of WParam tells whether the
  // window is minimized. LParam names the other party, so a must see b and b must see a.
  EXPECT_EQ(LOWORD(aActivate[0].WParam), WA_INACTIVE);
  EXPECT_EQ(reinterpret_cast<HWND>(aActivate[0].LParam), b);
  EXPECT_EQ(LOWORD(bActivate[0].WParam), WA_ACTIVE);
  EXPECT_EQ(reinterpret_cast<HWND>(bActivate[0].LParam), a);
  EXPECT_EQ(GetFocus(), b) << "default processing gives an activated window the focus";

  // A click on the inactive window activates it as a click.
  Log().clear();
  // The windows sit side by side, a from x = 0 and b from x = 300, so this point can hit nothing
  // but a.
  platform::ClickAt(a, 10, 10);
  EXPECT_EQ(GetActiveWindow(), a);
  auto clickActivate = Only(WM_ACTIVATE, a);
  ASSERT_EQ(clickActivate.size(), 1u);
  EXPECT_EQ(LOWORD(clickActivate[0].WParam), WA_CLICKACTIVE);
  ASSERT_EQ(Only(WM_MOUSEACTIVATE, a).size(), 1u);
  EXPECT_EQ(ButtonDowns().size(), 1u) << "the activating click is delivered too";

  // The window manager's own focus changes.
  Log().clear();
  platform::InjectActivate(b, true);
  EXPECT_EQ(GetActiveWindow(), b);
  // Deactivation with no successor in the program: both the active window and the focus must
  // become null, not fall back to a.
  platform::InjectActivate(b, false);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // The log also holds b's activation from the first injection, so the last entry is the one to
  // check.
  EXPECT_EQ(LOWORD(Only(WM_ACTIVATE, b).back().WParam), WA_INACTIVE);
}

TEST_F(FocusInput, FocusMessagesCarryTheOtherWindow) {
  HWND top = MakeTopLevel(0, 0, 200, 150);
  HWND one = MakeChild(top, 1, 0, 0, 50, 20);
  HWND two = MakeChild(top, 2, 0, 30, 50, 20);
  // SetFocus returns the previous holder, here the top-level window that received the focus when
  // it was activated.
  EXPECT_EQ(SetFocus(one), top);
  Log().clear();
  EXPECT_EQ(SetFocus(two), one);
  // Exactly two messages, loss before gain. A stray notification or a reversed order would break
  // the indexed checks below.
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].Window, one);
  EXPECT_EQ(Log()[0].Message, WM_KILLFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].WParam), two);
  EXPECT_EQ(Log()[1].Window, two);
  EXPECT_EQ(Log()[1].Message, WM_SETFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].WParam), one);
  EXPECT_EQ(GetFocus(), two);

  // Disabling the focus window takes the focus away; a disabled window cannot take it.
  Log().clear();
  EnableWindow(two, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(Only(WM_KILLFOCUS, two).size(), 1u);
  EXPECT_EQ(Only(WM_ENABLE, two).size(), 1u);
  EXPECT_EQ(SetFocus(two), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(two));
  // EnableWindow returns whether the window was disabled before the call, not whether it
  // succeeded; hence true here and false on the repeat.
  EXPECT_TRUE(EnableWindow(two, TRUE)) << "it was disabled";
  EXPECT_FALSE(EnableWindow(two, TRUE));

  // Focus on a window of an inactive top-level activates it first.
  HWND other = MakeTopLevel(300, 0, 100, 100);
  EXPECT_EQ(GetActiveWindow(), other);
  SetFocus(one);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), one);
  // Destroying the focus window leaves no focus behind.
  DestroyWindow(one);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusInput, ClicksGoToTheDeepestEnabledChildUnderThePointer) {
  HWND top = MakeTopLevel(0, 0, 400, 300);
  HWND panel = MakeChild(top, 1, 10, 10, 200, 150);
  // Nested in panel, so its origin in top is 10 + 20 = 30 on both axes. The click at 35, 40
  // therefore arrives as 5, 10.
  HWND inner = MakeChild(panel, 2, 20, 20, 50, 30);
  // The sunken edge takes 2 px on each side, outside the client area: 255 - 250 - 2 = 3 and 15 -
  // 10 - 2 = 3.
  HWND edged = MakeChild(top, 3, 250, 10, 60, 40, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
  HWND under = MakeChild(top, 4, 10, 200, 100, 50);
  // Covers x from 60 to 160 while `under` covers 10 to 110. They share 60 to 110, where the row at
  // x = 80 clicks; x = 20 is left to `under`.
  HWND over = MakeChild(top, 5, 60, 200, 100, 50);  // made later: lies above `under`
  HWND disabled = MakeChild(top, 6, 250, 200, 60, 40, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  HWND hidden = MakeChild(top, 7, 320, 200, 60, 40, WS_CHILD);
  struct Row {
    const char* Name;
    int X, Y;
    HWND Expected;  // null: nobody gets the click
    int LocalX, LocalY;
  };
  const Row rows[] = {
      {"top-level itself", 5, 5, top, 5, 5},
      {"child", 15, 15, panel, 5, 5},
      {"grandchild", 35, 40, inner, 5, 10},
      {"inside the sunken edge", 255, 15, edged, 3, 3},
      {"later sibling on top", 80, 210, over, 20, 10},
      {"earlier sibling where uncovered", 20, 210, under, 10, 10},
      {"disabled child eats the click", 260, 210, nullptr, 0, 0},
      {"hidden child lets it through", 330, 210, top, 330, 210},
  };
  (void)hidden;
  for (const Row& row : rows) {
    Log().clear();
    // The point is given in top's client coordinates even when a child should receive it; choosing
    // the child and converting the point is what is being tested.
    platform::ClickAt(top, row.X, row.Y);
    auto downs = ButtonDowns();
    if (!row.Expected) {
      EXPECT_TRUE(downs.empty()) << row.Name;
      // No window is named in this filter, so a click passed on to the disabled child's parent
      // would fail here too.
      EXPECT_TRUE(Only(WM_LBUTTONUP).empty()) << row.Name;
      continue;
    }
    ASSERT_EQ(downs.size(), 1u) << row.Name;
    EXPECT_EQ(downs[0].Window, row.Expected) << row.Name;
    EXPECT_EQ(downs[0].X, row.LocalX) << row.Name;
    EXPECT_EQ(downs[0].Y, row.LocalY) << row.Name;
    ASSERT_EQ(Only(WM_LBUTTONUP).size(), 1u) << row.Name;
    EXPECT_EQ(Only(WM_LBUTTONUP)[0].Window, row.Expected) << row.Name;
  }
  (void)disabled;
}

TEST_F(FocusInput, CaptureTakesTheMouseWherever) {
  HWND top = MakeTopLevel(0, 0, 400, 300);
  HWND left = MakeChild(top, 1, 0, 0, 100, 100);
  HWND right = MakeChild(top, 2, 200, 0, 100, 100);
  // Empties the queue before the capture, so that leftovers from creating the windows cannot be
  // counted as moves.
  platform::PumpPending();
  EXPECT_EQ(SetCapture(left), nullptr);
  EXPECT_EQ(GetCapture(), left);
  Log().clear();
  // This point lies over `right`, yet the captor must get it. X stays 250, beyond the captor's
  // width of 100, because its origin coincides with top's.
  platform::InjectMouseMove(top, 250, 50);
  platform::InjectMouseButton(top, 250, 50, 0, false);
  platform::PumpPending();
  auto moves = Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].Window, left);
  EXPECT_EQ(GET_X_LPARAM(moves[0].LParam), 250);
  auto ups = Only(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].Window, left);

  Log().clear();
  // The return value also shows that the button release above did not end an explicit capture.
  EXPECT_EQ(SetCapture(right), left);
  auto changed = Only(WM_CAPTURECHANGED, left);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(changed[0].LParam), right);
  // Giving the capture up notifies the loser just as a takeover does, hence the WM_CAPTURECHANGED
  // expected for `right`.
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Only(WM_CAPTURECHANGED, right).size(), 1u);

  // Moves between the presses are coalesced into the last position.
  Log().clear();
  platform::InjectMouseMove(top, 10, 10);
  platform::InjectMouseMove(top, 20, 20);
  platform::InjectMouseMove(top, 30, 30);
  platform::PumpPending();
  ASSERT_EQ(Only(WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(Only(WM_MOUSEMOVE)[0].LParam), 30);
}

TEST_F(FocusInput, DisabledWindowRefusesMouseAndKeys) {
  HWND owner = MakeTopLevel(0, 0, 300, 200);
  HWND field = MakeChild(owner, 1, 10, 10, 100, 20);
  SetFocus(field);
  // Just the top-level window is disabled. The child keeps its own enabled state, but input meant
  // for it must be refused as well.
  EnableWindow(owner, FALSE);
  Log().clear();
  // Falls inside the field, which spans 10 to 110 by 10 to 30, so it tests a child of a disabled
  // window.
  platform::ClickAt(owner, 20, 20);
  platform::PressKey('A');
  EXPECT_TRUE(ButtonDowns().empty());
  EXPECT_TRUE(Only(WM_KEYDOWN).empty());
  EXPECT_TRUE(Only(WM_CHAR).empty());
  EnableWindow(owner, TRUE);
  // Sets the focus anew instead of relying on it surviving the time the owner was disabled.
  SetFocus(field);
  Log().clear();
  platform::PressKey('A');
  EXPECT_EQ(Only(WM_KEYDOWN, field).size(), 1u);
  EXPECT_EQ(Only(WM_CHAR, field).size(), 1u);
}

TEST_F(FocusInput, KeyStateFollowsInjectedKeys) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  (void)top;
  // The state is that of the message last taken: a handler sees the keys of its own moment.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  platform::InjectKey(VK_SHIFT, true);
  // GetKeyState reports a held key in the sign bit, so negative means down. Injection merely
  // queues the key; the state changes when the message is taken.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "not yet taken from the queue";
  platform::PumpPending();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  SHORT shiftSeenByClick = 0;
  OnMessage(top, WM_LBUTTONDOWN, [&](HWND, WPARAM, LPARAM) -> LRESULT {
    shiftSeenByClick = GetKeyState(VK_SHIFT);
    return 0;
  });
  platform::InjectMouseButton(top, 5, 5, 0, true);
  // Shift's release is queued before the click is handled. A state updated at injection would
  // already read as up inside the handler.
  platform::InjectKey(VK_SHIFT, false);
  platform::PumpPending();
  EXPECT_LT(shiftSeenByClick, 0) << "Shift was still down when the button went down";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  platform::InjectMouseButton(top, 5, 5, 0, false);
  platform::PumpPending();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  // Alt turns key messages into system keys, and Alt+F4 closes the window.
  platform::PumpPending();
  Log().clear();
  // No WM_CLOSE handler is set, so default processing destroys the window; top must not be used
  // after this.
  platform::PressKeyWith(VK_MENU, VK_F4);
  EXPECT_FALSE(Only(WM_SYSKEYDOWN).empty());
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(FocusInput, OwnedPopupsOnTopGetTheClickFirst) {
  HWND top = MakeTopLevel(0, 0, 400, 300);
  HWND field = MakeChild(top, 1, 10, 10, 100, 20);
  SetFocus(field);
  // Popups are placed in screen coordinates, so the client point 20, 30 is converted before the
  // list is created.
  POINT at{20, 30};
  ClientToScreen(top, &at);
  // A list that drops down over the window: no caption, owned, declining activation.
  HWND list = CreateWindowExA(WS_EX_TOOLWINDOW, RecordingClass, nullptr, WS_POPUP | WS_BORDER, at.x,
                              at.y, 100, 80, field, nullptr, nullptr, nullptr);
  // The list was created with the child `field` as its owner; ownership moves up to the child's
  // top-level window.
  ASSERT_EQ(GetWindow(list, GW_OWNER), top);
  OnMessage(list, WM_MOUSEACTIVATE, [](HWND, WPARAM, LPARAM) { return MA_NOACTIVATE; });
  ShowWindow(list, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), top);
  Log().clear();
  platform::ClickAt(top, 30, 60);  // 10, 30 inside the list's client area (1 px border)
  auto downs = ButtonDowns();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].Window, list);
  // Worked out from the list's origin and its border: 30 - 20 - 1 = 9 across and 60 - 30 - 1 = 29
  // down.
  EXPECT_EQ(downs[0].X, 9);
  EXPECT_EQ(downs[0].Y, 29);
  EXPECT_EQ(GetActiveWindow(), top) << "the list never takes the activation";
  EXPECT_EQ(GetFocus(), field);
  ShowWindow(list, SW_HIDE);
  Log().clear();
  // The same point again. The field ends at y = 30, so with the list hidden top itself lies under
  // it.
  platform::ClickAt(top, 30, 60);
  ASSERT_EQ(ButtonDowns().size(), 1u);
  EXPECT_EQ(ButtonDowns()[0].Window, top) << "a hidden popup takes nothing";
}

TEST_F(FocusInput, TheOwnerTakesTheActivationBackFromAnOwnedWindow) {
  HWND owner = MakeTopLevel(0, 0, 400, 300);
  HWND other = MakeTopLevel(500, 0, 100, 100);
  // Made after `other` was activated, so going back to the most recently active window would pick
  // `other`; the owner link has to win.
  HWND owned = MakeTopLevel(50, 50, 100, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  EXPECT_EQ(GetActiveWindow(), owned);
  (void)other;
  DestroyWindow(owned);
  EXPECT_EQ(GetActiveWindow(), owner) << "not the window raised last before it";
}

TEST_F(FocusInput, CloseFromTheWindowManagerBecomesWmClose) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  bool closeSeen = false;
  // Returning 0 without default processing is what keeps the window alive, since the default
  // answer to WM_CLOSE destroys it.
  OnMessage(WM_CLOSE, [&](HWND, WPARAM, LPARAM) -> LRESULT {
    closeSeen = true;
    return 0;  // refused: the window stays
  });
  platform::InjectClose(top);
  platform::PumpPending();
  EXPECT_TRUE(closeSeen);
  EXPECT_TRUE(IsWindow(top));
}

}  // namespace
