// The pacing of the line: waits that a stop or a new setting cuts short, replies handed over
// byte by byte at the emulated baud rate, and the line noise between frames.
#include "simulator/SimulatorPacing.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "simulator/Simulator.h"

namespace sim {

timespec ToTimespec(std::chrono::nanoseconds span) {
  if (span.count() < 0) span = std::chrono::nanoseconds(0);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(span.count() / 1000000000);
  ts.tv_nsec = static_cast<long>(span.count() % 1000000000);
  return ts;
}

bool Simulator::WaitUntil(Clock::time_point deadline) const {
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    pollfd wake{WakeRead, POLLIN, 0};
    const timespec ts = ToTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    const int ready = ppoll(&wake, 1, &ts, nullptr);
    if (ready > 0) {
      if (StopAsked) return false;
      DrainWakes();  // a new setting: the wait goes on
    }
    if (ready < 0 && errno != EINTR) return true;
  }
}

void Simulator::DrainWakes() const {
  char buffer[64];
  while (read(WakeRead, buffer, sizeof buffer) > 0) {
  }
}

std::optional<Simulator::Clock::time_point> Simulator::SendLineNoise(Clock::time_point now) {
  unsigned rate;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    rate = Options.LineNoise;
  }
  if (rate == 0) {
    NextNoise.reset();
    return std::nullopt;
  }
  const auto period = std::chrono::nanoseconds(1000000000LL / rate);
  if (!NextNoise) NextNoise = now + period;
  if (now >= *NextNoise) {
    const uint8_t byte = NoiseBytes[NoiseSent++ % std::size(NoiseBytes)];
    if (write(Master, &byte, 1) < 0) {
      // Nobody reads the line and its queue is full: the noise is lost, as on a line.
    }
    // A worker held up by a paced reply does not make up for the noise it missed.
    *NextNoise = std::max(*NextNoise + period, now);
  }
  return NextNoise;
}

// Writes the bytes starting at `start`; with a baud rate each byte is handed over when its stop
// bit would have left the wire. False when the simulator is stopped meanwhile.
bool Simulator::SendPaced(const std::vector<uint8_t>& bytes, Clock::time_point start,
                          unsigned baud) {
  if (!WaitUntil(start)) return false;
  const auto byteTime = ByteTime(baud);
  size_t sent = 0;
  while (sent < bytes.size()) {
    size_t chunk = bytes.size() - sent;
    if (baud) {
      if (!WaitUntil(start + byteTime * static_cast<long>(sent + 1))) return false;
      chunk = 1;
    }
    const ssize_t n = write(Master, bytes.data() + sent, chunk);
    if (n < 0 && errno == EINTR) continue;
    // A full input queue on the other side (nobody reads) loses the rest, as a line would.
    if (n <= 0) return true;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace sim
