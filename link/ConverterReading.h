// What the console reads from a converter, in the console's order: the read-all after a good
// identification, with the steps the input wiring decides, and its three closing groups (memory,
// internal values, relays) that the main window also reads on their own. Each field is filled
// only by a good reply; the codes whose read failed are listed in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversions/LinearizationTable.h"
#include "link/CommandCode.h"
#include "link/RelaySettings.h"

class DeviceLink;

// The family the console works with: the identification text must be exactly this, compared
// with its terminating zero ("ZAVIX" followed by anything is another family).
bool IsCompatibleFamily(const char* identification);

// Input wirings 0 to 3 are resistance inputs (the only ones linearization is offered for); 0 and
// 1 fit one input, so neither mode is read for them. The whole byte is compared: a code of 8 or
// more is a two-input, non-resistance wiring.
inline bool IsResistanceWiring(std::uint8_t code) {
  return code <= 3;
}
inline bool IsSingleInputWiring(std::uint8_t code) {
  return code <= 1;
}

// The reads the input wiring calls for: the degree always; the table for a resistance wiring
// with a degree other than 0; both modes for a two-input wiring.
struct WiringReading {
  std::optional<std::uint8_t> LinDegree;
  std::optional<LinearizationTable> LinTable;
  std::optional<std::uint8_t> MeasureMode;
  std::optional<std::uint8_t> DisplayMode;
};

struct MemoryReading {
  std::optional<std::int16_t> Min;
  std::optional<std::int16_t> Max;
};

// The word a raw input sends for a sensor fault and a computed value for "no valid value".
inline constexpr std::uint32_t FaultMarker = 0xFFFFFFFFu;
// Computed values beyond this, on the counts scale, are over range (a not-a-number is not).
inline constexpr float ComputedValueLimit = 999.5f;
inline bool IsOverRange(float value) {
  return value < -ComputedValueLimit || value > ComputedValueLimit;
}

// The four live words as their bit patterns, so the all-ones markers can be told.
struct LiveReading {
  std::optional<std::uint32_t> Input1Raw;
  std::optional<std::uint32_t> Input2Raw;
  std::optional<std::uint32_t> Value1;
  std::optional<std::uint32_t> Value2;
};

struct RelayReading {
  std::optional<RelaySettings> Relay1;
  std::optional<RelaySettings> Relay2;
};

struct ConverterReading {
  std::optional<std::uint16_t> FirmwareVersion;
  std::optional<std::int32_t> SerialNumber;
  std::optional<std::uint8_t> InputWiring;
  WiringReading Wiring;  // empty when the wiring could not be read
  std::optional<std::uint8_t> OutputConfig;
  std::optional<std::uint16_t> Filter;
  std::optional<std::uint8_t> DisplayFormat;
  std::optional<std::uint8_t> ParamLock;
  MemoryReading Memory;
  LiveReading Live;
  RelayReading Relays;
  std::vector<CommandCode> Failed;  // every read that got no good reply, in request order
};

// Each function sends its requests in the console's order and goes on after a failed read (the
// live values stop once a read got no answer, only noise, or a reply the link could not prove
// its own: the rest count as failed); a
// failed code is appended to `failed` when it is given.
WiringReading ReadWiringDependent(DeviceLink& link, std::uint8_t wiring,
                                  std::vector<CommandCode>* failed = nullptr);
MemoryReading ReadMemoryValues(DeviceLink& link, std::vector<CommandCode>* failed = nullptr);
LiveReading ReadLiveValues(DeviceLink& link, std::vector<CommandCode>* failed = nullptr);
RelayReading ReadRelayValues(DeviceLink& link, std::vector<CommandCode>* failed = nullptr);

// The whole read-all that follows a good identification: firmware, serial number, wiring (and
// what it decides), outputs, filter, display format, parameter lock, memory, internal values,
// relays. Up to 19 exchanges.
ConverterReading ReadConverter(DeviceLink& link);
