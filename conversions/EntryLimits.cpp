// The ranges of the wire types and the checks that keep an entry within them.
#include "conversions/EntryLimits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "conversions/DisplayFormat.h"
#include "conversions/SensorCatalogue.h"

namespace {

template <typename T>
Entry<T> Refused(NumberStatus status) {
  return Entry<T>{status, 0};
}

// The comparison is signed 64-bit for the unsigned 8-bit and 16-bit types used here, so -1 is
// refused instead of wrapping to 255 or 65535, and the narrowing cast runs only on a value that
// fits.
template <typename T>
Entry<T> IntegerWithin(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    return Refused<T>(NumberStatus::OutOfRange);
  return Entry<T>{NumberStatus::Number, static_cast<T>(value)};
}

template <typename T>
Entry<T> IntegerEntry(std::string_view text) {
  const IntegerReading reading = ReadInteger(text);
  // ReadInteger's own status is passed on, so an empty entry, a text that is no number and one
  // beyond 64 bits stay distinct for the message.
  if (reading.Status != NumberStatus::Number) return Refused<T>(reading.Status);
  return IntegerWithin<T>(reading.Value);
}

template <typename T>
EntryRange IntegerRange() {
  // The ends pass through int32_t to become text, so this holds only for types whose whole range
  // fits there; uint32_t would print a wrong upper end.
  constexpr int64_t low = std::numeric_limits<T>::min();
  constexpr int64_t high = std::numeric_limits<T>::max();
  return {IntegerText(static_cast<int32_t>(low)), IntegerText(static_cast<int32_t>(high)),
          static_cast<double>(low), static_cast<double>(high)};
}

// The scientific text without the blank the form keeps for a sign.
std::string Unpadded(std::string text) {
  // ScientificText starts with a blank or a minus; only the blank goes, so the low end keeps its
  // sign.
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

Entry<int16_t> DisplayCountsEntry(std::string_view text, int format) {
  const FloatReading reading = ReadFloat(text);
  // "+Inf" and "Nan" read as numbers and get past this test; DisplayCountsFromValue refuses them.
  // Digits finer than the format are rounded here, not refused: 60.25 with format 1 gives 602.5
  // and then 602. IsFinerThanDisplay is the separate check for that.
  if (reading.Status != NumberStatus::Number) return Refused<int16_t>(reading.Status);
  return DisplayCountsFromValue(reading.Value, format);
}

Entry<int16_t> DisplayCountsFromValue(float shown, int format) {
  // Rounding comes before the range test, so with format 0 an entry of 32767.4 is accepted as
  // 32767, while 32767.5 goes to 32768 and is refused. The test must stay ahead of the cast, which
  // is undefined for a float outside the 16-bit range.
  const float counts = std::nearbyint(MultiplyByTen(shown, format));
  // A not-a-number fails both comparisons, so it is refused with the infinities.
  if (!(counts >= -32768.0f && counts <= 32767.0f))
    return Refused<int16_t>(NumberStatus::OutOfRange);
  return Entry<int16_t>{NumberStatus::Number, static_cast<int16_t>(counts)};
}

EntryRange DisplayCountsRange(int format) {
  // The numeric ends are float32 results widened to double: with format 1 HighValue is about
  // 3276.69995, slightly below the 3276.7 of its text.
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
  // The low end is -max, because numeric_limits<float>::min() is the smallest positive normal
  // value, not the most negative one.
  constexpr float high = std::numeric_limits<float>::max();
  return {Unpadded(ScientificText(-high)), Unpadded(ScientificText(high)),
          static_cast<double>(-high), static_cast<double>(high)};
}

int EntryDecimals(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  int fraction = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    // Zeros wait in run and count only once a non-zero digit follows: "60.20" ends with fraction 1
    // and a pending zero, "0.05" with fraction 2.
    int run = 0;  // digits since the last non-zero one
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      ++run;
      if (text[i] != '0') {
        fraction += run;
        run = 0;
      }
    }
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The cap keeps a long exponent from overflowing while its remaining digits are still
    // consumed.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // A positive exponent moves the point right and removes decimals: "6.025e1" gives 3 - 1 = 2,
  // "1e-3" gives 0 + 3 = 3, and "1e3" gives -3, returned as 0.
  const long decimals = fraction - exponent;
  return decimals > 0 ? static_cast<int>(std::min(decimals, 100000L)) : 0;
}

bool IsFinerThanDisplay(std::string_view text, int format) {
  // A negative format counts as 0 decimals, as it does in MultiplyByTen.
  return EntryDecimals(text) > (format > 0 ? format : 0);
}

std::string DisplayResolutionText(int format) {
  return CountsText(1, format);
}

bool IsFiniteSetting(float value) {
  return std::isfinite(value);
}

Entry<float> FiniteFloatEntry(std::string_view text) {
  const Entry<float> entry = FloatEntry(text);
  // FloatEntry accepts the texts for infinities and NaN, so they have to be turned away here.
  if (entry.Accepted() && !IsFiniteSetting(entry.Value))
    return Refused<float>(NumberStatus::OutOfRange);
  return entry;
}

namespace {

constexpr SettingChoice MeasureModeItems[] = {{0, "Dif"}, {1, "In1"}, {2, "In2"}, {3, "1A2"}};
constexpr SettingChoice DisplayModeItems[] = {{0, "Dif"}, {1, "In1"}, {2, "In2"}};
constexpr SettingChoice DisplayFormatItems[] = {{0, "000"}, {1, "00.0"}, {2, "0.00"}};
constexpr SettingChoice RelayModeItems[] = {{0, "hysteresis"}, {1, "window"}};
constexpr SettingChoice ParamLockItems[] = {{0, "open"}, {1, "locked"}};

// Equal only when both texts end together, so "In" does not match "In1". The unsigned char casts
// matter because tolower is undefined for negative char values other than EOF.
bool SameName(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

// Each count is written by hand and must equal its array's length, since the lookups walk Items up
// to Count.
const SettingChoices MeasureModeChoices{MeasureModeItems, 4};
const SettingChoices DisplayModeChoices{DisplayModeItems, 3};
const SettingChoices DisplayFormatChoices{DisplayFormatItems, 3};
const SettingChoices RelayModeChoices{RelayModeItems, 2};
const SettingChoices ParamLockChoices{ParamLockItems, 2};

const char* SettingChoices::NameOf(unsigned code) const {
  // Codes are searched for, not used as an index, so a list may have gaps or any order.
  for (int i = 0; i < Count; ++i)
    if (Items[i].Code == code) return Items[i].Name;
  return nullptr;
}

std::string SettingChoices::Listed() const {
  std::string text;
  for (int i = 0; i < Count; ++i) {
    if (i > 0) text += ", ";
    text += std::string(Items[i].Name) + " (" + std::to_string(Items[i].Code) + ")";
  }
  return text;
}

Entry<uint8_t> ChoiceEntry(std::string_view text, const SettingChoices& choices) {
  // Blanks are trimmed at both ends because SameName compares whole texts and ReadInteger skips
  // only leading blanks; "1 " would otherwise be no number.
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  const std::string_view word = text.substr(first, last - first);
  if (word.empty()) return Refused<uint8_t>(NumberStatus::Empty);
  // Names go first because some look like numbers: "00.0" is the name of code 1, but ReadInteger
  // would reject it.
  for (int i = 0; i < choices.Count; ++i)
    if (SameName(word, choices.Items[i].Name)) return {NumberStatus::Number, choices.Items[i].Code};
  const IntegerReading reading = ReadInteger(word);
  if (reading.Status == NumberStatus::NotANumber) return Refused<uint8_t>(NumberStatus::NotANumber);
  // The value is held at 256, which no 8-bit code equals, before it narrows to unsigned. Without
  // that, 4294967296 would wrap to 0 and pass as code 0.
  if (reading.Status != NumberStatus::Number || reading.Value < 0 ||
      !choices.Has(static_cast<unsigned>(std::min<int64_t>(reading.Value, 256))))
    return Refused<uint8_t>(NumberStatus::OutOfRange);
  return {NumberStatus::Number, static_cast<uint8_t>(reading.Value)};
}

Entry<uint8_t> LinDegreeEntry(std::string_view text) {
  const Entry<uint8_t> entry = ByteEntry(text);
  // 10 to 255 fit the byte but have no coefficient in the table.
  if (entry.Accepted() && entry.Value > MaxLinDegree)
    return Refused<uint8_t>(NumberStatus::OutOfRange);
  return entry;
}

namespace {

// "pt100" and "3850" from "Pt 100 (3850)".
void SensorNameParts(const char* name, std::string& base, std::string& coefficient) {
  // Set at the first parenthesis and never cleared, so letters and digits from there on go to
  // coefficient. Both strings are appended to, so callers pass them empty.
  bool inside = false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '(') inside = true;
    if (!std::isalnum(static_cast<unsigned char>(*c))) continue;
    (inside ? coefficient : base) += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
}

}  // namespace

std::string SensorShortName(const SensorModel& model) {
  std::string base, coefficient;
  SensorNameParts(model.ModelName, base, coefficient);
  // rfind with position 0 tests only the start of the name.
  return base.rfind("ni", 0) == 0 ? base + "-" + coefficient : base;
}

const SensorModel* SensorModelEntry(const SensorCatalogue& catalogue, std::string_view text) {
  // The text must match a form whole and is not trimmed. "pt100" finds the first Pt 100 model,
  // while "ni1000" alone finds none, as a nickel short name includes its coefficient.
  return catalogue.FirstThat([&](const SensorModel& model) {
    std::string base, coefficient;
    SensorNameParts(model.ModelName, base, coefficient);
    return SameName(text, model.ModelName) || SameName(text, SensorShortName(model).c_str()) ||
           SameName(text, (base + "-" + coefficient).c_str());
  });
}
