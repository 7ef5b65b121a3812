// Values typed on the command line, read by the console's entry rules (conversions/EntryLimits):
// a number beyond its wire type is refused, never wrapped; text that is not a number is
// refused, never 0. Each answers none with an English `error` naming the allowed range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

std::optional<std::uint16_t> Unsigned16Value(const std::string& text, std::string& error);
std::optional<std::uint8_t> ByteValue(const std::string& text, std::string& error);
// A whole number within the 32-bit range (whole degrees).
std::optional<std::int32_t> WholeValue(const std::string& text, std::string& error);
// A real number as a float32 ("." or "," as the decimal point; "+Inf", "-Inf", "Nan" as shown).
std::optional<float> RealValue(const std::string& text, std::string& error);
// A value as the converter's display shows it, in counts at that display format.
std::optional<std::int16_t> CountsValue(const std::string& text, int format, std::string& error);
