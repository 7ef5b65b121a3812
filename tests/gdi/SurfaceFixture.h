// A small surface with a device context over all of it, and pixel helpers for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/Windows.h"
#include "platform/gdi/Surface.h"

constexpr std::uint32_t kGrey = 0x00C0C0C0;

// Surface pixels are 0x00RRGGBB; colours on the interface are RGB().
inline std::uint32_t Pixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The bounding box of the pixels inside `area` that differ from `background`; empty if none.
inline RECT InkBox(const Surface& s, RECT area, std::uint32_t background) {
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (s.At(x, y) == background) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  if (box.right <= box.left) return RECT{};
  return box;
}

// Every pixel of `s` repeated `scale` times in each direction: the picture a scaled surface
// must show wherever nothing but geometry is drawn.
inline Surface Enlarged(const Surface& s, int scale) {
  Surface big;
  big.Resize(s.Width * scale, s.Height * scale);
  for (int y = 0; y < big.Height; ++y)
    for (int x = 0; x < big.Width; ++x)
      big.Pixels[static_cast<std::size_t>(y) * big.Width + x] = s.At(x / scale, y / scale);
  return big;
}

class SurfaceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 60;
  void SetUp() override {
    surface.Resize(kWidth, kHeight, kGrey);
    dc = CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, kWidth, kHeight});
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteSurfaceDC(dc); }
  // A fresh context on the same surface with another origin and clip.
  HDC ClippedContext(POINT origin, RECT clip) { return CreateSurfaceDC(&surface, origin, clip); }
  int CountPixels(std::uint32_t value) const {
    int n = 0;
    for (std::uint32_t p : surface.Pixels) n += p == value;
    return n;
  }
  Surface surface;
  HDC dc = nullptr;
};
