// The records behind HDC and HGDIOBJ, shared by the drawing files of this room: a device
// context on a surface with its colours, modes and selected objects, and the drawing objects.
#pragma once

#include <cstdint>

#include "platform/WinGdi.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Surface.h"

enum class GdiKind { Brush, Pen, Font };

struct HGDIOBJ__ {
  GdiKind Kind = GdiKind::Brush;
  COLORREF Colour = 0;
  bool Null = false;   // the null brush or pen: draws nothing
  bool Stock = false;  // stock and system-colour objects live for the whole run
  platform::FontFace* Face = nullptr;
};

struct HDC__ {
  Surface* Target = nullptr;  // null: a context that only measures text
  POINT Origin;
  RECT Clip;
  COLORREF Background = RGB(255, 255, 255);
  COLORREF Text = RGB(0, 0, 0);
  int BackgroundMode = OPAQUE;
  HBRUSH Brush = nullptr;
  HPEN Pen = nullptr;
  HFONT Font = nullptr;
  POINT Position;  // for MoveToEx and LineTo
};

namespace platform {

// The records behind CreateSurfaceDC and DeleteSurfaceDC.
HDC CreateContext(Surface* surface, POINT origin, RECT clip);
void DeleteContext(HDC dc);
bool IsLiveDC(HDC dc);
bool IsLiveObject(HGDIOBJ object);
// A brush given to FillRect may also be a system colour index + 1, as window classes give it.
// Null when the handle is neither.
HBRUSH ResolveBrush(HBRUSH brush);
// The font a context draws with; falls back to the dialog font. May be null without fonts.
FontFace* FaceOf(HDC dc);
FontFace* DialogFontFace();

std::uint32_t SurfacePixelFromColour(COLORREF colour);
COLORREF ColourFromSurfacePixel(std::uint32_t pixel);

// Device pixels per unit on the context's surface; 1 for a context that only measures text.
int ScaleOf(HDC dc);
// A rectangle in the context's coordinates, as device pixels of its surface.
RECT DeviceRect(HDC dc, const RECT& rect);
// The part of the surface a context may touch: its clip within the surface, in device pixels.
// Empty for a measuring context.
RECT DrawableArea(HDC dc);
// Fills a rectangle given in the context's coordinates, clipped to `limit` (device pixels) and
// the drawable area.
void FillSurfaceRect(HDC dc, const RECT& rect, std::uint32_t pixel);
void FillSurfaceRectWithin(HDC dc, const RECT& rect, std::uint32_t pixel, const RECT& limit);

}  // namespace platform
