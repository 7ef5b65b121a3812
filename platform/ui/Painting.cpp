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

// The client rectangle of `child` as its parent sees it.
RECT ChildClientInParent(const WindowRecord& child) {
  Edges e = NonClientEdges(child.Style, child.ExStyle);
  RECT c = ClientRectOf(child);
  OffsetRect(&c, child.Rect.left + e.Left, child.Rect.top + e.Top);
  return c;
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

void PaintNonClient(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  record->NonClientDirty = false;
  if (!HasEdges(*record)) return;
  HWND top = TopLevelOf(window);
  WindowRecord* topRecord = FindWindowRecord(top);
  if (!topRecord || !topRecord->TopSurface) return;
  RECT clip = VisibleWindowOnSurface(window);
  if (IsRectEmpty(&clip)) return;
  POINT parentOrigin = ClientOriginOnSurface(record->Parent);
  POINT origin{parentOrigin.x + record->Rect.left, parentOrigin.y + record->Rect.top};
  HDC dc = CreateSurfaceDC(topRecord->TopSurface.get(), origin, clip);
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
  if (HasEdges(*record)) record->NonClientDirty = true;
  InvalidateTree(window, ClientRectOf(*record), true);
  if (record->IsChild()) InvalidateAbove(window, record->Rect);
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
  RECT client = ClientRectOf(record);
  const int scale = DisplayScale();
  Surface& surface = *record.TopSurface;
  if (surface.Scale == scale && surface.Width == client.right * scale &&
      surface.Height == client.bottom * scale) {
    return;
  }
  surface.Scale = scale;
  surface.Resize(client.right * scale, client.bottom * scale, 0x00C0C0C0);
  InvalidateTree(record.Handle, client, true);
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
  HDC dc = CreateSurfaceDC(top ? top->TopSurface.get() : &ScreenSurface(), origin, clip);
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
