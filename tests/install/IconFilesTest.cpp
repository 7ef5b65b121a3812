// The console's icon laid out for every desktop size: only the icon's own colours (nothing
// blended by scaling), the digits still an "8" with every segment apart, the screws and the
// light apart, and the PNG files the build writes holding exactly those pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "resources/ConsoleResources.h"

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr std::uint32_t Display = 0xFF101418;
constexpr std::uint32_t Digit = 0xFFFF3020;
constexpr std::uint32_t Led = 0xFF20D040;
constexpr std::uint32_t Screw = 0xFF606468;
constexpr std::uint32_t ScrewSlot = 0xFF181818;
constexpr std::uint32_t Outline = 0xFF202020;

struct Picture {
  int Size;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Size + x)]; }
};

Picture Icon(int size) {
  return {size, ConsoleIconPixels(size)};
}

// Runs of pixels along one line for which `lit` holds: {first, past the last}.
template <class Lit>
std::vector<std::pair<int, int>> Runs(int length, Lit lit) {
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < length; ++i) {
    if (!lit(i)) continue;
    if (!runs.empty() && runs.back().second == i) {
      runs.back().second = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  return runs;
}

struct Bounds {
  int Left, Top, Right, Bottom;
};

template <class Lit>
Bounds BoundsOf(const Picture& p, int left, int right, Lit lit) {
  Bounds b{p.Size, p.Size, -1, -1};
  for (int y = 0; y < p.Size; ++y)
    for (int x = left; x < right; ++x)
      if (lit(p.At(x, y))) {
        b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1),
             std::max(b.Bottom, y + 1)};
      }
  return b;
}

TEST(ConsoleIconFiles, EverySizeUsesOnlyTheIconsColoursAndShowsEveryPart) {
  const IconImage& window = ConsoleIcon();
  const std::set<std::uint32_t> palette(window.Pixels,
                                        window.Pixels + window.Width * window.Height);
  for (const int size : Sizes) {
    const Picture p = Icon(size);
    ASSERT_EQ(p.Pixels.size(), static_cast<std::size_t>(size * size)) << size;
    const std::set<std::uint32_t> used(p.Pixels.begin(), p.Pixels.end());
    for (const std::uint32_t colour : used)
      EXPECT_TRUE(palette.count(colour)) << size << " px: blended colour " << std::hex << colour;
    for (const std::uint32_t part : {Outline, Display, Digit, Led, Screw, ScrewSlot})
      EXPECT_TRUE(used.count(part)) << size << " px lacks colour " << std::hex << part;
    // The corners stay clear, so the housing reads as an object on any background.
    EXPECT_EQ(p.At(0, 0) >> 24, 0u) << size;
    EXPECT_EQ(p.At(size - 1, size - 1) >> 24, 0u) << size;
  }
}

TEST(ConsoleIconFiles, The32PixelIconIsTheWindowsIconAndOtherSizesAreRefused) {
  const IconImage& window = ConsoleIcon();
  ASSERT_EQ(window.Width, 32);
  EXPECT_EQ(ConsoleIconPixels(32),
            std::vector<std::uint32_t>(window.Pixels, window.Pixels + 32 * 32));
  for (const int size : {0, -16, 15, 20, 33, 512})
    EXPECT_TRUE(ConsoleIconPixels(size).empty()) << size;
}

// Each digit, found as a group of lit columns inside the display, must read as a seven-segment
// "8": down its middle three bars with a dark gap between each two, and across each half two
// upright bars apart. Scaling the 32-pixel picture down merges them at 16 pixels.
TEST(ConsoleIconFiles, DigitsKeepEverySegmentApart) {
  for (const int size : Sizes) {
    const Picture p = Icon(size);
    const Bounds display = BoundsOf(p, 0, size, [](std::uint32_t c) { return c == Display; });
    ASSERT_GT(display.Right, display.Left) << size;
    const Bounds lit =
        BoundsOf(p, display.Left, display.Right, [](std::uint32_t c) { return c == Digit; });
    const auto columns = Runs(size, [&](int x) {
      for (int y = display.Top; y < display.Bottom; ++y)
        if (p.At(x, y) == Digit) return true;
      return false;
    });
    // Two digits, and between them the decimal point where the size has room for one.
    ASSERT_TRUE(columns.size() == 2 || columns.size() == 3) << size << " px: " << columns.size();
    const auto first = columns.front();
    const auto last = columns.back();
    EXPECT_EQ(first.second - first.first, last.second - last.first) << size;
    EXPECT_GT(first.first, display.Left) << size << " px: a digit touches the display's edge";
    EXPECT_LT(last.second, display.Right) << size;
    EXPECT_GT(lit.Top, display.Top) << size;
    EXPECT_LT(lit.Bottom, display.Bottom) << size;
    for (const auto& digit : {first, last}) {
      const int middle = (digit.first + digit.second) / 2;
      const auto bars = Runs(size, [&](int y) { return p.At(middle, y) == Digit; });
      ASSERT_EQ(bars.size(), 3u) << size << " px, digit at x " << digit.first;
      for (const int y :
           {(bars[0].second + bars[1].first) / 2, (bars[1].second + bars[2].first) / 2}) {
        const auto uprights = Runs(size, [&](int x) {
          return x >= digit.first && x < digit.second && p.At(x, y) == Digit;
        });
        EXPECT_EQ(uprights.size(), 2u) << size << " px, digit at x " << digit.first << ", y " << y;
      }
    }
  }
}

TEST(ConsoleIconFiles, ScrewsAndLightStandApart) {
  for (const int size : Sizes) {
    const Picture p = Icon(size);
    const auto isScrew = [](std::uint32_t c) { return c == Screw || c == ScrewSlot; };
    const Bounds screws = BoundsOf(p, 0, size, [](std::uint32_t c) { return c == Screw; });
    const auto runs = Runs(size, [&](int x) { return isScrew(p.At(x, screws.Top)); });
    ASSERT_EQ(runs.size(), 3u) << size;
    for (const auto& run : runs)
      EXPECT_EQ(run.second - run.first, runs[0].second - runs[0].first) << size;
    // No pixel of the light touches a screw, nor the housing's outline.
    for (int y = 1; y < size - 1; ++y)
      for (int x = 1; x < size - 1; ++x) {
        if (p.At(x, y) != Led) continue;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const std::uint32_t next = p.At(x + dx, y + dy);
          EXPECT_FALSE(isScrew(next) || next == Outline) << size << " px at " << x << "," << y;
        }
      }
  }
}

// The files the build installs, read back: same pixels, alpha included (a swapped channel or a
// file dropped for one size shows here).
TEST(ConsoleIconFiles, PngFilesHoldThePixels) {
  const char* build = std::getenv("ZAVIX_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  for (const int size : Sizes) {
    const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
    const std::string path =
        std::string(build) + "/desktop/hicolor/" + dimension + "/apps/zavix-config.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << path;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(size));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(size));
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << path;
    png_image_free(&image);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size * size * 4));
    const std::vector<std::uint32_t> expected = ConsoleIconPixels(size);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::uint32_t read = static_cast<std::uint32_t>(rgba[i * 4 + 3]) << 24 |
                                 static_cast<std::uint32_t>(rgba[i * 4]) << 16 |
                                 static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
      wrong += read != expected[i];
    }
    EXPECT_EQ(wrong, 0u) << path;
  }
}

}  // namespace
