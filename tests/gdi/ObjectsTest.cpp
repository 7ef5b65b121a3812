// Drawing objects and context state: stock objects, deletion, selection, system colours, the
// default state of a new context, and the PNG form of a surface read back with libpng.
#include <png.h>

#include <cstdio>
#include <string>

#include "tests/gdi/SurfaceFixture.h"

namespace {

// Checks drawing state mostly through return values: the calls that select an object or set a
// colour or mode hand back the previous value, so replacing a default also reveals it. The tests
// share the fixture's dc and surface, and pixels are read straight from the surface. The PNG test
// writes that surface to a temporary file and compares it pixel by pixel with what libpng decodes.
TEST_F(SurfaceTest, NewContextHasTheDefaultState) {
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // An unknown mode returns 0 and must leave the earlier TRANSPARENT in place.
  EXPECT_EQ(SetBkMode(dc, 77), 0) << "no such mode";
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

TEST_F(SurfaceTest, StockObjectsSurviveDeletionAndOwnObjectsDoNot) {
  HGDIOBJ stock = GetStockObject(LTGRAY_BRUSH);
  EXPECT_TRUE(DeleteObject(stock));
  RECT r{0, 0, 5, 5};
  // Clears the surface to 0, so the grey read below can only come from FillRect.
  surface.Resize(kWidth, kHeight, 0);
  FillRect(dc, &r, static_cast<HBRUSH>(stock));
  EXPECT_EQ(surface.At(0, 0), 0xC0C0C0u) << "a stock brush still paints after DeleteObject";
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetStockObject(ANSI_VAR_FONT));
  EXPECT_EQ(GetStockObject(999), nullptr);

  HBRUSH own = CreateSolidBrush(RGB(9, 9, 9));
  EXPECT_EQ(SelectObject(dc, own), GetStockObject(WHITE_BRUSH));
  // The brush is still selected into dc at this point.
  EXPECT_TRUE(DeleteObject(own));
  EXPECT_FALSE(DeleteObject(own)) << "already gone";
  EXPECT_EQ(SelectObject(dc, own), nullptr) << "a deleted object cannot be selected";
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH))
      << "deleting the selected brush put the default one back";
}

TEST(SystemColours, ClassicGreyScheme) {
  struct Case {
    int Index;
    COLORREF Expected;
  };
  const Case cases[] = {
      {COLOR_BTNFACE, RGB(192, 192, 192)},
      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
      {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
      {COLOR_3DLIGHT, RGB(223, 223, 223)},
      {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_GRAYTEXT, RGB(128, 128, 128)},
      {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_BTNTEXT, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSysColor(c.Index), c.Expected) << c.Index;
    HBRUSH brush = GetSysColorBrush(c.Index);
    ASSERT_NE(brush, nullptr) << c.Index;
    EXPECT_EQ(GetSysColorBrush(c.Index), brush) << "one brush per colour";
    EXPECT_TRUE(DeleteObject(brush));
  }
  // An index outside the colour table gives no brush.
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
}

TEST_F(SurfaceTest, PngHoldsTheSurfacePixels) {
  RECT r{3, 4, 50, 30};
  // Three different channel values, so swapped red and blue would be noticed.
  HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
  FillRect(dc, &r, red);
  DeleteObject(red);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));
  // The process id keeps test processes running side by side from sharing a file.
  std::string path = ::testing::TempDir() + "gdi_surface_" + std::to_string(::getpid()) + ".png";
  ASSERT_TRUE(WriteSurfacePng(surface, path.c_str()));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGB;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kHeight));
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Removed before the comparison, because a failing ASSERT leaves the test at once.
  std::remove(path.c_str());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      // Packs the bytes as the surface stores them: 200, 10, 20 becomes 0xC80A14.
      std::uint32_t p = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
      ASSERT_EQ(p, surface.At(x, y)) << x << "," << y;
    }
  }
  // A surface without a size has no pixels to write and must be refused.
  Surface empty;
  EXPECT_FALSE(WriteSurfacePng(empty, path.c_str()));
  EXPECT_FALSE(WriteSurfacePng(surface, "/nonexistent-folder/x.png"));
}

}  // namespace
