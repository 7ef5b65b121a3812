// The converter's side of the frame protocol: cuts the byte stream from the line into request
// frames (01, code, n, n data bytes, checksum), independently of the console's own frame code.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

// Frames on the converter's side of the line.
struct FrameEvent {
  enum class Kind : uint8_t {
    Request,      // a well-formed request frame (checksum right)
    BadChecksum,  // a complete frame whose bytes do not sum to 0
    Dropped,      // bytes outside any frame (noise before a start byte)
    Incomplete,   // a frame that stopped before its end (the line went quiet)
  };
  Kind What = Kind::Request;
  std::vector<uint8_t> Bytes;
  std::chrono::steady_clock::time_point First;  // when its first byte was taken from the line
};

class RequestParser {
 public:
  using Clock = std::chrono::steady_clock;
  // A frame whose next byte does not come within this gap is given up.
  explicit RequestParser(std::chrono::milliseconds gap = std::chrono::milliseconds(100))
      : Gap(gap) {}

  // Takes one byte from the line; finished frames and dropped runs are appended to out.
  void Feed(uint8_t byte, Clock::time_point now, std::vector<FrameEvent>& out);
  // Gives up a frame or a noise run that has been quiet for longer than the gap.
  void Expire(Clock::time_point now, std::vector<FrameEvent>& out);
  bool Idle() const { return Partial.empty() && Noise.empty(); }
  // When Expire gives up what is in hand if no byte comes first (only when not Idle).
  Clock::time_point GiveUpTime() const { return LastByte + Gap + std::chrono::microseconds(1); }

  static uint8_t Checksum(const uint8_t* bytes, size_t count);

 private:
  void Take(uint8_t byte, Clock::time_point now, std::vector<FrameEvent>& out);
  void GiveUp(FrameEvent::Kind why, Clock::time_point now, std::vector<FrameEvent>& out);
  void FlushNoise(std::vector<FrameEvent>& out);

  // A long run of noise is reported in pieces, so a line that only sends noise costs bounded
  // memory.
  static constexpr size_t MaxNoiseRun = 256;

  std::chrono::milliseconds Gap;
  std::vector<uint8_t> Partial;
  Clock::time_point PartialFirst;
  Clock::time_point LastByte;
  std::vector<uint8_t> Noise;
  Clock::time_point NoiseFirst;
  bool Rescanning = false;
};

}  // namespace sim
