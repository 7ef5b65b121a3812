// Multi-byte values in frames: least significant byte first, whatever the machine's own order.
#pragma once

#include <bit>
#include <cstdint>

#include "conversions/LinearizationTable.h"

// Converts 16-bit and 32-bit integers, and a table of ten floats, to and from raw bytes by
// shifting, so the result does not depend on the processor. The table pair runs each coefficient
// through the 32-bit pair. No function checks a length: the caller provides 2, 4 or
// LinearizationWireSize bytes.
inline void StoreWord(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint16_t LoadWord(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline void StoreLong(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t LoadLong(const std::uint8_t* in) {
  std::uint32_t v = 0;
  // Highest byte first: 78 56 34 12 becomes 0x12345678.
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// Ten float32 coefficients, each as its bit pattern.
constexpr int LinearizationWireSize = 40;

inline void StoreTable(std::uint8_t* out, const LinearizationTable& t) {
  for (int i = 0; i < 10; ++i) StoreLong(out + 4 * i, std::bit_cast<std::uint32_t>(t.K[i]));
}

inline LinearizationTable LoadTable(const std::uint8_t* in) {
  LinearizationTable t;
  for (int i = 0; i < 10; ++i) t.K[i] = std::bit_cast<float>(LoadLong(in + 4 * i));
  return t;
}
