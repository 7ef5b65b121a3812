// Input as the display backends deliver it: mouse events routed to the capture window or the
// deepest enabled child under the pointer, activation by click, keys to the focus window.
#include <algorithm>
#include <cstdlib>

#include "platform/Resources.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

constexpr std::uint64_t DoubleClickMs = 500;

struct LastDown {
  HWND Window = nullptr;
  UINT Message = 0;
  std::uint64_t Time = 0;
  POINT Screen;
} lastDown;

POINT Offset(POINT p, POINT by) {
  return POINT{p.x + by.x, p.y + by.y};
}

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsOwnedBy(HWND window, HWND owner) {
  for (WindowRecord* record = FindWindowRecord(window); record && record->Owner;
       record = FindWindowRecord(record->Owner)) {
    if (record->Owner == owner) return true;
  }
  return false;
}

// The display server found `top` under the pointer; a window it owns that lies above it there
// (a drop-down list, a dialog) gets the event first. Unrelated windows are never chosen: the
// display server knows their stacking better.
HWND TopLevelAt(POINT screen, HWND top) {
  auto& stack = TopLevelStack();
  for (auto it = stack.rbegin(); it != stack.rend() && *it != top; ++it) {
    WindowRecord* record = FindWindowRecord(*it);
    if (!record || !(record->Style & WS_VISIBLE) || (record->Style & WS_MINIMIZE)) continue;
    if (IsOwnedBy(*it, top) && Contains(record->Rect, screen)) return *it;
  }
  return top;
}

// Descends from the top-level to the deepest visible child under the point; later children
// lie above earlier ones. A disabled child under the point takes the event without acting.
HWND DeepestChildAt(HWND top, POINT screen, bool* eaten) {
  HWND window = top;
  for (;;) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) return nullptr;
    POINT origin = ClientOriginOnScreen(window);
    POINT local{screen.x - origin.x, screen.y - origin.y};
    HWND hit = nullptr;
    for (auto it = record->Children.rbegin(); it != record->Children.rend(); ++it) {
      WindowRecord* child = FindWindowRecord(*it);
      if (child && (child->Style & WS_VISIBLE) && Contains(child->Rect, local)) {
        hit = *it;
        break;
      }
    }
    if (!hit) return window;
    if (FindWindowRecord(hit)->Style & WS_DISABLED) {
      *eaten = true;
      return nullptr;
    }
    window = hit;
  }
}

// A click on a window that a modal dialog has disabled brings the dialog forward instead.
void ActivateEnabledPopupOf(HWND owner) {
  auto& stack = TopLevelStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    WindowRecord* record = FindWindowRecord(*it);
    if (record && record->Owner == owner && (record->Style & WS_VISIBLE) &&
        !(record->Style & WS_DISABLED) && (record->Style & WS_CAPTION) == WS_CAPTION) {
      ActivateTopLevel(*it, WA_ACTIVE);
      return;
    }
  }
}

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (IsArrivedKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsArrivedKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsArrivedKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsArrivedKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

LPARAM LocalPoint(HWND window, POINT screen) {
  POINT origin = ClientOriginOnScreen(window);
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x - origin.x)),
                    static_cast<WORD>(static_cast<SHORT>(screen.y - origin.y)));
}

UINT ButtonMessage(HWND target, int button, bool down, POINT screen) {
  UINT downMessage = button == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  if (!down) return button == 0 ? WM_LBUTTONUP : WM_RBUTTONUP;
  WindowRecord* record = FindWindowRecord(target);
  std::uint64_t now = NowMs();
  bool doubleClick =
      button == 0 && record && (record->ClassStyle & CS_DBLCLKS) && lastDown.Window == target &&
      lastDown.Message == downMessage && now - lastDown.Time <= DoubleClickMs &&
      std::abs(lastDown.Screen.x - screen.x) <= 2 && std::abs(lastDown.Screen.y - screen.y) <= 2;
  lastDown = doubleClick ? LastDown{} : LastDown{target, downMessage, now, screen};
  return doubleClick ? WM_LBUTTONDBLCLK : downMessage;
}

// Whether the screen point lies on the top-level's menu bar.
bool OnMenuBar(HWND top, POINT screen) {
  WindowRecord* record = FindWindowRecord(top);
  if (!record || MenuBarHeightOf(*record) == 0) return false;
  POINT origin = ClientOriginOnScreen(top);
  RECT client = ClientRectOf(*record);
  RECT bar{origin.x, origin.y - MenuBarHeightOf(*record), origin.x + client.right, origin.y};
  return Contains(bar, screen);
}

LPARAM ScreenPoint(POINT screen) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x)),
                    static_cast<WORD>(static_cast<SHORT>(screen.y)));
}

// A device pixel of the surface in the client coordinates of the top-level: the surface
// starts with the menu bar.
POINT ClientPointOfPixel(HWND top, int pixelX, int pixelY) {
  WindowRecord* record = FindWindowRecord(top);
  const int scale = record && record->TopSurface ? std::max(record->TopSurface->Scale, 1) : 1;
  const int bar = record ? MenuBarHeightOf(*record) : 0;
  return POINT{UnitFromPixel(pixelX, scale), UnitFromPixel(pixelY, scale) - bar};
}

}  // namespace

void InjectMouseMove(HWND top, int x, int y) {
  if (!IsWindow(top)) return;
  POINT screen = Offset(ClientOriginOnScreen(top), POINT{x, y});
  HWND target = GetCapture();
  if (!target) {
    HWND hitTop = TopLevelAt(screen, top);
    if (!IsEnabledChain(hitTop)) return;
    if (OnMenuBar(hitTop, screen)) {
      PostMessageA(hitTop, WM_NCMOUSEMOVE, HTMENU, ScreenPoint(screen));
      return;
    }
    bool eaten = false;
    target = DeepestChildAt(hitTop, screen, &eaten);
    if (!target) return;
  }
  PostMouseMove(target, MouseKeyFlags(), LocalPoint(target, screen));
}

void InjectMouseButton(HWND top, int x, int y, int button, bool down) {
  if (!IsWindow(top)) return;
  POINT screen = Offset(ClientOriginOnScreen(top), POINT{x, y});
  int buttonKey = button == 0 ? VK_LBUTTON : VK_RBUTTON;
  SetArrivedKeyDown(buttonKey, down);
  // Input that reaches no window changes the key state at once.
  struct Settle {
    int Key;
    bool Down;
    bool Posted = false;
    ~Settle() {
      if (!Posted) SetKeyDown(Key, Down);
    }
  } settle{buttonKey, down};
  HWND target = GetCapture();
  if (!target) {
    // 1. A window disabled by a modal dialog refuses the mouse.
    HWND hitTop = TopLevelAt(screen, top);
    if (!IsEnabledChain(hitTop)) {
      if (down) ActivateEnabledPopupOf(hitTop);
      return;
    }
    // 2. Outside the client area (caption, frame) a press only activates.
    WindowRecord* topRecord = FindWindowRecord(hitTop);
    POINT origin = ClientOriginOnScreen(hitTop);
    RECT client = ClientRectOf(*topRecord);
    OffsetRect(&client, origin.x, origin.y);
    if (!Contains(client, screen)) {
      if (down) ActivateTopLevel(hitTop, WA_CLICKACTIVE);
      // A press on the menu bar opens the menu (the queue hands it to the menu).
      if (down && button == 0 && OnMenuBar(hitTop, screen)) {
        PostInput(hitTop, WM_NCLBUTTONDOWN, HTMENU, ScreenPoint(screen), {}, buttonKey, down);
        settle.Posted = true;
      }
      return;
    }
    // 3. The deepest child under the pointer; a disabled one eats the event.
    bool eaten = false;
    target = DeepestChildAt(hitTop, screen, &eaten);
    // 4. A press on an inactive window activates it first, unless the window declines.
    if (down && GetActiveWindow() != hitTop) {
      UINT message = button == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
      LRESULT answer =
          SendMessageA(target ? target : hitTop, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(hitTop),
                       MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
      if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT) {
        ActivateTopLevel(hitTop, WA_CLICKACTIVE);
      }
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return;
    }
    if (eaten || !IsWindow(target)) return;
  }
  UINT message = ButtonMessage(target, button, down, screen);
  PostInput(target, message, MouseKeyFlags(), LocalPoint(target, screen), {}, buttonKey, down);
  settle.Posted = true;
}

void InjectMouseMoveAtPixel(HWND top, int pixelX, int pixelY) {
  POINT point = ClientPointOfPixel(top, pixelX, pixelY);
  InjectMouseMove(top, point.x, point.y);
}

void InjectMouseButtonAtPixel(HWND top, int pixelX, int pixelY, int button, bool down) {
  POINT point = ClientPointOfPixel(top, pixelX, pixelY);
  InjectMouseButton(top, point.x, point.y, button, down);
}

void InjectKey(int virtualKey, bool down, std::string_view text) {
  SetArrivedKeyDown(virtualKey, down);
  HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target || !IsEnabledChain(target)) {
    SetKeyDown(virtualKey, down);
    return;
  }
  bool alt = IsArrivedKeyDown(VK_MENU);
  // The release of Alt itself is a system key too: a lone press of it opens the menu bar.
  bool system = ((alt || virtualKey == VK_MENU) && !IsArrivedKeyDown(VK_CONTROL)) ||
                virtualKey == VK_F10;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lParam = 1;
  if (alt) lParam |= 1 << 29;
  if (!down) lParam |= static_cast<LPARAM>(0xC0000000u);
  PostInput(target, message, static_cast<WPARAM>(virtualKey & 0xFF), lParam,
            down ? std::string(text) : std::string(), virtualKey, down);
}

void InjectText(std::string_view windows1250) {
  HWND target = GetFocus();
  if (!target || !IsEnabledChain(target)) return;
  for (char c : windows1250) {
    PostWithText(target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1, {});
  }
}

void InjectActivate(HWND top, bool active) {
  top = TopLevelOf(top);
  if (!IsWindow(top)) return;
  if (active) {
    if (!IsEnabledChain(top)) {
      ActivateEnabledPopupOf(top);
    } else {
      ActivateTopLevel(top, WA_ACTIVE);
    }
    return;
  }
  // The display server gave the keyboard to another program: nothing of ours is active.
  LoseActivation(top);
}

void InjectClose(HWND top) {
  top = TopLevelOf(top);
  if (!IsWindow(top) || !IsEnabledChain(top)) return;
  PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InjectMoved(HWND top, int screenX, int screenY) {
  WindowRecord* record = FindWindowRecord(top);
  if (!record || record->IsChild()) return;
  // The display server shows the surface: the menu bar, then the client area.
  Edges e = NonClientEdges(record->Style, record->ExStyle);
  int x = screenX - e.Left;
  int y = screenY - e.Top;
  if (x == record->Rect.left && y == record->Rect.top) return;
  OffsetRect(&record->Rect, x - record->Rect.left, y - record->Rect.top);
  const int clientY = screenY + MenuBarHeightOf(*record);
  SendMessageA(top, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screenX)),
                          static_cast<WORD>(static_cast<SHORT>(clientY))));
}

}  // namespace platform
