// Drawing on a scaled surface, as on a high-density screen: every shape is the picture at
// scale 1 enlarged exactly, so a one-unit line is as many device pixels thick as the scale;
// text keeps its measurements and is drawn by the font at the larger size.
#include <functional>
#include <string>
#include <vector>

#include "tests/gdi/SurfaceFixture.h"

namespace {

constexpr int kUnitsWide = 60;
constexpr int kUnitsHigh = 30;

// A surface of kUnitsWide x kUnitsHigh units at `scale`, in the fixture's grey.
Surface ScaledSurface(int scale) {
  Surface s;
  s.Scale = scale;
  s.Resize(kUnitsWide * scale, kUnitsHigh * scale, kGrey);
  return s;
}

// The first device pixel where two surfaces differ, as text for a failure message.
std::string FirstDifference(const Surface& a, const Surface& b) {
  if (a.Width != b.Width || a.Height != b.Height) return "the sizes differ";
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (a.At(x, y) != b.At(x, y))
        return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

using Drawing = std::function<void(HDC)>;

// Draws with a context whose origin and clip are the same units at every scale.
Surface Draw(int scale, const Drawing& drawing, POINT origin = {3, 2}, RECT clip = {2, 1, 50, 27}) {
  Surface s = ScaledSurface(scale);
  HDC dc = CreateSurfaceDC(&s, origin, clip);
  drawing(dc);
  DeleteSurfaceDC(dc);
  return s;
}

struct ShapeCase {
  const char* Name;
  Drawing Paint;
};

const std::vector<ShapeCase>& ShapeCases() {
  static const std::vector<ShapeCase> cases = {
      {"filled rectangle crossing the clip",
       [](HDC dc) {
         RECT r{-4, 5, 30, 40};
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       }},
      {"a rectangle far beyond any surface",
       [](HDC dc) {
         RECT r{-1000000000, -1000000000, 1000000000, 1000000000};
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       }},
      {"one-unit frame",
       [](HDC dc) {
         RECT r{4, 3, 20, 12};
         FrameRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       }},
      {"raised and sunken edges, adjusted and filled",
       [](HDC dc) {
         RECT raised{1, 1, 22, 14};
         DrawEdge(dc, &raised, EDGE_RAISED, BF_RECT | BF_MIDDLE);
         RECT sunken{24, 2, 44, 20};
         DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
         FillRect(dc, &sunken, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         RECT bottomOnly{5, 18, 20, 24};
         DrawEdge(dc, &bottomOnly, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT);
       }},
      {"dotted focus rectangle at an odd place",
       [](HDC dc) {
         RECT r{3, 4, 28, 15};
         DrawFocusRect(dc, &r);
       }},
      {"single pixels, also outside the clip",
       [](HDC dc) {
         for (int i = -2; i < 50; i += 3) SetPixel(dc, i, i / 2, RGB(255, 0, 0));
       }},
      {"lines in every direction",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(WHITE_PEN));
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 30, 2);
         LineTo(dc, 40, 20);
         LineTo(dc, 5, 25);
         LineTo(dc, 2, 2);
       }},
  };
  return cases;
}

TEST(ScaledDrawing, EveryShapeIsThePictureAtScaleOneEnlarged) {
  for (const ShapeCase& c : ShapeCases()) {
    Surface one = Draw(1, c.Paint);
    for (int scale : {2, 3}) {
      Surface scaled = Draw(scale, c.Paint);
      EXPECT_EQ(FirstDifference(scaled, Enlarged(one, scale)), "")
          << c.Name << " at scale " << scale;
    }
  }
}

TEST(ScaledDrawing, PixelsAreReadAndWrittenAsWholeUnits) {
  Surface s = ScaledSurface(2);
  HDC dc = CreateSurfaceDC(&s, POINT{1, 1}, RECT{0, 0, 10, 10});
  EXPECT_EQ(SetPixel(dc, 4, 5, RGB(0, 0, 255)), RGB(0, 0, 255));
  // Unit (4, 5) of the context is unit (5, 6) of the surface: device pixels 10..11 x 12..13.
  for (int y = 11; y <= 14; ++y)
    for (int x = 9; x <= 12; ++x) {
      bool inside = x >= 10 && x <= 11 && y >= 12 && y <= 13;
      EXPECT_EQ(s.At(x, y), inside ? 0x0000FFu : kGrey) << "device pixel " << x << ", " << y;
    }
  EXPECT_EQ(GetPixel(dc, 4, 5), RGB(0, 0, 255));
  EXPECT_EQ(SetPixel(dc, 9, 2, RGB(0, 0, 255)), CLR_INVALID) << "unit 10 lies beyond the clip";
  EXPECT_EQ(GetPixel(dc, -2, 0), CLR_INVALID);
  DeleteSurfaceDC(dc);
}

// Text on a scaled surface: the same layout as at scale 1, drawn sharp at the larger size.
class ScaledText : public ::testing::Test {
 protected:
  static Surface Text(int scale, const char* text, UINT format = DT_LEFT | DT_SINGLELINE) {
    return Draw(
        scale,
        [&](HDC dc) {
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, RGB(0, 0, 0));
          RECT r{2, 3, 56, 24};
          DrawTextA(dc, text, -1, &r, format);
        },
        POINT{0, 0}, RECT{0, 0, kUnitsWide, kUnitsHigh});
  }
};

TEST_F(ScaledText, MeasurementsAreTheSameAtEveryScale) {
  Surface one = ScaledSurface(1), two = ScaledSurface(2), three = ScaledSurface(3);
  std::vector<HDC> dcs;
  for (Surface* s : {&one, &two, &three})
    dcs.push_back(CreateSurfaceDC(s, POINT{0, 0}, RECT{0, 0, kUnitsWide, kUnitsHigh}));
  TEXTMETRICA base;
  ASSERT_TRUE(GetTextMetricsA(dcs[0], &base));
  const char* text =
      "P\xF8"
      "evodn\xEDk \x9Ailo\tT&est";
  SIZE baseExtent;
  GetTextExtentPoint32A(dcs[0], text, 20, &baseExtent);
  RECT baseCalc{0, 0, 50, 0};
  DrawTextA(dcs[0], text, -1, &baseCalc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  for (std::size_t i = 1; i < dcs.size(); ++i) {
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dcs[i], &tm));
    EXPECT_EQ(tm.tmHeight, base.tmHeight);
    EXPECT_EQ(tm.tmAscent, base.tmAscent);
    EXPECT_EQ(tm.tmAveCharWidth, base.tmAveCharWidth);
    EXPECT_EQ(tm.tmMaxCharWidth, base.tmMaxCharWidth);
    SIZE extent;
    GetTextExtentPoint32A(dcs[i], text, 20, &extent);
    EXPECT_EQ(extent.cx, baseExtent.cx);
    EXPECT_EQ(extent.cy, baseExtent.cy);
    RECT calc{0, 0, 50, 0};
    DrawTextA(dcs[i], text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    EXPECT_EQ(calc.right, baseCalc.right);
    EXPECT_EQ(calc.bottom, baseCalc.bottom);
  }
  for (HDC dc : dcs) DeleteSurfaceDC(dc);
}

TEST_F(ScaledText, GlyphsAreDrawnByTheFontAtTheLargerSize) {
  Surface one = Text(1, "Hg");
  RECT oneInk = InkBox(one, RECT{0, 0, one.Width, one.Height}, kGrey);
  ASSERT_FALSE(IsRectEmpty(&oneInk)) << "the font draws at scale 1";
  for (int scale : {2, 3}) {
    Surface scaled = Text(scale, "Hg");
    RECT ink = InkBox(scaled, RECT{0, 0, scaled.Width, scaled.Height}, kGrey);
    const int oneHeight = oneInk.bottom - oneInk.top, height = ink.bottom - ink.top;
    EXPECT_NEAR(height, oneHeight * scale, scale) << "scale " << scale;
    EXPECT_NEAR(ink.left, oneInk.left * scale, scale) << "the pen starts at the scaled place";
    EXPECT_NEAR(ink.top, oneInk.top * scale, 2 * scale);
    // An enlarged bitmap of the small glyphs would match this; the font's own rendering at
    // the larger size does not.
    EXPECT_NE(FirstDifference(scaled, Enlarged(one, scale)), "")
        << "scale " << scale << ": the glyphs are an enlarged copy";
  }
}

TEST_F(ScaledText, PrefixUnderlineAndOpaqueCellAreWholeUnits) {
  auto opaque = [](int scale) {
    return Draw(
        scale,
        [](HDC dc) {
          SetBkColor(dc, RGB(255, 255, 255));
          SetTextColor(dc, RGB(0, 0, 128));
          TextOutA(dc, 30, 10, "xy", 2);
          SetBkMode(dc, TRANSPARENT);
          RECT r{2, 3, 28, 24};
          DrawTextA(dc, "&W", -1, &r, DT_LEFT | DT_SINGLELINE);
        },
        POINT{0, 0}, RECT{0, 0, kUnitsWide, kUnitsHigh});
  };
  Surface one = opaque(1), two = opaque(2);
  TEXTMETRICA tm;
  HDC measure = CreateSurfaceDC(&one, POINT{0, 0}, RECT{0, 0, 1, 1});
  GetTextMetricsA(measure, &tm);
  SIZE w, xy;
  GetTextExtentPoint32A(measure, "W", 1, &w);
  GetTextExtentPoint32A(measure, "xy", 2, &xy);
  DeleteSurfaceDC(measure);
  // The underline: one unit under the baseline, as wide as the letter.
  const int underline = 3 + tm.tmAscent + 1;
  for (int y = 2 * underline; y < 2 * underline + 2; ++y)
    for (int x = 4; x < 2 * (2 + w.cx); ++x)
      ASSERT_EQ(two.At(x, y), 0x000080u) << "underline device pixel " << x << ", " << y;
  // The opaque cell behind TextOutA covers exactly the scaled cell.
  const RECT cell{60, 20, 2 * (30 + xy.cx), 2 * (10 + tm.tmHeight)};
  for (int y = cell.top - 1; y <= cell.bottom; ++y)
    for (int x = cell.left - 1; x <= cell.right; ++x) {
      bool inside = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
      ASSERT_EQ(two.At(x, y) != kGrey, inside) << "device pixel " << x << ", " << y;
    }
}

}  // namespace
