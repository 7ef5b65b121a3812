// The converter's command codes: one byte in each request frame, naming the value it reads or
// writes. Codes 42, 43, 44, 47 and 48 are never sent.
#pragma once

#include <cstdint>

enum class CommandCode : std::uint8_t {
  Identify = 33,
  FirmwareVersion = 34,
  SerialNumber = 35,
  Input1Raw = 36,
  Input2Raw = 37,
  Value1 = 38,
  Value2 = 39,
  MemoryMax = 40,
  MemoryMin = 41,
  InputWiring = 45,
  OutputConfig = 46,
  MeasureLow = 49,
  MeasureHigh = 50,
  LinDegree = 51,
  LinTable = 52,
  Relay1 = 53,
  Relay2 = 54,
  DisplayLow = 55,
  DisplayHigh = 56,
  Filter = 57,
  DisplayFormat = 58,
  MeasureMode = 59,
  DisplayMode = 60,
  ParamLock = 61,
};
