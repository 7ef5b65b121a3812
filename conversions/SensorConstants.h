// The constants of the three resistance equations: each the double nearest to its decimal value,
// checked against its bit pattern, so the last bit of every resistance comes out as the
// converter's tables were made with. The catalogue's models and the probe curves share them.
#pragma once

#include <bit>
#include <cstdint>

namespace sensorconstants {

inline constexpr double PlatinumA = 0.0039083;
inline constexpr double PlatinumB = -5.775e-07;
inline constexpr double PlatinumC = -4.183e-12;
inline constexpr double Nickel5000A = 0.004427;
inline constexpr double Nickel5000B = 5.172e-06;
inline constexpr double Nickel5000C = 5.585e-09;
inline constexpr double Nickel6180A = 0.005485;
inline constexpr double Nickel6180B = 6.65e-06;
inline constexpr double Nickel6180D = 2.805e-11;
inline constexpr double Nickel6180F = -2e-17;

static_assert(std::bit_cast<std::uint64_t>(PlatinumA) == 0x3F7002264AED641Cull);
static_assert(std::bit_cast<std::uint64_t>(PlatinumB) == 0xBEA360AFEE19CE88ull);
static_assert(std::bit_cast<std::uint64_t>(PlatinumC) == 0xBD9265A3A9D75FFAull);
static_assert(std::bit_cast<std::uint64_t>(Nickel5000A) == 0x3F72220BC382A130ull);
static_assert(std::bit_cast<std::uint64_t>(Nickel5000B) == 0x3ED5B16488E30A73ull);
static_assert(std::bit_cast<std::uint64_t>(Nickel5000C) == 0x3E37FCC5BEB3AAF8ull);
static_assert(std::bit_cast<std::uint64_t>(Nickel6180A) == 0x3F76777079E59F2Cull);
static_assert(std::bit_cast<std::uint64_t>(Nickel6180B) == 0x3EDBE46214C80E21ull);
static_assert(std::bit_cast<std::uint64_t>(Nickel6180D) == 0x3DBED75F83447E59ull);
static_assert(std::bit_cast<std::uint64_t>(Nickel6180F) == 0xBC770EF54646D497ull);

}  // namespace sensorconstants
