// The number writers and readers together: what the console shows, read back, is what it
// showed. Input: a float's four bytes (their first two also display counts), then the number
// of decimals and a display format (the scale shift).
#include <cmath>
#include <cstring>
#include <string>

#include "conversions/DisplayFormat.h"
#include "conversions/NumberText.h"
#include "fuzz/FuzzCheck.h"

namespace {

uint32_t BitsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Shown again as it was shown, but for a negative value that rounded to zero ("-0.00"), which
// reads back as zero and is shown "0.00".
bool ShownAgain(const std::string& shown, const std::string& again, const std::string& zero) {
  return again == shown || (again == zero && shown == "-" + zero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  const int decimals = size > 4 ? data[4] % 12 : 2;
  const int shift = size > 5 ? data[5] % 5 : 0;

  // Integers: every 32-bit value reads back from its decimal text.
  int32_t integer;
  std::memcpy(&integer, data, sizeof integer);
  FUZZ_CHECK(ParseInteger(IntegerText(integer)) == integer, "IntegerText(%d) = \"%s\"", integer,
             IntegerText(integer).c_str());

  // The scientific form carries ten significant digits, more than any float needs: a finite
  // value reads back bit for bit (zero's sign aside).
  const std::string scientific = ScientificText(value);
  const float back = ParseFloat(scientific);
  if (std::isfinite(value)) {
    FUZZ_CHECK(scientific.size() == 16, "ScientificText(%a) = \"%s\"", value, scientific.c_str());
    FUZZ_CHECK(value == 0.0f ? back == 0.0f : BitsOf(back) == BitsOf(value),
               "ScientificText(%a) = \"%s\" reads back as %a", value, scientific.c_str(), back);
  } else {
    // "+Inf", "-Inf" and "Nan" read back as the values they name.
    FUZZ_CHECK(std::isnan(value) ? std::isnan(back) : back == value, "\"%s\" reads back as %a",
               scientific.c_str(), back);
  }

  // The fixed form is rounded, so reading it back gives the float nearest the text; shown again,
  // that float gives the same text (a negative value that rounds to zero, "-0.00", reads back
  // as zero and is shown "0.00"). What would be longer than a field holds is written in the
  // scientific form, which reads back exactly.
  const std::string fixed = FixedText(decimals, value);
  FUZZ_CHECK(fixed.size() <= static_cast<size_t>(TextLimit), "FixedText(%d, %a) = \"%s\"", decimals,
             value, fixed.c_str());
  if (std::isfinite(value) && fixed.find('E') != std::string::npos) {
    FUZZ_CHECK(ParseFloat(fixed) == value, "FixedText(%d, %a) = \"%s\" reads back as %a", decimals,
               value, fixed.c_str(), ParseFloat(fixed));
  } else if (std::isfinite(value)) {
    const float read = ParseFloat(fixed);
    FUZZ_CHECK(ShownAgain(fixed, FixedText(decimals, read), FixedText(decimals, 0.0f)),
               "FixedText(%d, %a) = \"%s\", read back %a shows \"%s\"", decimals, value,
               fixed.c_str(), read, FixedText(decimals, read).c_str());
    const long double error = std::fabs(static_cast<long double>(read) - value);
    const long double bound =
        0.5L * std::pow(10.0L, -decimals) + std::fabs(std::nextafter(read, INFINITY) - read);
    FUZZ_CHECK(error <= bound, "FixedText(%d, %a) = \"%s\" reads back %a, off by %Lg", decimals,
               value, fixed.c_str(), read, error);
  }

  // Display counts are shown in the scaled form with the format's decimals and read back with
  // the same shift and rounded: every count of every format comes back.
  int16_t counts;
  std::memcpy(&counts, data, sizeof counts);
  const std::string shown = ScaledText(0, shift, static_cast<float>(counts));
  const int16_t countsBack = RoundToInt16(ParseScaled(shown, shift));
  FUZZ_CHECK(countsBack == counts, "counts %d with format %d shown \"%s\" read back as %d", counts,
             shift, shown.c_str(), countsBack);
  return 0;
}
