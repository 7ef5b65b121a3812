// Defaults of the simulated converter, the sensor tables it can carry, and its command table.
#include "simulator/ConverterState.h"

#include <bit>

namespace sim {

namespace {

// The temperature-from-resistance tables of the six thermometer models, as float32 bit patterns
// (k[0] .. k[5]; k[6] .. k[9] are zero in every table).
constexpr uint32_t TableBits[6][6] = {
    {0xC372CA74u, 0x40112AEBu, 0x3B031A90u, 0xB6B295B2u, 0x3265096Bu, 0xAD3082CBu},
    {0xC39803EBu, 0x40811F8Cu, 0xBC4A220Eu, 0x37DD7A42u, 0xB2D84C7Eu, 0x00000000u},
    {0xC3750477u, 0x4057B3BBu, 0xBC5663D2u, 0x384DF821u, 0xB3F437BEu, 0x2EF1E321u},
    {0xC372CA74u, 0x3E6844ABu, 0x37A7D014u, 0xB1B6DEECu, 0x2BBBA07Fu, 0xA4E75B3Bu},
    {0xC39803EBu, 0x3ECE98E0u, 0xB9015D7Au, 0x32E2CB04u, 0xAC313125u, 0x00000000u},
    {0xC3750477u, 0x3EAC8FC9u, 0xB90935A5u, 0x3352E99Bu, 0xAD48102Cu, 0x269E85F1u},
};
// Indexed by SensorKind, like TableBits and SensorNames; all three must keep the order of the
// enum. Each entry is the index of the last nonzero coefficient in its row.
constexpr uint8_t TableDegrees[6] = {5, 4, 5, 5, 4, 5};
constexpr const char* SensorNames[6] = {"pt100",  "ni100-5000",  "ni100-6180",
                                        "pt1000", "ni1000-5000", "ni1000-6180"};

// AnswerRequest checks a write against Length before any handler runs, so each writable entry must
// agree with the size its handler tests for, or the write would be refused or ignored.
constexpr CommandInfo Commands[] = {
    {33, "Identify", 8, false},     {34, "FirmwareVersion", 2, false},
    {35, "SerialNumber", 4, false}, {36, "Input1Raw", 4, false},
    {37, "Input2Raw", 4, false},    {38, "Value1", 4, false},
    {39, "Value2", 4, false},       {40, "MemoryMax", 2, true},
    {41, "MemoryMin", 2, true},     {45, "InputWiring", 1, false},
    {46, "OutputConfig", 1, false}, {49, "MeasureLow", 4, true},
    {50, "MeasureHigh", 4, true},   {51, "LinDegree", 1, true},
    {52, "LinTable", 40, true},     {53, "Relay1", 9, true},
    {54, "Relay2", 9, true},        {55, "DisplayLow", 2, true},
    {56, "DisplayHigh", 2, true},   {57, "Filter", 2, true},
    {58, "DisplayFormat", 1, true}, {59, "MeasureMode", 1, true},
    {60, "DisplayMode", 1, true},   {61, "ParamLock", 1, true},
};

}  // namespace

ConverterState DefaultState() {
  ConverterState state;
  state.LinTable = SensorTable(SensorKind::Pt100);
  state.LinDegree = SensorDegree(SensorKind::Pt100);
  // The memory starts just outside the default input 1 sweep (20 .. 30 degrees, format 00.0).
  state.MemoryMax = 312;
  // In format 00.0 these counts stand for 31.2 and 18.7 degrees.
  state.MemoryMin = 187;
  return state;
}

LinearizationTable SensorTable(SensorKind kind) {
  LinearizationTable table;
  const auto& bits = TableBits[static_cast<int>(kind)];
  // The bit cast carries each pattern over unchanged, with no decimal rounding on the way.
  for (int i = 0; i < 6; ++i) table.K[i] = std::bit_cast<float>(bits[i]);
  return table;
}

uint8_t SensorDegree(SensorKind kind) {
  return TableDegrees[static_cast<int>(kind)];
}

// Each family computes a ratio that is 1 at 0 degrees and scales it by the resistance there. For
// Pt100 at 20 degrees the ratio is about 1.0779, giving about 107.79 ohms.
double SensorResistance(SensorKind kind, double t) {
  const long double x = t;
  long double r0 = 100.0L;
  long double ratio = 1.0L;
  switch (kind) {
    case SensorKind::Pt1000:
      // The 1000-ohm types differ from their 100-ohm partners only in r0, so they set it and fall
      // through to the shared equation.
      r0 = 1000.0L;
      [[fallthrough]];
    case SensorKind::Pt100: {
      const long double a = 3.9083e-3, b = -5.775e-7, c = -4.183e-12;
      ratio = (b * x) * x + (a * x + 1);
      // This term applies only below zero. It vanishes at x = 0, so the two branches meet without
      // a jump.
      if (x < 0) ratio += (((x - 100) * c) * x * x * x);
      break;
    }
    case SensorKind::Ni1000_5000:
      r0 = 1000.0L;
      [[fallthrough]];
    case SensorKind::Ni100_5000: {
      const long double a = 4.427e-3, b = 5.172e-6, c = 5.585e-9;
      ratio = ((b * x) * x + (a * x + 1)) + ((c * x) * x * x);
      break;
    }
    case SensorKind::Ni1000_6180:
      r0 = 1000.0L;
      [[fallthrough]];
    case SensorKind::Ni100_6180: {
      const long double a = 5.485e-3, b = 6.65e-6, d = 2.805e-11, f = -2e-17;
      // This family has no cubic or fifth-power term; the powers used are 1, 2, 4 and 6.
      ratio = (f * x) * x * x * x * x * x + (((d * x) * x * x * x) + (((b * x) * x) + (a * x + 1)));
      break;
    }
  }
  return static_cast<double>(r0 * ratio);
}

std::optional<SensorKind> SensorFromName(const std::string& name) {
  // The match is exact, including case, and the position found is cast straight to SensorKind,
  // which is why the order of the names matters.
  for (int i = 0; i < 6; ++i)
    if (name == SensorNames[i]) return static_cast<SensorKind>(i);
  return std::nullopt;
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const CommandInfo* FindCommand(int code) {
  for (const CommandInfo& command : Commands)
    if (command.Code == code) return &command;
  return nullptr;
}

const char* CommandName(int code) {
  const CommandInfo* command = FindCommand(code);
  return command ? command->Name : "?";
}

}  // namespace sim
