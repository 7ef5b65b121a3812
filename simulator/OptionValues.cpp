// The parsers of the simulator's option values.
#include "simulator/OptionValues.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sim {

// The parts of `text` between the separators; a text without one is one part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  // Empty parts are kept so that callers can count fields: "a::b" gives "a", "" and "b", and an
  // empty text gives one empty part.
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Integers in decimal, or hexadecimal with 0x; the whole text must be the number.
std::optional<long long> ParseInteger(const std::string& text, long long low, long long high) {
  // strtoll skips leading blanks by itself, so they are refused up front; an empty text would
  // otherwise read as 0.
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so an old error must be wiped first.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  // Trailing characters leave end short of the terminator: "12ms" stops at the m and is refused.
  // Both low and high are themselves allowed.
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// A finite real number; the whole text must be the number.
std::optional<double> ParseReal(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also accepts the words inf and nan, which isfinite turns away; 1e999 is out of range
  // and sets errno.
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A float32 given as a number, or as its bit pattern 0xHHHHHHHH (exactly eight hex digits).
std::optional<float> ParseFloat32(const std::string& text) {
  // The length picks the reading: 0x3F800000 is taken as the bits of 1.0, while the shorter 0x10
  // goes on to ParseReal and means 16.
  if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::optional<long long> bits = ParseInteger(text, 0, 0xFFFFFFFFll);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(*bits));
  }
  const std::optional<double> value = ParseReal(text);
  // The limit lies just under the largest float, about 3.4028e38, so the narrowing below cannot
  // overflow.
  if (!value || std::fabs(*value) > 3.4e38) return std::nullopt;
  return static_cast<float>(*value);
}

// temp:LOW:HIGH[:PERIOD], plain:LOW:HIGH[:PERIOD], fault, word:0xHHHHHHHH
bool ParseSignal(const std::string& text, InputSignal& signal) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() == 1 && parts[0] == "fault") {
    signal.Faulty = true;
    signal.FixedWord.reset();
    return true;
  }
  if (parts.size() == 2 && parts[0] == "word") {
    const std::optional<long long> bits = ParseInteger(parts[1], 0, 0xFFFFFFFFll);
    if (!bits) return false;
    signal.FixedWord = static_cast<uint32_t>(*bits);
    return true;
  }
  if ((parts.size() != 3 && parts.size() != 4) || (parts[0] != "temp" && parts[0] != "plain"))
    return false;
  const std::optional<double> low = ParseReal(parts[1]);
  const std::optional<double> high = ParseReal(parts[2]);
  // Only a missing fourth part gives 60 seconds; one that is present but unreadable fails. Zero is
  // accepted.
  const std::optional<double> period = parts.size() == 4 ? ParseReal(parts[3]) : 60.0;
  // Nothing is assigned before this check, so a refused text leaves signal as it was.
  if (!low || !high || !period || *period < 0) return false;
  signal.Kind = parts[0] == "temp" ? InputSignal::Shape::Temperature : InputSignal::Shape::Plain;
  signal.Low = *low;
  signal.High = *high;
  signal.PeriodSeconds = *period;
  // Clearing both lets this setting replace an earlier fault or fixed word.
  signal.Faulty = false;
  signal.FixedWord.reset();
  return true;
}

// ON:OFF:ONDELAY:OFFDELAY:MODE
bool ParseRelay(const std::string& text, RelayState& relay) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 5) return false;
  const auto on = ParseInteger(parts[0], -32768, 32767);
  const auto off = ParseInteger(parts[1], -32768, 32767);
  const auto onDelay = ParseInteger(parts[2], 0, 65535);
  const auto offDelay = ParseInteger(parts[3], 0, 65535);
  const auto mode = ParseInteger(parts[4], 0, 255);
  if (!on || !off || !onDelay || !offDelay || !mode) return false;
  // The ranges above match the types cast to, so no cast changes a value. The values go in by
  // position and must keep RelayState's order.
  relay = {static_cast<int16_t>(*on), static_cast<int16_t>(*off), static_cast<uint16_t>(*onDelay),
           static_cast<uint16_t>(*offDelay), static_cast<uint8_t>(*mode)};
  return true;
}

// SELECTOR:KIND[:ARG][@TIMES], the selector a command code or a request count.
bool ParseFaultRule(const std::string& text, bool every, FaultRule& rule) {
  std::string body = text;
  // The count is cut off first so that ParseFault does not see it: "33:cut:3@2" sets Times to 2
  // and leaves "33:cut:3". Without '@', Times stays as the caller set it.
  const size_t at = body.find('@');
  if (at != std::string::npos) {
    const auto times = ParseInteger(body.substr(at + 1), 1, 1000000);
    if (!times) return false;
    rule.Times = static_cast<unsigned>(*times);
    body = body.substr(0, at);
  }
  // Only the first colon splits, so "33:cut:3" gives selector 33 and fault text "cut:3".
  const size_t colon = body.find(':');
  if (colon == std::string::npos) return false;
  // A count starts at 1 because Every == 0 marks a rule by code; a code is one byte of the frame
  // and may be 0.
  const auto selector = every ? ParseInteger(body.substr(0, colon), 1, 1000000)
                              : ParseInteger(body.substr(0, colon), 0, 255);
  const std::optional<Fault> fault = ParseFault(body.substr(colon + 1));
  if (!selector || !fault) return false;
  if (every) {
    rule.Every = static_cast<unsigned>(*selector);
    rule.Code = -1;
  } else {
    rule.Code = static_cast<int>(*selector);
  }
  rule.What = *fault;
  return true;
}

}  // namespace sim
