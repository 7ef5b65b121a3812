// The console's number texts: decimal, fixed-point, scaled and scientific forms, reading integers
// and floats back, and the texts for versions, ranges and device codes. Pure functions on
// Windows-1250 byte strings; "." is the decimal point whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Longest integer text read (GetInteger's buffer) and longest other text written or read.
inline constexpr int IntegerTextLimit = 15;
inline constexpr int TextLimit = 31;

// Infinities and not-a-number are written as these in every form, in place of digits.
inline constexpr const char* PlusInfinityText = "+Inf";
inline constexpr const char* MinusInfinityText = "-Inf";
inline constexpr const char* NotANumberText = "Nan";

// Decimal form: "-2147483648", "0", "42".
std::string IntegerText(int32_t value);

// Fixed-point form: the float's exact binary value rounded to decimals digits after the point,
// halves away from zero (0.125 with 2 decimals is "0.13"), "-" for values below 0 (so -0.001 with
// 2 decimals is "-0.00", and -0.0 is "0.00"), no point with 0 decimals. A text that would be
// longer than 31 characters is written in the scientific form instead, which reads back as the
// same float (a cut text would read as a fraction of the value). A negative decimals counts as 0.
std::string FixedText(int decimals, float value);

// Scaled form: value divided by 10.0f shift times (float32 each time), then the fixed-point form
// with decimals + shift digits. A negative shift counts as 0.
std::string ScaledText(int decimals, int shift, float value);

// Scientific form, always 16 characters: blank or "-", one digit, ".", nine digits, "E", exponent
// sign, two exponent digits (" 1.500000000E+00"). The digits are the exact binary value rounded to
// 10 significant digits, a first dropped digit of 5 or more rounding up as in the fixed form
// (2^-15 = 3.0517578125E-05 gives 3.051757813E-05). Zero is " 0.000000000E+00".
std::string ScientificText(float value);

// What reading an entered number found.
enum class NumberStatus {
  Number,      // a number, in Value
  Empty,       // nothing but blanks
  NotANumber,  // some other text
  OutOfRange,  // a number beyond what the reader's type holds
};

struct IntegerReading {
  NumberStatus Status = NumberStatus::Empty;
  int64_t Value = 0;     // when Status is Number
  bool Pattern = false;  // written in hexadecimal, octal or binary (a bit pattern)
};

// Reads a whole text as an integer: blanks and tabs skipped, an optional "+" or "-", then decimal
// digits, or hexadecimal after "$", "x" or "0x" (either case), octal after "&", binary after "%";
// nothing may follow. A decimal value beyond the 64-bit range, or a pattern of more than 32 bits,
// is OutOfRange; a pattern's value is its unsigned value, negated after a "-" ("$FFFF" is 65535).
IntegerReading ReadInteger(std::string_view text);

// Reads an integer from the first 15 characters of text (the ReadInteger syntax). A decimal value
// must lie in the 32-bit range; a hexadecimal, octal or binary value is a 32-bit pattern
// ("$FFFFFFFF" is -1) and must fit 32 bits; a "-" before it negates the pattern modulo 2^32. 0
// when the text is not such an integer.
int32_t ParseInteger(std::string_view text);

struct FloatReading {
  NumberStatus Status = NumberStatus::Empty;
  float Value = 0.0f;  // when Status is Number
};

// Reads a whole text as a float32: blanks and tabs skipped, an optional sign, digits with an
// optional decimal point ("." or ",", read alike: "55,5" is 55.5) and fraction (at least one
// digit in all: "5." and ".5" read), an optional exponent ("E" or "e", optional sign, digits);
// nothing may follow. The value is rounded once to float32; one too small for float32 reads as
// 0.0, one beyond its range is OutOfRange. The texts written for the non-finite values, "+Inf",
// "-Inf" and "Nan", read as those values.
FloatReading ReadFloat(std::string_view text);

// Reads a float from the first 31 characters of text (the ReadFloat syntax). 0.0 when the text is
// not such a number or lies beyond the float32 range; "+Inf", "-Inf" and "Nan" give the values
// they name.
float ParseFloat(std::string_view text);

// ParseFloat, then times 10.0f shift times (float32 each time); 0.0 when a step leaves the
// float32 range, and for the non-finite texts. A negative shift counts as 0.
float ParseScaled(std::string_view text, int shift);

// The last count hexadecimal digits of value, upper case, padded with zeros (at most 31).
std::string HexDigits(uint32_t value, int count);

// Firmware version: high byte as one hex digit when at most 9, else two; ".", low byte as two hex
// digits. 0x0102 is "1.02", 0x0A05 "0A.05".
std::string VersionText(uint16_t word);

// Temperature range: "-200 až 850 °C" (Windows-1250), cut at 31 characters.
std::string RangeText(int32_t low, int32_t high);

// Names of the input wiring (code AND 7) and the output configuration (code AND 3), Windows-1250.
extern const char* const InputWiringNames[8];
extern const char* const OutputConfigNames[4];
const char* InputWiringName(uint8_t code);
const char* OutputConfigName(uint8_t code);
