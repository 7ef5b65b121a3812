// The open list of a combo box: a popup top-level window under the box that holds the mouse
// while it is open, so that a click anywhere outside it closes it without a change.
#include <algorithm>

#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ComboBoxState.h"
#include "platform/controls/ControlSupport.h"

namespace controls {

namespace {

struct DropDownState {
  HWND Combo = nullptr;
};

WindowStates<DropDownState>& States() {
  static WindowStates<DropDownState> states;
  return states;
}

POINT PointOf(LPARAM lParam) {
  return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool InsideWindow(HWND list, POINT point) {
  RECT client;
  GetClientRect(list, &client);
  return PtInRect(&client, point) != FALSE;
}

// The item under a point, or −1; a point beside the rows (on the frame or the scroll bar)
// names no item.
int ItemUnder(HWND list, ComboBoxState* combo, POINT point) {
  ListGeometry geometry = DropDownGeometry(list, *combo);
  return ItemAtPoint(geometry, combo->ListTop, combo->Items.Count(), point);
}

void Track(HWND list, ComboBoxState* combo, POINT point) {
  int index = ItemUnder(list, combo, point);
  if (index < 0 || index == combo->Highlight) return;
  combo->Highlight = index;
  InvalidateRect(list, nullptr, FALSE);
}

void OnMouseMove(HWND list, DropDownState* state, LPARAM lParam) {
  ComboBoxState* combo = FindComboBox(state->Combo);
  if (combo == nullptr || !combo->Dropped) return;
  Track(list, combo, PointOf(lParam));
}

void OnButtonDown(HWND list, DropDownState* state, LPARAM lParam) {
  ComboBoxState* combo = FindComboBox(state->Combo);
  if (combo == nullptr || !combo->Dropped) return;
  POINT point = PointOf(lParam);
  if (!InsideWindow(list, point)) {
    CancelList(state->Combo);
    return;
  }
  ReleaseArrow(state->Combo);
  combo = FindComboBox(state->Combo);
  if (combo == nullptr) return;
  ListGeometry geometry = DropDownGeometry(list, *combo);
  ScrollHit hit = HitScrollBar(geometry, point);
  if (hit != ScrollHit::None) {
    int top = ScrollTop(combo->ListTop, hit, combo->Items.Count(), geometry.Visible);
    if (top != combo->ListTop) {
      combo->ListTop = top;
      InvalidateRect(list, nullptr, FALSE);
    }
    return;
  }
  Track(list, combo, point);
}

// A release over an item chooses it. The release of the click that opened the list falls on
// the box, not on an item, and so keeps the list open; a press dragged onto an item chooses it.
void OnButtonUp(HWND list, DropDownState* state, LPARAM lParam) {
  ComboBoxState* combo = FindComboBox(state->Combo);
  if (combo == nullptr || !combo->Dropped) return;
  ReleaseArrow(state->Combo);
  combo = FindComboBox(state->Combo);
  if (combo == nullptr) return;
  int index = ItemUnder(list, combo, PointOf(lParam));
  if (index >= 0) ChooseFromList(state->Combo, index);
}

void OnWheel(HWND list, DropDownState* state, WPARAM wParam) {
  ComboBoxState* combo = FindComboBox(state->Combo);
  if (combo == nullptr || !combo->Dropped) return;
  int delta = static_cast<SHORT>(HIWORD(wParam));
  ListGeometry geometry = DropDownGeometry(list, *combo);
  int top =
      std::clamp(combo->ListTop - delta / 40, 0, MaxTop(combo->Items.Count(), geometry.Visible));
  if (top == combo->ListTop) return;
  combo->ListTop = top;
  InvalidateRect(list, nullptr, FALSE);
}

// Losing the mouse to anything else (a message box, another program's grab) closes the list.
void OnCaptureChanged(HWND list, DropDownState* state, LPARAM lParam) {
  if (reinterpret_cast<HWND>(lParam) == list) return;
  ComboBoxState* combo = FindComboBox(state->Combo);
  if (combo == nullptr || !combo->Dropped) return;
  CancelList(state->Combo);
}

void Paint(HWND list, DropDownState* state) {
  ComboBoxState* combo = FindComboBox(state->Combo);
  ControlPaint paint(list, combo != nullptr ? combo->Font : nullptr);
  HDC dc = paint.Dc;
  if (dc == nullptr || combo == nullptr) return;
  ListLook look;
  look.Background =
      RequestColoursFrom(GetParent(state->Combo), state->Combo, dc, WM_CTLCOLORLISTBOX);
  look.Text = GetTextColor(dc);
  int highlight = combo->Highlight;
  PaintList(
      dc, DropDownGeometry(list, *combo), combo->Items, combo->ListTop,
      [highlight](int index) { return index == highlight; }, look);
  FrameRect(dc, &paint.Client, GetSysColorBrush(COLOR_WINDOWFRAME));
}

}  // namespace

ListGeometry DropDownGeometry(HWND list, const ComboBoxState& state) {
  RECT client;
  GetClientRect(list, &client);
  InflateRect(&client, -1, -1);
  return MeasureList(client, state.ItemHeight, state.Items.Count(), state.ListTop, true);
}

LRESULT DropDownListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DropDownState* state = States().ForMessage(window, message);
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCCREATE || message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create != nullptr) state->Combo = static_cast<HWND>(create->lpCreateParams);
  }
  switch (message) {
    case WM_NCDESTROY:
    case WM_DESTROY:
      States().Remove(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      OnMouseMove(window, state, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(window, state, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(window, state, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(window, state, wParam);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(window, state, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      // Should the list ever hold the keyboard, its keys belong to the combo box.
      return SendMessageA(state->Combo, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
