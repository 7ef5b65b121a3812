// The rectangle helpers: edges included on the left and top, excluded on the right and bottom.
#include <gtest/gtest.h>

#include "platform/Windows.h"

namespace {

// Compares all four edges, because the tests check exact output rectangles, including the all-zero
// one expected for an empty result, as well as the returned flags.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct PairCase {
  const char* Name;
  RECT A, B;
  BOOL IntersectResult;
  RECT Intersection;
  BOOL UnionResult;
  RECT Union;
};

TEST(Rectangles, IntersectionAndUnion) {
  const PairCase cases[] = {
      {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
      {"nested", {0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}, TRUE, {0, 0, 10, 10}},
      {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},
      {"apart", {0, 0, 5, 5}, {8, 8, 9, 9}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 9, 9}},
      {"one empty", {3, 3, 3, 8}, {1, 1, 2, 2}, FALSE, {0, 0, 0, 0}, TRUE, {1, 1, 2, 2}},
      {"both empty", {3, 3, 3, 8}, {5, 5, 5, 5}, FALSE, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
  };
  for (const PairCase& c : cases) {
    // Starts with values no case expects, so a function that returns FALSE without writing its
    // result is caught.
    RECT r{9, 9, 9, 9};
    EXPECT_EQ(IntersectRect(&r, &c.A, &c.B), c.IntersectResult) << c.Name;
    EXPECT_TRUE(Same(r, c.Intersection)) << c.Name;
    RECT u{9, 9, 9, 9};
    EXPECT_EQ(UnionRect(&u, &c.A, &c.B), c.UnionResult) << c.Name;
    EXPECT_TRUE(Same(u, c.Union)) << c.Name;
  }
}

TEST(Rectangles, PointsEmptinessAndMoves) {
  RECT r;
  SetRect(&r, 10, 20, 30, 40);
  EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
  EXPECT_TRUE(PtInRect(&r, POINT{29, 39}));
  EXPECT_FALSE(PtInRect(&r, POINT{30, 39}));
  EXPECT_FALSE(PtInRect(&r, POINT{29, 40}));
  EXPECT_FALSE(PtInRect(&r, POINT{9, 25}));
  EXPECT_FALSE(IsRectEmpty(&r));
  InflateRect(&r, -2, 3);
  // A negative amount shrinks: 10 + 2 = 12 and 30 - 2 = 28 across, while 20 - 3 = 17 and 40 + 3 =
  // 43 down.
  EXPECT_TRUE(Same(r, RECT{12, 17, 28, 43}));
  OffsetRect(&r, -12, 5);
  EXPECT_TRUE(Same(r, RECT{0, 22, 16, 48}));
  // Both sides meet at 8, since 0 + 8 = 16 - 8.
  InflateRect(&r, -8, 0);
  EXPECT_TRUE(IsRectEmpty(&r)) << "no width left";
  SetRectEmpty(&r);
  EXPECT_TRUE(Same(r, RECT{}));
  EXPECT_TRUE(IsRectEmpty(&r));
  // The right edge lies left of the left one, which counts as empty too, despite the height of 4.
  RECT inverted{5, 5, 1, 9};
  EXPECT_TRUE(IsRectEmpty(&inverted));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}

}  // namespace
