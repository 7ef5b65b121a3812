// Test and bench support for replies that come late: four live values fixed at values that tell
// each code's reply from the others', a tick that reads them as the console's timer does and
// counts the values that are another request's, and the fields of a read-all that differ from
// the converter's own.
#pragma once

#include <bit>
#include <chrono>
#include <cstring>
#include <string>

#include "link/ConverterReading.h"
#include "link/DeviceLink.h"

namespace testing_late {

using Clock = std::chrono::steady_clock;

// Input1Raw, Input2Raw, Value1, Value2: all four bytes long on the wire, so a reply taken by
// another of them shows as a value it does not have.
inline constexpr float Live[4] = {101.25f, 202.5f, 303.0f, 44.0f};

struct Tally {
  int Reads = 0;
  int Good = 0;                 // replies taken
  int Wrong = 0;                // of those, another request's
  Clock::time_point LastWhole;  // when a tick last read all four values
};

// One tick as the console's timer and `zavix watch` read: the four values in their order.
inline void Tick(DeviceLink& link, Tally& tally, Clock::time_point* firstWholeAfter = nullptr,
                 Clock::time_point after = {}) {
  const LiveReading r = ReadLiveValues(link);
  const std::optional<std::uint32_t>* got[4] = {&r.Input1Raw, &r.Input2Raw, &r.Value1, &r.Value2};
  int good = 0;
  for (int i = 0; i < 4; ++i) {
    ++tally.Reads;
    if (!got[i]->has_value()) continue;
    ++good;
    if (**got[i] != std::bit_cast<std::uint32_t>(Live[i])) ++tally.Wrong;
  }
  tally.Good += good;
  if (good != 4) return;
  tally.LastWhole = Clock::now();
  if (firstWholeAfter != nullptr && *firstWholeAfter == Clock::time_point{} &&
      tally.LastWhole > after)
    *firstWholeAfter = tally.LastWhole;
}

// The names of the fields a read-all took that differ from the converter's (want), each with a
// space before it; empty when every field taken is right.
inline std::string WrongFields(const ConverterReading& got, const ConverterReading& want) {
  std::string wrong;
  const auto check = [&](const auto& g, const auto& w, const char* name) {
    if (g && (!w || *g != *w)) wrong += std::string(" ") + name;
  };
  check(got.FirmwareVersion, want.FirmwareVersion, "firmware");
  check(got.SerialNumber, want.SerialNumber, "serial-number");
  check(got.InputWiring, want.InputWiring, "wiring");
  check(got.Wiring.LinDegree, want.Wiring.LinDegree, "degree");
  check(got.Wiring.MeasureMode, want.Wiring.MeasureMode, "measure-mode");
  check(got.Wiring.DisplayMode, want.Wiring.DisplayMode, "display-mode");
  if (got.Wiring.LinTable &&
      (!want.Wiring.LinTable || std::memcmp(got.Wiring.LinTable->K, want.Wiring.LinTable->K,
                                            sizeof want.Wiring.LinTable->K) != 0))
    wrong += " table";
  check(got.OutputConfig, want.OutputConfig, "outputs");
  check(got.Filter, want.Filter, "filter");
  check(got.DisplayFormat, want.DisplayFormat, "format");
  check(got.ParamLock, want.ParamLock, "lock");
  check(got.Memory.Min, want.Memory.Min, "memory-min");
  check(got.Memory.Max, want.Memory.Max, "memory-max");
  check(got.Live.Input1Raw, want.Live.Input1Raw, "input1");
  check(got.Live.Input2Raw, want.Live.Input2Raw, "input2");
  check(got.Live.Value1, want.Live.Value1, "value1");
  check(got.Live.Value2, want.Live.Value2, "value2");
  check(got.Relays.Relay1, want.Relays.Relay1, "relay1");
  check(got.Relays.Relay2, want.Relays.Relay2, "relay2");
  return wrong;
}

// The converter's own values, long after any late reply: a read-all with no failed step (on a
// busy machine a step may miss its window; a few tries are allowed).
inline ConverterReading CompleteReading(DeviceLink& link) {
  ConverterReading r = ReadConverter(link);
  for (int tries = 1; tries < 4 && !r.Failed.empty(); ++tries) r = ReadConverter(link);
  return r;
}

// The fields a read-all took.
inline int FieldsTaken(const ConverterReading& r) {
  return !!r.FirmwareVersion + !!r.SerialNumber + !!r.InputWiring + !!r.Wiring.LinDegree +
         !!r.Wiring.MeasureMode + !!r.Wiring.DisplayMode + !!r.Wiring.LinTable + !!r.OutputConfig +
         !!r.Filter + !!r.DisplayFormat + !!r.ParamLock + !!r.Memory.Min + !!r.Memory.Max +
         !!r.Live.Input1Raw + !!r.Live.Input2Raw + !!r.Live.Value1 + !!r.Live.Value2 +
         !!r.Relays.Relay1 + !!r.Relays.Relay2;
}

}  // namespace testing_late
