// Request framing on the converter's side: hunt for 01, then code, length, data and checksum.
#include "simulator/RequestParser.h"

namespace sim {

uint8_t RequestParser::Checksum(const uint8_t* bytes, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

void RequestParser::FlushNoise(std::vector<FrameEvent>& out) {
  if (Noise.empty()) return;
  out.push_back({FrameEvent::Kind::Dropped, std::move(Noise), NoiseFirst});
  Noise.clear();
}

void RequestParser::Feed(uint8_t byte, Clock::time_point now, std::vector<FrameEvent>& out) {
  Expire(now, out);
  LastByte = now;
  Take(byte, now, out);
}

void RequestParser::Take(uint8_t byte, Clock::time_point now, std::vector<FrameEvent>& out) {
  if (Partial.empty()) {
    if (byte != 0x01) {
      // Bytes of a frame already reported are not reported again as noise.
      if (Rescanning) return;
      if (Noise.empty()) NoiseFirst = now;
      Noise.push_back(byte);
      if (Noise.size() >= MaxNoiseRun) FlushNoise(out);
      return;
    }
    FlushNoise(out);
    PartialFirst = now;
  }
  Partial.push_back(byte);
  // 01, code, n, n data bytes, checksum.
  if (Partial.size() < 3 || Partial.size() < size_t{Partial[2]} + 4u) return;
  if (Checksum(Partial.data(), Partial.size() - 1) == Partial.back()) {
    out.push_back({FrameEvent::Kind::Request, std::move(Partial), PartialFirst});
    Partial.clear();
    return;
  }
  GiveUp(FrameEvent::Kind::BadChecksum, now, out);
}

// Reports the frame in hand as broken and hunts again from the byte after its start byte: the
// 01 may have been noise, with the real request behind it.
void RequestParser::GiveUp(FrameEvent::Kind why, Clock::time_point now,
                           std::vector<FrameEvent>& out) {
  const std::vector<uint8_t> rest(Partial.begin() + 1, Partial.end());
  out.push_back({why, std::move(Partial), PartialFirst});
  Partial.clear();
  const bool outer = !Rescanning;
  Rescanning = true;
  for (uint8_t byte : rest) Take(byte, now, out);
  if (outer) Rescanning = false;
}

void RequestParser::Expire(Clock::time_point now, std::vector<FrameEvent>& out) {
  if (now - LastByte <= Gap) return;
  while (!Partial.empty()) GiveUp(FrameEvent::Kind::Incomplete, now, out);
  FlushNoise(out);
}

}  // namespace sim
