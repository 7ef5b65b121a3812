// Text drawn with the real dialog font: colours and modes, alignment, word breaks, '&' prefixes,
// measurement, and distinct glyphs for the Czech letters of the code page.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/FontFace.h"
#include "tests/gdi/SurfaceFixture.h"

namespace {

// Checks text mostly by relations between measurements, so few checks depend on exact glyph
// shapes: ink boxes are compared with rectangles, extents and font metrics, some within a few
// pixels. Ink wipes the surface, draws and returns the box around what changed; Rendered goes
// through Ink and returns the whole picture for comparison. Both destroy what was drawn before and
// leave the context transparent with black text, so a test that needs another mode or colour sets
// it itself. The last test works on font faces directly, without a surface.
class TextTest : public SurfaceTest {
 protected:
  // Draws `text` in black on the grey surface and returns the ink's bounding box.
  RECT Ink(const char* text, RECT rect, UINT format) {
    // Without the wipe the box would also take in the ink of earlier calls.
    surface.Resize(kWidth, kHeight, kGrey);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The rectangle is a by-value copy, so whatever DrawTextA writes into it never reaches the
    // caller.
    DrawTextA(dc, text, -1, &rect, format);
    // Searches the whole surface and not just the rectangle, so that ink spilling out of the
    // rectangle is seen.
    return InkBox(surface, RECT{0, 0, kWidth, kHeight}, kGrey);
  }
  // The pixels are returned as a copy, so two renderings can be compared although the second wipes
  // the surface.
  std::vector<std::uint32_t> Rendered(const char* text, UINT format = DT_LEFT | DT_NOPREFIX) {
    Ink(text, RECT{0, 0, kWidth, kHeight}, format);
    return surface.Pixels;
  }
};

TEST_F(TextTest, DialogFontHasTheClassicEightPointSize) {
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 14);
  EXPECT_GE(tm.tmAveCharWidth, 5);
  EXPECT_LE(tm.tmAveCharWidth, 7);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  SIZE size;
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "AZaz", 4, &size));
  // The extent's height is that of the line, whichever letters are measured.
  EXPECT_EQ(size.cy, tm.tmHeight);
  SIZE wide, narrow;
  GetTextExtentPoint32A(dc, "WWWW", 4, &wide);
  GetTextExtentPoint32A(dc, "iiii", 4, &narrow);
  EXPECT_GT(wide.cx, narrow.cx) << "a proportional face";
  SIZE empty;
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &empty));
  EXPECT_EQ(empty.cx, 0);
  // Zero characters measure as width 0 and succeed, but a negative count must be refused.
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &empty));
}

TEST_F(TextTest, TextIsDrawnInsideItsRectangleInTheTextColour) {
  surface.Resize(kWidth, kHeight, kGrey);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 0, 0));
  RECT rect{20, 10, 100, 40};
  DrawTextA(dc, "Hodnota", -1, &rect, DT_LEFT);
  RECT ink = InkBox(surface, RECT{0, 0, kWidth, kHeight}, kGrey);
  EXPECT_GE(ink.left, 20);
  // Glyphs may start slightly right of the pen position, hence the 2 pixels of tolerance.
  EXPECT_LE(ink.left, 22);
  EXPECT_GE(ink.top, 10);
  // 14 is the greatest line height the metrics test accepts, so the ink must fit in one line.
  EXPECT_LT(ink.bottom, 10 + 14);
  EXPECT_GT(CountPixels(0xFF0000), 10) << "fully covered pixels take the text colour";
  // Anti-aliased edges are mixtures of grey and red, never of other colours.
  for (std::uint32_t p : surface.Pixels) {
    if (p == kGrey || p == 0xFF0000) continue;
    // Going from 0xC0C0C0 to 0xFF0000, green and blue fall together while red rises from 0xC0;
    // half coverage gives about 0xDF6060.
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << std::hex << p;
    EXPECT_GE((p >> 16) & 0xFF, 0xC0u) << std::hex << p;
  }
}

TEST_F(TextTest, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 255));
  SetTextColor(dc, RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(dc, 10, 5, "Ab", 2));
  SIZE size;
  GetTextExtentPoint32A(dc, "Ab", 2, &size);
  EXPECT_EQ(surface.At(10, 5), 0x0000FFu);
  // The cell starts at (10, 5) and is size.cx by size.cy, so its last pixel is one less than start
  // plus size; the next two checks look just past it.
  EXPECT_EQ(surface.At(10 + size.cx - 1, 5 + size.cy - 1), 0x0000FFu);
  EXPECT_EQ(surface.At(10 + size.cx, 5), kGrey);
  EXPECT_EQ(surface.At(10, 5 + size.cy), kGrey);
  int lit = 0;  // the white letters over the blue cell
  // White blended over blue keeps blue at 0xFF while red climbs from 0, so a high red marks letter
  // ink. The grey outside the cell has blue 0xC0 and is not counted.
  for (std::uint32_t p : surface.Pixels) lit += ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) == 0xFF;
  EXPECT_GT(lit, 10);

  surface.Resize(kWidth, kHeight, kGrey);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 10, 5, "Ab", 2);
  // White letters over grey keep the three channels equal, so pure blue could come only from a
  // filled cell.
  EXPECT_EQ(CountPixels(0x0000FF), 0) << "transparent mode keeps the background";
}

TEST_F(TextTest, AlignmentPlacesTheLineInItsRectangle) {
  RECT rect{10, 10, 110, 50};
  SIZE size;
  GetTextExtentPoint32A(dc, "Teplota", 7, &size);
  RECT left = Ink("Teplota", rect, DT_LEFT | DT_SINGLELINE);
  RECT centre = Ink("Teplota", rect, DT_CENTER | DT_SINGLELINE);
  RECT right = Ink("Teplota", rect, DT_RIGHT | DT_SINGLELINE);
  // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE.
  RECT middle = Ink("Teplota", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT bottom = Ink("Teplota", rect, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  EXPECT_NEAR(left.left, 10, 2);
  EXPECT_NEAR(right.right, 110, 2);
  // The same glyphs are drawn both times, so the gaps at their sides cancel out and the shift is
  // the free room: the rectangle's 100 pixels less the text width.
  EXPECT_NEAR(right.left - left.left, 100 - size.cx, 1) << "moved by the room left over";
  EXPECT_NEAR(centre.left - left.left, (100 - size.cx) / 2, 1);
  EXPECT_EQ(centre.top, left.top);
  // 30 is halfway between the rectangle's top 10 and bottom 50; the ink does not fill its line
  // evenly, so its own middle may be a little off.
  EXPECT_NEAR((middle.top + middle.bottom) / 2, 30, 3);
  EXPECT_NEAR(bottom.bottom, 50, 4);
  EXPECT_GT(bottom.top, middle.top);
}

TEST_F(TextTest, ClippedToTheRectangleUnlessAskedNotTo) {
  RECT rect{10, 10, 30, 25};
  RECT clipped = Ink("Velmi dlouhy text", rect, DT_LEFT | DT_SINGLELINE);
  // InkBox gives the column past the last ink, so 30 means nothing was drawn at or beyond the
  // exclusive right side.
  EXPECT_LE(clipped.right, 30);
  RECT free = Ink("Velmi dlouhy text", rect, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(free.right, 40);
}

TEST_F(TextTest, TextInAChildContextIsShiftedAndClipped) {
  // A child at (30, 20) of which only 25 x 10 pixels are visible.
  HDC child = ClippedContext(POINT{30, 20}, RECT{30, 20, 55, 30});
  // The mode belongs to the context, so the child needs its own setting; in opaque mode the box
  // would measure the filled cell and not the letters.
  SetBkMode(child, TRANSPARENT);
  // Eight wide letters exceed the 25 visible columns and a line is higher than the 10 visible
  // rows, so the ink has to run into both far sides of the clip.
  ASSERT_TRUE(TextOutA(child, 0, 0, "WWWWWWWW", 8));
  RECT ink = InkBox(surface, RECT{0, 0, kWidth, kHeight}, kGrey);
  DeleteSurfaceDC(child);
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 20);
  EXPECT_EQ(ink.right, 55) << "cut at the clip";
  EXPECT_EQ(ink.bottom, 30) << "cut at the clip";
}

TEST_F(TextTest, CalcRectMeasuresLinesAndWordBreaks) {
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SIZE size;
  GetTextExtentPoint32A(dc, "Jedna dva", 9, &size);
  RECT r{5, 5, 500, 5};
  // DT_CALCRECT draws nothing: it returns the height and moves right and bottom to fit the text,
  // leaving left and top at 5.
  EXPECT_EQ(DrawTextA(dc, "Jedna dva", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r.right, 5 + size.cx);
  EXPECT_EQ(r.bottom, 5 + tm.tmHeight);

  r = RECT{0, 0, 500, 0};
  // "\r\n" must count as one break like "\n"; taken as two, it would give four lines.
  EXPECT_EQ(DrawTextA(dc, "Jedna\ndva\r\nt\xF8i", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
  SIZE first;
  GetTextExtentPoint32A(dc, "Jedna", 5, &first);
  EXPECT_EQ(r.right, first.cx) << "the widest line";

  // Breaking between words at a width that holds one word per line.
  r = RECT{0, 0, first.cx + 2, 0};
  EXPECT_EQ(DrawTextA(dc, "Jedna dva tri", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  EXPECT_LE(r.right, first.cx + 2);
  // The previous call wrote its result into r, so the width has to be set again, this time wide
  // enough for all three words.
  r = RECT{0, 0, 500, 0};
  EXPECT_EQ(DrawTextA(dc, "Jedna dva tri", -1, &r, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);

  // A word wider than the line stays whole on a line of its own.
  r = RECT{0, 0, 10, 0};
  EXPECT_EQ(DrawTextA(dc, "Slovo", -1, &r, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);

  // Drawn, the second line sits one line height below the first.
  RECT two = Ink("Ab\nAb", RECT{0, 0, kWidth, kHeight}, DT_LEFT);
  RECT one = Ink("Ab", RECT{0, 0, kWidth, kHeight}, DT_LEFT);
  // Both last lines hold the same letters, so their ink ends equally far below the line's top and
  // the difference is exactly one line height.
  EXPECT_EQ(two.bottom - one.bottom, tm.tmHeight);
}

TEST_F(TextTest, TabsGoToStopsOfEightAverageCharactersWhenExpanded) {
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  int stop = 8 * tm.tmAveCharWidth;
  SIZE b, ab;
  GetTextExtentPoint32A(dc, "b", 1, &b);
  GetTextExtentPoint32A(dc, "ab", 2, &ab);
  RECT r{0, 0, 500, 0};
  DrawTextA(dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The b starts at the stop and not after the a: with an average width of 6 the stop is 48, and
  // the text ends at 48 plus the width of b.
  EXPECT_EQ(r.right, stop + b.cx);
  r = RECT{0, 0, 500, 0};
  DrawTextA(dc, "a\t\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The second tab starts exactly on a stop and must go on to the next one, 96 in the same
  // example.
  EXPECT_EQ(r.right, 2 * stop + b.cx);
  r = RECT{0, 0, 500, 0};
  DrawTextA(dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, ab.cx) << "without DT_EXPANDTABS a tab takes no room";
  RECT drawn = Ink("a\tb", RECT{0, 0, kWidth, kHeight}, DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_NEAR(drawn.right, stop + b.cx, 2) << "the b is drawn at the tab stop";
}

TEST_F(TextTest, AmpersandUnderlinesTheNextLetterUnlessNoPrefix) {
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  auto plain = Rendered("File", DT_LEFT | DT_NOPREFIX);
  auto marked = Rendered("&File", DT_LEFT);
  ASSERT_NE(plain, marked);
  // The difference is a line under the F, just below the baseline.
  SIZE f;
  GetTextExtentPoint32A(dc, "F", 1, &f);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
      if (plain[i] == marked[i]) continue;
      // The text is drawn from y 0, so tmAscent serves directly as a surface row.
      EXPECT_EQ(y, tm.tmAscent + 1) << x;
      EXPECT_LT(x, f.cx) << y;
      // Exact black: the underline is drawn solid, without the blended edges that letters have.
      EXPECT_EQ(marked[i], 0u);
    }
  }
  EXPECT_EQ(Rendered("a&&b", DT_LEFT), Rendered("a&b", DT_LEFT | DT_NOPREFIX)) << "&& is one &";
  RECT prefixed{0, 0, 500, 0}, shown{0, 0, 500, 0};
  DrawTextA(dc, "&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  DrawTextA(dc, "File", -1, &shown, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(prefixed.right, shown.right) << "the prefix takes no room";
  EXPECT_NE(Rendered("&File", DT_LEFT | DT_NOPREFIX), plain) << "with DT_NOPREFIX & is shown";
}

struct LetterCase {
  const char* Name;
  // One byte in the code page, passed to DrawTextA as a string of one character.
  const char* Accented;
  const char* Base;
};

TEST_F(TextTest, CzechLettersHaveTheirOwnGlyphs) {
  const LetterCase cases[] = {
      {"a acute", "\xE1", "a"}, {"c caron", "\xE8", "c"}, {"d caron", "\xEF", "d"},
      {"e acute", "\xE9", "e"}, {"e caron", "\xEC", "e"}, {"i acute", "\xED", "i"},
      {"n caron", "\xF2", "n"}, {"o acute", "\xF3", "o"}, {"r caron", "\xF8", "r"},
      {"s caron", "\x9A", "s"}, {"t caron", "\x9D", "t"}, {"u acute", "\xFA", "u"},
      {"u ring", "\xF9", "u"},  {"y acute", "\xFD", "y"}, {"z caron", "\x9E", "z"},
      {"A acute", "\xC1", "A"}, {"C caron", "\xC8", "C"}, {"D caron", "\xCF", "D"},
      {"E acute", "\xC9", "E"}, {"E caron", "\xCC", "E"}, {"I acute", "\xCD", "I"},
      {"N caron", "\xD2", "N"}, {"O acute", "\xD3", "O"}, {"R caron", "\xD8", "R"},
      {"S caron", "\x8A", "S"}, {"T caron", "\x8D", "T"}, {"U acute", "\xDA", "U"},
      {"U ring", "\xD9", "U"},  {"Y acute", "\xDD", "Y"}, {"Z caron", "\x8E", "Z"},
      {"degree", "\xB0", "o"},
  };
  // What Rendered returns when nothing is drawn, so a letter without any ink is caught.
  std::vector<std::uint32_t> blank(static_cast<std::size_t>(kWidth) * kHeight, kGrey);
  for (const LetterCase& c : cases) {
    auto accented = Rendered(c.Accented);
    auto base = Rendered(c.Base);
    EXPECT_NE(accented, blank) << c.Name << " draws something";
    EXPECT_NE(accented, base) << c.Name << " differs from its base letter";
    RECT accentInk = Ink(c.Accented, RECT{0, 20, kWidth, kHeight}, DT_LEFT | DT_NOPREFIX);
    RECT baseInk = Ink(c.Base, RECT{0, 20, kWidth, kHeight}, DT_LEFT | DT_NOPREFIX);
    if (c.Base[0] != 'o') {
      // A smaller y is higher. Equal tops are allowed, because a mark beside a tall letter such as
      // d need not rise above it.
      EXPECT_LE(accentInk.top, baseInk.top) << c.Name << " the mark is above or at the letter";
    }
  }
}

// The dialog font is read from its file through a descriptor of each face, closed with the face;
// a family other than the known one is asked of fontconfig, loaded for it.
TEST(FontFaces, AreReadFromTheirFilesAndLeaveNoDescriptorOpen) {
  // Listing /proc/self/fd opens a descriptor of its own, but it does so in both counts, so the
  // comparison still holds.
  auto descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = descriptors();
  for (int i = 0; i < 20; ++i) {
    platform::FontFace* face = platform::FontFaceCreate("DejaVu Sans", 13);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(platform::FontFaceGlyph(face, U'\u0159'), nullptr) << "r caron";
    // Only the first face is freed below, so a descriptor kept open for the scaled one would also
    // show in the final count.
    ASSERT_NE(platform::FontFaceAtScale(face, 2), face);
    platform::FontFaceFree(face);
  }
  // Compared before the next face is created, so that anything fontconfig opens for it stays out
  // of the count.
  EXPECT_EQ(descriptors(), before);
  platform::FontFace* other = platform::FontFaceCreate("Sans", 13);
  ASSERT_NE(other, nullptr) << "fontconfig names a file for the alias";
  EXPECT_GT(platform::FontFaceMetrics(other).Height, 0);
  platform::FontFaceFree(other);
}

}  // namespace
