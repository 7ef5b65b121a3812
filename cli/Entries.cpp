// The console's entry rules with English messages for `zavix set` and `zavix range`.
#include "cli/Entries.h"

#include <limits>

#include "conversions/EntryLimits.h"

namespace {

template <class T>
std::optional<T> Checked(const Entry<T>& entry, const std::string& text, const EntryRange& range,
                         std::string& error) {
  if (entry.Accepted()) return entry.Value;
  error = entry.Status == NumberStatus::OutOfRange
              ? text + " is beyond " + range.Low + " to " + range.High
              : "\"" + text + "\" is not a number from " + range.Low + " to " + range.High;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> Unsigned16Value(const std::string& text, std::string& error) {
  return Checked(Unsigned16Entry(text), text, Unsigned16Range(), error);
}

std::optional<std::uint8_t> ByteValue(const std::string& text, std::string& error) {
  return Checked(ByteEntry(text), text, ByteRange(), error);
}

std::optional<std::int32_t> WholeValue(const std::string& text, std::string& error) {
  const IntegerReading r = ReadInteger(text);
  if (r.Status == NumberStatus::Number && r.Value >= std::numeric_limits<std::int32_t>::min() &&
      r.Value <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(r.Value);
  error = "\"" + text + "\" is not a whole number";
  return std::nullopt;
}

std::optional<float> RealValue(const std::string& text, std::string& error) {
  return Checked(FloatEntry(text), text, FloatRange(), error);
}

std::optional<std::int16_t> CountsValue(const std::string& text, int format, std::string& error) {
  const std::optional<std::int16_t> counts =
      Checked(DisplayCountsEntry(text, format), text, DisplayCountsRange(format), error);
  if (!counts) error += " at this display format";
  return counts;
}
