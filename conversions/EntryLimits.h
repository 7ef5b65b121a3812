// What an entered value may be, by the type that carries it on the wire: display counts (signed
// 16-bit in units of the display's last digit), unsigned 16-bit values (relay delays, the filter),
// bytes and float32 values. Each turns an entry into its wire value or says why it cannot be
// sent, and gives the allowed range in the units the user types, for the message that says so.
// No window code: the console's fields and the command line read their entries through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversions/Linearization.h"
#include "conversions/NumberText.h"

// An entry and what became of it: Status is Number when Value may be sent; otherwise the entry
// was empty, not a number, or beyond what the wire type carries, and Value is 0.
template <typename T>
struct Entry {
  NumberStatus Status = NumberStatus::Empty;
  T Value = 0;

  bool Accepted() const { return Status == NumberStatus::Number; }
};

// The allowed range as the user would type its ends ("-3276.8" and "3276.7" with one decimal),
// and the same ends as numbers.
struct EntryRange {
  std::string Low;
  std::string High;
  double LowValue = 0.0;
  double HighValue = 0.0;
};

// Display counts under a display format: the text read as a real number (a decimal comma reads
// as a point), times ten format times at float32, rounded to nearest with ties to even; refused
// when that lies outside -32768..32767 (40000 with format 0, 3276.8 with format 1) or is not a
// finite number. A shown value takes the same steps from its float.
Entry<int16_t> DisplayCountsEntry(std::string_view text, int format);
Entry<int16_t> DisplayCountsFromValue(float shown, int format);
// -32768 and 32767 counts in shown units: "-327.68" to "327.67" with format 2.
EntryRange DisplayCountsRange(int format);

// Unsigned 16-bit values: an integer (decimal, or a "$", "&", "%" pattern) from 0 to 65535.
Entry<uint16_t> Unsigned16Entry(std::string_view text);
Entry<uint16_t> Unsigned16FromValue(int64_t value);
EntryRange Unsigned16Range();

// Bytes: an integer from 0 to 255.
Entry<uint8_t> ByteEntry(std::string_view text);
Entry<uint8_t> ByteFromValue(int64_t value);
EntryRange ByteRange();

// Float32 values: any real number within the float32 range (rounded once to float32), and the
// texts "+Inf", "-Inf" and "Nan" the console shows for the non-finite values.
Entry<float> FloatEntry(std::string_view text);
EntryRange FloatRange();

// The settings a whole configuration carries, beyond their wire types: what the console's boxes,
// dialogs and the command line may send, so a saved document can carry no more than an entry.

// The decimals a number text carries once trailing zeros are dropped, its exponent counted in:
// "60.25" has 2, "60.20" 1, "6.025e1" 2, "1e3" 0. A display value may carry no more than its
// format's decimals: 60.25 at format 1 is finer than the display shows, and rounding it quietly
// would send a value the user did not type. Texts that are no number carry 0.
int EntryDecimals(std::string_view text);
bool IsFinerThanDisplay(std::string_view text, int format);
// One count in shown units: "1", "0.1", "0.01".
std::string DisplayResolutionText(int format);

// A measuring range end or a coefficient: a finite float32. The non-finite values a converter
// may report are shown, never written back.
Entry<float> FiniteFloatEntry(std::string_view text);
bool IsFiniteSetting(float value);

// A setting chosen from a list (a mode, a display format, a relay mode, the parameter lock): by
// its name, any case, or by its code; nothing else.
struct SettingChoice {
  uint8_t Code;
  const char* Name;
};
struct SettingChoices {
  const SettingChoice* Items;
  int Count;
  // The name of a code, or null when the list has none for it.
  const char* NameOf(unsigned code) const;
  bool Has(unsigned code) const { return NameOf(code) != nullptr; }
  // "Dif (0), In1 (1), In2 (2), 1A2 (3)", for the message that refuses an entry.
  std::string Listed() const;
};
extern const SettingChoices MeasureModeChoices;    // Dif, In1, In2, 1A2
extern const SettingChoices DisplayModeChoices;    // Dif, In1, In2
extern const SettingChoices DisplayFormatChoices;  // 000, 00.0, 0.00
extern const SettingChoices RelayModeChoices;      // hysteresis, window
extern const SettingChoices ParamLockChoices;      // open, locked
// Status OutOfRange for a name or code not in the list.
Entry<uint8_t> ChoiceEntry(std::string_view text, const SettingChoices& choices);

// A catalogue model by its name ("Pt 100 (3850)", any case) or its short name: "pt100",
// "pt1000", "ni100-5000", "ni1000-6180" (the coefficient is named for the nickel models, where
// two share a resistance; "pt100-3850" reads too). Null for any other text.
class SensorCatalogue;
class SensorModel;
const SensorModel* SensorModelEntry(const SensorCatalogue& catalogue, std::string_view text);
std::string SensorShortName(const SensorModel& model);

// The linearization degree: 0 (none) to MaxLinDegree (9), the coefficients a table holds.
Entry<uint8_t> LinDegreeEntry(std::string_view text);
