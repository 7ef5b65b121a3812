// Checked entries for `zavix set` and `zavix range`.
#include "cli/Entries.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "conversions/DisplayFormat.h"

std::optional<std::int64_t> WholeEntry(const std::string& text, std::int64_t min,
                                       std::int64_t max, std::string& error) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (begin != end && (*begin == '-' || *begin == '+')) negative = *begin++ == '-';
  int base = 10;
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  std::uint64_t magnitude = 0;
  auto [at, ec] = std::from_chars(begin, end, magnitude, base);
  const std::string range = std::to_string(min) + ".." + std::to_string(max);
  if (begin == end || ec == std::errc::invalid_argument || at != end) {
    error = "\"" + text + "\" is not a whole number";
    return std::nullopt;
  }
  const bool tooLarge = ec == std::errc::result_out_of_range || magnitude > (1ull << 62);
  const std::int64_t value =
      tooLarge ? 0 : (negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));
  if (tooLarge || value < min || value > max) {
    error = text + " is beyond " + range;
    return std::nullopt;
  }
  return value;
}

std::optional<float> RealEntry(const std::string& text, std::string& error) {
  std::string plain = text;
  for (char& c : plain)
    if (c == ',') c = '.';
  float value = 0.0f;
  const char* begin = plain.data();
  if (!plain.empty() && plain[0] == '+') ++begin;
  auto [at, ec] = std::from_chars(begin, plain.data() + plain.size(), value,
                                  std::chars_format::general);
  if (plain.empty() || ec == std::errc::invalid_argument || at != plain.data() + plain.size()) {
    error = "\"" + text + "\" is not a number";
    return std::nullopt;
  }
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
    error = text + " is beyond the range of a float32";
    return std::nullopt;
  }
  return value;
}

std::optional<std::int16_t> CountsEntry(const std::string& text, int format, std::string& error) {
  const std::optional<float> value = RealEntry(text, error);
  if (!value) return std::nullopt;
  const float scaled = MultiplyByTen(*value, format);
  // Ties to even, as the console rounds; the bounds are the halves beyond the 16-bit range.
  // -32768.5 rounds to -32768 and 32767.5 to 32768 (ties to even), so the half-open span holds
  // exactly the values that round into 16 bits.
  if (!(scaled >= -32768.5f && scaled < 32767.5f)) {
    error = text + " is beyond what the converter holds at this display format (" +
            CountsText(-32768, format) + " to " + CountsText(32767, format) + ")";
    return std::nullopt;
  }
  return RoundToInt16(scaled);
}
