// The number texts: decimal, fixed-point, scaled and scientific forms, reading integers and
// floats, and the version, range and code-name texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "conversions/NumberText.h"

namespace {

// The largest finite float has 39 digits before the point, so it drives the fixed form past its
// length limit and marks the upper edge of what the reading functions accept.
constexpr float FloatMax = std::numeric_limits<float>::max();
// This is 2^-149, about 1.4e-45. A decimal such as 1e-45 is nearer to it than to zero and reads as
// it, while 1e-46 is nearer to zero.
constexpr float SmallestSubnormal = std::numeric_limits<float>::denorm_min();

// The smallest int32 matters most here: its magnitude, 2147483648, has no positive int32, so code
// that negates the value before writing the digits would overflow.
TEST(IntegerText, DecimalForm) {
  struct Row {
    int32_t Value;
    const char* Text;
  };
  const Row rows[] = {{std::numeric_limits<int32_t>::min(), "-2147483648"},
                      {std::numeric_limits<int32_t>::max(), "2147483647"},
                      {0, "0"},
                      {42, "42"},
                      {-7, "-7"},
                      {1000000, "1000000"}};
  for (const Row& row : rows) EXPECT_EQ(IntegerText(row.Value), row.Text) << row.Value;
}

TEST(FixedText, ExactValueHalvesAwayFromZero) {
  struct Row {
    int Decimals;
    float Value;
    const char* Text;
  };
  const Row rows[] = {
      {2, 12.345f, "12.35"},  // the float just above 12.345
      {2, 0.125f, "0.13"},    // exact halves go away from zero
      {2, -0.125f, "-0.13"},
      {0, 0.5f, "1"},
      {0, -0.5f, "-1"},
      {0, 2.5f, "3"},
      {1, 0.25f, "0.3"},
      {0, 7.0f, "7"},
      {1, -3.0f, "-3.0"},
      {2, 0.5f, "0.50"},
      {2, 0.995f, "1.00"},  // 0.99500000476..., carries into the units
      {2, 9.995f, "9.99"},  // 9.99499988555...
      {0, 99.5f, "100"},
      {1, 99.95f, "99.9"},    // 99.9499969482...
      {2, -0.001f, "-0.00"},  // negative, though it rounds to zero
      {2, -0.0f, "0.00"},
      {3, SmallestSubnormal, "0.000"},
      {20, 0.1f, "0.10000000149011611938"},
      {0, 16777217.0f, "16777216"},
      // Longer than 31 characters: the scientific form, which reads back as the same float.
      {0, FloatMax, " 3.402823466E+38"},
      {2, -1e29f, "-1.000000015E+29"},
      {40, 1.0f, " 1.000000000E+00"},
      {29, 1.0f, "1.00000000000000000000000000000"},  // 31 characters still fixed
      {-3, 1.5f, "2"},
      {2, 1e10f, "10000000000.00"},
  };
  // Negative zero prints without a sign, while a negative value that rounds to zero keeps it, so
  // the sign must be taken from the value before rounding and not from its sign bit alone.
  for (const Row& row : rows) {
    EXPECT_EQ(FixedText(row.Decimals, row.Value), row.Text)
        << row.Value << " with " << row.Decimals << " decimals";
  }
}

// The count of decimals has no effect here. 40 is included because for a finite value it would
// switch to the scientific form. The sign bit of a NaN is not written.
TEST(FixedText, NonFiniteValues) {
  for (int decimals : {0, 2, 40}) {
    EXPECT_EQ(FixedText(decimals, INFINITY), "+Inf");
    EXPECT_EQ(FixedText(decimals, -INFINITY), "-Inf");
    EXPECT_EQ(FixedText(decimals, NAN), "Nan");
    EXPECT_EQ(FixedText(decimals, -NAN), "Nan");
  }
}

// The exact digits of a float, printed by the C library at full length: the oracle for the
// digits; it rounds ties to even, so exact halves are left to the table above.
std::string ExactDigits(const char* format, float value) {
  // The longest text asked for is "%.160f" of a value up to 1e12: a sign, 13 digits, the point and
  // 160 decimals, 175 characters in all, so nothing is cut.
  char text[512];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

// Tells whether the digits from index dropped onward are exactly one half of the last kept place.
// For "0.125000" kept to two decimals, dropped is 4, the character there is '5' and only zeros
// follow, so it is a tie. An index past the end is no tie.
bool IsTie(const std::string& exact, size_t dropped) {
  if (dropped >= exact.size() || exact[dropped] != '5') return false;
  for (size_t i = dropped + 1; i < exact.size(); ++i) {
    // A later non-zero digit puts the value above the half, where both rounding rules agree and
    // the comparison can go ahead.
    if (exact[i] >= '1' && exact[i] <= '9') return false;
    // Stops at the exponent, whose digits are not part of the fraction: the 5 in "E-05" would
    // otherwise make a real tie look like more than a half.
    if (exact[i] == 'e' || exact[i] == 'E') break;
  }
  return true;
}

TEST(FixedText, AgreesWithExactDigitsAcrossTheFloats) {
  int compared = 0;
  // Walks the bit patterns from zero up to, but not including, 0x7F800000, the pattern of
  // infinity. This samples subnormals and every size of normal float evenly by exponent; the inner
  // loop adds the sign bit.
  for (uint64_t bits = 0; bits < 0x7F800000u; bits += 40009) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const float value = std::bit_cast<float>(static_cast<uint32_t>(bits) | sign);
      // Longer texts are cut; zeros (the library writes -0) are in the table above.
      if (std::fabs(value) > 1e12f || value == 0.0f) continue;
      // The smallest float step is 2^-149, which ends at the 149th decimal, so 160 decimals show
      // any float exactly and the tie check sees every digit.
      const std::string exact = ExactDigits("%.160f", value);
      const size_t point = exact.find('.');
      for (int decimals : {0, 2, 5}) {
        // The first dropped digit sits just after the point and the kept decimals. With "12.5" and
        // no decimals, point is 2 and the index is 3, the '5'.
        if (IsTie(exact, point + 1 + static_cast<size_t>(decimals))) continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
        ++compared;
        ASSERT_EQ(FixedText(decimals, value), expected)
            << "bits " << std::hex << (bits | sign) << std::dec << ", " << decimals;
      }
    }
  }
  // Guards the skips above: if they ever swallowed every sample, the loop would pass without
  // having compared anything.
  EXPECT_GT(compared, 0);
}

// The value is divided by ten Shift times and written with Decimals + Shift decimals: 25 with 2
// and 1 becomes 2.5 and prints as "2.500". A negative shift neither divides nor adds decimals, so
// 1234 stays "1234".
TEST(ScaledText, DividesThenWritesWithMoreDecimals) {
  struct Row {
    int Decimals, Shift;
    float Value;
    const char* Text;
  };
  const Row rows[] = {
      {0, 2, 1234, "12.34"},     {0, 0, 850.0f, "850"},     {2, 1, 25.0f, "2.500"},
      {0, 1, -5, "-0.5"},        {0, 2, -32768, "-327.68"}, {2, 1, 1234.5f, "123.450"},
      {0, 2, 1, "0.01"},         {0, -2, 1234, "1234"},     {0, 2, INFINITY, "+Inf"},
      {2, 2, -INFINITY, "-Inf"}, {0, 1, NAN, "Nan"},        {0, 1, -0.0f, "0.0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ScaledText(row.Decimals, row.Shift, row.Value), row.Text)
        << row.Value << " shift " << row.Shift << " decimals " << row.Decimals;
  }
  // The quotient is a float32: 7 / 10 is 0.699999988..., not a tenth.
  EXPECT_EQ(ScaledText(9, 1, 7), "0.6999999881");
  // The quotient, 1e-300, is below the smallest float and becomes zero, and the 302 decimals asked
  // for exceed the length limit, so the zero comes out in the scientific form.
  EXPECT_EQ(ScaledText(2, 300, 1), " 0.000000000E+00");
}

// The width is fixed for finite values: a sign or blank, one digit, the point, nine decimals, 'E',
// the exponent's sign and two digits, 1 + 1 + 1 + 9 + 1 + 1 + 2 = 16. Two exponent digits suffice,
// as floats run only from E-45 to E+38. Negative zero gets the blank.
TEST(ScientificText, SixteenCharacters) {
  struct Row {
    float Value;
    const char* Text;
  };
  const Row rows[] = {
      {1.5f, " 1.500000000E+00"},
      {-2.0f, "-2.000000000E+00"},
      {0.0f, " 0.000000000E+00"},
      {-0.0f, " 0.000000000E+00"},
      {0.1f, " 1.000000015E-01"},
      {12.345f, " 1.234500027E+01"},
      {123456789.0f, " 1.234567920E+08"},
      {1e10f, " 1.000000000E+10"},
      {-1e38f, "-9.999999680E+37"},
      {FloatMax, " 3.402823466E+38"},
      {SmallestSubnormal, " 1.401298464E-45"},
      {std::ldexp(1.0f, -15), " 3.051757813E-05"},  // 3.0517578125: the half rounds up
      {-std::ldexp(1.0f, -15), "-3.051757813E-05"},
  };
  for (const Row& row : rows) EXPECT_EQ(ScientificText(row.Value), row.Text) << row.Value;
  // Non-finite values give up the fixed width and use the same short texts as FixedText.
  EXPECT_EQ(ScientificText(INFINITY), "+Inf");
  EXPECT_EQ(ScientificText(-INFINITY), "-Inf");
  EXPECT_EQ(ScientificText(NAN), "Nan");
}

// Across the float32 range: the text has the fixed shape, its digits are the exact value's to
// ten places (the C library as the oracle, ties aside), and reading it back gives the same float.
TEST(ScientificText, AgreesWithExactDigitsAndReadsBack) {
  int compared = 0;
  // The step is 0x10001, so sample k holds k in both 16-bit halves, the last being 0x7F7F7F7F.
  // Exponents and low mantissa bits thus change together.
  for (uint64_t bits = 0; bits < 0x7F800000u; bits += 65537) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const float value = std::bit_cast<float>(static_cast<uint32_t>(bits) | sign);
      if (value == 0.0f) continue;  // in the table above; the library writes -0
      const std::string text = ScientificText(value);
      ASSERT_EQ(text.size(), 16u) << text;
      // Nine significant digits are enough to identify a float and the text has ten, so reading
      // must return exactly the same value. ParseFloat also has to skip the leading blank of a
      // positive text.
      EXPECT_EQ(ParseFloat(text), value) << text;
      const std::string exact = ExactDigits("%.150E", value);
      // Nine decimals are kept, so the first dropped digit is ten places after the point.
      if (IsTie(exact, exact.find('.') + 10)) continue;
      // The blank in the second format stands where a negative text has its minus sign.
      const std::string expected = ExactDigits(value < 0 ? "%.9E" : " %.9E", value);
      ++compared;
      ASSERT_EQ(text, expected) << "bits " << std::hex << (bits | sign);
    }
  }
  EXPECT_GT(compared, 0);
}

// Blanks, then one sign, then an optional base mark: '$', 'x' or "0x" for hexadecimal, '&' for
// octal, '%' for binary. A marked number is a 32-bit pattern read as signed, so "$FFFFFFFF" is -1
// and its negation 1. Text that does not fit the form or the range gives 0, which a caller cannot
// tell from a real zero; ReadInteger reports the difference.
TEST(ParseInteger, Forms) {
  struct Row {
    const char* Text;
    int32_t Value;
  };
  const Row rows[] = {
      {"42", 42},
      {" -7", -7},
      {"\t+5", 5},
      {" \t 12", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"&17", 15},
      {"%101", 5},
      {"-%11", -3},
      {"4.2", 0},
      {"", 0},
      {"   ", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", 0},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", std::numeric_limits<int32_t>::min()},
      {"-$FFFFFFFF", 1},
      {"$100000000", 0},
      {"$0000000001F", 31},  // leading zeros do not count against the 32 bits
      {"&37777777777", -1},
      {"&40000000000", 0},
      {"%11111111111111", 16383},  // 15 characters
      {"000000000000042", 42},
      {"0000000000000042", 4},  // the 16th character is not read
      {"               42", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"0x", 0},
      {"&", 0},
      {"%", 0},
      {"12 ", 0},
      {"1 2", 0},
      {"--1", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"$1G", 0},
      {"&8", 0},
      {"%2", 0},
      {"1e3", 0},
      {"0012", 12},
      {"0", 0},
      {"-0", 0},
      {"1F", 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ParseInteger(row.Text), row.Value) << '"' << row.Text << '"';
}

// Failed and out-of-range texts give 0, and so do values too small for a float. Non-finite words
// are accepted only in the exact spelling that FixedText and ScientificText write, so "Inf" and
// "nan" fail.
TEST(ParseFloat, Forms) {
  struct Row {
    const char* Text;
    float Value;
  };
  const Row rows[] = {
      {"12.5", 12.5f},
      {"12,5", 12.5f},  // a decimal comma reads like a point
      {"55,5", 55.5f},
      {"-,5", -0.5f},
      {"1,5e1", 15.0f},
      {"1,2,3", 0.0f},
      {"1.2,3", 0.0f},
      {"1.5E+01", 15.0f},
      {"1.5e1", 15.0f},
      {"25e-1", 2.5f},
      {" 1.500000000E+00", 1.5f},
      {"", 0.0f},
      {"  3.25", 3.25f},
      {"\t-2", -2.0f},
      {"+2", 2.0f},
      {"-.5", -0.5f},
      {"5.", 5.0f},
      {"0.1", 0.1f},
      {"3.25 ", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"e5", 0.0f},
      {"1e", 0.0f},
      {"1e+", 0.0f},
      {"1.2.3", 0.0f},
      {"abc", 0.0f},
      {"0x10", 0.0f},
      {"inf", 0.0f},
      {"+Inf", INFINITY},  // the texts written for non-finite values read back as them
      {"-Inf", -INFINITY},
      {" Nan", NAN},
      {"Inf", 0.0f},
      {"NaN", 0.0f},
      {"+Inf ", 0.0f},
      {"nan", 0.0f},
      {"3.4028235e38", FloatMax},
      {"3.40282356e38", FloatMax},  // within half a step of the largest float
      {"3.4028236e38", 0.0f},       // past the halfway point to 2^128: beyond the range
      {"3.5e38", 0.0f},             // beyond the float32 range
      {"-1e39", 0.0f},
      {"1e-45", SmallestSubnormal},
      {"1e-46", 0.0f},
      // Just below the halfway point between 1 + 2^-23 and 1 + 2^-22: rounded once to float32
      // it is the lower; through a double it would tie and go to the even upper one.
      {"1.0000001788139343261718749", 1.0f + std::ldexp(1.0f, -23)},
      {"                              1", 1.0f},   // the 31st character is read
      {"                               1", 0.0f},  // the 32nd is not
      {"1.0000000000000000000000000000009", 1.0f},
  };
  for (const Row& row : rows) {
    const float value = ParseFloat(row.Text);
    // Compares bit patterns because NaN never equals itself as a float, and because a plain
    // comparison would let -0 pass where +0 is expected.
    EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(row.Value))
        << '"' << row.Text << "\" gave " << value;
  }
  EXPECT_TRUE(std::signbit(ParseFloat("-0")));
}

// ReadFloat and ReadInteger return a status beside the value, so a zero that was typed differs
// from a failed reading. Too small a float counts as a number with value 0; too large a one is out
// of range.
TEST(ReadNumbers, TellEmptyTextsNonNumbersAndValuesOutOfRangeApart) {
  using S = NumberStatus;
  struct FloatRow {
    const char* Text;
    S Status;
    float Value;
  };
  const FloatRow floats[] = {
      {"", S::Empty, 0.0f},
      {" \t ", S::Empty, 0.0f},
      {"abc", S::NotANumber, 0.0f},
      {"12,5", S::Number, 12.5f},
      {"3.5e38", S::OutOfRange, 0.0f},
      {"-1e39", S::OutOfRange, 0.0f},
      {"1e99999999999", S::OutOfRange, 0.0f},
      {"1e-46", S::Number, 0.0f},
      {"0.0000000000000000000000000000000000000000000000001", S::Number, 0.0f},
      // read whole, not cut at 31 characters
      {"                                   2", S::Number, 2.0f},
      {"1.0000000000000000000000000000009e1", S::Number, 10.0f},
  };
  for (const FloatRow& row : floats) {
    const FloatReading reading = ReadFloat(row.Text);
    EXPECT_EQ(reading.Status, row.Status) << '"' << row.Text << '"';
    // The value is checked only for a good reading; the zeros in the other rows are placeholders
    // and promise nothing.
    if (row.Status == S::Number) {
      EXPECT_EQ(reading.Value, row.Value) << '"' << row.Text << '"';
    }
  }
  struct IntegerRow {
    const char* Text;
    S Status;
    int64_t Value;
  };
  // The whole text is checked before the size is judged: twenty nines followed by 'x' is not a
  // number, rather than out of range. Plain decimals may use all of int64, but a marked pattern
  // stops at 32 bits, so "$100000000" is out of range.
  const IntegerRow integers[] = {
      {"", S::Empty, 0},
      {"  ", S::Empty, 0},
      {"12.5", S::NotANumber, 0},
      {"-", S::NotANumber, 0},
      {"65536", S::Number, 65536},
      {"-1", S::Number, -1},
      {"$FFFFFFFF", S::Number, 4294967295},  // a pattern's unsigned value
      {"-$10", S::Number, -16},
      {"$100000000", S::OutOfRange, 0},
      {"9223372036854775807", S::Number, INT64_MAX},
      {"-9223372036854775808", S::Number, INT64_MIN},
      {"9223372036854775808", S::OutOfRange, 0},
      {"99999999999999999999x", S::NotANumber, 0},
      {"0000000000000000000000042", S::Number, 42},  // read whole
  };
  for (const IntegerRow& row : integers) {
    const IntegerReading reading = ReadInteger(row.Text);
    EXPECT_EQ(reading.Status, row.Status) << '"' << row.Text << '"';
    if (row.Status == S::Number) {
      EXPECT_EQ(reading.Value, row.Value) << '"' << row.Text << '"';
    }
  }
}

TEST(ParseScaled, MultipliesAtFloat32) {
  // Neither 12.34 nor the products are exact in float32, so the result is rounded before it is
  // compared.
  EXPECT_EQ(std::nearbyint(ParseScaled("12.34", 2)), 1234.0f);
  EXPECT_EQ(ParseScaled("0.35", 1), 3.5f);
  EXPECT_EQ(ParseScaled("1", 0), 1.0f);
  EXPECT_EQ(ParseScaled("1", -4), 1.0f);
  // The multiplication goes ten at a time with a rounding after each step, which can differ in the
  // last bit from one multiplication by 100.
  EXPECT_EQ(ParseScaled("0.1", 2), (0.1f * 10.0f) * 10.0f);
  EXPECT_EQ(ParseScaled("abc", 2), 0.0f);
  // A product beyond the largest float gives 0, not infinity. In the next case -3e38 still fits
  // and only the second step overflows.
  EXPECT_EQ(ParseScaled("3e38", 1), 0.0f);  // leaves the float32 range
  EXPECT_EQ(ParseScaled("-3e37", 2), 0.0f);
  EXPECT_EQ(ParseScaled("3e37", 1), 3e37f * 10.0f);
  // Zero must stay zero for a huge shift; forming the power of ten first would give zero times
  // infinity, a NaN.
  EXPECT_EQ(ParseScaled("0", 1000000), 0.0f);
}

// Keeps the low digits and drops higher ones without notice: 0xABCDEF with 2 gives "EF". A count
// of zero or less gives an empty text.
TEST(HexDigits, LastDigitsPadded) {
  struct Row {
    uint32_t Value;
    int Count;
    const char* Text;
  };
  const Row rows[] = {
      {0x1234, 4, "1234"},     {0xAB, 4, "00AB"}, {0xABCDEF, 2, "EF"}, {0xDEADBEEF, 8, "DEADBEEF"},
      {0xF, 10, "000000000F"}, {5, 0, ""},        {5, -1, ""},         {0x89ABCDEF, 1, "F"}};
  for (const Row& row : rows) EXPECT_EQ(HexDigits(row.Value, row.Count), row.Text);
  // A count of 100 is cut to 31 characters.
  EXPECT_EQ(HexDigits(1, 100).size(), 31u);
}

// Both bytes are written in hexadecimal. The high byte loses its leading zero only up to 9, so
// 0x09 gives "9" but 0x0A gives "0A"; the low byte keeps two digits.
TEST(VersionText, HighByteShortWhenADigit) {
  struct Row {
    uint16_t Word;
    const char* Text;
  };
  const Row rows[] = {{0x0102, "1.02"}, {0x0A05, "0A.05"}, {0x1234, "12.34"}, {0x0109, "1.09"},
                      {0x0910, "9.10"}, {0x1000, "10.00"}, {0x0000, "0.00"},  {0xFFFF, "FF.FF"},
                      {0x09FF, "9.FF"}, {0x0A00, "0A.00"}};
  for (const Row& row : rows) EXPECT_EQ(VersionText(row.Word), row.Text) << std::hex << row.Word;
}

TEST(RangeText, CzechPiecesInWindows1250) {
  // The literal is split before "C" because a hex escape takes every hex digit that follows, and
  // \xB0C would be one character too large for a char.
  EXPECT_EQ(RangeText(-200, 850),
            "-200 a\x9E 850 \xB0"
            "C");
  EXPECT_EQ(RangeText(0, 0),
            "0 a\x9E 0 \xB0"
            "C");
  EXPECT_EQ(RangeText(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
            "-2147483648 a\x9E 2147483647 \xB0"
            "C");
}

TEST(CodeNames, TablesAndMasks) {
  const char* const wiring[8] = {"1x 400 Ohm\xF9",  "1x 4000 Ohm\xF9", "2x 400 Ohm\xF9",
                                 "2x 4000 Ohm\xF9", "2x 20 mA",        "2x 100 mV",
                                 "2x 5 V",          "2x 10 V"};
  const char* const outputs[4] = {"Bez v\xFDstupu", "Rel\xE9 1", "Rel\xE9 2", "Rel\xE9 1 a 2"};
  // The counter is an int, since a uint8_t would wrap from 255 to 0 and never end the loop. Only
  // the low three or two bits choose a name, so the higher bits of a code are ignored.
  for (int code = 0; code < 256; ++code) {
    EXPECT_STREQ(InputWiringName(static_cast<uint8_t>(code)), wiring[code & 7]) << code;
    EXPECT_STREQ(OutputConfigName(static_cast<uint8_t>(code)), outputs[code & 3]) << code;
  }
  // Fixed answers that do not lean on the mask used in the loop: 9 & 7 is 1 and 6 & 3 is 2.
  EXPECT_STREQ(InputWiringName(9), "1x 4000 Ohm\xF9");
  EXPECT_STREQ(OutputConfigName(6), "Rel\xE9 2");
  // The arrays can also be read directly, so their order must match the codes the functions take.
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(InputWiringNames[i], wiring[i]);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(OutputConfigNames[i], outputs[i]);
}

}  // namespace
