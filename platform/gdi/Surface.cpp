// Surfaces, the device contexts made on them, the clipped pixel area they may touch, and the
// PNG form of a surface.
#include "platform/gdi/Surface.h"

#include <png.h>

#include <algorithm>
#include <cstdint>

#include "platform/gdi/DeviceContext.h"

// Holds a picture as rows of pixels and turns rectangles given in context units into runs of
// device pixels inside it. A rectangle passes through DeviceRect, which adds the context's origin
// and multiplies by the scale, and is then cut to DrawableArea, the scaled clip held to the
// surface's bounds, before a pixel is written. The bounds come from Width and Height, not from the
// length of Pixels, so the three must stay in step, as Resize leaves them.
void Surface::Resize(int width, int height, std::uint32_t fill) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Pixels.assign(static_cast<std::size_t>(Width) * Height, fill);
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, RECT clip) {
  return platform::CreateContext(surface, origin, clip);
}

void DeleteSurfaceDC(HDC dc) {
  platform::DeleteContext(dc);
}

bool WriteSurfacePng(const Surface& surface, const char* path) {
  if (!path || surface.Width <= 0 || surface.Height <= 0 ||
      surface.Pixels.size() != static_cast<std::size_t>(surface.Width) * surface.Height) {
    return false;
  }
  std::vector<png_byte> rgb(surface.Pixels.size() * 3);
  for (std::size_t i = 0; i < surface.Pixels.size(); ++i) {
    std::uint32_t p = surface.Pixels[i];
    // The top byte of the pixel is dropped: 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
    rgb[i * 3] = static_cast<png_byte>(p >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(p);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.Width);
  image.height = static_cast<png_uint_32>(surface.Height);
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path, 0, rgb.data(), surface.Width * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

namespace platform {

int ScaleOf(HDC dc) {
  return dc && dc->Target ? std::max(dc->Target->Scale, 1) : 1;
}

namespace {

// One coordinate as a device pixel, held within a range no surface reaches, so that a far-off
// rectangle from a caller can neither overflow nor wrap round onto the surface.
LONG DeviceCoordinate(LONG unit, LONG origin, int scale) {
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  // Widened to 64 bits before the sum and product, then clamped: unit 10 with origin 5 at scale 2
  // gives 30.
  std::int64_t device = (std::int64_t{unit} + origin) * scale;
  return static_cast<LONG>(std::clamp(device, -kFar, kFar));
}

}  // namespace

RECT DeviceRect(HDC dc, const RECT& rect) {
  const int scale = ScaleOf(dc);
  return RECT{DeviceCoordinate(rect.left, dc->Origin.x, scale),
              DeviceCoordinate(rect.top, dc->Origin.y, scale),
              DeviceCoordinate(rect.right, dc->Origin.x, scale),
              DeviceCoordinate(rect.bottom, dc->Origin.y, scale)};
}

RECT DrawableArea(HDC dc) {
  RECT area{};
  if (!dc || !dc->Target) return area;
  const int scale = ScaleOf(dc);
  // The clip is already relative to the surface, so no origin is added: a clip from 0 to 100 at
  // scale 2 on a surface 150 pixels wide ends at 150, not 200.
  area.left = std::max<LONG>(DeviceCoordinate(dc->Clip.left, 0, scale), 0);
  area.top = std::max<LONG>(DeviceCoordinate(dc->Clip.top, 0, scale), 0);
  area.right = std::min<LONG>(DeviceCoordinate(dc->Clip.right, 0, scale), dc->Target->Width);
  area.bottom = std::min<LONG>(DeviceCoordinate(dc->Clip.bottom, 0, scale), dc->Target->Height);
  // A clip wholly off the surface comes out inverted; it is made empty, so that width and height
  // are never negative.
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

// `rect` is in context units but `limit` is in device pixels, so only the first is converted.
void FillSurfaceRectWithin(HDC dc, const RECT& rect, std::uint32_t pixel, const RECT& limit) {
  RECT area = DrawableArea(dc);
  RECT device = DeviceRect(dc, rect);
  LONG left = std::max({device.left, area.left, limit.left});
  LONG top = std::max({device.top, area.top, limit.top});
  LONG right = std::min({device.right, area.right, limit.right});
  LONG bottom = std::min({device.bottom, area.bottom, limit.bottom});
  // A context without a target has an empty drawable area and always leaves here, which is what
  // allows Target to be dereferenced below.
  if (left >= right || top >= bottom) return;
  Surface& s = *dc->Target;
  for (LONG y = top; y < bottom; ++y) {
    std::fill_n(s.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * s.Width + left, right - left,
                pixel);
  }
}

void FillSurfaceRect(HDC dc, const RECT& rect, std::uint32_t pixel) {
  FillSurfaceRectWithin(dc, rect, pixel, DrawableArea(dc));
}

}  // namespace platform
