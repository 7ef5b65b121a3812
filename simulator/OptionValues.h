// The values the simulator's options take: numbers (decimal or 0x), float32 values or bit
// patterns, input signals, relay records and fault rules. Each answers none or false on a
// text that is not wholly a value of its kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulator/ConverterState.h"
#include "simulator/Fault.h"

namespace sim {

// The parts of `text` between the separators; a text without one is one part.
std::vector<std::string> Split(const std::string& text, char separator);

// Integers in decimal, or hexadecimal with 0x; the whole text must be the number.
std::optional<long long> ParseInteger(const std::string& text, long long low, long long high);

// A finite real number; the whole text must be the number.
std::optional<double> ParseReal(const std::string& text);

// A float32 given as a number, or as its bit pattern 0xHHHHHHHH (exactly eight hex digits).
std::optional<float> ParseFloat32(const std::string& text);

// temp:LOW:HIGH[:PERIOD], plain:LOW:HIGH[:PERIOD], fault, word:0xHHHHHHHH
bool ParseSignal(const std::string& text, InputSignal& signal);

// ON:OFF:ONDELAY:OFFDELAY:MODE
bool ParseRelay(const std::string& text, RelayState& relay);

// SELECTOR:KIND[:ARG][@TIMES], the selector a command code or a request count.
bool ParseFaultRule(const std::string& text, bool every, FaultRule& rule);

}  // namespace sim
