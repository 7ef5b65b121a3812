// Faults the simulated converter can put on the line in place of a good reply, the rules that
// say which requests get them, and what a fault does to the reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class FaultKind : uint8_t {
  NoAnswer,     // the request is not heard: no reply, no state change
  Negative,     // the request is refused with 15 EB: no state change
  BadChecksum,  // the reply's checksum byte is off by one
  Cut,          // only the first Arg bytes of the reply are sent (default 1: the lone 06)
  Noise,        // Arg noise bytes (default 3; never 06 or 15) go out before the reply
  Delay,        // the reply goes out Arg ms later than it would (default 300)
  WrongLength,  // a well-formed positive reply of Arg data bytes (default: one more than due)
  // The request is carried out when it arrives (a write changes the state); its reply goes out
  // Arg ms late (default 300), or never with Arg 0: a converter that took a write whose reply
  // the console gave up on.
  TakenLate,
};

struct Fault {
  FaultKind Kind = FaultKind::NoAnswer;
  std::optional<int> Arg;
};

// Which requests get the fault: every request of one command code (Code >= 0, Every == 0), or
// every Every-th request whatever its code (Every > 0; counted over all well-formed requests
// since the simulator started). Times > 0 limits how often the rule fires; 0 means always.
struct FaultRule {
  int Code = -1;
  unsigned Every = 0;
  Fault What;
  unsigned Times = 0;
};

const char* FaultKindName(FaultKind kind);
std::optional<FaultKind> FaultKindFromName(const std::string& name);
// "KIND[:ARG]", e.g. "cut:3", "delay:500", "negative".
std::optional<Fault> ParseFault(const std::string& text);
std::string DescribeFault(const Fault& fault);

// The bytes that go on the line as noise, before a reply or between frames: never the start of
// a reply (06 or 15).
inline constexpr uint8_t NoiseBytes[] = {0x00, 0xFF, 0x55, 0xAA, 0x7E};

// What a fault does to a good reply (its bytes, or `start`, the time it goes out). No answer and
// the refusal are decided before a reply is made, and change nothing here.
void DamageReply(const Fault& fault, std::vector<uint8_t>& reply,
                 std::chrono::steady_clock::time_point& start);

// The rules of a run and how often each has fired. Not thread-safe: the simulator holds its
// lock round every call.
class FaultTable {
 public:
  // A new run: these rules, none fired yet, no request counted.
  void Reset(std::vector<FaultRule> rules);
  void Add(const FaultRule& rule);
  // Drops the rules; the request count goes on.
  void Clear();
  // Once per well-formed request: the fault it gets, if any. Code rules come first, then count
  // rules; the first that applies fires.
  std::optional<Fault> Take(int code);

 private:
  std::vector<FaultRule> Rules;
  std::vector<unsigned> Uses;
  uint64_t RequestsSeen = 0;
};

}  // namespace sim
