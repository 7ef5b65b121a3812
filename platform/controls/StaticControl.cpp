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
  ControlPaint paint(window, state->Font);
  HDC dc = paint.Dc;
  if (dc == nullptr) return;
  RECT inside = InsideEdge(window);
  HBRUSH brush = RequestColours(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &inside, brush);
  DrawSelfDrawnEdge(window, dc, paint.Client);
  std::string text = WindowText(window);
  if (!text.empty()) {
    DWORD style = StyleOf(window);
    if (style & SS_SUNKEN) DrawEdge(dc, &inside, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    DrawControlText(dc, text, inside, TextFormat(style), IsWindowEnabled(window) != FALSE);
  }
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
