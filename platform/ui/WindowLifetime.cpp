// Creating and destroying windows: the creation messages in their order, children made inside
// the parent's WM_CREATE, and destruction that reaches every child while it still exists.
#include <algorithm>
#include <functional>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// Builds a window record, links it into its parent or the top-level stack, and then runs the
// creation messages; destruction undoes this in separate passes. A window procedure can destroy
// windows during any message sent here, so record pointers are looked up again after sending.
// Destruction sends all its messages before the first record of the subtree is erased. The
// unlinking and the release of timers, queued messages and menus are left to that last pass.
constexpr int DefaultWidth = 480;
constexpr int DefaultHeight = 360;
int cascade = 0;

// CW_USEDEFAULT for a top-level: cascade new windows down from the top-left corner.
void PlaceTopLevel(int& x, int& y, int& width, int& height) {
  // A default x decides both coordinates, whatever y holds. The third window placed this way gets
  // 40 + 24 * 2 = 88 for each, and the eleventh starts again at 40.
  if (x == CW_USEDEFAULT) {
    x = 40 + 24 * (cascade % 10);
    y = 40 + 24 * (cascade % 10);
    ++cascade;
  }
  if (width == CW_USEDEFAULT) {
    width = DefaultWidth;
    height = DefaultHeight;
  }
}

// A child has no cascade: a default position becomes (0, 0) and a default width makes both
// dimensions zero.
void PlaceChild(int& x, int& y, int& width, int& height) {
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
}

void CollectSubtree(HWND window, std::vector<HWND>& out) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  out.push_back(window);
  std::vector<HWND> children = record->Children;
  for (HWND child : children) CollectSubtree(child, out);
}

// The parent hears WM_DESTROY before its children. The child list is read after the handler
// returns, so changes made there count, and it is copied because further handlers may alter it.
void SendDestroyPreOrder(HWND window) {
  if (!FindWindowRecord(window)) return;
  SendMessageA(window, WM_DESTROY, 0, 0);
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  std::vector<HWND> children = record->Children;
  for (HWND child : children) SendDestroyPreOrder(child);
}

// Children get WM_NCDESTROY before their parent, so for a parent it is the last message of its
// subtree in this pass.
void SendNcDestroyPostOrder(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  std::vector<HWND> children = record->Children;
  for (HWND child : children) SendNcDestroyPostOrder(child);
  if (FindWindowRecord(window)) SendMessageA(window, WM_NCDESTROY, 0, 0);
}

void Unlink(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  if (record->IsChild()) {
    if (WindowRecord* parent = FindWindowRecord(record->Parent)) {
      auto& siblings = parent->Children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
  } else {
    auto& stack = TopLevelStack();
    stack.erase(std::remove(stack.begin(), stack.end(), window), stack.end());
  }
}

// The window's record goes; everything below it has gone first.
void EraseSubtree(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  // The copy is needed because each erased child removes itself from this record's list through
  // Unlink.
  std::vector<HWND> children = record->Children;
  for (HWND child : children) EraseSubtree(child);
  KillWindowTimers(window);
  DropWindowMessages(window);
  DestroyWindowMenu(*record);
  // Unlink and this test both read the record, so they must come before it is erased; the backend
  // is told afterwards from the saved flag.
  bool topLevel = !record->IsChild();
  Unlink(window);
  EraseWindowRecord(window);
  if (topLevel && Backend()) Backend()->TopLevelDestroyed(window);
}

}  // namespace
}  // namespace platform

using namespace platform;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
  const WindowClassRecord* windowClass = FindWindowClass(className);
  if (!windowClass) return nullptr;
  bool child = (style & WS_CHILD) != 0;
  if (child && !FindWindowRecord(parent)) return nullptr;
  // The line above already refuses a child without a live parent; this one refuses a top-level
  // whose given owner no longer exists.
  if (parent && !FindWindowRecord(parent)) return nullptr;

  if (child) {
    PlaceChild(x, y, width, height);
  } else {
    PlaceTopLevel(x, y, width, height);
  }
  WindowRecord* record = CreateWindowRecord();
  HWND window = record->Handle;
  // The class's values are copied into the window, so the record does not depend on the class
  // staying registered.
  record->ClassName = windowClass->Name;
  record->ClassStyle = windowClass->Style;
  record->ClassBackground = windowClass->Background;
  record->ClassIcon = windowClass->Icon;
  record->Instance = instance;
  record->Procedure = windowClass->Procedure;
  // The window stays hidden through the creation messages; ShowWindow at the end acts on the
  // requested visibility.
  record->Style = style & ~WS_VISIBLE;
  record->ExStyle = exStyle;
  record->Extra.assign(static_cast<std::size_t>(windowClass->WindowExtra), 0);
  // Negative sizes count as zero, so the right edge cannot fall left of x: x = 10 with width -5
  // gives right = 10. The creation structure below still carries the unclamped size.
  record->Rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  record->RestoreRect = record->Rect;
  if (windowName) record->Text = windowName;
  if (child) {
    record->Parent = parent;
    record->Id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menuOrId));
    // Linked before any message is sent, so handlers already find the window in the tree.
    FindWindowRecord(parent)->Children.push_back(window);
  } else {
    // A popup's owner is always a top-level window.
    record->Owner = TopLevelOf(parent);
    // A top-level's menu handle is its menu bar.
    if (MenuRecord* bar = FindMenu(menuOrId); bar && !bar->Window) {
      // A bar belongs to one window at a time; a menu that already has a window is left where it
      // is. This comes before the surface is sized because the menu bar's height counts in the
      // geometry.
      record->Menu = menuOrId;
      bar->Window = window;
    }
    record->TopSurface = std::make_unique<Surface>();
    ResizeTopSurface(*record);
    TopLevelStack().push_back(window);
    if (Backend()) Backend()->TopLevelCreated(window);
  }

  CREATESTRUCTA create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menuOrId;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;

  // A zero answer refuses the window. It then gets WM_NCDESTROY but no WM_DESTROY, and the record
  // is erased unless the handler has already destroyed it.
  if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    if (FindWindowRecord(window)) {
      SendMessageA(window, WM_NCDESTROY, 0, 0);
      EraseSubtree(window);
    }
    return nullptr;
  }
  if (!FindWindowRecord(window)) return nullptr;
  // Here -1 refuses the window, and it goes through the full destruction with both messages.
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  record = FindWindowRecord(window);
  if (!record) return nullptr;
  RECT client = ClientRectOf(*record);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  record = FindWindowRecord(window);
  if (!record) return nullptr;
  Edges e = NonClientEdgesOf(*record);
  // The position is that of the client area: a captioned top-level without a menu at (40, 40)
  // reports (43, 62), from a 3 unit frame and a 19 unit caption.
  SendMessageA(window, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(record->Rect.left + e.Left),
                          static_cast<WORD>(record->Rect.top + e.Top)));
  if (!FindWindowRecord(window)) return nullptr;
  InvalidateWhole(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  // Showing the window may also run handlers that destroy it, so the handle is returned only if
  // its record still exists.
  return FindWindowRecord(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  // The flag makes a nested call from a handler return FALSE, for this window and for the
  // descendants marked below.
  if (!record || record->Destroying) return FALSE;
  std::vector<HWND> subtree;
  CollectSubtree(window, subtree);
  for (HWND w : subtree) FindWindowRecord(w)->Destroying = true;

  // Windows it owns go first (a drop-down list, a dialog, a message box).
  std::vector<HWND> owned;
  // Gathered first and destroyed afterwards, because each destruction removes entries from the
  // stack being walked.
  for (HWND top : TopLevelStack()) {
    WindowRecord* other = FindWindowRecord(top);
    if (other && other->Owner == window) owned.push_back(top);
  }
  for (HWND top : owned) DestroyWindow(top);

  record = FindWindowRecord(window);
  if (!record) return TRUE;
  bool child = record->IsChild();
  bool wasVisible = (record->Style & WS_VISIBLE) != 0;
  // The parent's area is invalidated while the record still holds its parent and rectangle.
  if (child && wasVisible) InvalidateParentArea(record->Parent, record->Rect);
  record->Style &= ~WS_VISIBLE;
  if (!child && wasVisible && Backend()) Backend()->TopLevelShown(window, false);
  for (HWND w : subtree) ForgetWindowInFocus(w);

  // The order matters: both message passes need the records, which the last call erases.
  SendDestroyPreOrder(window);
  SendNcDestroyPostOrder(window);
  EraseSubtree(window);
  return TRUE;
}
