// What an entered value may be, by the type that carries it on the wire: display counts (signed
// 16-bit in units of the display's last digit), unsigned 16-bit values (relay delays, the filter),
// bytes and float32 values. Each turns an entry into its wire value or says why it cannot be
// sent, and gives the allowed range in the units the user types, for the message that says so.
// No window code: the console's fields and the command line read their entries through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
