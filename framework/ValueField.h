// A read-only number display: a right-aligned, sunken static text that shows integers,
// fixed-point and scaled values and the console's texts for a few device codes.
#pragma once

#include <cstdint>

#include "framework/StaticText.h"

class ValueField : public StaticText {
 public:
  // Created with control id 0.
  ValueField(WindowObject* parent, const char* title, int x, int y, int width, int height);
  ValueField(WindowObject* parent, int resourceId);

  void SetInteger(int32_t value);
  void SetFixed(int decimals, float value);
  void SetScaled(int decimals, int shift, float value);
  void ShowVersion(uint16_t word);
  void ShowInputWiring(uint8_t code);
  void ShowOutputConfig(uint8_t code);
  void ShowRange(int32_t low, int32_t high);
};
