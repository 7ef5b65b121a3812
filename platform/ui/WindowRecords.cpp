// The table of window records and window classes, the top-level stacking order, and the
// geometry every other file of the window manager measures with.
#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// Owns the window and class records and answers questions about the tree and its geometry from
// them. Each record sits behind its own pointer, so its address holds while the table grows, until
// EraseWindowRecord frees it. Children link to parents by handle, and the helpers climb these
// links, looking each one up again. Rectangles are stored relative to the parent's client area, so
// screen and surface positions are sums taken on the way up. Surface positions leave out the
// top-level's frame and caption but count its menu bar.
std::unordered_map<std::uintptr_t, std::unique_ptr<WindowRecord>>& Records() {
  static std::unordered_map<std::uintptr_t, std::unique_ptr<WindowRecord>> records;
  return records;
}

// Handle values count up and are never given out twice, so a stale handle never names a new
// window. They start well above the integer resource ids and stay even.
std::uintptr_t nextHandle = 0x10010;

// Keyed by the lower-case name, which makes class names case-insensitive; the record keeps the
// spelling it was registered with.
std::map<std::string, WindowClassRecord>& Classes() {
  static std::map<std::string, WindowClassRecord> classes;
  return classes;
}

ATOM nextAtom = 0xC100;

}  // namespace

std::string LowerCase(std::string text) {
  // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
  // above 127 become where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

WindowRecord* FindWindowRecord(HWND window) {
  if (!window) return nullptr;
  auto found = Records().find(reinterpret_cast<std::uintptr_t>(window));
  return found == Records().end() ? nullptr : found->second.get();
}

WindowRecord* CreateWindowRecord() {
  auto record = std::make_unique<WindowRecord>();
  std::uintptr_t value = nextHandle;
  nextHandle += 2;
  record->Handle = reinterpret_cast<HWND>(value);
  WindowRecord* raw = record.get();
  Records()[value] = std::move(record);
  return raw;
}

void EraseWindowRecord(HWND window) {
  Records().erase(reinterpret_cast<std::uintptr_t>(window));
}

const WindowClassRecord* FindWindowClass(LPCSTR name) {
  if (!name) return nullptr;
  // A small integer in place of a string is a class atom. The table is keyed by name, so atoms
  // need a search through all classes.
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (auto& [key, record] : Classes()) {
      if (record.Atom == atom) return &record;
    }
    return nullptr;
  }
  auto found = Classes().find(LowerCase(name));
  return found == Classes().end() ? nullptr : &found->second;
}

std::vector<HWND>& TopLevelStack() {
  static std::vector<HWND> stack;
  return stack;
}

// Moves the window to the end of the stack, which is the top, and then its owned windows after it
// in their present order. With A owning D, raising A in [A, D, B] gives [D, B, A] and then [B, A,
// D].
void RaiseTopLevel(HWND window) {
  auto& stack = TopLevelStack();
  auto found = std::find(stack.begin(), stack.end(), window);
  if (found == stack.end()) return;
  stack.erase(found);
  stack.push_back(window);
  // Windows owned by it stay above it (a drop-down list, a dialog).
  std::vector<HWND> owned;
  for (HWND other : stack) {
    WindowRecord* record = FindWindowRecord(other);
    if (record && record->Owner == window) owned.push_back(other);
  }
  for (HWND other : owned) {
    stack.erase(std::find(stack.begin(), stack.end(), other));
    stack.push_back(other);
  }
}

// Climbs while the window is a child with a live parent. An unknown or null handle gives null; a
// child whose parent has no record gives the last window reached.
HWND TopLevelOf(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  while (record && record->IsChild() && record->Parent) {
    WindowRecord* parent = FindWindowRecord(record->Parent);
    if (!parent) break;
    record = parent;
  }
  return record ? record->Handle : nullptr;
}

bool IsVisibleChain(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return false;
  while (record) {
    if (!(record->Style & WS_VISIBLE)) return false;
    if (!record->IsChild()) return true;
    record = FindWindowRecord(record->Parent);
  }
  // Reached when a child's parent has no record: a broken chain counts as hidden.
  return false;
}

// A disabled ancestor disables everything below it, and a broken chain counts as disabled.
bool IsEnabledChain(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return false;
  while (record) {
    if (record->Style & WS_DISABLED) return false;
    if (!record->IsChild()) return true;
    record = FindWindowRecord(record->Parent);
  }
  return false;
}

// For a top-level one frame kind wins and the extended style is ignored; for a child the edges add
// up, so WS_BORDER with WS_EX_CLIENTEDGE gives 1 + 2 = 3 on each side.
Edges NonClientEdges(DWORD style, DWORD exStyle) {
  Edges edges;
  auto grow = [&edges](int by) {
    edges.Left += by;
    edges.Top += by;
    edges.Right += by;
    edges.Bottom += by;
  };
  if (!(style & WS_CHILD)) {
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain
    // mask test would take a mere border for a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
      grow(FrameWidth);
      edges.Top += CaptionHeight;
    } else if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
      grow(FrameWidth);
    } else if (style & WS_BORDER) {
      grow(1);
    }
    return edges;
  }
  if (style & WS_BORDER) grow(1);
  if (exStyle & WS_EX_CLIENTEDGE) grow(2);
  if (exStyle & WS_EX_STATICEDGE) grow(1);
  if (style & WS_DLGFRAME) grow(FrameWidth);
  return edges;
}

int MenuBarHeightOf(const WindowRecord& record) {
  return !record.IsChild() && record.Menu ? MenuBarHeight : 0;
}

Edges NonClientEdgesOf(const WindowRecord& record) {
  Edges e = NonClientEdges(record.Style, record.ExStyle);
  e.Top += MenuBarHeightOf(record);
  return e;
}

RECT SurfaceRectOf(const WindowRecord& record) {
  RECT surface = ClientRectOf(record);
  // The client height already excludes the bar, so it is added back here.
  surface.bottom += MenuBarHeightOf(record);
  return surface;
}

// What remains of the outer size after the edges, at least zero. A captioned 480 by 360 top-level
// has 474 by 335, and with a menu bar 474 by 316.
RECT ClientRectOf(const WindowRecord& record) {
  Edges e = NonClientEdgesOf(record);
  RECT client;
  client.right = std::max(0, record.Rect.right - record.Rect.left - e.Left - e.Right);
  client.bottom = std::max(0, record.Rect.bottom - record.Rect.top - e.Top - e.Bottom);
  return client;
}

// Adds each level's position and edges up to and including the top-level. A child at (10, 5) with
// a 1 unit border, in a captioned window at (40, 40) without a menu, gives (54, 68).
POINT ClientOriginOnScreen(HWND window) {
  POINT origin;
  WindowRecord* record = FindWindowRecord(window);
  while (record) {
    Edges e = NonClientEdgesOf(*record);
    origin.x += record->Rect.left + e.Left;
    origin.y += record->Rect.top + e.Top;
    if (!record->IsChild()) break;
    record = FindWindowRecord(record->Parent);
  }
  return origin;
}

POINT ClientOriginOnSurface(HWND window) {
  POINT origin;
  WindowRecord* record = FindWindowRecord(window);
  // Stops before adding the top-level's own position and frame, which are not on the surface. The
  // same child gives (11, 6), or (11, 25) under a menu bar.
  while (record && record->IsChild()) {
    Edges e = NonClientEdges(record->Style, record->ExStyle);
    origin.x += record->Rect.left + e.Left;
    origin.y += record->Rect.top + e.Top;
    record = FindWindowRecord(record->Parent);
  }
  // The top-level's client area lies under its menu bar on the surface.
  if (record) origin.y += MenuBarHeightOf(*record);
  return origin;
}

namespace {

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that only touch or do not meet become the zero rectangle, which stays empty through
  // further intersections.
  if (r.right <= r.left || r.bottom <= r.top) return RECT{};
  return r;
}

// The client areas of the ancestors of `window`, intersected, on the surface.
RECT AncestorsClip(WindowRecord* record) {
  // Starts larger than the expected coordinates, so a top-level, which has no ancestors to clip
  // it, is not cut down.
  RECT clip{-100000, -100000, 100000, 100000};
  while (record && record->IsChild()) {
    WindowRecord* parent = FindWindowRecord(record->Parent);
    if (!parent) return RECT{};
    if (!(parent->Style & WS_VISIBLE)) return RECT{};
    POINT o = ClientOriginOnSurface(parent->Handle);
    RECT c = ClientRectOf(*parent);
    // The parent's client area is moved to surface coordinates first, so that all levels are
    // intersected in one system.
    clip = Intersection(clip, RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
    record = parent;
  }
  return clip;
}

}  // namespace

RECT VisibleClientOnSurface(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !IsVisibleChain(window)) return RECT{};
  POINT o = ClientOriginOnSurface(window);
  RECT c = ClientRectOf(*record);
  return Intersection(RECT{o.x, o.y, o.x + c.right, o.y + c.bottom}, AncestorsClip(record));
}

RECT VisibleWindowOnSurface(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !IsVisibleChain(window)) return RECT{};
  if (!record->IsChild()) return SurfaceRectOf(*record);
  // A child's rectangle is relative to its parent's client area, so the parent's origin is added,
  // not the child's own, which would count its edges as well.
  POINT o = ClientOriginOnSurface(record->Parent);
  RECT outer{o.x + record->Rect.left, o.y + record->Rect.top, o.x + record->Rect.right,
             o.y + record->Rect.bottom};
  return Intersection(outer, AncestorsClip(record));
}

}  // namespace platform

using namespace platform;

// ---- window classes ---------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  // A name given as an atom is refused, because the text is needed as the key.
  if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
      !windowClass->lpfnWndProc) {
    return 0;
  }
  std::string key = LowerCase(windowClass->lpszClassName);
  if (Classes().count(key)) return 0;  // a class name is registered once
  WindowClassRecord record;
  record.Name = windowClass->lpszClassName;
  record.Atom = nextAtom++;
  record.Style = windowClass->style;
  record.Procedure = windowClass->lpfnWndProc;
  // Negative byte counts become zero; window creation converts WindowExtra to an unsigned size,
  // where -4 would turn into a huge allocation.
  record.ClassExtra = std::max(0, windowClass->cbClsExtra);
  record.WindowExtra = std::max(0, windowClass->cbWndExtra);
  record.Instance = windowClass->hInstance;
  record.Icon = windowClass->hIcon;
  record.Cursor = windowClass->hCursor;
  record.Background = windowClass->hbrBackground;
  ATOM atom = record.Atom;
  Classes()[key] = std::move(record);
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  const WindowClassRecord* record = FindWindowClass(className);
  if (!record) return FALSE;
  // The key comes from the record's name because the caller may have passed an atom. Existing
  // windows keep their own copies of the class values.
  Classes().erase(LowerCase(record->Name));
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA windowClass) {
  const WindowClassRecord* record = FindWindowClass(className);
  if (!record) return FALSE;
  // A null structure makes this a plain test of whether the class exists.
  if (windowClass) {
    windowClass->style = record->Style;
    windowClass->lpfnWndProc = record->Procedure;
    windowClass->cbClsExtra = record->ClassExtra;
    windowClass->cbWndExtra = record->WindowExtra;
    windowClass->hInstance = record->Instance;
    windowClass->hIcon = record->Icon;
    windowClass->hCursor = record->Cursor;
    windowClass->hbrBackground = record->Background;
    windowClass->lpszMenuName = nullptr;
    // Points into the class record, so the text is valid only while the class stays registered.
    windowClass->lpszClassName = record->Name.c_str();
  }
  return TRUE;
}
