// The ranges of the wire types and the checks that keep an entry within them.
#include "conversions/EntryLimits.h"

#include <cmath>
#include <limits>

#include "conversions/DisplayFormat.h"

namespace {

template <typename T>
Entry<T> Refused(NumberStatus status) {
  return Entry<T>{status, 0};
}

template <typename T>
Entry<T> IntegerWithin(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    return Refused<T>(NumberStatus::OutOfRange);
  return Entry<T>{NumberStatus::Number, static_cast<T>(value)};
}

template <typename T>
Entry<T> IntegerEntry(std::string_view text) {
  const IntegerReading reading = ReadInteger(text);
  if (reading.Status != NumberStatus::Number) return Refused<T>(reading.Status);
  return IntegerWithin<T>(reading.Value);
}

template <typename T>
EntryRange IntegerRange() {
  constexpr int64_t low = std::numeric_limits<T>::min();
  constexpr int64_t high = std::numeric_limits<T>::max();
  return {IntegerText(static_cast<int32_t>(low)), IntegerText(static_cast<int32_t>(high)),
          static_cast<double>(low), static_cast<double>(high)};
}

// The scientific text without the blank the form keeps for a sign.
std::string Unpadded(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

Entry<int16_t> DisplayCountsEntry(std::string_view text, int format) {
  const FloatReading reading = ReadFloat(text);
  if (reading.Status != NumberStatus::Number) return Refused<int16_t>(reading.Status);
  return DisplayCountsFromValue(reading.Value, format);
}

Entry<int16_t> DisplayCountsFromValue(float shown, int format) {
  const float counts = std::nearbyint(MultiplyByTen(shown, format));
  // A not-a-number fails both comparisons, so it is refused with the infinities.
  if (!(counts >= -32768.0f && counts <= 32767.0f))
    return Refused<int16_t>(NumberStatus::OutOfRange);
  return Entry<int16_t>{NumberStatus::Number, static_cast<int16_t>(counts)};
}

EntryRange DisplayCountsRange(int format) {
  return {CountsText(std::numeric_limits<int16_t>::min(), format),
          CountsText(std::numeric_limits<int16_t>::max(), format),
          static_cast<double>(CountsToShownValue(std::numeric_limits<int16_t>::min(), format)),
          static_cast<double>(CountsToShownValue(std::numeric_limits<int16_t>::max(), format))};
}

Entry<uint16_t> Unsigned16Entry(std::string_view text) {
  return IntegerEntry<uint16_t>(text);
}

Entry<uint16_t> Unsigned16FromValue(int64_t value) {
  return IntegerWithin<uint16_t>(value);
}

EntryRange Unsigned16Range() {
  return IntegerRange<uint16_t>();
}

Entry<uint8_t> ByteEntry(std::string_view text) {
  return IntegerEntry<uint8_t>(text);
}

Entry<uint8_t> ByteFromValue(int64_t value) {
  return IntegerWithin<uint8_t>(value);
}

EntryRange ByteRange() {
  return IntegerRange<uint8_t>();
}

Entry<float> FloatEntry(std::string_view text) {
  const FloatReading reading = ReadFloat(text);
  if (reading.Status != NumberStatus::Number) return Refused<float>(reading.Status);
  return Entry<float>{NumberStatus::Number, reading.Value};
}

EntryRange FloatRange() {
  constexpr float high = std::numeric_limits<float>::max();
  return {Unpadded(ScientificText(-high)), Unpadded(ScientificText(high)),
          static_cast<double>(-high), static_cast<double>(high)};
}
