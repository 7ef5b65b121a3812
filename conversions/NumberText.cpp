// The console's number texts. The fixed-point and scientific forms work from the float's exact
// binary value, expanded to decimal digits with exact integer arithmetic, so the rounding is the
// console's own (halves away from zero) and no locale or C library formatting takes part.
#include "conversions/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "text/Cp1250Literal.h"

namespace {

// Every float32 is m * 2^e with e >= -149, so 150 digits after the point hold any float exactly.
constexpr int ExactFractionDigits = 150;

// A non-negative integer as 32-bit limbs, least significant first; just the steps the decimal
// expansion needs.
class BigNatural {
 public:
  explicit BigNatural(uint32_t value) : Limbs{value} {}

  void MultiplyBy(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : Limbs) {
      const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) Limbs.push_back(static_cast<uint32_t>(carry));
  }

  void ShiftLeft(int bits) {
    Limbs.insert(Limbs.begin(), static_cast<size_t>(bits / 32), 0u);
    const int rest = bits % 32;
    if (rest == 0) return;
    uint32_t carry = 0;
    for (uint32_t& limb : Limbs) {
      const uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) Limbs.push_back(carry);
  }

  // Only called where the bits shifted out are all zero (the expansion is exact).
  void ShiftRight(int bits) {
    const size_t whole = std::min(Limbs.size(), static_cast<size_t>(bits / 32));
    Limbs.erase(Limbs.begin(), Limbs.begin() + static_cast<std::ptrdiff_t>(whole));
    const int rest = bits % 32;
    if (rest != 0) {
      for (size_t i = 0; i < Limbs.size(); ++i) {
        const uint32_t high = i + 1 < Limbs.size() ? Limbs[i + 1] << (32 - rest) : 0u;
        Limbs[i] = (Limbs[i] >> rest) | high;
      }
    }
    Trim();
  }

  // The decimal digits, most significant first ("0" for zero).
  std::string Decimal() const {
    std::vector<uint32_t> rest = Limbs;
    std::string reversed;
    while (!(rest.empty() || (rest.size() == 1 && rest[0] == 0))) {
      uint64_t remainder = 0;
      for (size_t i = rest.size(); i-- > 0;) {
        const uint64_t current = (remainder << 32) | rest[i];
        rest[i] = static_cast<uint32_t>(current / 1000000000u);
        remainder = current % 1000000000u;
      }
      while (!rest.empty() && rest.back() == 0) rest.pop_back();
      for (int i = 0; i < 9; ++i) {
        reversed.push_back(static_cast<char>('0' + remainder % 10));
        remainder /= 10;
      }
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    if (reversed.empty()) reversed.push_back('0');
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
  }

 private:
  void Trim() {
    while (Limbs.size() > 1 && Limbs.back() == 0) Limbs.pop_back();
    if (Limbs.empty()) Limbs.push_back(0);
  }

  std::vector<uint32_t> Limbs;
};

// The exact decimal expansion of |value| (finite): the integer digits without leading zeros
// ("0" below one) and exactly ExactFractionDigits digits after the point.
struct ExactDecimal {
  std::string Whole;
  std::string Fraction;
};

ExactDecimal Expand(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu;
  const uint32_t biased = bits >> 23;
  const uint32_t fraction = bits & 0x7FFFFFu;
  const uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000u);
  const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;

  // |value| * 10^150 is an integer; its digits are the expansion with the point 150 places in.
  BigNatural scaled(mantissa);
  for (int i = 0; i < ExactFractionDigits / 9; ++i) scaled.MultiplyBy(1000000000u);
  for (int i = 0; i < ExactFractionDigits % 9; ++i) scaled.MultiplyBy(10u);
  if (exponent >= 0) {
    scaled.ShiftLeft(exponent);
  } else {
    scaled.ShiftRight(-exponent);
  }
  std::string digits = scaled.Decimal();
  if (digits.size() < ExactFractionDigits + 1) {
    digits.insert(0, ExactFractionDigits + 1 - digits.size(), '0');
  }
  const size_t wholeLength = digits.size() - ExactFractionDigits;
  return {digits.substr(0, wholeLength), digits.substr(wholeLength)};
}

// Adds one in the last digit of a decimal digit string, growing it when the carry runs out.
void Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

const char* NonFiniteText(float value) {
  if (std::isnan(value)) return NotANumberText;
  if (std::isinf(value)) return std::signbit(value) ? MinusInfinityText : PlusInfinityText;
  return nullptr;
}

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Between the ends, and after the upper one.
constexpr const char* RangeSeparator = " až "_cp1250;
constexpr const char* DegreesCelsius = " °C"_cp1250;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a non-zero number in the form digits[.digits][e[sign]digits] lies below one: the place
// of its first significant digit plus its exponent is negative. Only asked about numbers too
// large or too small for float32, whose exponents are far from the edge of this sum.
bool BelowOne(const std::string& number) {
  const size_t e = std::min(number.find('e'), number.size());
  const std::string_view mantissa(number.data(), e);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  long long place = first < point ? static_cast<long long>(point - first) - 1
                                  : -static_cast<long long>(first - point);
  long long exponent = 0;
  bool negativeExponent = false;
  for (size_t i = e + 1; i < number.size(); ++i) {
    if (number[i] == '-') negativeExponent = true;
    if (IsDecimalDigit(number[i]) && exponent < 100000000)
      exponent = exponent * 10 + (number[i] - '0');
  }
  place += negativeExponent ? -exponent : exponent;
  return place < 0;
}

}  // namespace

std::string IntegerText(int32_t value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string FixedText(int decimals, float value) {
  if (const char* special = NonFiniteText(value)) return special;
  // Past 150 decimals every float's digits are exact zeros, and the text is cut long before.
  const int places = std::clamp(decimals, 0, ExactFractionDigits);
  const ExactDecimal exact = Expand(value);
  std::string digits = exact.Whole + exact.Fraction.substr(0, static_cast<size_t>(places));
  // A first dropped digit of 5 or more rounds the magnitude up: exact halves go away from zero.
  if (places < ExactFractionDigits && exact.Fraction[static_cast<size_t>(places)] >= '5') {
    Increment(digits);
  }
  const size_t wholeLength = digits.size() - static_cast<size_t>(places);
  std::string text = value < 0 ? "-" : "";
  text += digits.substr(0, wholeLength);
  if (places > 0) {
    text += '.';
    text += digits.substr(wholeLength);
  }
  // A longer text could only be cut, and a cut text reads as a fraction of the value.
  if (text.size() > static_cast<size_t>(TextLimit)) return ScientificText(value);
  return text;
}

std::string ScaledText(int decimals, int shift, float value) {
  const int steps = std::max(shift, 0);
  for (int i = 0; i < steps && value != 0.0f && std::isfinite(value); ++i) value = value / 10.0f;
  const long long places = static_cast<long long>(std::max(decimals, 0)) + steps;
  return FixedText(static_cast<int>(std::min<long long>(places, ExactFractionDigits)), value);
}

std::string ScientificText(float value) {
  if (const char* special = NonFiniteText(value)) return special;
  std::string text(1, value < 0 ? '-' : ' ');
  if (value == 0.0f) return text + "0.000000000E+00";

  const ExactDecimal exact = Expand(value);
  const std::string all = exact.Whole + exact.Fraction;
  const size_t first = all.find_first_not_of('0');
  // The decimal exponent of the leading significant digit.
  int exponent = static_cast<int>(exact.Whole.size()) - 1 - static_cast<int>(first);
  std::string significant = all.substr(first, 10);
  significant.append(10 - significant.size(), '0');
  if (first + 10 < all.size() && all[first + 10] >= '5') {
    Increment(significant);
    if (significant.size() > 10) {  // 9.9999999995 became 10.00000000
      significant.resize(10);
      ++exponent;
    }
  }
  text += significant[0];
  text += '.';
  text += significant.substr(1);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;  // at most 45 for a float32
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

IntegerReading ReadInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) return {NumberStatus::Empty};
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';

  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '&') {
    base = 8;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  if (i == text.size()) return {NumberStatus::NotANumber};  // no digits

  // A decimal value must lie in the signed 64-bit range; any other base is a 32-bit pattern.
  const uint64_t limit =
      base != 10 ? 0xFFFFFFFFull : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
  uint64_t value = 0;
  bool tooLarge = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) return {NumberStatus::NotANumber};
    // Once beyond the limit the rest is only checked for being digits.
    if (tooLarge) continue;
    const auto b = static_cast<uint64_t>(base);
    const auto d = static_cast<uint64_t>(digit);
    if (value > (limit - d) / b) {
      tooLarge = true;
      continue;
    }
    value = value * b + d;
  }
  if (tooLarge) return {NumberStatus::OutOfRange};
  // Negating in unsigned arithmetic gives the two's-complement value, -2^63 included.
  const int64_t signedValue = std::bit_cast<int64_t>(negative ? 0u - value : value);
  return {NumberStatus::Number, signedValue, base != 10};
}

int32_t ParseInteger(std::string_view text) {
  const IntegerReading reading =
      ReadInteger(text.substr(0, std::min<size_t>(text.size(), IntegerTextLimit)));
  if (reading.Status != NumberStatus::Number) return 0;
  if (reading.Pattern) {
    return std::bit_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(reading.Value)));
  }
  if (reading.Value < INT32_MIN || reading.Value > INT32_MAX) return 0;
  return static_cast<int32_t>(reading.Value);
}

FloatReading ReadFloat(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) return {NumberStatus::Empty};
  // What the console writes for the non-finite values reads back as them.
  const std::string_view rest = text.substr(i);
  if (rest == PlusInfinityText) return {NumberStatus::Number, INFINITY};
  if (rest == MinusInfinityText) return {NumberStatus::Number, -INFINITY};
  if (rest == NotANumberText) return {NumberStatus::Number, NAN};

  // from_chars takes no "+" before the number and no comma, so the sign is read here and the
  // number is copied with a point for its decimal comma.
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string number;
  size_t digits = 0;
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i, ++digits) number += text[i];
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    number += '.';
    for (++i; i < text.size() && IsDecimalDigit(text[i]); ++i, ++digits) number += text[i];
  }
  if (digits == 0) return {NumberStatus::NotANumber};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    size_t exponentDigits = 0;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i, ++exponentDigits) number += text[i];
    if (exponentDigits == 0) return {NumberStatus::NotANumber};
  }
  if (i != text.size()) return {NumberStatus::NotANumber};  // nothing may follow

  float value = 0.0f;
  const char* first = number.data();
  const char* last = number.data() + number.size();
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  // Out of range: beyond the float32 range is refused; below it the value rounds to 0 anyway.
  if (result.ec == std::errc::result_out_of_range) {
    if (BelowOne(number)) return {NumberStatus::Number, negative ? -0.0f : 0.0f};
    return {NumberStatus::OutOfRange};
  }
  if (result.ec != std::errc() || result.ptr != last) return {NumberStatus::NotANumber};
  if (!std::isfinite(value)) return {NumberStatus::OutOfRange};
  return {NumberStatus::Number, negative ? -value : value};
}

float ParseFloat(std::string_view text) {
  const FloatReading reading = ReadFloat(text.substr(0, std::min<size_t>(text.size(), TextLimit)));
  return reading.Status == NumberStatus::Number ? reading.Value : 0.0f;
}

float ParseScaled(std::string_view text, int shift) {
  float value = ParseFloat(text);
  if (!std::isfinite(value)) return 0.0f;
  for (int i = 0; i < shift && value != 0.0f; ++i) {
    value = value * 10.0f;
    if (!std::isfinite(value)) return 0.0f;  // left the float32 range while scaled
  }
  return value;
}

std::string HexDigits(uint32_t value, int count) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  const int length = std::clamp(count, 0, TextLimit);
  std::string text(static_cast<size_t>(length), '0');
  for (int i = 0; i < length && i < 8; ++i) {
    text[static_cast<size_t>(length - 1 - i)] = Digits[(value >> (4 * i)) & 0xFu];
  }
  return text;
}

std::string VersionText(uint16_t word) {
  const uint32_t major = word >> 8;
  const uint32_t minor = word & 0xFFu;
  return HexDigits(major, major <= 9 ? 1 : 2) + "." + HexDigits(minor, 2);
}

std::string RangeText(int32_t low, int32_t high) {
  return Cut(IntegerText(low) + RangeSeparator + IntegerText(high) + DegreesCelsius, TextLimit);
}

const char* const InputWiringNames[8] = {
    "1x 400 Ohmů"_cp1250,
    "1x 4000 Ohmů"_cp1250,
    "2x 400 Ohmů"_cp1250,
    "2x 4000 Ohmů"_cp1250,
    "2x 20 mA",
    "2x 100 mV",
    "2x 5 V",
    "2x 10 V",
};
const char* const OutputConfigNames[4] = {"Bez výstupu"_cp1250, "Relé 1"_cp1250, "Relé 2"_cp1250,
                                          "Relé 1 a 2"_cp1250};

const char* InputWiringName(uint8_t code) {
  return InputWiringNames[code & 7];
}
const char* OutputConfigName(uint8_t code) {
  return OutputConfigNames[code & 3];
}
