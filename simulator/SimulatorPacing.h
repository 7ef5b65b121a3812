// The pacing of the simulator's line: the wire time of a byte at an emulated baud rate, and the
// deadlines the worker waits for, in the form ppoll takes them.
#pragma once

#include <time.h>

#include <chrono>

namespace sim {

// Ten bit times (start bit, eight data bits, stop bit) at `baud`; zero when the wire time is
// not emulated (baud 0).
inline std::chrono::nanoseconds ByteTime(unsigned baud) {
  return baud ? std::chrono::nanoseconds(10000000000LL / baud) : std::chrono::nanoseconds(0);
}

// A span as ppoll's time-out; a span already past is zero.
timespec ToTimespec(std::chrono::nanoseconds span);

}  // namespace sim
