// The simulated converter's parameter set, its live signals, and the command table it answers.
// Fields carry the converter's own names; multi-byte values are held as the host's integers and
// laid out least significant byte first only when a reply is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conversions/LinearizationTable.h"

namespace sim {

// The 9-byte record of the two relay commands.
struct RelayState {
  int16_t OnValue = 0;
  int16_t OffValue = 0;
  uint16_t OnDelay = 0;
  uint16_t OffDelay = 0;
  uint8_t RelayMode = 0;  // 0 hysteresis, 1 window
  bool operator==(const RelayState&) const = default;
};

// The resistance thermometer families the simulator can play; a temperature signal on a
// resistance wiring is turned into ohms with the family's equation.
enum class SensorKind : uint8_t { Pt100, Ni100_5000, Ni100_6180, Pt1000, Ni1000_5000, Ni1000_6180 };

// How one input moves over time. A triangle sweep between Low and High with the given period
// (period 0: stays at Low). For Temperature the sweep is in degrees Celsius and the input reads
// the resistance of Sensor at that temperature; for Plain it is the input quantity itself.
struct InputSignal {
  enum class Shape : uint8_t { Temperature, Plain };
  Shape Kind = Shape::Temperature;
  double Low = 20.0;
  double High = 30.0;
  double PeriodSeconds = 60.0;
  bool Faulty = false;                // the input reads the all-ones fault word
  std::optional<uint32_t> FixedWord;  // when set, the input reads exactly this bit pattern
};

// An optional adjustment the converter applies to relay writes: OnValue and OffValue are clamped
// into [Low, High] before they are stored and echoed.
struct RelayClamp {
  int16_t Low = 0;
  int16_t High = 0;
};

struct ConverterState {
  uint8_t Identify[8] = {'Z', 'A', 'V', 'I', 'X', 0, 0, 0};
  uint16_t FirmwareVersion = 0x0102;
  int32_t SerialNumber = 210034;
  uint8_t InputWiring = 2;   // "2x 400 Ohmu"
  uint8_t OutputConfig = 3;  // both relays fitted
  float MeasureLow = 18.52f;
  float MeasureHigh = 390.48f;
  uint8_t LinDegree = 5;
  LinearizationTable LinTable = {};  // set to the "Pt 100 (3850)" table by DefaultState()
  RelayState Relay1 = {500, 450, 0, 0, 0};
  RelayState Relay2 = {1000, 950, 2, 2, 1};
  int16_t DisplayLow = -2000;
  int16_t DisplayHigh = 8500;
  uint16_t Filter = 5;
  uint8_t DisplayFormat = 1;
  uint8_t MeasureMode = 1;
  uint8_t DisplayMode = 1;
  uint8_t ParamLock = 0;
  int16_t MemoryMax = 0;
  int16_t MemoryMin = 0;

  // Live values.
  SensorKind Sensor = SensorKind::Pt100;
  InputSignal Input1;
  InputSignal Input2 = {InputSignal::Shape::Temperature, 22.0, 26.0, 90.0, false, {}};
  bool Value1Invalid = false;  // the value reads the all-ones word
  bool Value2Invalid = false;
  std::optional<uint32_t> Value1Word;  // when set, the value reads exactly this bit pattern
  std::optional<uint32_t> Value2Word;
  // Whether the memory follows the computed value 1 on every live update (on by default).
  bool MemoryTracks = true;

  std::optional<RelayClamp> ClampRelays;
};

// The defaults of a freshly made converter: "ZAVIX", firmware 1.02, two 400-ohm inputs with the
// "Pt 100 (3850)" polynomial of degree 5 over 18.52 .. 390.48 ohms, display format "00.0".
ConverterState DefaultState();

// The linearization table the converter carries for a catalogue sensor (bit-exact float32).
LinearizationTable SensorTable(SensorKind kind);
uint8_t SensorDegree(SensorKind kind);
// Resistance in ohms of the sensor at temperature t (degrees Celsius).
double SensorResistance(SensorKind kind, double t);
// The short option names: "pt100", "ni100-5000", "ni100-6180", "pt1000", "ni1000-5000",
// "ni1000-6180".
std::optional<SensorKind> SensorFromName(const std::string& name);

// One command the converter knows: its code, name, the data length of a read's reply and of a
// write's request (-1: the command cannot be written).
struct CommandInfo {
  uint8_t Code;
  const char* Name;
  uint8_t Length;
  bool Writable;
};

// The entry for a code, or null for a code the converter does not know.
const CommandInfo* FindCommand(int code);
// The command's name, or "?" for an unknown code.
const char* CommandName(int code);

}  // namespace sim
