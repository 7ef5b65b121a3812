// Invalidation and the delivery of paints: which windows must be redrawn, the device contexts
// that draw a window onto its top-level's surface, and the edges the window manager draws.
#include <algorithm>
#include <map>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, &a, &b)) return RECT{};
  return r;
}

bool HasEdges(const WindowRecord& record) {
  if (!record.IsChild()) return false;
  Edges e = NonClientEdges(record.Style, record.ExStyle);
  return e.Left || e.Top || e.Right || e.Bottom;
}

// What the window manager draws around the client area: a child's edges, a top-level's menu bar.
bool HasNonClient(const WindowRecord& record) {
  return HasEdges(record) || MenuBarHeightOf(record) > 0;
}

// The client rectangle of `child` as its parent sees it.
RECT ChildClientInParent(const WindowRecord& child) {
  Edges e = NonClientEdges(child.Style, child.ExStyle);
  RECT c = ClientRectOf(child);
  OffsetRect(&c, child.Rect.left + e.Left, child.Rect.top + e.Top);
  return c;
}

// Under a backend that keeps no surfaces, what one turn paints on a top-level: a buffer that
// covers the part of the top-level's client area (in units) being painted, freed once shown.
struct TurnBuffer {
  RECT Area{};
  Surface Pixels;
};

std::map<HWND, TurnBuffer>& TurnBuffers() {
  static std::map<HWND, TurnBuffer> buffers;
  return buffers;
}

bool KeepSurfaces() {
  return !Backend() || Backend()->KeepsSurfaces();
}

void Include(RECT& area, const RECT& more) {
  if (IsRectEmpty(&more)) return;
  if (IsRectEmpty(&area)) {
    area = more;
  } else {
    UnionRect(&area, &area, &more);
  }
}

// What the window and everything inside it wait to have painted, in the top-level's client
// units: a turn buffer made this large at the first paint seldom has to grow.
void IncludeWaitingArea(HWND window, RECT& area) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  if (!IsRectEmpty(&record->Update)) {
    RECT update = record->Update;
    POINT origin = ClientOriginOnSurface(window);
    OffsetRect(&update, origin.x, origin.y);
    Include(area, Intersect(update, VisibleClientOnSurface(window)));
  }
  if (record->NonClientDirty && HasNonClient(*record)) {
    Include(area, VisibleWindowOnSurface(window));
  }
  std::vector<HWND> children = record->Children;
  for (HWND child : children) IncludeWaitingArea(child, area);
}

// Where a paint of `clip` (the top-level's client units) draws, and where that surface's unit
// (0, 0) lies on the top-level's client area.
struct PaintTarget {
  Surface* Pixels = nullptr;
  POINT Offset{};
};

// A surface of one pixel at the window's scale, for contexts that must draw nothing.
Surface& NothingSurface(const WindowRecord& top) {
  static Surface nothing;
  if (nothing.Width == 0) nothing.Resize(1, 1);
  nothing.Scale = top.TopSurface ? std::max(top.TopSurface->Scale, 1) : 1;
  return nothing;
}

PaintTarget TargetFor(WindowRecord& top, const RECT& clip) {
  if (KeepSurfaces() || !top.TopSurface) return {top.TopSurface.get(), {}};
  if (IsRectEmpty(&clip)) return {&NothingSurface(top), {}};
  TurnBuffer& buffer = TurnBuffers()[top.Handle];
  RECT wanted = buffer.Area;
  if (IsRectEmpty(&wanted)) IncludeWaitingArea(top.Handle, wanted);
  Include(wanted, clip);
  wanted = Intersect(wanted, SurfaceRectOf(top));
  if (wanted.left != buffer.Area.left || wanted.top != buffer.Area.top ||
      wanted.right != buffer.Area.right || wanted.bottom != buffer.Area.bottom) {
    // Grown: what this turn painted so far moves into the larger buffer.
    const int scale = std::max(top.TopSurface->Scale, 1);
    Surface grown;
    grown.Scale = scale;
    grown.Resize((wanted.right - wanted.left) * scale, (wanted.bottom - wanted.top) * scale,
                 0x00C0C0C0);
    // Only the part of the old area that lies in the new one (a window made smaller in the
    // middle of a turn leaves some out).
    const Surface& old = buffer.Pixels;
    const RECT kept = Intersect(buffer.Area, wanted);
    if (!IsRectEmpty(&kept) && old.Scale == scale) {
      const int width = (kept.right - kept.left) * scale;
      for (int y = kept.top * scale; y < kept.bottom * scale; ++y) {
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(y - buffer.Area.top * scale) *
                                        old.Width + (kept.left - buffer.Area.left) * scale;
        const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(y - wanted.top * scale) *
                                      grown.Width + (kept.left - wanted.left) * scale;
        std::copy_n(old.Pixels.begin() + from, width, grown.Pixels.begin() + to);
      }
    }
    buffer.Pixels = std::move(grown);
    buffer.Area = wanted;
  }
  return {&buffer.Pixels, {buffer.Area.left, buffer.Area.top}};
}

Surface& ScreenSurface();

// A context on the target for a paint: `origin` and `clip` in the top-level's client units.
HDC ContextOn(WindowRecord* top, POINT origin, const RECT& clip) {
  if (!top) return CreateSurfaceDC(&ScreenSurface(), origin, clip);
  PaintTarget target = TargetFor(*top, clip);
  RECT local = clip;
  OffsetRect(&local, -target.Offset.x, -target.Offset.y);
  return CreateSurfaceDC(target.Pixels,
                         POINT{origin.x - target.Offset.x, origin.y - target.Offset.y}, local);
}

// A context that measures with the window's scale and draws nothing: outside a paint there are
// no pixels to draw on where the display server keeps the picture.
HDC MeasuringContext(const WindowRecord& top) {
  return CreateSurfaceDC(&NothingSurface(top), POINT{}, RECT{});
}

// Marks `rect` (client coordinates) of the window invalid, and the children lying under it,
// since the parent is painted first and its paint covers them.
void InvalidateTree(HWND window, RECT rect, bool erase) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  rect = Intersect(rect, ClientRectOf(*record));
  if (IsRectEmpty(&rect)) return;
  if (IsRectEmpty(&record->Update)) {
    record->Update = rect;
  } else {
    UnionRect(&record->Update, &record->Update, &rect);
  }
  record->Erase = record->Erase || erase;
  std::vector<HWND> children = record->Children;
  for (HWND child : children) {
    WindowRecord* c = FindWindowRecord(child);
    if (!c) continue;
    RECT overlap = Intersect(rect, c->Rect);
    if (IsRectEmpty(&overlap)) continue;
    if (HasEdges(*c)) c->NonClientDirty = true;
    RECT inside = ChildClientInParent(*c);
    RECT clientPart = Intersect(overlap, inside);
    if (IsRectEmpty(&clientPart)) continue;
    OffsetRect(&clientPart, -inside.left, -inside.top);
    InvalidateTree(child, clientPart, true);
  }
}

// Siblings painted after `window` that overlap `area` (in the parent's client coordinates) are
// repainted too, up through every ancestor, because siblings are not clipped against each
// other.
void InvalidateAbove(HWND window, RECT area) {
  WindowRecord* record = FindWindowRecord(window);
  while (record && record->IsChild()) {
    WindowRecord* parent = FindWindowRecord(record->Parent);
    if (!parent) return;
    auto at = std::find(parent->Children.begin(), parent->Children.end(), record->Handle);
    std::vector<HWND> later(at == parent->Children.end() ? at : at + 1, parent->Children.end());
    for (HWND sibling : later) {
      WindowRecord* s = FindWindowRecord(sibling);
      if (!s) continue;
      RECT overlap = Intersect(area, s->Rect);
      if (IsRectEmpty(&overlap)) continue;
      if (HasEdges(*s)) s->NonClientDirty = true;
      RECT inside = ChildClientInParent(*s);
      RECT clientPart = Intersect(overlap, inside);
      if (IsRectEmpty(&clientPart)) continue;
      OffsetRect(&clientPart, -inside.left, -inside.top);
      InvalidateTree(sibling, clientPart, true);
    }
    if (!parent->IsChild()) return;
    area = Intersect(area, ClientRectOf(*parent));
    RECT inside = ChildClientInParent(*parent);
    OffsetRect(&area, inside.left, inside.top);
    record = parent;
  }
}

struct OpenContext {
  HWND TopLevel = nullptr;
  RECT Clip;
};

std::map<HDC, OpenContext>& OpenContexts() {
  static std::map<HDC, OpenContext> contexts;
  return contexts;
}

Surface& ScreenSurface() {
  static Surface screen;
  if (screen.Width == 0) screen.Resize(1, 1);
  return screen;
}

// The bar of a top-level with a menu, on its surface above the client area.
void PaintBarOf(WindowRecord& top) {
  if (!top.TopSurface || !(top.Style & WS_VISIBLE)) return;
  RECT bar = SurfaceRectOf(top);
  bar.bottom = MenuBarHeightOf(top);
  if (IsRectEmpty(&bar)) return;
  HWND handle = top.Handle;
  HDC dc = ContextOn(&top, POINT{}, bar);
  PaintMenuBar(handle, dc);
  DeleteSurfaceDC(dc);
  if (FindWindowRecord(handle)) PresentTopLevel(handle, bar);
}

void PaintNonClient(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  record->NonClientDirty = false;
  if (!record->IsChild() && MenuBarHeightOf(*record) > 0) {
    PaintBarOf(*record);
    return;
  }
  if (!HasEdges(*record)) return;
  HWND top = TopLevelOf(window);
  WindowRecord* topRecord = FindWindowRecord(top);
  if (!topRecord || !topRecord->TopSurface) return;
  RECT clip = VisibleWindowOnSurface(window);
  if (IsRectEmpty(&clip)) return;
  POINT parentOrigin = ClientOriginOnSurface(record->Parent);
  POINT origin{parentOrigin.x + record->Rect.left, parentOrigin.y + record->Rect.top};
  HDC dc = ContextOn(topRecord, origin, clip);
  RECT r{0, 0, record->Rect.right - record->Rect.left, record->Rect.bottom - record->Rect.top};
  if (record->Style & WS_BORDER) {
    FrameRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  if (record->ExStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (record->ExStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (record->Style & WS_DLGFRAME) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  DeleteSurfaceDC(dc);
  PresentTopLevel(top, clip);
}

bool NeedsPaint(const WindowRecord& record) {
  return record.NonClientDirty || !IsRectEmpty(&record.Update);
}

HWND FindInvalid(HWND window, HWND filter, bool inFilter) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !(record->Style & WS_VISIBLE)) return nullptr;
  inFilter = inFilter || !filter || filter == window;
  if (inFilter && NeedsPaint(*record)) return window;
  for (HWND child : record->Children) {
    if (HWND found = FindInvalid(child, filter, inFilter)) return found;
  }
  return nullptr;
}


}  // namespace

void InvalidateWindowArea(HWND window, const RECT* clientRect, bool erase) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  RECT area = clientRect ? *clientRect : ClientRectOf(*record);
  InvalidateTree(window, area, erase);
  if (record->IsChild()) {
    RECT inside = ChildClientInParent(*record);
    area = Intersect(area, ClientRectOf(*record));
    OffsetRect(&area, inside.left, inside.top);
    InvalidateAbove(window, area);
  }
}

void InvalidateWhole(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  if (HasNonClient(*record)) record->NonClientDirty = true;
  InvalidateTree(window, ClientRectOf(*record), true);
  if (record->IsChild()) InvalidateAbove(window, record->Rect);
}

void InvalidateSurfaceArea(HWND topLevel, const RECT& surfaceRect) {
  WindowRecord* record = FindWindowRecord(topLevel);
  if (!record || record->IsChild()) return;
  const int bar = MenuBarHeightOf(*record);
  if (surfaceRect.top < bar) record->NonClientDirty = true;
  RECT client = surfaceRect;
  OffsetRect(&client, 0, -bar);
  InvalidateWindowArea(topLevel, &client, true);
}

RECT SurfaceRectOnScreen(HWND topLevel) {
  WindowRecord* record = FindWindowRecord(topLevel);
  if (!record || record->IsChild()) return RECT{};
  RECT surface = SurfaceRectOf(*record);
  POINT origin = ClientOriginOnScreen(topLevel);
  OffsetRect(&surface, origin.x, origin.y - MenuBarHeightOf(*record));
  return surface;
}

void InvalidateParentArea(HWND parent, const RECT& rectInParentClient) {
  InvalidateWindowArea(parent, &rectInParentClient, true);
}

HWND FindWindowToPaint(HWND filter) {
  for (HWND top : TopLevelStack()) {
    WindowRecord* record = FindWindowRecord(top);
    if (!record || (record->Style & WS_MINIMIZE)) continue;
    if (HWND found = FindInvalid(top, filter, false)) return found;
  }
  return nullptr;
}

void ValidateAfterPaint(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || record->InPaint) return;
  // The procedure did not paint: draw the edges and drop the request, or it would come back
  // for ever.
  if (record->NonClientDirty) PaintNonClient(window);
  if ((record = FindWindowRecord(window))) {
    record->Update = RECT{};
    record->Erase = false;
  }
}

void ResizeTopSurface(WindowRecord& record) {
  if (!record.TopSurface) return;
  RECT client = SurfaceRectOf(record);
  const int scale = DisplayScale();
  Surface& surface = *record.TopSurface;
  // Where the display server keeps the picture the surface only tells the size; its pixels are
  // the turn buffers'.
  const bool keep = KeepSurfaces();
  const std::size_t pixels = keep ? static_cast<std::size_t>(client.right) * scale *
                                        static_cast<std::size_t>(client.bottom) * scale
                                  : 0;
  if (surface.Scale == scale && surface.Width == client.right * scale &&
      surface.Height == client.bottom * scale && surface.Pixels.size() == pixels) {
    return;
  }
  surface.Scale = scale;
  if (keep) {
    surface.Resize(client.right * scale, client.bottom * scale, 0x00C0C0C0);
  } else {
    surface.Width = std::max(client.right * scale, 0);
    surface.Height = std::max(client.bottom * scale, 0);
    std::vector<std::uint32_t>().swap(surface.Pixels);
  }
  InvalidateTree(record.Handle, ClientRectOf(record), true);
  if (MenuBarHeightOf(record) > 0) record.NonClientDirty = true;
}

const Surface* PaintedPixels(HWND topLevel, POINT* origin) {
  auto found = TurnBuffers().find(topLevel);
  WindowRecord* record = FindWindowRecord(topLevel);
  if (found == TurnBuffers().end() || !record || IsRectEmpty(&found->second.Area)) return nullptr;
  const int scale = std::max(found->second.Pixels.Scale, 1);
  if (origin) *origin = POINT{found->second.Area.left * scale, found->second.Area.top * scale};
  return &found->second.Pixels;
}

void ReleasePaintedPixels() {
  TurnBuffers().clear();
}

void PresentTopLevel(HWND topLevel, const RECT& surfaceRect) {
  if (Backend() && !IsRectEmpty(&surfaceRect)) Backend()->Present(topLevel, surfaceRect);
}

}  // namespace platform

using namespace platform;

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !paint) return nullptr;
  record->InPaint = true;
  if (record->NonClientDirty) PaintNonClient(window);
  if (!(record = FindWindowRecord(window))) return nullptr;
  RECT update = Intersect(record->Update, ClientRectOf(*record));
  bool erase = record->Erase;
  record->Update = RECT{};
  record->Erase = false;
  WindowRecord* top = FindWindowRecord(TopLevelOf(window));
  POINT origin = ClientOriginOnSurface(window);
  RECT onSurface = update;
  OffsetRect(&onSurface, origin.x, origin.y);
  RECT clip = Intersect(onSurface, VisibleClientOnSurface(window));
  HDC dc = ContextOn(top, origin, clip);
  OpenContexts()[dc] = OpenContext{top ? top->Handle : nullptr, clip};
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = update;
  paint->fErase = FALSE;
  if (erase && !IsRectEmpty(&clip)) {
    paint->fErase =
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  auto found = OpenContexts().find(paint->hdc);
  if (found != OpenContexts().end()) {
    OpenContext context = found->second;
    OpenContexts().erase(found);
    if (FindWindowRecord(context.TopLevel)) PresentTopLevel(context.TopLevel, context.Clip);
  }
  DeleteSurfaceDC(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!window) {
    HDC dc = CreateSurfaceDC(&ScreenSurface(), POINT{}, RECT{0, 0, 1, 1});
    OpenContexts()[dc] = OpenContext{};
    return dc;
  }
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return nullptr;
  WindowRecord* top = FindWindowRecord(TopLevelOf(window));
  if (!KeepSurfaces()) {
    HDC dc = MeasuringContext(*top);
    OpenContexts()[dc] = OpenContext{};
    return dc;
  }
  RECT clip = VisibleClientOnSurface(window);
  HDC dc = CreateSurfaceDC(top->TopSurface.get(), ClientOriginOnSurface(window), clip);
  OpenContexts()[dc] = OpenContext{top->Handle, clip};
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  auto found = OpenContexts().find(dc);
  if (found == OpenContexts().end()) return 0;
  OpenContext context = found->second;
  OpenContexts().erase(found);
  DeleteSurfaceDC(dc);
  if (FindWindowRecord(context.TopLevel)) PresentTopLevel(context.TopLevel, context.Clip);
  return 1;
}

BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase) {
  if (!window) {
    for (HWND top : TopLevelStack()) InvalidateWhole(top);
    return TRUE;
  }
  if (!FindWindowRecord(window)) return FALSE;
  InvalidateWindowArea(window, rect, erase != 0);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  if (!FindWindowRecord(window)) return FALSE;
  // Paints the window and everything inside it that is waiting, parents before children.
  for (int guard = 0; guard < 10000; ++guard) {
    HWND next = FindWindowToPaint(window);
    if (!next) break;
    if (WindowRecord* record = FindWindowRecord(next)) record->InPaint = false;
    SendMessageA(next, WM_PAINT, 0, 0);
    ValidateAfterPaint(next);
  }
  // Asked for now, so shown now, not when the loop next waits.
  if (Backend()) Backend()->PresentPending();
  return TRUE;
}
