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
  if (Partial.empty()) {
    if (byte != 0x01) {
      if (Noise.empty()) NoiseFirst = now;
      Noise.push_back(byte);
      return;
    }
    FlushNoise(out);
    PartialFirst = now;
  }
  Partial.push_back(byte);
  // 01, code, n, n data bytes, checksum.
  if (Partial.size() < 3 || Partial.size() < size_t{Partial[2]} + 4u) return;
  const bool good = Checksum(Partial.data(), Partial.size() - 1) == Partial.back();
  out.push_back({good ? FrameEvent::Kind::Request : FrameEvent::Kind::BadChecksum,
                 std::move(Partial), PartialFirst});
  Partial.clear();
}

void RequestParser::Expire(Clock::time_point now, std::vector<FrameEvent>& out) {
  if (now - LastByte <= Gap) return;
  FlushNoise(out);
  if (!Partial.empty()) {
    out.push_back({FrameEvent::Kind::Incomplete, std::move(Partial), PartialFirst});
    Partial.clear();
  }
}

}  // namespace sim
