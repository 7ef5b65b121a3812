// The console's number texts (work in progress: forms filled in below).
#include "conversions/NumberText.h"

std::string IntegerText(int32_t value) {
  return std::to_string(value);
}
std::string FixedText(int, float) {
  return {};
}
std::string ScaledText(int, int, float) {
  return {};
}
std::string ScientificText(float) {
  return {};
}
int32_t ParseInteger(std::string_view) {
  return 0;
}
float ParseFloat(std::string_view) {
  return 0.0f;
}
float ParseScaled(std::string_view, int) {
  return 0.0f;
}
std::string HexDigits(uint32_t, int) {
  return {};
}
std::string VersionText(uint16_t) {
  return {};
}
std::string RangeText(int32_t, int32_t) {
  return {};
}

const char* const InputWiringNames[8] = {
    "1x 400 Ohm\xF9", "1x 4000 Ohm\xF9", "2x 400 Ohm\xF9", "2x 4000 Ohm\xF9",
    "2x 20 mA",       "2x 100 mV",       "2x 5 V",         "2x 10 V",
};
const char* const OutputConfigNames[4] = {"Bez v\xFDstupu", "Rel\xE9 1", "Rel\xE9 2",
                                          "Rel\xE9 1 a 2"};

const char* InputWiringName(uint8_t code) {
  return InputWiringNames[code & 7];
}
const char* OutputConfigName(uint8_t code) {
  return OutputConfigNames[code & 3];
}
