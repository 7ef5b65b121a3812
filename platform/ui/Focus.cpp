// Keyboard focus, activation of top-level windows, mouse capture and the key state table.
#include <array>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// These handles may outlast their windows, so GetFocus, GetActiveWindow and GetCapture check
// IsWindow before handing one out.
HWND focusWindow = nullptr;
HWND activeWindow = nullptr;
HWND captureWindow = nullptr;
std::array<bool, 256> keyDown{};
std::array<bool, 256> keyToggled{};
// Set as soon as input is injected. Input.cpp sets `keyDown` directly only for input that reaches
// no window; otherwise it passes the key along to PostInput.
std::array<bool, 256> arrivedDown{};

// Stricter than ActivateTopLevel, which also takes hidden and minimized windows: this test is for
// picking a successor nobody asked for.
bool CanActivate(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && !record->Destroying && (record->Style & WS_VISIBLE) &&
         !(record->Style & WS_DISABLED) && !(record->Style & WS_MINIMIZE);
}

// Who becomes active when `leaving` stops being: its owner, else the topmost other window.
HWND NextToActivate(HWND leaving) {
  WindowRecord* record = FindWindowRecord(leaving);
  if (record && record->Owner && CanActivate(record->Owner)) return record->Owner;
  auto& stack = TopLevelStack();
  // The topmost window is at the end of the stack, hence the backward walk.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    WindowRecord* other = FindWindowRecord(*it);
    if (*it == leaving || !CanActivate(*it) || !other) continue;
    // A window without a caption or frame (a drop-down list) is never activated this way.
    if ((other->Style & WS_POPUP) && (other->Style & WS_CAPTION) != WS_CAPTION) continue;
    return *it;
  }
  return nullptr;
}

}  // namespace

// Accepts a child and acts on its top-level. The old window hears WA_INACTIVE while it is still
// recorded as active, then the record changes, then the new one is told. Each message can run
// handlers that activate or destroy windows, so the state is checked again after it.
void ActivateTopLevel(HWND window, WORD how) {
  window = TopLevelOf(window);
  if (!window || window == activeWindow) return;
  WindowRecord* record = FindWindowRecord(window);
  if (!record || record->Destroying || (record->Style & WS_DISABLED)) return;
  HWND old = activeWindow;
  if (old) ForgetMenuWindow(old);
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                 reinterpret_cast<LPARAM>(window));
    if (activeWindow != old) return;  // the handler moved the activation itself
  }
  // The old window's handler may have destroyed the one about to be activated.
  if (!IsWindow(window)) return;
  activeWindow = window;
  RaiseTopLevel(window);
  // A window activated while still hidden (a dialog placing its focus before it is shown)
  // gets the display's focus when it appears.
  if (Backend() && (record->Style & WS_VISIBLE)) Backend()->FocusTopLevel(window);
  SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(window) ? 1 : 0),
               reinterpret_cast<LPARAM>(old));
  // The focus lives in the active window: what the old one had is taken away.
  if (activeWindow == window && focusWindow && TopLevelOf(focusWindow) != window) {
    // Skipped when the new window's WM_ACTIVATE handler has already placed the focus inside it.
    SetFocus(nullptr);
  }
}

void DeactivateTopLevel(HWND window) {
  if (!window || activeWindow != window) return;
  ForgetMenuWindow(window);
  if (HWND next = NextToActivate(window)) {
    ActivateTopLevel(next, WA_ACTIVE);
    // The successor took over, and ActivateTopLevel has already sent this window its WA_INACTIVE;
    // going on would send it twice and clear the new activation.
    if (activeWindow != window) return;
  }
  activeWindow = nullptr;
  if (IsWindow(window)) {
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(window) ? 1 : 0), 0);
  }
  if (focusWindow && TopLevelOf(focusWindow) == window) SetFocus(nullptr);
}

// Unlike DeactivateTopLevel, picks no successor, so afterwards no window here is active unless a
// handler activates one.
void LoseActivation(HWND window) {
  if (!window || activeWindow != window) return;
  ForgetMenuWindow(window);
  SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(window) ? 1 : 0), 0);
  if (activeWindow != window) return;
  activeWindow = nullptr;
  if (focusWindow && TopLevelOf(focusWindow) == window) SetFocus(nullptr);
}

void ForgetWindowInFocus(HWND window) {
  ForgetMenuWindow(window);
  if (focusWindow == window) SetFocus(nullptr);
  if (captureWindow == window) ReleaseCapture();
  if (activeWindow == window) DeactivateTopLevel(window);
  // Handlers run by the calls above can shift the activation; this last step drops the handle
  // without sending anything more.
  if (activeWindow == window) activeWindow = nullptr;
}

void SetKeyDown(int virtualKey, bool down) {
  auto key = static_cast<std::size_t>(virtualKey & 0xFF);
  // Must run before `keyDown` is updated, since only a change from up to down flips the toggle.
  // Press, repeat, release, press gives on, on, on, off.
  if (down && !keyDown[key]) keyToggled[key] = !keyToggled[key];
  keyDown[key] = down;
}

bool IsKeyDown(int virtualKey) {
  return keyDown[static_cast<std::size_t>(virtualKey & 0xFF)];
}

void SetArrivedKeyDown(int virtualKey, bool down) {
  arrivedDown[static_cast<std::size_t>(virtualKey & 0xFF)] = down;
}

bool IsArrivedKeyDown(int virtualKey) {
  return arrivedDown[static_cast<std::size_t>(virtualKey & 0xFF)];
}

}  // namespace platform

using namespace platform;

HWND SetFocus(HWND window) {
  HWND old = focusWindow;
  if (!window) {
    if (!old) return nullptr;
    // Cleared before the message, so a WM_KILLFOCUS handler that asks for the focus gets none.
    focusWindow = nullptr;
    if (IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  WindowRecord* record = FindWindowRecord(window);
  if (!record || record->Destroying || !IsEnabledChain(window)) return nullptr;
  HWND top = TopLevelOf(window);
  if (top != activeWindow) {
    ActivateTopLevel(top, WA_ACTIVE);
    // Activation can be refused or redirected by a handler; the focus never goes to a window
    // outside the active top-level.
    if (activeWindow != top) return nullptr;
    // Activation may have taken the focus from the old window or set it anew, so the earlier value
    // is stale.
    old = focusWindow;
  }
  if (!IsWindow(window) || old == window) return old;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have destroyed the target.
  if (!IsWindow(window)) return old;
  focusWindow = window;
  SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
  return old;
}

HWND GetFocus() {
  return IsWindow(focusWindow) ? focusWindow : nullptr;
}

HWND GetActiveWindow() {
  return IsWindow(activeWindow) ? activeWindow : nullptr;
}

HWND SetActiveWindow(HWND window) {
  HWND old = GetActiveWindow();
  if (!IsWindow(window)) return nullptr;
  ActivateTopLevel(window, WA_ACTIVE);
  return old;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  ActivateTopLevel(window, WA_ACTIVE);
  // Compares the outcome, as ActivateTopLevel reports nothing when it refuses, for example for a
  // disabled window.
  return GetActiveWindow() == TopLevelOf(window) ? TRUE : FALSE;
}

HWND SetCapture(HWND window) {
  HWND old = GetCapture();
  if (!IsWindow(window) || old == window) return old;
  // Recorded before WM_CAPTURECHANGED goes out, so the losing window's handler already sees the
  // new holder.
  captureWindow = window;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = GetCapture();
  // Cleared first, so a handler that calls ReleaseCapture again finds no holder and sends no
  // second message.
  captureWindow = nullptr;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  return IsWindow(captureWindow) ? captureWindow : nullptr;
}

SHORT GetKeyState(int virtualKey) {
  auto key = static_cast<std::size_t>(virtualKey & 0xFF);
  // The high bit means down and makes the SHORT negative; the low bit is the toggle. A key both
  // down and toggled gives 0x8001.
  int state = (keyDown[key] ? 0x8000 : 0) | (keyToggled[key] ? 1 : 0);
  return static_cast<SHORT>(state);
}
