// The settings of one relay and their 9-byte wire layout (least significant byte first).
#pragma once

#include <cstdint>

struct RelaySettings {
  std::int16_t OnValue = 0;    // display counts at which the relay switches on
  std::int16_t OffValue = 0;   // display counts at which it switches off
  std::uint16_t OnDelay = 0;   // switch-on delay, a plain count
  std::uint16_t OffDelay = 0;  // switch-off delay
  std::uint8_t RelayMode = 0;  // 0 hysteresis, 1 window

  static constexpr int WireSize = 9;
  // Byte by byte, so the layout never depends on how the compiler packs the record.
  void ToWire(std::uint8_t* out) const;
  static RelaySettings FromWire(const std::uint8_t* in);

  bool operator==(const RelaySettings&) const = default;
};
