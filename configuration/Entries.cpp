// The shared entry rules with English messages, for documents, `zavix set` and `zavix range`.
#include "configuration/Entries.h"

#include <limits>

namespace {

// Turns a reading into a value or a refusal. Acceptance is decided by the entry alone; low and
// high are only text for the message, so they must name the same bounds the entry was read with.
// With "0" and "255", an out-of-range 300 gives "300 is beyond 0 to 255", while other refused text
// is quoted. On success error stays untouched.
template <class T>
std::optional<T> Checked(const Entry<T>& entry, const std::string& text, const std::string& low,
                         const std::string& high, std::string& error) {
  if (entry.Accepted()) return entry.Value;
  error = entry.Status == NumberStatus::OutOfRange
              ? text + " is beyond " + low + " to " + high
              : "\"" + text + "\" is not a whole number from " + low + " to " + high;
  return std::nullopt;
}

template <class T>
std::optional<T> Checked(const Entry<T>& entry, const std::string& text, const EntryRange& range,
                         std::string& error) {
  return Checked(entry, text, range.Low, range.High, error);
}

}  // namespace

std::string FormatName(int format) {
  // A null name means the code has none; the fallback then prints the signed number as it was
  // passed in.
  const char* name = DisplayFormatChoices.NameOf(static_cast<unsigned>(format));
  return name != nullptr ? std::string(name) : "format " + std::to_string(format);
}

std::optional<std::uint16_t> Unsigned16Value(const std::string& text, std::string& error) {
  return Checked(Unsigned16Entry(text), text, Unsigned16Range(), error);
}

std::optional<std::uint8_t> ByteValue(const std::string& text, std::string& error) {
  return Checked(ByteEntry(text), text, ByteRange(), error);
}

std::optional<std::int32_t> WholeValue(const std::string& text, std::string& error) {
  const IntegerReading r = ReadInteger(text);
  // The status is tested first, so the value counts only when a number was read. Both limits are
  // included: 2147483647 passes and 2147483648 is refused with the same message as text that is no
  // number.
  if (r.Status == NumberStatus::Number && r.Value >= std::numeric_limits<std::int32_t>::min() &&
      r.Value <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(r.Value);
  error = "\"" + text + "\" is not a whole number";
  return std::nullopt;
}

std::optional<float> RealValue(const std::string& text, std::string& error) {
  const Entry<float> entry = FiniteFloatEntry(text);
  if (entry.Accepted()) return entry.Value;
  const EntryRange range = FloatRange();
  error = entry.Status == NumberStatus::OutOfRange
              ? text + " is not a finite number from " + range.Low + " to " + range.High
              : "\"" + text + "\" is not a number (write it as 18.52, 18,52 or 1.852e1)";
  return std::nullopt;
}

std::optional<std::int16_t> CountsValue(const std::string& text, int format, std::string& error) {
  const EntryRange range = DisplayCountsRange(format);
  const Entry<std::int16_t> entry = DisplayCountsEntry(text, format);
  // Out of range is tested before the general refusal, because Accepted() is false for both and
  // the messages differ.
  if (entry.Status == NumberStatus::OutOfRange) {
    error = text + " is beyond the display's " + range.Low + " to " + range.High + " at format " +
            FormatName(format);
    return std::nullopt;
  }
  if (!entry.Accepted()) {
    error = "\"" + text + "\" is not a number; the display shows " + range.Low + " to " +
            range.High + " at format " + FormatName(format);
    return std::nullopt;
  }
  // Reached only by text already accepted as a number within the display's range, so fineness is
  // the one reason left to refuse it. Testing it before returning keeps a value with too many
  // digits from being passed on as counts.
  if (IsFinerThanDisplay(text, format)) {
    error = text + " is finer than the display's resolution " + DisplayResolutionText(format) +
            " at format " + FormatName(format);
    return std::nullopt;
  }
  return entry.Value;
}

std::optional<std::uint8_t> ChoiceValue(const std::string& text, const SettingChoices& choices,
                                        std::string& error) {
  const Entry<std::uint8_t> entry = ChoiceEntry(text, choices);
  if (entry.Accepted()) return entry.Value;
  error = "\"" + text + "\" is none of " + choices.Listed() + " (a name or its code)";
  return std::nullopt;
}

std::optional<std::uint8_t> DegreeValue(const std::string& text, std::string& error) {
  // The bounds here only feed the message, since LinDegreeEntry does the judging; a changed lower
  // limit there needs the "0" changed too.
  return Checked(LinDegreeEntry(text), text, "0", std::to_string(int{MaxLinDegree}), error);
}
