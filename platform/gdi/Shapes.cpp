// Filled and framed rectangles, the classic two-pixel 3-D edges, the dotted focus rectangle,
// single pixels and one-pixel lines. On a scaled surface a pixel of these calls is one unit:
// a square of device pixels.
#include <cstdlib>

#include "platform/gdi/DeviceContext.h"

using namespace platform;

namespace {

bool CanDraw(HDC dc) {
  return IsLiveDC(dc) && dc->Target;
}

void FillWithColour(HDC dc, const RECT& rect, COLORREF colour) {
  FillSurfaceRect(dc, rect, SurfacePixelFromColour(colour));
}

// The device pixel at the top-left of the unit a context point covers, or null outside the
// drawable area.
std::uint32_t* PixelAt(HDC dc, int x, int y) {
  RECT area = DrawableArea(dc);
  RECT unit = DeviceRect(dc, RECT{x, y, x + 1, y + 1});
  if (unit.left < area.left || unit.left >= area.right || unit.top < area.top ||
      unit.top >= area.bottom) {
    return nullptr;
  }
  return &dc->Target->Pixels[static_cast<std::size_t>(unit.top) * dc->Target->Width + unit.left];
}

// Every device pixel of the unit at a context point that lies in the drawable area.
template <typename Change>
void ChangeUnit(HDC dc, int x, int y, Change change) {
  RECT area = DrawableArea(dc);
  RECT unit = DeviceRect(dc, RECT{x, y, x + 1, y + 1});
  RECT both;
  if (!IntersectRect(&both, &unit, &area)) return;
  for (LONG sy = both.top; sy < both.bottom; ++sy) {
    std::uint32_t* row = &dc->Target->Pixels[static_cast<std::size_t>(sy) * dc->Target->Width];
    for (LONG sx = both.left; sx < both.right; ++sx) change(row[sx]);
  }
}

void PlotUnit(HDC dc, int x, int y, std::uint32_t pixel) {
  ChangeUnit(dc, x, y, [pixel](std::uint32_t& p) { p = pixel; });
}

// One ring of an edge: the top and left lines in one colour, then the bottom and right lines
// in another over the full length, so the bottom-left and top-right corners take the second.
void DrawRing(HDC dc, const RECT& r, UINT flags, COLORREF topLeft, COLORREF bottomRight) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (flags & BF_TOP) FillWithColour(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  if (flags & BF_LEFT) FillWithColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  if (flags & BF_BOTTOM)
    FillWithColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  if (flags & BF_RIGHT)
    FillWithColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void ShrinkBy(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  HBRUSH resolved = ResolveBrush(brush);
  if (!CanDraw(dc) || !rect || !resolved) return 0;
  if (!resolved->Null) FillWithColour(dc, *rect, resolved->Colour);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  HBRUSH resolved = ResolveBrush(brush);
  if (!CanDraw(dc) || !rect || !resolved) return 0;
  if (!resolved->Null) DrawRing(dc, *rect, BF_RECT, resolved->Colour, resolved->Colour);
  return 1;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!CanDraw(dc) || !rect) return FALSE;
  RECT r = *rect;
  // Outer ring first, then the inner one inside it; each is drawn only when asked for.
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (edge & BDR_RAISEDOUTER) {
      DrawRing(dc, r, flags, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    } else {
      DrawRing(dc, r, flags, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    ShrinkBy(r, flags);
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (edge & BDR_RAISEDINNER) {
      DrawRing(dc, r, flags, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    } else {
      DrawRing(dc, r, flags, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    ShrinkBy(r, flags);
  }
  if (flags & BF_MIDDLE) FillWithColour(dc, r, GetSysColor(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!CanDraw(dc) || !rect || IsRectEmpty(rect)) return FALSE;
  // Every other pixel of the border inverted, counted around from the top-left corner as on a
  // checkerboard, so drawing the same rectangle twice takes it away again.
  auto invert = [dc](int x, int y) {
    if (((x + y) & 1) != 0) return;
    ChangeUnit(dc, x, y, [](std::uint32_t& p) { p ^= 0x00FFFFFF; });
  };
  const RECT& r = *rect;
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  if (!CanDraw(dc)) return CLR_INVALID;
  if (!PixelAt(dc, x, y)) return CLR_INVALID;
  PlotUnit(dc, x, y, SurfacePixelFromColour(colour));
  return colour & 0x00FFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!CanDraw(dc)) return CLR_INVALID;
  std::uint32_t* p = PixelAt(dc, x, y);
  return p ? ColourFromSurfacePixel(*p) : CLR_INVALID;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  if (!IsLiveDC(dc)) return FALSE;
  if (previous) *previous = dc->Position;
  dc->Position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!IsLiveDC(dc)) return FALSE;
  POINT from = dc->Position;
  dc->Position = POINT{x, y};
  if (!dc->Target || !dc->Pen || dc->Pen->Null) return TRUE;
  std::uint32_t pixel = SurfacePixelFromColour(dc->Pen->Colour);
  // Bresenham from the current position up to, but not including, the end point.
  int dx = std::abs(x - from.x), sx = from.x < x ? 1 : -1;
  int dy = -std::abs(y - from.y), sy = from.y < y ? 1 : -1;
  int error = dx + dy;
  int px = from.x, py = from.y;
  while (px != x || py != y) {
    PlotUnit(dc, px, py, pixel);
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += sx;
    }
    if (twice <= dx) {
      error += dx;
      py += sy;
    }
  }
  return TRUE;
}
