// Icon 1: a 32 x 32 picture of a measuring converter, drawn once from a few shapes: a grey
// housing with a dark outline, a dark display showing red digits "8.8", a green status light and
// a row of terminal screws along the bottom edge.
#include <array>
#include <cstdint>

#include "resources/ConsoleResources.h"

namespace {

constexpr int Size = 32;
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

using Pixels = std::array<std::uint32_t, Size * Size>;

void Fill(Pixels& p, int left, int top, int right, int bottom, std::uint32_t colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) p[static_cast<std::size_t>(y * Size + x)] = colour;
}

// One seven-segment digit "8" with its top-left corner at (x, y): 5 wide, 9 high.
void DrawEight(Pixels& p, int x, int y) {
  Fill(p, x + 1, y, x + 4, y + 1, Digit);      // top
  Fill(p, x + 1, y + 4, x + 4, y + 5, Digit);  // middle
  Fill(p, x + 1, y + 8, x + 4, y + 9, Digit);  // bottom
  Fill(p, x, y + 1, x + 1, y + 4, Digit);      // upper left
  Fill(p, x + 4, y + 1, x + 5, y + 4, Digit);  // upper right
  Fill(p, x, y + 5, x + 1, y + 8, Digit);      // lower left
  Fill(p, x + 4, y + 5, x + 5, y + 8, Digit);  // lower right
}

Pixels Draw() {
  Pixels p;
  p.fill(Clear);
  // Housing with a one-pixel outline, a light top-left edge and a shaded bottom-right edge.
  Fill(p, 2, 3, 30, 29, Outline);
  Fill(p, 3, 4, 29, 28, Housing);
  Fill(p, 3, 4, 29, 5, HousingLight);
  Fill(p, 3, 4, 4, 28, HousingLight);
  Fill(p, 3, 27, 29, 28, HousingShade);
  Fill(p, 28, 4, 29, 28, HousingShade);
  // Display window with "8.8".
  Fill(p, 6, 7, 26, 19, Display);
  DrawEight(p, 9, 8);
  Fill(p, 15, 16, 16, 17, Digit);  // decimal point
  DrawEight(p, 18, 8);
  // Status light.
  Fill(p, 23, 21, 26, 23, Led);
  // Terminal screws.
  for (int x = 5; x <= 17; x += 6) {
    Fill(p, x, 22, x + 4, 26, Screw);
    Fill(p, x, 23, x + 4, 24, ScrewSlot);
  }
  return p;
}

const Pixels IconPixels = Draw();
const IconImage Icon = {Size, Size, IconPixels.data()};

}  // namespace

const IconImage& ConsoleIcon() {
  return Icon;
}
