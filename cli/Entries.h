// Values typed on the command line, checked against the type they go out as: a number beyond
// its wire type is refused, never wrapped; text that is not a number is refused, never 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A whole number (decimal, or 0x hexadecimal) within min..max; none with `error` set.
std::optional<std::int64_t> WholeEntry(const std::string& text, std::int64_t min,
                                       std::int64_t max, std::string& error);
// A real number as a float32 ("." or "," as the decimal point, an exponent allowed); finite.
std::optional<float> RealEntry(const std::string& text, std::string& error);
// A value as the converter's display shows it, in counts at that display format (times ten
// format times, rounded to nearest with ties to even), refused when the counts leave -32768..32767.
std::optional<std::int16_t> CountsEntry(const std::string& text, int format, std::string& error);
