// The simulator's side of the line: arbitrary bytes, with pauses, cut into request frames and
// answered. The frames found are checked against a plain scan of the same bytes, and every
// answer must be a frame the console can read.
#include <chrono>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "simulator/Converter.h"
#include "simulator/RequestParser.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Kind = sim::FrameEvent::Kind;

struct Found {
  Kind What;
  Bytes Frame;
};

bool SumsToZero(const Bytes& bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return (sum & 0xFF) == 0;
}

// One run of bytes without a pause longer than the parser's gap: a frame starts at any 01 the
// scan reaches; a complete frame with a right checksum is a request and the scan goes on after
// it; a wrong checksum, or a frame the pause cuts, is reported and the scan goes on from the
// byte after its 01, since that 01 may have been noise in front of the real request.
void ScanRun(const Bytes& run, std::vector<Found>& found) {
  size_t at = 0;
  while (at < run.size()) {
    if (run[at] != 0x01) {
      ++at;
      continue;
    }
    const size_t left = run.size() - at;
    const size_t size = left >= 3 ? size_t{run[at + 2]} + 4 : 0;
    if (left < 3 || left < size) {
      found.push_back({Kind::Incomplete, Bytes(run.begin() + static_cast<long>(at), run.end())});
      ++at;
      continue;
    }
    Bytes frame(run.begin() + static_cast<long>(at), run.begin() + static_cast<long>(at + size));
    if (SumsToZero(frame)) {
      found.push_back({Kind::Request, std::move(frame)});
      at += size;
    } else {
      found.push_back({Kind::BadChecksum, std::move(frame)});
      ++at;
    }
  }
}

}  // namespace

// Input: the first byte's bits say after which of the next eight bytes a long pause falls
// (and so on, cyclically); the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pauses = data[0];
  const Bytes line(data + 1, data + size);
  const auto gap = std::chrono::milliseconds(100);

  sim::RequestParser parser(gap);
  std::vector<sim::FrameEvent> events;
  std::vector<Found> expected;
  Bytes run;
  auto now = sim::RequestParser::Clock::time_point() + std::chrono::hours(1);
  for (size_t i = 0; i < line.size(); ++i) {
    now += std::chrono::milliseconds(1);
    parser.Feed(line[i], now, events);
    run.push_back(line[i]);
    if ((pauses >> (i % 8)) & 1) {
      now += gap + std::chrono::milliseconds(1);
      parser.Expire(now, events);
      ScanRun(run, expected);
      run.clear();
    }
  }
  now += gap + std::chrono::milliseconds(1);
  parser.Expire(now, events);
  ScanRun(run, expected);
  FUZZ_CHECK(parser.Idle(), "the parser holds bytes after a pause");

  std::vector<Found> frames;
  size_t dropped = 0;
  for (const sim::FrameEvent& e : events) {
    if (e.What == Kind::Dropped) {
      FUZZ_CHECK(!e.Bytes.empty() && e.Bytes.size() <= 256, "a dropped run of %zu bytes",
                 e.Bytes.size());
      for (uint8_t b : e.Bytes) FUZZ_CHECK(b != 0x01, "a start byte dropped as noise");
      dropped += e.Bytes.size();
    } else {
      frames.push_back({e.What, e.Bytes});
    }
  }
  FUZZ_CHECK(dropped <= line.size(), "more bytes dropped than received");
  FUZZ_CHECK(frames.size() == expected.size(), "%zu frames found, the scan finds %zu",
             frames.size(), expected.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    FUZZ_CHECK(frames[i].What == expected[i].What && frames[i].Frame == expected[i].Frame,
               "frame %zu: kind %d of %zu bytes, the scan has kind %d of %zu bytes", i,
               static_cast<int>(frames[i].What), frames[i].Frame.size(),
               static_cast<int>(expected[i].What), expected[i].Frame.size());
  }

  // Every request is answered with 06 n data checksum (n within a frame) or 15 EB.
  sim::ConverterState state = sim::DefaultState();
  double seconds = 0.0;
  for (const Found& f : frames) {
    if (f.What != Kind::Request) continue;
    const Bytes body(f.Frame.begin() + 3, f.Frame.end() - 1);
    const sim::Answer answer = sim::AnswerRequest(state, f.Frame[1], body, seconds);
    seconds += 0.37;
    const Bytes reply = answer.Positive ? sim::PositiveReply(answer.Data) : sim::NegativeReply();
    if (answer.Positive) {
      FUZZ_CHECK(answer.Data.size() <= 61, "a reply of %zu data bytes", answer.Data.size());
      FUZZ_CHECK(reply.size() == answer.Data.size() + 3 && reply[0] == 0x06 &&
                     reply[1] == answer.Data.size() && SumsToZero(reply),
                 "code %d: a malformed positive reply", f.Frame[1]);
    } else {
      FUZZ_CHECK(reply == (Bytes{0x15, 0xEB}), "code %d: a malformed negative reply", f.Frame[1]);
    }
  }
  return 0;
}
