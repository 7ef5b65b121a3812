// Test support: one exchange of every command the converter knows, reads and writes (each
// write followed by the read of what it wrote), for runs that must see all of them succeed.
#pragma once

#include <functional>
#include <vector>

#include "link/DeviceLink.h"

namespace testing_sim {

// Run gets its link as an argument and captures none, so the same step can be run against any
// DeviceLink. It gives true only if the exchange succeeded and, where the step compares a value,
// the value matched.
struct CommandStep {
  // A plain pointer that the step does not own; the entries below point it at string literals,
  // which live as long as the program.
  const char* Name;
  std::function<bool(DeviceLink&)> Run;
};

// The steps have to run in list order on one converter: a read that compares expects the constant
// stored by the write just before it. A full run overwrites the converter's settings and does not
// put the old ones back.
inline const std::vector<CommandStep>& EveryCommand() {
  using L = DeviceLink;
  // Built once, on the first call, and shared by later callers; being static, it outlives the
  // reference that is returned.
  static const std::vector<CommandStep> steps = {
      {"Identify", [](L& l) { return l.Identify() != nullptr; }},
      {"ReadFirmwareVersion",
       [](L& l) {
         std::uint16_t v;
         // No step has written a value to expect here, so only the success of the exchange counts
         // and v is discarded.
         return l.ReadFirmwareVersion(v);
       }},
      {"ReadSerialNumber",
       [](L& l) {
         std::int32_t v;
         return l.ReadSerialNumber(v);
       }},
      {"ReadInput1Raw",
       [](L& l) {
         std::uint32_t v;
         return l.ReadInput1Raw(v);
       }},
      {"ReadInput2Raw",
       [](L& l) {
         std::uint32_t v;
         return l.ReadInput2Raw(v);
       }},
      {"ReadValue1",
       [](L& l) {
         std::uint32_t v;
         return l.ReadValue1(v);
       }},
      {"ReadValue2",
       [](L& l) {
         std::uint32_t v;
         return l.ReadValue2(v);
       }},
      {"ReadMemoryMax",
       [](L& l) {
         std::int16_t v;
         return l.ReadMemoryMax(v);
       }},
      {"ResetMemoryMax",
       [](L& l) {
         std::int16_t v;
         return l.ResetMemoryMax(v);
       }},
      {"ReadMemoryMin",
       [](L& l) {
         std::int16_t v;
         return l.ReadMemoryMin(v);
       }},
      {"ResetMemoryMin",
       [](L& l) {
         std::int16_t v;
         return l.ResetMemoryMin(v);
       }},
      {"ReadInputWiring",
       [](L& l) {
         std::uint8_t v;
         return l.ReadInputWiring(v);
       }},
      {"ReadOutputConfig",
       [](L& l) {
         std::uint8_t v;
         return l.ReadOutputConfig(v);
       }},
      {"WriteMeasureLow", [](L& l) { return l.WriteMeasureLow(20.5f); }},
      {"ReadMeasureLow",
       [](L& l) {
         float v;
         // The && keeps v from being looked at after a failed read, when it may still be unset.
         // Exact comparison works because 20.5 has an exact binary float form.
         return l.ReadMeasureLow(v) && v == 20.5f;
       }},
      {"WriteMeasureHigh", [](L& l) { return l.WriteMeasureHigh(380.25f); }},
      {"ReadMeasureHigh",
       [](L& l) {
         float v;
         // 380.25 is also exact as a float, and it differs from the low limit, so a mix-up of the
         // two limits would fail here.
         return l.ReadMeasureHigh(v) && v == 380.25f;
       }},
      {"WriteLinTable",
       [](L& l) {
         LinearizationTable t;
         // Fills K[0] to K[9] with 0, 0.5, 1.0 and so on up to 4.5, all exact in a float.
         for (int k = 0; k < 10; ++k) t.K[k] = 0.5f * static_cast<float>(k);
         return l.WriteLinTable(t);
       }},
      {"ReadLinTable",
       [](L& l) {
         LinearizationTable t;
         // Only the last entry filled is compared, 0.5 * 9 = 4.5; a difference in an earlier entry
         // would go unnoticed.
         return l.ReadLinTable(t) && t.K[9] == 4.5f;
       }},
      {"WriteLinDegree", [](L& l) { return l.WriteLinDegree(5); }},
      {"ReadLinDegree",
       [](L& l) {
         std::uint8_t v;
         return l.ReadLinDegree(v) && v == 5;
       }},
      {"WriteRelay1",
       [](L& l) {
         RelaySettings r{300, 250, 1, 2, 0};
         return l.WriteRelay1(r);
       }},
      {"ReadRelay1",
       [](L& l) {
         RelaySettings r;
         // Only OnValue is compared; the other four values are sent but not checked.
         return l.ReadRelay1(r) && r.OnValue == 300;
       }},
      {"WriteRelay2",
       [](L& l) {
         // The values differ from those of relay 1, so settings stored under the wrong relay show
         // up as 300 against 700.
         RelaySettings r{700, 650, 3, 4, 1};
         return l.WriteRelay2(r);
       }},
      {"ReadRelay2",
       [](L& l) {
         RelaySettings r;
         return l.ReadRelay2(r) && r.OnValue == 700;
       }},
      {"WriteDisplayLow", [](L& l) { return l.WriteDisplayLow(-1000); }},
      {"ReadDisplayLow",
       [](L& l) {
         std::int16_t v;
         // A negative value shows that the sign survives: -1000 is 0xFC18 in 16 bits.
         return l.ReadDisplayLow(v) && v == -1000;
       }},
      {"WriteDisplayHigh", [](L& l) { return l.WriteDisplayHigh(9000); }},
      {"ReadDisplayHigh",
       [](L& l) {
         std::int16_t v;
         // 9000 is 0x2328; with its bytes swapped it would read 10275 and fail.
         return l.ReadDisplayHigh(v) && v == 9000;
       }},
      {"WriteFilter", [](L& l) { return l.WriteFilter(7); }},
      {"ReadFilter",
       [](L& l) {
         std::uint16_t v;
         return l.ReadFilter(v) && v == 7;
       }},
      {"WriteDisplayFormat", [](L& l) { return l.WriteDisplayFormat(2); }},
      {"ReadDisplayFormat",
       [](L& l) {
         std::uint8_t v;
         return l.ReadDisplayFormat(v) && v == 2;
       }},
      {"WriteMeasureMode", [](L& l) { return l.WriteMeasureMode(3); }},
      {"ReadMeasureMode",
       [](L& l) {
         std::uint8_t v;
         return l.ReadMeasureMode(v) && v == 3;
       }},
      {"WriteDisplayMode", [](L& l) { return l.WriteDisplayMode(2); }},
      {"ReadDisplayMode",
       [](L& l) {
         std::uint8_t v;
         return l.ReadDisplayMode(v) && v == 2;
       }},
      {"WriteParamLock", [](L& l) { return l.WriteParamLock(1); }},
      {"ReadParamLock",
       [](L& l) {
         std::uint8_t v;
         // The lock is the last setting written, after all the other writes in the list, and it
         // stays at 1 when the run ends.
         return l.ReadParamLock(v) && v == 1;
       }},
  };
  return steps;
}

}  // namespace testing_sim
