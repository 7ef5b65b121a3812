// The number readers on arbitrary text, each against a reference written independently from its
// documented rules: the grammar as a regular expression, the value from the C library's
// conversions in the "C" locale.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "conversions/NumberText.h"
#include "fuzz/FuzzCheck.h"

namespace {

int DigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Blanks and tabs, a sign, a base prefix, digits of that base; decimal in the signed 32-bit
// range, other bases a 32-bit pattern that a "-" negates.
int32_t ReferenceInteger(std::string text) {
  text = text.substr(0, IntegerTextLimit);
  static const std::regex grammar(R"(^[ \t]*([+-]?)(\$|0[xX]|[xX]|&|%)?([0-9A-Za-z]+)$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, grammar)) return 0;
  const std::string prefix = parts[2].str();
  const int base = prefix.empty() ? 10 : prefix == "&" ? 8 : prefix == "%" ? 2 : 16;
  const std::string digits = parts[3].str();
  for (char c : digits) {
    if (DigitOf(c) >= base) return 0;
  }
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
  if (errno == ERANGE) return 0;
  const bool negative = parts[1].str() == "-";
  if (base == 10) {
    if (value > (negative ? 2147483648ull : 2147483647ull)) return 0;
    return static_cast<int32_t>(negative ? -static_cast<long long>(value)
                                         : static_cast<long long>(value));
  }
  if (value > 0xFFFFFFFFull) return 0;
  const uint32_t pattern = negative ? 0u - static_cast<uint32_t>(value)
                                    : static_cast<uint32_t>(value);
  int32_t result;
  std::memcpy(&result, &pattern, sizeof result);
  return result;
}

// Blanks and tabs, a sign, digits with one optional point (at least one digit), an optional
// exponent; rounded once to float32; beyond the float32 range 0.0.
float ReferenceFloat(std::string text) {
  text = text.substr(0, TextLimit);
  static const std::regex grammar(R"(^[ \t]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, grammar)) return 0.0f;
  const std::string number = parts[1].str();
  const float value = std::strtof(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0f;
}

bool SameFloat(float a, float b) {
  // A zero's sign is not part of the rules (an underflow reads as 0.0 either way).
  if (a == 0.0f && b == 0.0f) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const int32_t integer = ParseInteger(text);
  const int32_t expectedInteger = ReferenceInteger(text);
  FUZZ_CHECK(integer == expectedInteger, "ParseInteger(\"%s\") = %d, expected %d", text.c_str(),
             integer, expectedInteger);

  const float real = ParseFloat(text);
  const float expectedReal = ReferenceFloat(text);
  FUZZ_CHECK(SameFloat(real, expectedReal), "ParseFloat(\"%s\") = %a, expected %a", text.c_str(),
             real, expectedReal);

  // Scaling by powers of ten: shift 0 is the plain reading; any shift stays finite.
  FUZZ_CHECK(SameFloat(ParseScaled(text, 0), real), "ParseScaled(\"%s\", 0) != ParseFloat",
             text.c_str());
  for (int shift = 1; shift <= 4; ++shift) {
    const float scaled = ParseScaled(text, shift);
    FUZZ_CHECK(std::isfinite(scaled), "ParseScaled(\"%s\", %d) is not finite", text.c_str(),
               shift);
    FUZZ_CHECK(real == 0.0f || scaled == 0.0f || std::signbit(scaled) == std::signbit(real),
               "ParseScaled(\"%s\", %d) changed the sign", text.c_str(), shift);
  }
  return 0;
}
