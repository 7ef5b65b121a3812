// Icon 1: a picture of a measuring converter drawn from a few shapes: a grey housing with a dark
// outline, a dark display showing red digits "8.8", a green status light and a row of terminal
// screws along the bottom edge. The window carries the 32-pixel drawing; the desktop's icon files
// are the same picture laid out afresh for each size, every edge on a whole pixel.
#include <algorithm>
#include <array>
#include <cstdint>

#include "resources/ConsoleResources.h"

namespace {

constexpr std::uint32_t Clear = 0x00000000;
constexpr std::uint32_t Outline = 0xFF202020;
constexpr std::uint32_t Housing = 0xFFC8CCD0;
constexpr std::uint32_t HousingShade = 0xFF8C9096;
constexpr std::uint32_t HousingLight = 0xFFF0F2F4;
constexpr std::uint32_t Display = 0xFF101418;
constexpr std::uint32_t Digit = 0xFFFF3020;
constexpr std::uint32_t Led = 0xFF20D040;
constexpr std::uint32_t Screw = 0xFF606468;
constexpr std::uint32_t ScrewSlot = 0xFF181818;

// Left, top, right, bottom in pixels; right and bottom are outside the box.
struct Box {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// Where every shape of the picture goes at one size. Stroke is the width of the outline, of the
// housing's light and shaded edges and of a digit's segments.
struct Layout {
  int Size = 0;
  int Stroke = 1;
  bool Bevel = true;         // the light top-left and shaded bottom-right edges of the housing
  bool SolidDigits = false;  // corners filled, so a digit three pixels wide still reads as "8"
  Box Housing;               // the outline's outer edge
  Box Display;
  std::array<Box, 2> Digits;
  bool HasPoint = true;
  Box Point;
  Box Light;
  std::array<Box, 3> Screws;
  int SlotTop = 0;  // the screw slot's first row, from the screw's top
  int SlotHeight = 1;
};

// The picture as drawn at 32 pixels, the design every larger size is laid out from.
constexpr Layout Design = {
    .Size = 32,
    .Stroke = 1,
    .Bevel = true,
    .Housing = {2, 3, 30, 29},
    .Display = {6, 7, 26, 19},
    .Digits = {{{9, 8, 14, 17}, {18, 8, 23, 17}}},
    .HasPoint = true,
    .Point = {15, 16, 16, 17},
    .Light = {23, 21, 26, 23},
    .Screws = {{{5, 22, 9, 26}, {11, 22, 15, 26}, {17, 22, 21, 26}}},
    .SlotTop = 1,
    .SlotHeight = 1,
};

// Below 32 pixels a plain scaling would merge the segments and the screws, so the two small
// sizes are laid out by hand: at 16 the bevel and the decimal point give their room to the
// digits, which stay three by five pixels with a dark pixel between every two segments.
constexpr Layout Small16 = {
    .Size = 16,
    .Stroke = 1,
    .Bevel = false,
    .SolidDigits = true,
    .Housing = {1, 1, 15, 15},
    .Display = {3, 3, 13, 10},
    .Digits = {{{4, 4, 7, 9}, {9, 4, 12, 9}}},
    .HasPoint = false,
    .Point = {},
    .Light = {12, 11, 13, 13},
    .Screws = {{{3, 11, 5, 13}, {6, 11, 8, 13}, {9, 11, 11, 13}}},
    .SlotTop = 1,
    .SlotHeight = 1,
};

constexpr Layout Small24 = {
    .Size = 24,
    .Stroke = 1,
    .Bevel = true,
    .Housing = {1, 2, 23, 22},
    .Display = {4, 5, 20, 14},
    .Digits = {{{6, 6, 10, 13}, {14, 6, 18, 13}}},
    .HasPoint = true,
    .Point = {11, 12, 12, 13},
    .Light = {17, 16, 20, 18},
    .Screws = {{{4, 16, 7, 19}, {8, 16, 11, 19}, {12, 16, 15, 19}}},
    .SlotTop = 1,
    .SlotHeight = 1,
};

// A design coordinate at `size` pixels, rounded to the nearest pixel.
int Place(int coordinate, int size) {
  return (2 * coordinate * size + Design.Size) / (2 * Design.Size);
}

Box Place(const Box& box, int size) {
  return {Place(box.Left, size), Place(box.Top, size), Place(box.Right, size),
          Place(box.Bottom, size)};
}

// The same box with the width and height of `like`, for shapes that repeat: rounding each copy
// on its own would make one digit or screw a pixel wider than its neighbour.
Box SameSize(const Box& box, const Box& like) {
  return {box.Left, box.Top, box.Left + like.Right - like.Left, box.Top + like.Bottom - like.Top};
}

// 32 pixels and up: the design with every coordinate placed on the pixel grid and the strokes
// grown with the size (two pixels at 48 and 64, four at 128, eight at 256).
Layout Scaled(int size) {
  Layout layout = Design;
  layout.Size = size;
  layout.Stroke = std::max(1, Place(Design.Stroke, size));
  layout.Housing = Place(Design.Housing, size);
  layout.Display = Place(Design.Display, size);
  layout.Light = Place(Design.Light, size);
  for (std::size_t i = 0; i < layout.Digits.size(); ++i)
    layout.Digits[i] = SameSize(Place(Design.Digits[i], size), Place(Design.Digits[0], size));
  for (std::size_t i = 0; i < layout.Screws.size(); ++i)
    layout.Screws[i] = SameSize(Place(Design.Screws[i], size), Place(Design.Screws[0], size));
  // The decimal point is one stroke square and sits on the digits' bottom line.
  const int pointLeft = Place(Design.Point.Left, size);
  const int baseline = layout.Digits[0].Bottom;
  layout.Point = {pointLeft, baseline - layout.Stroke, pointLeft + layout.Stroke, baseline};
  layout.SlotTop = Place(Design.SlotTop, size);
  layout.SlotHeight = layout.Stroke;
  return layout;
}

class Canvas {
 public:
  Canvas(int size, std::uint32_t* pixels) : size_(size), pixels_(pixels) {
    for (int i = 0; i < size * size; ++i) pixels_[i] = Clear;
  }

  void Fill(const Box& box, std::uint32_t colour) {
    for (int y = std::max(box.Top, 0); y < std::min(box.Bottom, size_); ++y)
      for (int x = std::max(box.Left, 0); x < std::min(box.Right, size_); ++x)
        pixels_[y * size_ + x] = colour;
  }

 private:
  int size_;
  std::uint32_t* pixels_;
};

// A seven-segment "8" filling `box`, each segment `stroke` thick; the middle bar sits half way
// between the top and bottom bars. Solid, the bars run out to the box's edges.
void DrawEight(Canvas& canvas, const Box& box, int stroke, bool solid) {
  const int middle = box.Top + (box.Bottom - box.Top - stroke) / 2;
  const int inLeft = box.Left + stroke;
  const int inRight = box.Right - stroke;
  const int barLeft = solid ? box.Left : inLeft;
  const int barRight = solid ? box.Right : inRight;
  canvas.Fill({barLeft, box.Top, barRight, box.Top + stroke}, Digit);
  canvas.Fill({barLeft, middle, barRight, middle + stroke}, Digit);
  canvas.Fill({barLeft, box.Bottom - stroke, barRight, box.Bottom}, Digit);
  canvas.Fill({box.Left, box.Top + stroke, inLeft, middle}, Digit);
  canvas.Fill({inRight, box.Top + stroke, box.Right, middle}, Digit);
  canvas.Fill({box.Left, middle + stroke, inLeft, box.Bottom - stroke}, Digit);
  canvas.Fill({inRight, middle + stroke, box.Right, box.Bottom - stroke}, Digit);
}

void Draw(const Layout& layout, std::uint32_t* pixels) {
  Canvas canvas(layout.Size, pixels);
  const int s = layout.Stroke;
  const Box& h = layout.Housing;
  const Box inside = {h.Left + s, h.Top + s, h.Right - s, h.Bottom - s};
  canvas.Fill(h, Outline);
  canvas.Fill(inside, Housing);
  if (layout.Bevel) {
    canvas.Fill({inside.Left, inside.Top, inside.Right, inside.Top + s}, HousingLight);
    canvas.Fill({inside.Left, inside.Top, inside.Left + s, inside.Bottom}, HousingLight);
    canvas.Fill({inside.Left, inside.Bottom - s, inside.Right, inside.Bottom}, HousingShade);
    canvas.Fill({inside.Right - s, inside.Top, inside.Right, inside.Bottom}, HousingShade);
  }
  canvas.Fill(layout.Display, Display);
  for (const Box& digit : layout.Digits) DrawEight(canvas, digit, s, layout.SolidDigits);
  if (layout.HasPoint) canvas.Fill(layout.Point, Digit);
  canvas.Fill(layout.Light, Led);
  for (const Box& screw : layout.Screws) {
    canvas.Fill(screw, Screw);
    const int slot = screw.Top + layout.SlotTop;
    canvas.Fill({screw.Left, slot, screw.Right, slot + layout.SlotHeight}, ScrewSlot);
  }
}

std::array<std::uint32_t, 32 * 32> DrawWindowIcon() {
  std::array<std::uint32_t, 32 * 32> pixels;
  Draw(Design, pixels.data());
  return pixels;
}

const std::array<std::uint32_t, 32 * 32> IconPixels = DrawWindowIcon();
const IconImage Icon = {Design.Size, Design.Size, IconPixels.data()};

}  // namespace

const IconImage& ConsoleIcon() {
  return Icon;
}

std::vector<std::uint32_t> ConsoleIconPixels(int size) {
  std::vector<std::uint32_t> pixels;
  const bool known = size == 16 || size == 24 || size == 32 || size == 48 || size == 64 ||
                     size == 128 || size == 256;
  if (!known) return pixels;
  pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const Layout layout = size == 16 ? Small16 : size == 24 ? Small24 : Scaled(size);
  Draw(layout, pixels.data());
  return pixels;
}
