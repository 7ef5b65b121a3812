// Display-format rules A to D, every floating-point step at float32.
#include "conversions/DisplayFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "conversions/NumberText.h"

float DivideByTen(float value, int times) {
  for (int i = 0; i < times; ++i) {
    value = value / 10.0f;
    // Zero, infinities and NaN stay as they are; a large code then costs nothing.
    if (value == 0.0f || !std::isfinite(value)) break;
  }
  return value;
}

float MultiplyByTen(float value, int times) {
  for (int i = 0; i < times; ++i) {
    value = value * 10.0f;
    if (value == 0.0f || !std::isfinite(value)) break;
  }
  return value;
}

float CountsToShownValue(DisplayCounts counts, int format) {
  return DivideByTen(static_cast<float>(counts), format);
}

std::string CountsText(DisplayCounts counts, int format) {
  return ScaledText(0, format, static_cast<float>(counts));
}

float ComputedToShownValue(float value, int format) {
  return DivideByTen(value, format);
}

std::string ComputedValueText(float value, int format) {
  return ScaledText(2, format, value);
}

DisplayCounts TextToDisplayCounts(std::string_view text, int format) {
  return RoundToInt16(ParseScaled(text, format));
}

int16_t RoundToInt16(float value) {
  if (!std::isfinite(value)) return 0;
  // From 2^39 up a float is a multiple of 2^16, so its low 16 bits are 0; below that the rounded
  // value converts to 64 bits exactly.
  const float rounded = std::nearbyint(value);
  if (std::fabs(rounded) >= 549755813888.0f) return 0;  // 2^39
  const auto whole = static_cast<int64_t>(rounded);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

int32_t RoundToNearestEven(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::nearbyint(value);
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (rounded < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

float FormatScaleFactor(int oldFormat, int newFormat) {
  const long long change = static_cast<long long>(newFormat) - oldFormat;
  if (change >= -2 && change <= 2) return FormatScaleFactors[change + 2];
  // Beyond the table: the float32 nearest to 10^change, the rule the table's entries follow.
  // Exponents below -46 all round to 0 and above 38 would overflow, so they are held there.
  const long long exponent = change < -46 ? -46 : (change > 38 ? 38 : change);
  char text[8] = "1e";
  auto [end, ec] = std::to_chars(text + 2, text + sizeof text - 1, exponent);
  float factor = 1.0f;
  if (ec == std::errc()) {
    auto result = std::from_chars(text, end, factor);
    if (result.ec != std::errc()) factor = 0.0f;  // 1e-46 lies below the float32 range
  }
  return factor;
}

float RescaleForFormat(float value, int oldFormat, int newFormat) {
  return value * FormatScaleFactor(oldFormat, newFormat);
}
