// The rows of a watch's CSV table, one per reading of the four live values: the header with the
// inputs' unit, a reading's fields (time, port, status, each value's text and fault word) and
// the row that marks a lost port. `zavix watch --csv` and the console's trend window write them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configuration/Csv.h"

// One live value as the console shows it.
struct ShownValue {
  std::string Text;            // the value's text, empty for a marker
  std::string Fault;           // "fault", "invalid", "over-range" or empty
  std::optional<float> Value;  // the shown quantity; none for a marker
};

// An input's raw word (2 decimals, unscaled) and a computed value's word under the display
// format (format + 2 decimals), with their fault words.
ShownValue ShowInputWord(std::uint32_t raw);
ShownValue ShowComputedWord(std::uint32_t raw, int format);

// What an input measures under the wiring: "ohm", "mA", "mV", "V", or empty when not known.
std::string InputUnitOf(const std::optional<std::uint8_t>& wiring);

// The header's fields. A unit that every port with a known unit shares is named in the inputs'
// columns ("input1_ohm"); ports of different kinds leave it out.
std::vector<std::string> WatchHeaderFields(const std::vector<std::string>& units);

// A reading's fields: the words in request order (input 1, input 2, value 1, value 2), none for
// a value that got no reply; the status is "ok" when all four were read, else "failed".
std::vector<std::string> WatchRowFields(std::chrono::system_clock::time_point when,
                                        const std::string& port,
                                        const std::optional<std::uint32_t> (&words)[4], int format,
                                        CsvDialect dialect);

// The row for a port that went away: the readings after it follow an outage.
std::vector<std::string> WatchLostRowFields(std::chrono::system_clock::time_point when,
                                            const std::string& port);
