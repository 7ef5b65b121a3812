// Filled and framed rectangles, 3-D edges, the focus rectangle, pixels and lines, checked at
// chosen pixels of a surface, with origins and clipping.
#include "tests/gdi/SurfaceFixture.h"

namespace {

// Draws shapes through a GDI context onto an in-memory surface and reads the pixels back to check
// them. Colours go in as RGB() values, with red in the low byte, and come out as 0x00RRGGBB. Each
// test starts from the fixture's 120 x 60 grey surface; where a test needs a clean background
// again, it resizes the surface with a fill colour. Exact pixel counts back up the checks at
// single points, because they also catch paint that lands elsewhere.
struct BrushCase {
  const char* Name;
  // Either a brush handle or a system colour index plus one cast to HBRUSH; FillRect has to tell
  // the two apart.
  HBRUSH Brush;
  // In surface byte order: RGB(12, 34, 56) is 0x0038220C as a COLORREF but 0x0C2238 here. The
  // three different channels of that case would reveal a swap of red and blue, which the greys
  // cannot.
  std::uint32_t Expected;
};

TEST_F(SurfaceTest, FillRectPaintsTheBrushColourExactlyOverTheRectangle) {
  const BrushCase cases[] = {
      {"white", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 0xFFFFFF},
      {"light grey", static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), 0xC0C0C0},
      {"grey", static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), 0x808080},
      {"dark grey", static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)), 0x404040},
      {"black", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 0x000000},
      {"solid red", CreateSolidBrush(RGB(255, 0, 0)), 0xFF0000},
      {"solid 12,34,56", CreateSolidBrush(RGB(12, 34, 56)), 0x0C2238},
      {"system highlight", GetSysColorBrush(COLOR_HIGHLIGHT), 0x000080},
      {"class brush COLOR_WINDOW + 1", reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), 0xFFFFFF},
      {"class brush COLOR_BTNSHADOW + 1", reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1), 0x808080},
  };
  for (const BrushCase& c : cases) {
    // The background differs from every expected colour in the table, so an unpainted pixel cannot
    // pass as painted. The fixture's own grey would not do, since it equals the light grey brush.
    surface.Resize(kWidth, kHeight, 0x123456);
    // Right and bottom are exclusive: columns 10 to 29 and rows 5 to 24 are painted, 20 x 20 = 400
    // pixels.
    RECT r{10, 5, 30, 25};
    EXPECT_EQ(FillRect(dc, &r, c.Brush), 1) << c.Name;
    EXPECT_EQ(surface.At(10, 5), c.Expected) << c.Name << " top-left";
    EXPECT_EQ(surface.At(29, 24), c.Expected) << c.Name << " bottom-right inside";
    EXPECT_EQ(surface.At(30, 24), 0x123456u) << c.Name << " right edge is excluded";
    EXPECT_EQ(surface.At(29, 25), 0x123456u) << c.Name << " bottom edge is excluded";
    EXPECT_EQ(surface.At(9, 5), 0x123456u) << c.Name << " left of it";
    EXPECT_EQ(CountPixels(c.Expected), 20 * 20) << c.Name;
    DeleteObject(c.Brush);
  }
}

TEST_F(SurfaceTest, NullBrushAndBadHandlesDrawNothing) {
  RECT r{0, 0, kWidth, kHeight};
  // A null brush is a valid brush that paints nothing, so the call still reports success.
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  // The address of a local is neither a GDI object nor a small colour index, so FillRect must
  // recognise it as foreign and return 0.
  int dummy = 0;
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(&dummy)), 0);
  EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(CountPixels(kGrey), kWidth * kHeight);
}

TEST_F(SurfaceTest, OriginShiftsAndClipLimitsEveryShape) {
  // A child at (20, 10) whose visible part is 30 x 15 pixels.
  HDC child = ClippedContext(POINT{20, 10}, RECT{20, 10, 50, 25});
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Reaches past the clip on all sides even after the origin is added (-100 + 20 = -80), so the
  // clip alone decides what is painted: 30 x 15 = 450 pixels.
  RECT everything{-100, -100, 1000, 1000};
  FillRect(child, &everything, black);
  EXPECT_EQ(CountPixels(0x000000), 30 * 15);
  EXPECT_EQ(surface.At(20, 10), 0u);
  EXPECT_EQ(surface.At(49, 24), 0u);
  EXPECT_EQ(surface.At(50, 24), kGrey);
  EXPECT_EQ(surface.At(19, 10), kGrey);

  surface.Resize(kWidth, kHeight, kGrey);
  EXPECT_EQ(SetPixel(child, 0, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(surface.At(20, 10), 0xFF0000u) << "client (0, 0) lands on the origin";
  // Client x 30 is surface x 50, the first column past the clip. It still lies on the surface, so
  // the refusal comes from the clip and not from the surface's edge.
  EXPECT_EQ(SetPixel(child, 30, 0, RGB(255, 0, 0)), CLR_INVALID) << "outside the clip";
  EXPECT_EQ(GetPixel(child, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(child, -1, 0), CLR_INVALID);

  // In surface coordinates this is x 15 to 29 and y 5 to 19. The left and top sides fall outside
  // the clip, while the right side's two rings land on x 29 and x 28.
  RECT edge{-5, -5, 10, 10};
  DrawEdge(child, &edge, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(surface.At(19, 12), kGrey) << "nothing left of the clip";
  EXPECT_EQ(surface.At(29, 12), 0xFFFFFFu) << "the outer right edge at client x 9";
  EXPECT_EQ(surface.At(28, 12), 0xDFDFDFu) << "the inner right edge at client x 8";
  // The fixture's TearDown frees only its own dc, so a test must delete each context it gets from
  // ClippedContext.
  DeleteSurfaceDC(child);

  // A clip reaching beyond the surface is cut to the surface.
  HDC wide = ClippedContext(POINT{0, 0}, RECT{-50, -50, 500, 500});
  FillRect(wide, &everything, black);
  EXPECT_EQ(CountPixels(0x000000), kWidth * kHeight);
  DeleteSurfaceDC(wide);
}

TEST_F(SurfaceTest, FrameRectDrawsOnePixelBorderOnly) {
  RECT r{5, 5, 15, 12};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(FrameRect(dc, &r, red), 1);
  EXPECT_EQ(surface.At(5, 5), 0xFF0000u);
  EXPECT_EQ(surface.At(14, 11), 0xFF0000u);
  EXPECT_EQ(surface.At(10, 5), 0xFF0000u);
  EXPECT_EQ(surface.At(5, 8), 0xFF0000u);
  EXPECT_EQ(surface.At(6, 6), kGrey);
  EXPECT_EQ(surface.At(15, 11), kGrey);
  // The rectangle is 10 wide and 7 high: two full rows of 10, and two columns of the 5 rows
  // between them, make 30.
  EXPECT_EQ(CountPixels(0xFF0000), 2 * 10 + 2 * 5);
  DeleteObject(red);
}

struct EdgeCase {
  const char* Name;
  UINT Edge;
  // Outer is the ring on the rectangle's own border pixels, inner the ring one pixel further in.
  // TopLeft colours the left and top sides, BottomRight the right and bottom ones.
  std::uint32_t OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
};

TEST_F(SurfaceTest, DrawEdgeGivesTheClassicTwoPixelEdges) {
  // Each edge pairs an outer ring with an inner one: etched takes the outer ring of sunken and the
  // inner ring of raised, and bump does the reverse.
  const EdgeCase cases[] = {
      {"raised", EDGE_RAISED, 0xDFDFDF, 0x000000, 0xFFFFFF, 0x808080},
      {"sunken", EDGE_SUNKEN, 0x808080, 0xFFFFFF, 0x000000, 0xDFDFDF},
      {"etched", EDGE_ETCHED, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x808080},
      {"bump", EDGE_BUMP, 0xDFDFDF, 0x000000, 0x000000, 0xDFDFDF},
  };
  for (const EdgeCase& c : cases) {
    surface.Resize(kWidth, kHeight, 0x123456);
    RECT r{10, 10, 40, 30};
    ASSERT_TRUE(DrawEdge(dc, &r, c.Edge, BF_RECT)) << c.Name;
    EXPECT_EQ(surface.At(10, 20), c.OuterTopLeft) << c.Name << " outer left";
    EXPECT_EQ(surface.At(25, 10), c.OuterTopLeft) << c.Name << " outer top";
    EXPECT_EQ(surface.At(39, 20), c.OuterBottomRight) << c.Name << " outer right";
    EXPECT_EQ(surface.At(25, 29), c.OuterBottomRight) << c.Name << " outer bottom";
    // The left and bottom sides share this pixel, and the bottom's colour must win, which fixes
    // the order in which the sides are painted.
    EXPECT_EQ(surface.At(10, 29), c.OuterBottomRight) << c.Name << " bottom-left corner";
    EXPECT_EQ(surface.At(11, 20), c.InnerTopLeft) << c.Name << " inner left";
    EXPECT_EQ(surface.At(25, 11), c.InnerTopLeft) << c.Name << " inner top";
    EXPECT_EQ(surface.At(38, 20), c.InnerBottomRight) << c.Name << " inner right";
    EXPECT_EQ(surface.At(25, 28), c.InnerBottomRight) << c.Name << " inner bottom";
    EXPECT_EQ(surface.At(25, 20), 0x123456u) << c.Name << " middle untouched";
    EXPECT_EQ(surface.At(40, 20), 0x123456u) << c.Name << " right of the rectangle";
    EXPECT_EQ(r.left, 10) << c.Name << " rectangle kept without BF_ADJUST";
  }
}

TEST_F(SurfaceTest, DrawEdgeAdjustsFillsAndDrawsOnlyTheAskedSides) {
  RECT r{10, 10, 40, 30};
  // BF_ADJUST shrinks the rectangle to what is left inside the edge: two rings move each side by
  // 2, so 10 becomes 12 and 40 becomes 38.
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.right, 38);
  EXPECT_EQ(r.bottom, 28);

  surface.Resize(kWidth, kHeight, 0x123456);
  r = RECT{10, 10, 40, 30};
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(surface.At(25, 20), 0xC0C0C0u) << "BF_MIDDLE fills with the button face";

  surface.Resize(kWidth, kHeight, 0x123456);
  r = RECT{10, 10, 40, 30};
  // A single outer ring on one side: BF_ADJUST moves the bottom by 1, from 30 to 29, and leaves
  // the sides that were not asked for where they are.
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_BOTTOM | BF_ADJUST);
  EXPECT_EQ(surface.At(25, 29), 0xFFFFFFu);
  EXPECT_EQ(surface.At(25, 28), 0x123456u) << "one ring only";
  EXPECT_EQ(surface.At(10, 20), 0x123456u) << "no left side";
  EXPECT_EQ(surface.At(25, 10), 0x123456u) << "no top side";
  EXPECT_EQ(r.bottom, 29);
  EXPECT_EQ(r.left, 10);
}

TEST_F(SurfaceTest, FocusRectangleIsDottedAndDrawingItTwiceTakesItAway) {
  RECT r{10, 10, 30, 20};
  ASSERT_TRUE(DrawFocusRect(dc, &r));
  // Each dot inverts the pixel under it, so 0xC0 becomes 0x3F in all three channels.
  EXPECT_EQ(surface.At(10, 10), 0x3F3F3Fu) << "grey inverted";
  EXPECT_EQ(surface.At(11, 10), kGrey) << "every other pixel";
  EXPECT_EQ(surface.At(12, 10), 0x3F3F3Fu);
  EXPECT_EQ(surface.At(10, 12), 0x3F3F3Fu) << "left side";
  EXPECT_EQ(surface.At(15, 15), kGrey) << "inside untouched";
  // The border of a 20 x 10 rectangle has 2 * 20 + 2 * 8 = 56 pixels, and dotting it leaves about
  // half of them, 28.
  int dots = CountPixels(0x3F3F3F);
  EXPECT_GT(dots, 20);
  EXPECT_LT(dots, 40);
  // Inverting the same dots again restores them, which holds only if the rectangle and the dot
  // pattern are the same both times.
  DrawFocusRect(dc, &r);
  EXPECT_EQ(CountPixels(kGrey), kWidth * kHeight);
}

TEST_F(SurfaceTest, LinesUseTheSelectedPenAndStopBeforeTheEndPoint) {
  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 15, 5);
  EXPECT_EQ(surface.At(5, 5), 0u) << "the default pen is black";
  EXPECT_EQ(surface.At(14, 5), 0u);
  EXPECT_EQ(surface.At(15, 5), kGrey) << "the end point is not drawn";
  HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  SelectObject(dc, white);
  POINT previous;
  MoveToEx(dc, 20, 20, &previous);
  // The current position moves to the end point of LineTo even though that pixel is not drawn.
  EXPECT_EQ(previous.x, 15);
  LineTo(dc, 20, 30);
  LineTo(dc, 30, 40);
  EXPECT_EQ(surface.At(20, 29), 0xFFFFFFu);
  EXPECT_EQ(surface.At(25, 35), 0xFFFFFFu) << "diagonal";
  // The vertical line covers y 20 to 29 and the diagonal starts on (20, 30), the pixel the first
  // line left out, so the two share none and add up to 20.
  EXPECT_EQ(CountPixels(0xFFFFFF), 10 + 10);
  SelectObject(dc, GetStockObject(NULL_PEN));
  LineTo(dc, 0, 40);
  EXPECT_EQ(CountPixels(0xFFFFFF), 20) << "the null pen draws nothing";

  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN none = CreatePen(PS_NULL, 1, RGB(255, 0, 0));
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(NULL_PEN));
  MoveToEx(dc, 50, 50, nullptr);
  // Going up from y 50 to 45 draws rows 50, 49, 48, 47 and 46.
  LineTo(dc, 50, 45);
  EXPECT_EQ(CountPixels(0xFF0000), 5) << "upwards, end point excluded";
  SelectObject(dc, none);
  LineTo(dc, 60, 45);
  EXPECT_EQ(CountPixels(0xFF0000), 5);
  EXPECT_TRUE(DeleteObject(red));
  // This pen is still selected when it is deleted, so the context must drop it, or the next
  // SelectObject would return a dead handle.
  EXPECT_TRUE(DeleteObject(none));
  EXPECT_NE(SelectObject(dc, GetStockObject(BLACK_PEN)), none) << "a deleted pen is unselected";
}

}  // namespace
