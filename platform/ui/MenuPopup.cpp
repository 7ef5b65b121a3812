// The window of an open drop-down menu: a popup top-level under its title that never takes the
// activation, paints the items of the menu being tracked and hands the mouse to the tracking.
#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// The popup keeps no state of its own. Painting takes the menu and the highlighted row from
// MenuTracking(), and mouse messages go to MenuPopupMouse in screen coordinates, so a new
// highlight shows once the tracking invalidates this window. The window class is registered when
// the first drop-down is created.
constexpr char PopupClass[] = "ZavixMenuPopup";

POINT ScreenPointOf(HWND popup, LPARAM lParam) {
  // The macros keep the sign: a pointer just left of the popup gives -1, not 65535, while the
  // mouse is held for it.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(popup, &point);
  return point;
}

void Paint(HWND popup) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(popup, &paint);
  const MenuTrackState& track = MenuTracking();
  // A window that is not the tracked popup draws nothing, but BeginPaint and EndPaint still run,
  // so its update region is cleared.
  const MenuRecord* menu = track.Popup == popup ? FindMenu(track.PopupMenu) : nullptr;
  if (dc && menu) PaintPopupItems(dc, *menu, LayOutPopup(popup, *menu), track.Item);
  EndPaint(popup, &paint);
}

LRESULT PopupProcedure(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(popup);
      return 0;
    case WM_ERASEBKGND:
      // PaintPopupItems fills the whole face, so erasing first would only flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // The tracking knows only plain presses, so the second press of a quick pair is passed on as
      // one.
      MenuPopupMouse(message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message,
                     ScreenPointOf(popup, lParam));
      return 0;
    default:
      return DefWindowProcA(popup, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateMenuPopupWindow(HWND owner, const RECT& screenRect) {
  if (!FindWindowClass(PopupClass)) {
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = PopupProcedure;
    windowClass.lpszClassName = PopupClass;
    RegisterClassA(&windowClass);
  }
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, PopupClass, "", WS_POPUP,
                               screenRect.left, screenRect.top, screenRect.right - screenRect.left,
                               screenRect.bottom - screenRect.top, owner, nullptr, nullptr, nullptr);
  if (popup) ShowWindow(popup, SW_SHOWNOACTIVATE);
  return popup;
}

}  // namespace platform
