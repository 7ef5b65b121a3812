// The converter's display formats (decimals on its own display) and the rules that carry its
// counts and computed values to shown texts, entered texts back to counts, and held values across
// a format change. Every floating-point step is float32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// DisplayFormat codes: the number of decimals on the converter's display. A converter may report
// any byte; every function below takes the code as the number of implied decimals (a negative
// code counts as 0), so a code above 2 divides or multiplies by ten that many times.
enum DisplayFormatCode : uint8_t {
  DisplayFormat000 = 0,   // "000"
  DisplayFormat00_0 = 1,  // "00.0"
  DisplayFormat0_00 = 2,  // "0.00"
};
inline constexpr int DisplayFormatCount = 3;

// A signed 16-bit value in units of the display's last digit.
using DisplayCounts = int16_t;

// Rule D's factors, indexed by new code - old code + 2.
inline constexpr float FormatScaleFactors[5] = {0.01f, 0.1f, 1.0f, 10.0f, 100.0f};

// value divided (multiplied) by 10.0f times times, rounded to float32 after every step; a
// negative times does nothing.
float DivideByTen(float value, int times);
float MultiplyByTen(float value, int times);

// Rule A: the value a DisplayCounts stands for, and its shown text (format decimals).
float CountsToShownValue(DisplayCounts counts, int format);
std::string CountsText(DisplayCounts counts, int format);

// Rule B: a computed value on the counts scale, and its shown text (format + 2 decimals).
float ComputedToShownValue(float value, int format);
std::string ComputedValueText(float value, int format);

// Rule C: entered text to DisplayCounts: read as float32 (0.0 when not a number or outside the
// float32 range), times ten format times (0.0 when that leaves the float32 range), rounded to
// nearest with ties to even, low 16 bits. Never an undefined conversion: see RoundToInt16.
DisplayCounts TextToDisplayCounts(std::string_view text, int format);

// Nearest integer, ties to even, as its low 16 bits in two's complement. Every finite float is
// an exact integer once it is large, so the low 16 bits are always defined: they are 0 from 2^39
// up (and so for everything beyond the 64-bit range). Infinities and NaN give 0, like text that
// is not a number.
int16_t RoundToInt16(float value);

// Nearest integer, ties to even, saturated to the 32-bit range; NaN gives 0.
int32_t RoundToNearestEven(float value);

// Rule D: the float32 factor that carries a held value from oldFormat to newFormat. Within -2..+2
// it is FormatScaleFactors[newFormat - oldFormat + 2]; beyond that span (only after a converter
// reported a code above 2) it is the float32 nearest to 10^(newFormat - oldFormat), the same rule
// the table follows, with the exponent held within -46..38 so the factor is always finite (0 for
// very large drops). The table is never indexed outside 0..4.
float FormatScaleFactor(int oldFormat, int newFormat);

// A held value carried across a format change: value * FormatScaleFactor(old, new) in float32.
float RescaleForFormat(float value, int oldFormat, int newFormat);
