// The "Button" class: push buttons that sink while pressed, check boxes, auto radio buttons that
// clear the rest of their group, and group boxes with their etched frame.
#include "platform/controls/ButtonControl.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/ControlSupport.h"

namespace controls {

namespace {

// Implements the window procedure of a button class whose kinds share one record per window, kept
// in a common table and looked up by ButtonProcedure for each message. Mouse and keyboard handlers
// move that record through a press, and a completed press ends in Click, which changes the check
// state and then tells the parent. Check changes by message skip Click, so they send no notice.
// Painting works from the record, the window style and the window text, so a handler changes state
// first and then asks for a repaint. Record pointers must be looked up again after calls that can
// run other handlers.
struct ButtonState {
  // One of BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2); Click's arithmetic and
  // GetState's bit mixing rely on that range.
  WPARAM Check = BST_UNCHECKED;
  bool Pushed = false;  // drawn pressed in
  bool Focused = false;
  bool Tracking = false;  // the left button went down on us and we hold the mouse
  // Set by a Space press and cleared when focus goes, so a key release counts as a click only if
  // its press began here.
  bool SpaceDown = false;
  HFONT Font = nullptr;
};

// A function-local static, built on first use and shared by all windows this procedure serves.
WindowStates<ButtonState>& States() {
  static WindowStates<ButtonState> states;
  return states;
}

// The kind is read from the style at each call rather than cached, so a BM_SETSTYLE takes effect
// at once. The mask drops flags such as BS_LEFTTEXT, which lets callers compare with ==.
DWORD TypeOf(HWND window) {
  return StyleOf(window) & BS_TYPEMASK;
}

bool IsCheckType(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE;
}

bool IsRadioType(DWORD type) {
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsPushType(DWORD type) {
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The coordinates must be extracted as signed values: while the mouse is captured it can be left
// of or above the window, giving for example x = -5. PtInRect leaves out the right and bottom
// edges, so in a client area 75 wide x = 74 is inside and x = 75 is not.
bool Inside(HWND window, LPARAM lParam) {
  RECT client;
  GetClientRect(window, &client);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&client, point) != FALSE;
}

// ---- the group of an auto radio button -----------------------------------------------------

bool HasGroupStyle(HWND window) {
  return (StyleOf(window) & WS_GROUP) != 0;
}

// The group runs from the nearest sibling at or before the button that carries WS_GROUP up to
// (not including) the next sibling that carries it, over the parent's children in z-order.
void ClearRestOfGroup(HWND button) {
  // Walks back to the start of the group, stopping at the first sibling if none carries WS_GROUP.
  // With A(group) B C D(group) and C clicked, start becomes A, and the loop below visits A, B and
  // C and ends at D.
  HWND start = button;
  while (!HasGroupStyle(start)) {
    HWND previous = GetWindow(start, GW_HWNDPREV);
    if (previous == nullptr) break;
    start = previous;
  }
  for (HWND sibling = start; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The start may carry WS_GROUP itself, so it is exempt from the test that ends the group.
    if (sibling != start && HasGroupStyle(sibling)) break;
    if (sibling == button) continue;
    // Siblings can be windows of another class, so each is asked what it is instead of having its
    // style bits read as button types. DialogCode gives this answer for both radio kinds, so
    // manual radio buttons are cleared too.
    LRESULT code = SendMessageA(sibling, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_RADIOBUTTON) == 0) continue;
    if (SendMessageA(sibling, BM_GETCHECK, 0, 0) != BST_UNCHECKED) {
      // SetCheck answers this without calling Click, so clearing a sibling neither notifies the
      // parent nor starts another walk through the group.
      SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// ---- operations ----------------------------------------------------------------------------

// A click by the user (mouse, Space, or BM_CLICK): the auto kinds change their state first,
// then the parent hears BN_CLICKED. The parent may destroy us, so nothing follows the notice.
void Click(HWND window) {
  ButtonState* state = States().Find(window);
  if (state == nullptr) return;
  DWORD type = TypeOf(window);
  if (type == BS_AUTOCHECKBOX) {
    // An indeterminate box also goes to unchecked here, since anything but unchecked counts as
    // set.
    state->Check = state->Check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    Repaint(window);
  } else if (type == BS_AUTO3STATE) {
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate, unchecked.
    state->Check = (state->Check + 1) % 3;
    Repaint(window);
  } else if (type == BS_AUTORADIOBUTTON) {
    if (state->Check != BST_CHECKED) {
      state->Check = BST_CHECKED;
      Repaint(window);
    }
    // Runs even if this button was already checked, so a sibling that was checked by message is
    // still cleared.
    ClearRestOfGroup(window);
  }
  NotifyParent(window, BN_CLICKED);
}

// Returns early when nothing changes, so mouse moves and repeated key-down messages cause no
// needless repaints.
void SetPushed(HWND window, ButtonState* state, bool pushed) {
  if (state->Pushed == pushed) return;
  state->Pushed = pushed;
  Repaint(window);
}

// Double clicks arrive here as well, so the second press of a fast pair counts as a press of its
// own.
void OnButtonDown(HWND window, ButtonState* state) {
  if (TypeOf(window) == BS_GROUPBOX) return;
  if (GetFocus() != window) SetFocus(window);
  state = States().Find(window);  // focus handlers may have run anything
  if (state == nullptr) return;
  state->Tracking = true;
  // Capture keeps moves and the release coming here when the pointer leaves the window;
  // OnMouseMove and OnButtonUp depend on it.
  SetCapture(window);
  SetPushed(window, state, true);
}

void OnMouseMove(HWND window, ButtonState* state, LPARAM lParam) {
  if (!state->Tracking) return;
  // Dragging off the button raises it and dragging back sinks it again, while tracking goes on.
  SetPushed(window, state, Inside(window, lParam));
}

void OnButtonUp(HWND window, ButtonState* state, LPARAM lParam) {
  if (!state->Tracking) return;
  bool inside = Inside(window, lParam);
  // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure;
  // OnCaptureChanged would otherwise take the normal release for a lost capture.
  state->Tracking = false;
  ReleaseCapture();
  state = States().Find(window);
  if (state == nullptr) return;
  // The button is raised before Click, because the window may no longer exist afterwards.
  SetPushed(window, state, false);
  if (inside) Click(window);
}

// Losing the capture to another window abandons the press without a click. A notice naming this
// same window is no loss and is ignored.
void OnCaptureChanged(HWND window, ButtonState* state, LPARAM lParam) {
  if (!state->Tracking || reinterpret_cast<HWND>(lParam) == window) return;
  state->Tracking = false;
  SetPushed(window, state, false);
}

// A mouse press in progress takes precedence over Space. Key repeat just sets the same values
// again.
void OnKeyDown(HWND window, ButtonState* state, WPARAM key) {
  if (key != VK_SPACE || TypeOf(window) == BS_GROUPBOX || state->Tracking) return;
  state->SpaceDown = true;
  SetPushed(window, state, true);
}

void OnKeyUp(HWND window, ButtonState* state, WPARAM key) {
  if (key != VK_SPACE || !state->SpaceDown) return;
  state->SpaceDown = false;
  SetPushed(window, state, false);
  Click(window);
}

void OnFocus(HWND window, ButtonState* state, bool focused) {
  state->Focused = focused;
  if (!focused) {
    state->SpaceDown = false;
    // Losing focus with Space held drops the press without a click. During a mouse press the look
    // is left alone, since tracking still governs it. Pushed is written directly because a repaint
    // follows in either case.
    if (!state->Tracking) state->Pushed = false;
  }
  Repaint(window);
}

// Besides serving dialog navigation, the radio bit is what ClearRestOfGroup looks for in its
// siblings.
LRESULT DialogCode(HWND window) {
  DWORD type = TypeOf(window);
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

LRESULT GetCheck(HWND window, ButtonState* state) {
  DWORD type = TypeOf(window);
  return (IsCheckType(type) || IsRadioType(type)) ? static_cast<LRESULT>(state->Check) : 0;
}

// A programmatic check change: drawn, never notified.
LRESULT SetCheck(HWND window, ButtonState* state, WPARAM check) {
  DWORD type = TypeOf(window);
  if (!IsCheckType(type) && !IsRadioType(type)) return 0;
  bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
  // Indeterminate is kept only by the three-state kinds: a value of 2 sent to BS_AUTOCHECKBOX is
  // stored as 1, while BS_AUTO3STATE stores 2. Checking a radio button this way leaves the rest of
  // its group as it was.
  WPARAM value = check == BST_INDETERMINATE && threeState ? BST_INDETERMINATE
                 : check != BST_UNCHECKED                 ? BST_CHECKED
                                                          : BST_UNCHECKED;
  if (state->Check != value) {
    state->Check = value;
    Repaint(window);
  }
  return 0;
}

// The check value fills the low two bits and the flags lie above it: a checked, focused, unpressed
// button gives 1 | 8 = 9.
LRESULT GetState(ButtonState* state) {
  return static_cast<LRESULT>(state->Check | (state->Pushed ? BST_PUSHED : 0) |
                              (state->Focused ? BST_FOCUS : 0));
}

LRESULT SetStyle(HWND window, WPARAM style, LPARAM redraw) {
  DWORD old = StyleOf(window);
  // Replaces just the low word, which holds the button styles. The high word, with window styles
  // such as WS_VISIBLE and WS_GROUP, survives: 0x50010000 with style 1 becomes 0x50010001.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>((old & 0xFFFF0000u) | (style & 0xFFFF)));
  if (redraw) Repaint(window);
  return 0;
}

LRESULT ClickByMessage(HWND window) {
  if (!IsWindowEnabled(window)) return 0;
  Click(window);
  return 0;
}

// ---- painting ------------------------------------------------------------------------------

// The check mark of a checked box, seven by seven pixels, drawn from the top-left of the
// box's white square.
constexpr const char* kCheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

void DrawText(HDC dc, HWND window, const std::string& text, RECT rect, UINT format) {
  DrawControlText(dc, text, rect, format, IsWindowEnabled(window) != FALSE);
}

void PaintPushButton(HWND window, ButtonState* state, HDC dc, RECT client) {
  RequestColours(window, dc, WM_CTLCOLORBTN);
  // Set after the parent has been asked for colours, so the system button text colour is the one
  // in force for the caption.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  bool isDefault = TypeOf(window) == BS_DEFPUSHBUTTON;
  RECT frame = client;
  if (isDefault) {
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DDKSHADOW));
    InflateRect(&frame, -1, -1);
  }
  if (state->Pushed) {
    DrawPushedFrame(dc, frame);
  } else {
    DrawRaisedFrame(dc, frame);
  }
  // A default button of 75 by 23 has its frame at 1,1,74,22 and its text at 3,3,72,20. Pressed,
  // the text moves to 4,4,73,21 while the focus rectangle stays at 4,4,71,19.
  RECT textRect = frame;
  InflateRect(&textRect, -2, -2);
  if (state->Pushed) OffsetRect(&textRect, 1, 1);
  DrawText(dc, window, WindowText(window), textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (state->Focused) {
    RECT focus = frame;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

constexpr int kMarkSize = 13;

// Centres the mark vertically with integer division: in a client area 20 high, (20 - 13) / 2 puts
// it from 3 to 16. BS_LEFTTEXT moves it to the right edge.
RECT MarkRect(HWND window, RECT client) {
  int top = client.top + (client.bottom - client.top - kMarkSize) / 2;
  bool markRight = (StyleOf(window) & BS_LEFTTEXT) != 0;
  int left = markRight ? client.right - kMarkSize : client.left;
  return RECT{left, top, left + kMarkSize, top + kMarkSize};
}

void PaintCheckMark(HDC dc, RECT box, WPARAM check, bool enabled, bool pushed) {
  DrawSunkenEdge(dc, box);
  // Taking the two-pixel edge off the 13-pixel box leaves nine by nine, so the seven-pixel mark
  // drawn at offset 1 has a one-pixel margin all round.
  RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  bool greyInside = !enabled || pushed || check == BST_INDETERMINATE;
  FillRect(dc, &inside, GetSysColorBrush(greyInside ? COLOR_BTNFACE : COLOR_WINDOW));
  if (check == BST_UNCHECKED) return;
  COLORREF ink =
      GetSysColor(!enabled || check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      if (kCheckMark[y][x] == '#') SetPixel(dc, inside.left + 1 + x, inside.top + 1 + y, ink);
    }
  }
}

// A round radio button, twelve pixels across: a dark upper-left arc and a light lower-right one
// in two rings, the white inside, and the black dot when checked.
void PaintRadioMark(HDC dc, RECT box, WPARAM check, bool enabled, bool pushed) {
  constexpr int kSize = 12;
  COLORREF outerDark = GetSysColor(COLOR_BTNSHADOW);
  COLORREF innerDark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF outerLight = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF innerLight = GetSysColor(COLOR_3DLIGHT);
  COLORREF inside = GetSysColor(!enabled || pushed ? COLOR_BTNFACE : COLOR_WINDOW);
  COLORREF dot = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
  int left = box.left;
  int top = box.top;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distances run from pixel centres to the circle's centre at 6.0. Pixel (0,0) is about 7.8
      // away and is skipped, leaving the background; pixel (0,5) is about 5.5 away and falls in
      // the outer ring. The dot takes (4,5) at about 1.6 but not (4,4) at about 2.1, which rounds
      // its corners.
      double dx = x + 0.5 - kSize / 2.0;
      double dy = y + 0.5 - kSize / 2.0;
      double distance = std::sqrt(dx * dx + dy * dy);
      if (distance > 6.0) continue;
      // Splits the circle along the diagonal from bottom left to top right; pixels on the diagonal
      // itself take the light colours.
      bool upperLeft = x + y < kSize - 1;
      COLORREF colour;
      if (distance > 5.0) {
        colour = upperLeft ? outerDark : outerLight;
      } else if (distance > 4.0) {
        colour = upperLeft ? innerDark : innerLight;
      } else if (check == BST_CHECKED && distance < 2.0) {
        colour = dot;
      } else {
        colour = inside;
      }
      SetPixel(dc, left + x, top + y, colour);
    }
  }
}

void PaintCheckOrRadio(HWND window, ButtonState* state, HDC dc, RECT client) {
  HBRUSH brush = RequestColours(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  bool enabled = IsWindowEnabled(window) != FALSE;
  RECT box = MarkRect(window, client);
  if (IsRadioType(TypeOf(window))) {
    PaintRadioMark(dc, box, state->Check, enabled, state->Pushed);
  } else {
    PaintCheckMark(dc, box, state->Check, enabled, state->Pushed);
  }
  bool markRight = (StyleOf(window) & BS_LEFTTEXT) != 0;
  RECT textRect = client;
  if (markRight) {
    textRect.right = box.left - 4;
  } else {
    textRect.left = box.right + 4;
  }
  std::string text = WindowText(window);
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawText(dc, window, text, textRect, format);
  // Without a caption there is nothing to frame, so a focused button with empty text shows no
  // focus rectangle.
  if (state->Focused && !text.empty()) {
    int width = TextWidth(dc, text.c_str(), static_cast<int>(text.size()));
    int height = LineHeight(dc);
    int top = textRect.top + (textRect.bottom - textRect.top - height) / 2;
    RECT focus{textRect.left - 1, top - 1, textRect.left + width + 1, top + height + 1};
    // A long caption, or a line taller than the window, would push the rectangle outside the
    // client area, so it is cut back.
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(dc, &focus);
  }
}

// The group box fills only the band of its caption: the controls inside it are its siblings,
// and filling the whole frame would paint over them. The band is filled whole, so that a
// shorter caption leaves nothing of a longer one behind.
void PaintGroupBox(HWND window, HDC dc, RECT client) {
  HBRUSH brush = RequestColours(window, dc, WM_CTLCOLORSTATIC);
  std::string text = WindowText(window);
  int height = LineHeight(dc);
  RECT frame = client;
  // The frame starts at half the line height so that its top edge runs through the middle of the
  // caption. With a line height of 16 the edge lies at 8 and 9, the upper band covers 0 to 8 and
  // the lower one 10 to 16.
  frame.top += height / 2;
  RECT above{client.left, client.top, client.right, frame.top};
  RECT below{client.left + 2, frame.top + 2, client.right - 2,
             std::min<LONG>(client.top + height, client.bottom - 2)};
  FillRect(dc, &above, brush);
  if (below.bottom > below.top) FillRect(dc, &below, brush);
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  int width = TextWidth(dc, text.c_str(), static_cast<int>(text.size()));
  RECT caption{client.left + 6, client.top, client.left + 6 + width + 4, client.top + height};
  if (caption.right > client.right - 2) caption.right = client.right - 2;
  // Drawn after the edge to open a gap in it for the text, with two pixels to spare on either side
  // unless the right limit cuts it short.
  FillRect(dc, &caption, brush);
  RECT textRect{caption.left + 2, caption.top, caption.right, caption.bottom};
  DrawText(dc, window, text, textRect, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void Paint(HWND window, ButtonState* state) {
  ControlPaint paint(window, state->Font);
  if (paint.Dc == nullptr) return;
  DWORD type = TypeOf(window);
  if (type == BS_GROUPBOX) {
    PaintGroupBox(window, paint.Dc, paint.Client);
  } else if (IsPushType(type)) {
    PaintPushButton(window, state, paint.Dc, paint.Client);
  } else {
    PaintCheckOrRadio(window, state, paint.Dc, paint.Client);
  }
}

}  // namespace

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState* state = States().ForMessage(window, message);
  // Messages for which there is no record get default handling, so the handlers below can count on
  // a valid state pointer on entry.
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_ERASEBKGND:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_GETFONT:
      return CommonMessage(States(), window, state, message, wParam, lParam);
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(window);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(window, state);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, state, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(window, state, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(window, state, lParam);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(window, state, wParam);
      return 0;
    case WM_KEYUP:
      OnKeyUp(window, state, wParam);
      return 0;
    case WM_SETFOCUS:
      OnFocus(window, state, true);
      return 0;
    case WM_KILLFOCUS:
      OnFocus(window, state, false);
      return 0;
    case BM_GETCHECK:
      return GetCheck(window, state);
    case BM_SETCHECK:
      return SetCheck(window, state, wParam);
    case BM_GETSTATE:
      return GetState(state);
    case BM_SETSTATE:
      // Changes the look alone: no tracking starts and no click follows.
      SetPushed(window, state, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      return SetStyle(window, wParam, lParam);
    case BM_CLICK:
      return ClickByMessage(window);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
