// The "Static" class. The parent's answer to WM_CTLCOLORSTATIC fills the background and its
// colours draw the text: that is how the console shows a faulty value white on red.
#include "platform/controls/StaticControl.h"

#include "platform/controls/ControlSupport.h"

namespace controls {

namespace {

struct StaticState {
  HFONT Font = nullptr;
  bool Tracking = false;
};

WindowStates<StaticState>& States() {
  static WindowStates<StaticState> states;
  return states;
}

UINT TextFormat(DWORD style) {
  UINT format = DT_TOP | DT_WORDBREAK | DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      format |= DT_CENTER;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT;
      break;
    default:
      format |= DT_LEFT;
      break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

void Paint(HWND window, StaticState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  if (state->Font != nullptr) SelectObject(dc, state->Font);
  RECT client;
  GetClientRect(window, &client);
  int edge = SelfDrawnEdge(window);
  RECT inside = client;
  InflateRect(&inside, -edge, -edge);
  HBRUSH brush = RequestColours(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &inside, brush);
  if (edge > 0) DrawSunkenEdge(dc, client);
  std::string text = WindowText(window);
  if (!text.empty()) {
    DWORD style = StyleOf(window);
    if (style & SS_SUNKEN) DrawEdge(dc, &inside, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    UINT format = TextFormat(style);
    int length = static_cast<int>(text.size());
    if (IsWindowEnabled(window)) {
      DrawTextA(dc, text.c_str(), length, &inside, format);
    } else {
      DrawGreyedText(dc, text.c_str(), length, inside, format);
    }
  }
  EndPaint(window, &paint);
}

// SS_NOTIFY statics tell their parent of a click; the others take no input at all.
void OnButtonDown(HWND window, StaticState* state) {
  if ((StyleOf(window) & SS_NOTIFY) == 0) return;
  state->Tracking = true;
}

void OnButtonUp(HWND window, StaticState* state) {
  if (!state->Tracking) return;
  state->Tracking = false;
  NotifyParent(window, STN_CLICKED);
}

}  // namespace

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticState* state = States().ForMessage(window, message);
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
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
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETTEXT:
      return SetTextAndRepaint(window, wParam, lParam);
    case WM_SETFONT:
      return SetFont(window, state, wParam, lParam);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->Font);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      OnButtonDown(window, state);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(window, state);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
