// The state of a window as the program reads and changes it: window longs, text, visibility,
// enabled state, position and size, the tree relations, and coordinate conversion.
#include <algorithm>
#include <cstring>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"

using namespace platform;

namespace {

// Turns a byte offset into the window's extra memory into a pointer to a whole LONG_PTR there.
// With 16 extra bytes and an 8-byte LONG_PTR, offset 8 is the last accepted one (8 + 8 = 16). On
// false, *slot is left untouched. The pointer leads into the record itself, so use it at once and
// do not keep it.
bool ExtraSlot(WindowRecord& record, int index, LONG_PTR** slot) {
  // The sign is tested before the cast: as an unsigned 64-bit size, -1 plus 8 would wrap round to
  // 7 and pass the bound.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record.Extra.size()) {
    return false;
  }
  *slot = reinterpret_cast<LONG_PTR*>(record.Extra.data() + index);
  return true;
}

// Looks the record up from the handle, so it can be called after a handler has destroyed the
// window. Minimized is tested before maximized and wins if both bits are set.
void SendSize(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  WPARAM kind = (record->Style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                : (record->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
  RECT client = ClientRectOf(*record);
  if (kind == SIZE_MINIMIZED) client = RECT{};
  SendMessageA(window, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

// WM_MOVE carries the client area's corner, not the window's: a left of 100 with a left edge of 4
// gives 104. Each coordinate is cut to 16 bits, so -5 travels as 0xFFFB and the handler has to
// read it as signed.
void SendMove(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  Edges e = NonClientEdgesOf(*record);
  SendMessageA(window, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(record->Rect.left + e.Left),
                          static_cast<WORD>(record->Rect.top + e.Top)));
}

// Only windows that are not children are reported to the backend. Without a backend the state
// still changes and nothing is reported.
void NotifyMovedOrResized(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record && !record->IsChild() && Backend()) Backend()->TopLevelMovedOrResized(window);
}

// Makes the window visible or hidden, with WM_SHOWWINDOW first and the repaint it needs.
void ChangeVisibility(HWND window, bool visible) {
  WindowRecord* record = FindWindowRecord(window);
  // A window already in the wanted state gets no message and no repaint, so repeated calls have no
  // effect.
  if (!record || ((record->Style & WS_VISIBLE) != 0) == visible) return;
  SendMessageA(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window, so the earlier pointer cannot be used
  // any more.
  record = FindWindowRecord(window);
  if (!record) return;
  if (visible) {
    record->Style |= WS_VISIBLE;
    InvalidateWhole(window);
  } else {
    record->Style &= ~WS_VISIBLE;
    // The parent has to paint what the child covered. The child's Rect is in the parent's client
    // coordinates.
    if (record->IsChild()) InvalidateParentArea(record->Parent, record->Rect);
  }
  if (!record->IsChild()) {
    // The backend shows the window before it is asked to focus it: the X11 backend sets the input
    // focus at once only on a window it has mapped.
    if (Backend()) Backend()->TopLevelShown(window, visible);
    if (visible) RaiseTopLevel(window);
    if (visible && Backend() && GetActiveWindow() == window) Backend()->FocusTopLevel(window);
  }
  if (!visible) {
    // A hidden window keeps neither the focus nor the activation.
    HWND focus = GetFocus();
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
    if (!record->IsChild() && GetActiveWindow() == window) DeactivateTopLevel(window);
  }
}

// Undoes Minimize or Maximize, and does nothing to a window in neither state. The style bits are
// cleared before SendSize, which reads them to report SIZE_RESTORED.
void Restore(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !(record->Style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
  record->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  record->Rect = record->RestoreRect;
  if (record->TopSurface) ResizeTopSurface(*record);
  InvalidateWhole(window);
  SendSize(window);
  NotifyMovedOrResized(window);
}

void Minimize(HWND window, bool activateNext) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || (record->Style & WS_MINIMIZE)) return;
  // Saved only when coming from the normal state. While maximized, RestoreRect may already hold a
  // newer position from SetWindowPos, which copying Rect would overwrite. The next restore
  // therefore leads to the normal state, even for a window that was maximized before.
  if (!(record->Style & WS_MAXIMIZE)) record->RestoreRect = record->Rect;
  record->Style = (record->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
  SendSize(window);
  NotifyMovedOrResized(window);
  if (activateNext && GetActiveWindow() == window) DeactivateTopLevel(window);
}

void Maximize(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || (record->Style & WS_MAXIMIZE)) return;
  // The mirror of the test in Minimize: a minimized window already has its normal position in
  // RestoreRect.
  if (!(record->Style & WS_MINIMIZE)) record->RestoreRect = record->Rect;
  record->Style = (record->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
  SendSize(window);
  NotifyMovedOrResized(window);
}

}  // namespace

// Named indexes read fields of the record, and other values are offsets into the extra bytes. Zero
// is returned for an unknown window or a bad offset too, so it can't be told from a stored zero.
LONG_PTR GetWindowLongA(HWND window, int index) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(record->Procedure);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(record->Instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(record->IsChild() ? record->Parent : record->Owner);
    case GWL_ID:
      return record->Id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(record->Style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(record->ExStyle);
    case GWL_USERDATA:
      return record->UserData;
    default: {
      LONG_PTR* slot = nullptr;
      return ExtraSlot(*record, index, &slot) ? *slot : 0;
    }
  }
}

// Returns the previous value, or 0 when nothing was stored, which looks the same as a previous
// value of 0.
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR newValue) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  // Read before the switch overwrites it.
  LONG_PTR old = GetWindowLongA(window, index);
  switch (index) {
    case GWL_WNDPROC:
      if (!newValue) return 0;  // a window always has a procedure
      record->Procedure = reinterpret_cast<WNDPROC>(newValue);
      break;
    case GWL_ID:
      record->Id = newValue;
      break;
    case GWL_STYLE: {
      // The child bit cannot change; the edges may, so the client area and the look follow.
      DWORD keep = record->Style & WS_CHILD;
      record->Style = (static_cast<DWORD>(newValue) & ~WS_CHILD) | keep;
      if (record->TopSurface) ResizeTopSurface(*record);
      break;
    }
    case GWL_EXSTYLE:
      record->ExStyle = static_cast<DWORD>(newValue);
      if (record->TopSurface) ResizeTopSurface(*record);
      break;
    case GWL_USERDATA:
      record->UserData = newValue;
      break;
    case GWL_HINSTANCE:
      record->Instance = reinterpret_cast<HINSTANCE>(newValue);
      break;
    default: {
      LONG_PTR* slot = nullptr;
      if (!ExtraSlot(*record, index, &slot)) return 0;
      *slot = newValue;
      break;
    }
  }
  return old;
}

// The text goes through WM_SETTEXT, so the window's own procedure decides what to do with it. A
// null text is sent as an empty string.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!FindWindowRecord(window)) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Ended first, so the caller has a valid empty string even if the window is unknown or its
  // procedure writes nothing.
  buffer[0] = '\0';
  if (!FindWindowRecord(window)) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(buffer)));
}

// The length leaves out the terminator, so a buffer for GetWindowTextA needs one more byte.
int GetWindowTextLengthA(HWND window) {
  if (!FindWindowRecord(window)) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

// Searches direct children only, not their descendants. When ids repeat, the child created first
// is found.
HWND GetDlgItem(HWND dialog, int id) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (!record) return nullptr;
  for (HWND child : record->Children) {
    WindowRecord* c = FindWindowRecord(child);
    if (c && static_cast<int>(c->Id) == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && record->IsChild() ? static_cast<int>(record->Id) : 0;
}

BOOL IsWindow(HWND window) {
  return FindWindowRecord(window) ? TRUE : FALSE;
}

// Climbs the parent links and stops at the first window that is not a child, so ownership does not
// count. A window is not its own child, which is why callers that look for the focus or capture
// also compare the handle itself.
BOOL IsChild(HWND parent, HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  while (record && record->IsChild()) {
    if (record->Parent == parent) return parent ? TRUE : FALSE;
    record = FindWindowRecord(record->Parent);
  }
  return FALSE;
}

HWND GetParent(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return nullptr;
  return record->IsChild() ? record->Parent : record->Owner;
}

HWND GetWindow(HWND window, UINT relation) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return nullptr;
  if (relation == GW_CHILD) return record->Children.empty() ? nullptr : record->Children.front();
  if (relation == GW_OWNER) return record->IsChild() ? nullptr : record->Owner;
  // Siblings in stacking order, the top one first: creation order for children, the most
  // recently raised first for top-level windows.
  std::vector<HWND> siblings;
  if (record->IsChild()) {
    WindowRecord* parent = FindWindowRecord(record->Parent);
    if (!parent) return nullptr;
    siblings = parent->Children;
  } else {
    // The stack is kept with the top window last, so it is reversed to put the top one first.
    siblings.assign(TopLevelStack().rbegin(), TopLevelStack().rend());
  }
  auto at = std::find(siblings.begin(), siblings.end(), window);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
      return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
      // For siblings A, B, C, the next after B is C and the next after C is null. The end is
      // tested first, since stepping past it is not allowed.
      return (at == siblings.end() || at + 1 == siblings.end()) ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return (at == siblings.end() || at == siblings.begin()) ? nullptr : *(at - 1);
    default:
      return nullptr;
  }
}

// The result tells whether the window was visible before the call, not whether the command worked.
BOOL ShowWindow(HWND window, int command) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return FALSE;
  BOOL wasVisible = (record->Style & WS_VISIBLE) ? TRUE : FALSE;
  // Read now, because the handlers run below may destroy the window and its record.
  bool topLevel = !record->IsChild();
  switch (command) {
    case SW_HIDE:
      ChangeVisibility(window, false);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      // Restored before it is made visible, so that it appears at its normal place and size.
      Restore(window);
      ChangeVisibility(window, true);
      if (topLevel) ActivateTopLevel(window, WA_ACTIVE);
      break;
    case SW_SHOW:
      ChangeVisibility(window, true);
      if (topLevel) ActivateTopLevel(window, WA_ACTIVE);
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      ChangeVisibility(window, true);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      ChangeVisibility(window, true);
      // Passing true makes an active window give up the activation; SW_SHOWMINIMIZED passes false
      // and leaves it.
      Minimize(window, true);
      break;
    case SW_SHOWMINIMIZED:
      ChangeVisibility(window, true);
      Minimize(window, false);
      break;
    case SW_SHOWMAXIMIZED:
      ChangeVisibility(window, true);
      Maximize(window);
      if (topLevel) ActivateTopLevel(window, WA_ACTIVE);
      break;
    default:
      return wasVisible;
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  return IsVisibleChain(window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && (record->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && (record->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, so a caller can put the old state back.
BOOL EnableWindow(HWND window, BOOL enable) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return FALSE;
  BOOL wasDisabled = (record->Style & WS_DISABLED) ? TRUE : FALSE;
  // True when there is nothing to change: a disabled window (1) being disabled (0) differs, and so
  // does an enabled one (0) being enabled (1).
  if ((wasDisabled != 0) != (enable != 0)) return wasDisabled;
  if (enable) {
    record->Style &= ~WS_DISABLED;
  } else {
    record->Style |= WS_DISABLED;
    // A disabled window takes no input: the focus and the mouse leave it.
    HWND focus = GetFocus();
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
    HWND capture = GetCapture();
    if (capture && (capture == window || IsChild(window, capture))) ReleaseCapture();
  }
  // Taking the focus or the capture away can run handlers that destroy the window.
  if (FindWindowRecord(window)) {
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // A control looks different when disabled; a top-level window that a modal dialog
    // disables does not, and is not repainted for it.
    WindowRecord* after = FindWindowRecord(window);
    if (after && after->IsChild()) InvalidateWhole(window);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && !(record->Style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !rect) return FALSE;
  *rect = record->Rect;
  if (record->IsChild()) {
    // A child's Rect is relative to its parent's client area: a left of 10 in a parent whose
    // client area starts at 200 gives 210.
    POINT o = ClientOriginOnScreen(record->Parent);
    OffsetRect(rect, o.x, o.y);
  }
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !rect) return FALSE;
  *rect = ClientRectOf(*record);
  return TRUE;
}

// The handle for the stacking order is ignored. Child positions are in the parent's client
// coordinates. The result is TRUE for any window that existed at the start, even if a handler
// destroys it on the way.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return FALSE;
  RECT old = record->Rect;
  RECT wanted = old;
  // Shifts the whole rectangle, keeping its size: 10 to 110 moved to x = 30 becomes 30 to 130. The
  // size step then builds on the new corner, and negative sizes count as 0.
  if (!(flags & SWP_NOMOVE)) OffsetRect(&wanted, x - old.left, y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    wanted.right = wanted.left + std::max(cx, 0);
    wanted.bottom = wanted.top + std::max(cy, 0);
  }
  bool moved = wanted.left != old.left || wanted.top != old.top;
  // Sizes are compared, not edges, because a plain move changes right and bottom too.
  bool sized = (wanted.right - wanted.left) != (old.right - old.left) ||
               (wanted.bottom - wanted.top) != (old.bottom - old.top);
  if (moved || sized) {
    if (record->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
      // A minimized or maximized window only remembers the new place, which Restore applies later.
      // No move or size message is sent now.
      record->RestoreRect = wanted;
    } else {
      if (record->IsChild() && (record->Style & WS_VISIBLE) && !(flags & SWP_NOREDRAW)) {
        // The old area has to be handed to the parent now, for the next step overwrites Rect.
        InvalidateParentArea(record->Parent, old);
      }
      record->Rect = wanted;
      if (record->TopSurface && sized) ResizeTopSurface(*record);
      if (!(flags & SWP_NOREDRAW)) InvalidateWhole(window);
      NotifyMovedOrResized(window);
      if (moved) SendMove(window);
      if (sized && FindWindowRecord(window)) SendSize(window);
    }
  }
  // The move and size handlers may have destroyed the window.
  if (!FindWindowRecord(window)) return TRUE;
  // Visibility comes after the geometry, so the window appears in its new place. If both flags are
  // set, showing wins.
  if (flags & SWP_SHOWWINDOW) {
    ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (flags & SWP_HIDEWINDOW) {
    ShowWindow(window, SW_HIDE);
  }
  return TRUE;
}

// Sets position and size together, and leaves visibility and activation alone.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Subtracts the client origin: with an origin of 200, screen x 210 becomes 10. On failure the
// point is unchanged.
BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (!FindWindowRecord(window) || !point) return FALSE;
  POINT o = ClientOriginOnScreen(window);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// The exact inverse of ScreenToClient, as long as the window does not move between the two calls.
BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (!FindWindowRecord(window) || !point) return FALSE;
  POINT o = ClientOriginOnScreen(window);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}
