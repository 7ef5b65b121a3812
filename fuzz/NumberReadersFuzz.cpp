// The number readers on arbitrary text, each against a reference written independently from its
// documented rules: the grammar as a regular expression, the value from the C library's
// conversions in the "C" locale. The whole-text readers (with their statuses), the field readers
// (cut to the field's length, 0 for anything but a number), and the entries that must fit their
// wire type.
// GCC 12 with the sanitizers warns of an uninitialised member inside <regex>'s own state
// machine, a false alarm in the library's code that this file only instantiates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "conversions/EntryLimits.h"
#include "conversions/NumberText.h"
#include "fuzz/FuzzCheck.h"

namespace {

int DigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool OnlyBlanks(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// Blanks and tabs, a sign, a base prefix, digits of that base, nothing after. A decimal value in
// the signed 64-bit range; any other base a pattern of at most 32 bits, negated after a "-".
IntegerReading ReferenceReadInteger(const std::string& text) {
  if (OnlyBlanks(text)) return {NumberStatus::Empty};
  static const std::regex grammar(R"(^[ \t]*([+-]?)(\$|0[xX]|[xX]|&|%)?([0-9A-Za-z]+)$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, grammar)) return {NumberStatus::NotANumber};
  const std::string prefix = parts[2].str();
  const int base = prefix.empty() ? 10 : prefix == "&" ? 8 : prefix == "%" ? 2 : 16;
  const std::string digits = parts[3].str();
  for (char c : digits) {
    if (DigitOf(c) >= base) return {NumberStatus::NotANumber};
  }
  const bool negative = parts[1].str() == "-";
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
  const unsigned long long limit = base != 10 ? 0xFFFFFFFFull
                                   : negative ? 0x8000000000000000ull
                                              : 0x7FFFFFFFFFFFFFFFull;
  if (errno == ERANGE || value > limit) return {NumberStatus::OutOfRange};
  const unsigned long long pattern = negative ? 0ull - value : value;
  int64_t signedValue;
  std::memcpy(&signedValue, &pattern, sizeof signedValue);
  return {NumberStatus::Number, signedValue, base != 10};
}

// The first 15 characters; a decimal value in the signed 32-bit range, a pattern as 32 bits.
int32_t ReferenceInteger(const std::string& text) {
  const IntegerReading r = ReferenceReadInteger(text.substr(0, IntegerTextLimit));
  if (r.Status != NumberStatus::Number) return 0;
  if (r.Pattern) {
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(r.Value));
    int32_t result;
    std::memcpy(&result, &low, sizeof result);
    return result;
  }
  return r.Value < INT32_MIN || r.Value > INT32_MAX ? 0 : static_cast<int32_t>(r.Value);
}

// Blanks and tabs, then the three texts written for the non-finite values, or a sign, digits
// with one optional point or comma (at least one digit), an optional exponent; rounded once to
// float32; beyond the float32 range OutOfRange.
FloatReading ReferenceReadFloat(const std::string& text) {
  if (OnlyBlanks(text)) return {NumberStatus::Empty};
  const std::string rest = text.substr(text.find_first_not_of(" \t"));
  if (rest == "+Inf") return {NumberStatus::Number, INFINITY};
  if (rest == "-Inf") return {NumberStatus::Number, -INFINITY};
  if (rest == "Nan") return {NumberStatus::Number, NAN};
  static const std::regex grammar(R"(^([+-]?)([0-9]*)(?:[.,]([0-9]*))?((?:[eE][+-]?[0-9]+)?)$)");
  std::smatch parts;
  if (!std::regex_match(rest, parts, grammar) || parts[2].length() + parts[3].length() == 0)
    return {NumberStatus::NotANumber};
  const std::string number =
      parts[1].str() + parts[2].str() + "." + parts[3].str() + parts[4].str();
  const float value = std::strtof(number.c_str(), nullptr);
  if (!std::isfinite(value)) return {NumberStatus::OutOfRange};
  return {NumberStatus::Number, value};
}

float ReferenceFloat(const std::string& text) {
  const FloatReading r = ReferenceReadFloat(text.substr(0, TextLimit));
  return r.Status == NumberStatus::Number ? r.Value : 0.0f;
}

bool SameFloat(float a, float b) {
  // A zero's sign is not part of the rules (an underflow reads as 0.0 either way).
  if (a == 0.0f && b == 0.0f) return true;
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const IntegerReading whole = ReadInteger(text);
  const IntegerReading expectedWhole = ReferenceReadInteger(text);
  FUZZ_CHECK(whole.Status == expectedWhole.Status &&
                 (whole.Status != NumberStatus::Number ||
                  (whole.Value == expectedWhole.Value && whole.Pattern == expectedWhole.Pattern)),
             "ReadInteger(\"%s\") = status %d value %lld, expected status %d value %lld",
             text.c_str(), static_cast<int>(whole.Status), static_cast<long long>(whole.Value),
             static_cast<int>(expectedWhole.Status), static_cast<long long>(expectedWhole.Value));

  const int32_t integer = ParseInteger(text);
  const int32_t expectedInteger = ReferenceInteger(text);
  FUZZ_CHECK(integer == expectedInteger, "ParseInteger(\"%s\") = %d, expected %d", text.c_str(),
             integer, expectedInteger);

  const FloatReading wholeReal = ReadFloat(text);
  const FloatReading expectedWholeReal = ReferenceReadFloat(text);
  FUZZ_CHECK(wholeReal.Status == expectedWholeReal.Status &&
                 (wholeReal.Status != NumberStatus::Number ||
                  SameFloat(wholeReal.Value, expectedWholeReal.Value)),
             "ReadFloat(\"%s\") = status %d value %a, expected status %d value %a", text.c_str(),
             static_cast<int>(wholeReal.Status), wholeReal.Value,
             static_cast<int>(expectedWholeReal.Status), expectedWholeReal.Value);

  const float real = ParseFloat(text);
  const float expectedReal = ReferenceFloat(text);
  FUZZ_CHECK(SameFloat(real, expectedReal), "ParseFloat(\"%s\") = %a, expected %a", text.c_str(),
             real, expectedReal);

  // Scaling by powers of ten: shift 0 is the plain reading of a finite value; any shift gives a
  // finite value of the same sign.
  FUZZ_CHECK(SameFloat(ParseScaled(text, 0), std::isfinite(real) ? real : 0.0f),
             "ParseScaled(\"%s\", 0) is not the plain reading", text.c_str());
  for (int shift = 1; shift <= 4; ++shift) {
    const float scaled = ParseScaled(text, shift);
    FUZZ_CHECK(std::isfinite(scaled), "ParseScaled(\"%s\", %d) is not finite", text.c_str(), shift);
    FUZZ_CHECK(scaled == 0.0f || std::signbit(scaled) == std::signbit(real),
               "ParseScaled(\"%s\", %d) changed the sign", text.c_str(), shift);
  }

  // Integer entries: taken exactly when the text is an integer within the wire type's range.
  const auto expectInteger = [&](auto entry, int64_t high, const char* what) {
    const bool fits = expectedWhole.Status == NumberStatus::Number && expectedWhole.Value >= 0 &&
                      expectedWhole.Value <= high;
    FUZZ_CHECK(entry.Accepted() == fits && (!fits || entry.Value == expectedWhole.Value),
               "%s(\"%s\") took %d as %lld", what, text.c_str(), entry.Accepted(),
               static_cast<long long>(entry.Value));
  };
  expectInteger(Unsigned16Entry(text), 65535, "Unsigned16Entry");
  expectInteger(ByteEntry(text), 255, "ByteEntry");

  // Float entries: every number the reader takes, the non-finite texts included.
  const Entry<float> floatEntry = FloatEntry(text);
  FUZZ_CHECK(floatEntry.Accepted() == (expectedWholeReal.Status == NumberStatus::Number) &&
                 (!floatEntry.Accepted() || SameFloat(floatEntry.Value, expectedWholeReal.Value)),
             "FloatEntry(\"%s\") took %d as %a", text.c_str(), floatEntry.Accepted(),
             floatEntry.Value);

  // Display counts: a taken entry is the typed value in counts, rounded, and shown again it is
  // taken as the same counts; a refused number lies beyond what 16 bits carry.
  for (int format = 0; format <= 2; ++format) {
    const Entry<int16_t> counts = DisplayCountsEntry(text, format);
    const bool number =
        expectedWholeReal.Status == NumberStatus::Number && std::isfinite(expectedWholeReal.Value);
    const long double typed =
        number ? static_cast<long double>(expectedWholeReal.Value) * std::pow(10.0L, format) : 0;
    // Float32 steps of the scaling: a relative error of a few units in the last place.
    const long double slack = 0.5L + std::fabs(typed) * 1e-6L;
    if (counts.Accepted()) {
      FUZZ_CHECK(number && std::fabs(typed - counts.Value) <= slack,
                 "DisplayCountsEntry(\"%s\", %d) took %d counts", text.c_str(), format,
                 counts.Value);
      const std::string shown = ScaledText(0, format, static_cast<float>(counts.Value));
      const Entry<int16_t> again = DisplayCountsEntry(shown, format);
      FUZZ_CHECK(again.Accepted() && again.Value == counts.Value,
                 "counts %d shown \"%s\" with format %d are taken as %d", counts.Value,
                 shown.c_str(), format, again.Value);
    } else if (number) {
      FUZZ_CHECK(counts.Status == NumberStatus::OutOfRange && std::fabs(typed) >= 32767.5L - slack,
                 "DisplayCountsEntry(\"%s\", %d) refused %Lg counts", text.c_str(), format, typed);
    }
  }
  return 0;
}
