// Settings as people write them, on the command line and in configuration documents, read by the
// shared entry rules (conversions/EntryLimits): a number beyond its wire type or its setting's
// range is refused, never wrapped; text that is not a number is refused, never 0; a display value
// finer than the display is refused, never rounded. Each answers none with an English `error`
// that says what is allowed and how to write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conversions/EntryLimits.h"

std::optional<std::uint16_t> Unsigned16Value(const std::string& text, std::string& error);
std::optional<std::uint8_t> ByteValue(const std::string& text, std::string& error);
// A whole number within the 32-bit range (whole degrees).
std::optional<std::int32_t> WholeValue(const std::string& text, std::string& error);
// A measuring range end or a coefficient: a finite float32 ("." or "," as the decimal point).
std::optional<float> RealValue(const std::string& text, std::string& error);
// A value as the converter's display shows it, in counts at that display format: within the
// display's range and no finer than its last digit.
std::optional<std::int16_t> CountsValue(const std::string& text, int format, std::string& error);
// A mode, a display format, a relay mode or the lock: by name or by code.
std::optional<std::uint8_t> ChoiceValue(const std::string& text, const SettingChoices& choices,
                                        std::string& error);
std::optional<std::uint8_t> DegreeValue(const std::string& text, std::string& error);

// "00.0" for format 1; "format 7" for a code without a name.
std::string FormatName(int format);
