// Display-format rules: counts to shown text and back, computed values, the rounding to 16 bits
// and the rescaling on a format change.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "conversions/DisplayFormat.h"

namespace {

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

TEST(FormatScaleFactors, BitPatterns) {
  const uint32_t expected[5] = {0x3C23D70A, 0x3DCCCCCD, 0x3F800000, 0x41200000, 0x42C80000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bits(FormatScaleFactors[i]), expected[i]) << i;
}

TEST(RuleA, CountsToShownText) {
  struct Row {
    int16_t Counts;
    int Format;
    const char* Text;
  };
  const Row rows[] = {
      {-5, 1, "-0.5"},      {1234, 2, "12.34"},    {-32768, 2, "-327.68"}, {850, 0, "850"},
      {32767, 2, "327.67"}, {0, 2, "0.00"},        {-1, 2, "-0.01"},       {7, 1, "0.7"},
      {12345, 3, "12.345"}, {-32768, 0, "-32768"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CountsText(row.Counts, row.Format), row.Text)
        << row.Counts << " with format " << row.Format;
  }
  // The value is divided at float32, one division per decimal.
  EXPECT_EQ(CountsToShownValue(1234, 2), (1234.0f / 10.0f) / 10.0f);
  EXPECT_EQ(CountsToShownValue(850, 0), 850.0f);
}

TEST(RuleA, LargeFormatCodesStayBounded) {
  // A converter may report any byte: nothing overflows, and a text that would pass 31
  // characters takes the scientific form (a value divided 200 times by ten is 0 at float32).
  EXPECT_EQ(CountsText(1, 200), " 0.000000000E+00");
  EXPECT_EQ(CountsText(-32768, 255), " 0.000000000E+00");
  EXPECT_EQ(CountsText(1, 29), "0." + std::string(28, '0') + "1");
  EXPECT_EQ(CountsText(5, -3), "5");
}

TEST(RuleB, ComputedValueGetsTwoMoreDecimals) {
  struct Row {
    float Value;
    int Format;
    const char* Text;
  };
  const Row rows[] = {
      {1234.5f, 1, "123.450"}, {999.5f, 0, "999.50"}, {-1000.0f, 2, "-10.0000"},
      {0.0f, 1, "0.000"},      {INFINITY, 1, "+Inf"}, {NAN, 2, "Nan"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ComputedValueText(row.Value, row.Format), row.Text)
        << row.Value << " with format " << row.Format;
  }
  EXPECT_EQ(ComputedToShownValue(1234.5f, 1), 1234.5f / 10.0f);
}

TEST(RuleC, EnteredTextToCounts) {
  struct Row {
    const char* Text;
    int Format;
    int16_t Counts;
  };
  const Row rows[] = {
      {"0.25", 1, 2},  // 2.5 ties to even
      {"0.35", 1, 4},  // 0.35f * 10 is exactly 3.5 at float32
      {"0.45", 1, 4},
      {"12.34", 2, 1234},
      {"327.68", 2, -32768},
      {"40000", 0, -25536},
      {"-0.5", 1, -5},
      {"2.5", 0, 2},
      {"3.5", 0, 4},
      {"-2.5", 0, -2},
      {"65536.5", 0, 0},  // ties to even: 65536, low 16 bits 0
      {"65537.5", 0, 2},  // 65538
      {"-32769", 0, 32767},
      {"850", 0, 850},
      {"", 1, 0},
      {"abc", 2, 0},
      {"12,5", 1, 125},  // a decimal comma reads like a point
      {"1e20", 0, 0},    // beyond 64 bits: a multiple of 2^16
      {"1e38", 2, 0},    // leaves the float32 range while scaled
      {"3e38", 1, 0},
      {"1e39", 0, 0},  // beyond float32 when read
      {"12.345", 3, 12345},
      {"1", 200, 0},
      {"0", 255, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TextToDisplayCounts(row.Text, row.Format), row.Counts)
        << "\"" << row.Text << "\" with format " << row.Format;
  }
}

// Every DisplayCounts value shown by rule A and read back by rule C is itself again.
TEST(RuleC, RoundTripsEveryCountsValue) {
  for (int format = 0; format <= 2; ++format) {
    int failures = 0;
    std::string first;
    for (int counts = -32768; counts <= 32767; ++counts) {
      const auto value = static_cast<int16_t>(counts);
      const std::string text = CountsText(value, format);
      const int16_t back = TextToDisplayCounts(text, format);
      if (back != value) {
        if (failures++ == 0)
          first = std::to_string(counts) + " -> " + text + " -> " + std::to_string(back);
      }
    }
    EXPECT_EQ(failures, 0) << "format " << format << ", first: " << first;
  }
}

TEST(RoundToInt16, NearestEvenLowSixteenBits) {
  struct Row {
    float Value;
    int16_t Expected;
  };
  const Row rows[] = {
      {0.5f, 0},
      {1.5f, 2},
      {-0.5f, 0},
      {-1.5f, -2},
      {32767.4f, 32767},
      {32767.5f, -32768},
      {-32768.5f, -32768},
      {65535.0f, -1},
      {123456789.0f, -13032},     // the float 123456792 is 0x75BCD18
      {549755748352.0f, 0},       // 2^39 - 2^16
      {549755781120.0f, -32768},  // 2^39 - 2^15, exact at float32
      {274877939712.0f, -32768},  // 2^38 + 2^15, exact at float32
      {std::ldexp(1.0f, 39), 0},
      {1e30f, 0},
      {-1e30f, 0},
      {std::numeric_limits<float>::max(), 0},
      {INFINITY, 0},
      {-INFINITY, 0},
      {NAN, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(RoundToInt16(row.Value), row.Expected) << row.Value;
}

TEST(RoundToNearestEven, TiesToEvenAndSaturates) {
  struct Row {
    float Value;
    int32_t Expected;
  };
  const Row rows[] = {
      {2.5f, 2},
      {3.5f, 4},
      {-2.5f, -2},
      {-0.4f, 0},
      {849.92f, 850},
      {-2147483648.0f, std::numeric_limits<int32_t>::min()},
      {2147483648.0f, std::numeric_limits<int32_t>::max()},
      {-3e9f, std::numeric_limits<int32_t>::min()},
      {INFINITY, std::numeric_limits<int32_t>::max()},
      {-INFINITY, std::numeric_limits<int32_t>::min()},
      {NAN, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(RoundToNearestEven(row.Value), row.Expected) << row.Value;
}

TEST(RuleD, FactorForEveryChange) {
  struct Row {
    int Old, New;
    uint32_t FactorBits;
  };
  const Row rows[] = {
      {0, 2, 0x42C80000},  // 100
      {2, 0, 0x3C23D70A},  // 0.01
      {1, 2, 0x41200000},  // 10
      {2, 1, 0x3DCCCCCD},  // 0.1, the float32 nearest
      {1, 1, 0x3F800000},
      {0, 0, 0x3F800000},
      {3, 0, Bits(0.001f)},
      {7, 0, Bits(1e-7f)},
      {5, 2, Bits(0.001f)},
      {0, 3, 0x447A0000},  // 1000
      {0, 38, Bits(1e38f)},
      {0, 255, Bits(1e38f)},
      {45, 0, Bits(1e-45f)},
      {255, 0, 0},
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Bits(1e38f)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Bits(FormatScaleFactor(row.Old, row.New)), row.FactorBits)
        << row.Old << " -> " << row.New;
  }
}

TEST(RuleD, RescalesHeldValuesAtFloat32) {
  // 12340 * 0.01f is 123.39999389..., one float32 step below 123.4f.
  EXPECT_EQ(Bits(RescaleForFormat(12340.0f, 2, 0)), Bits(123.399994f));
  EXPECT_EQ(RescaleForFormat(12340.0f, 2, 0), std::nextafter(123.4f, 0.0f));
  EXPECT_EQ(RescaleForFormat(1234.5f, 1, 2), 12345.0f);
  EXPECT_EQ(RescaleForFormat(1234.5f, 2, 1), 1234.5f * 0.1f);
  EXPECT_EQ(RescaleForFormat(-7.5f, 1, 1), -7.5f);
}

TEST(DivideAndMultiplyByTen, StepwiseAtFloat32) {
  EXPECT_EQ(MultiplyByTen(0.35f, 1), 3.5f);
  EXPECT_EQ(DivideByTen(1.0f, 2), 0.1f / 10.0f);
  EXPECT_EQ(DivideByTen(5.0f, -1), 5.0f);
  EXPECT_EQ(MultiplyByTen(5.0f, 0), 5.0f);
  EXPECT_EQ(DivideByTen(std::numeric_limits<float>::max(), 1000), 0.0f);
  EXPECT_TRUE(std::isinf(MultiplyByTen(1.0f, 1000)));
}

}  // namespace
