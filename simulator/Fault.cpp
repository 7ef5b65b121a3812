// The injectable faults: their names and text forms, what each does to a reply, and the table
// of a run's rules.
#include "simulator/Fault.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "simulator/Converter.h"

namespace sim {

namespace {

struct KindName {
  FaultKind Kind;
  const char* Name;
};
// Used in both directions, for parsing and for describing. A kind left out here could not be
// parsed and would be described as "?".
constexpr KindName KindNames[] = {
    {FaultKind::NoAnswer, "no-answer"},
    {FaultKind::Negative, "negative"},
    {FaultKind::BadChecksum, "bad-checksum"},
    {FaultKind::Cut, "cut"},
    {FaultKind::Noise, "noise"},
    {FaultKind::Delay, "delay"},
    {FaultKind::WrongLength, "wrong-length"},
    {FaultKind::TakenLate, "taken-late"},
};

}  // namespace

const char* FaultKindName(FaultKind kind) {
  for (const KindName& entry : KindNames)
    if (entry.Kind == kind) return entry.Name;
  return "?";
}

std::optional<FaultKind> FaultKindFromName(const std::string& name) {
  for (const KindName& entry : KindNames)
    if (name == entry.Name) return entry.Kind;
  return std::nullopt;
}

std::optional<Fault> ParseFault(const std::string& text) {
  const size_t colon = text.find(':');
  // Without a colon, find returns npos and substr takes the whole text, so "cut" and "cut:5" both
  // name the same kind.
  const std::optional<FaultKind> kind = FaultKindFromName(text.substr(0, colon));
  if (!kind) return std::nullopt;
  Fault fault{*kind, std::nullopt};
  if (colon == std::string::npos) return fault;
  // Only the faults with a size or a time take an argument.
  if (*kind == FaultKind::NoAnswer || *kind == FaultKind::Negative ||
      *kind == FaultKind::BadChecksum)
    return std::nullopt;
  const std::string arg = text.substr(colon + 1);
  // strtoul would accept a sign or leading spaces, so anything but digits is refused first: "-1"
  // and "+5" both fail.
  if (arg.empty() || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // strtoul reports overflow through errno but never clears it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  const unsigned long value = std::strtoul(arg.c_str(), nullptr, 10);
  const bool time = *kind == FaultKind::Delay || *kind == FaultKind::TakenLate;
  // Times are in milliseconds, up to ten minutes. The limit of 255 for sizes is also the most that
  // the one-byte count of a reply frame can express.
  const unsigned long limit = time ? 600000 : 255;
  if (errno != 0 || value > limit) return std::nullopt;
  fault.Arg = static_cast<int>(value);
  return fault;
}

// Gives back the form ParseFault reads, such as "delay:300", or the bare name when there is no
// argument.
std::string DescribeFault(const Fault& fault) {
  std::string text = FaultKindName(fault.Kind);
  if (fault.Arg) {
    text += ':';
    text += std::to_string(*fault.Arg);
  }
  return text;
}

void DamageReply(const Fault& fault, std::vector<uint8_t>& reply,
                 std::chrono::steady_clock::time_point& start) {
  // An argument of 0 is legal, so -1 marks a missing one and each case then picks its own default.
  const int arg = fault.Arg.value_or(-1);
  switch (fault.Kind) {
    case FaultKind::NoAnswer:
    case FaultKind::Negative:
      break;
    case FaultKind::BadChecksum:
      // Adding one wraps FF to 00, so the last byte always changes. The reply must not be empty.
      reply.back() = static_cast<uint8_t>(reply.back() + 1);
      break;
    case FaultKind::Cut:
      // The minimum keeps resize from lengthening a short reply. Without an argument one byte
      // remains; 0 leaves none.
      reply.resize(std::min(reply.size(), static_cast<size_t>(arg < 0 ? 1 : arg)));
      break;
    case FaultKind::Noise: {
      std::vector<uint8_t> noisy;
      for (int i = 0; i < (arg < 0 ? 3 : arg); ++i)
        noisy.push_back(NoiseBytes[i % std::size(NoiseBytes)]);
      noisy.insert(noisy.end(), reply.begin(), reply.end());
      reply = std::move(noisy);
      break;
    }
    case FaultKind::Delay:
      start += std::chrono::milliseconds(arg < 0 ? 300 : arg);
      break;
    case FaultKind::TakenLate:
      // A time of 0 drops the reply altogether; any other time postpones it just as Delay does.
      if (arg == 0) {
        reply.clear();
      } else {
        start += std::chrono::milliseconds(arg < 0 ? 300 : arg);
      }
      break;
    case FaultKind::WrongLength: {
      // The data the reply would have carried, cut or padded with zeros.
      std::vector<uint8_t> body;
      if (reply.size() >= 3 && reply[0] == 0x06) body.assign(reply.begin() + 2, reply.end() - 1);
      body.resize(arg < 0 ? body.size() + 1 : static_cast<size_t>(arg), 0);
      // Framing again gives a matching checksum, so only the length is off. A negative reply has
      // no data to keep and becomes a single zero byte by default.
      reply = PositiveReply(body);
      break;
    }
  }
}

void FaultTable::Reset(std::vector<FaultRule> rules) {
  Rules = std::move(rules);
  // Uses runs parallel to Rules, one counter per rule at the same index, so the two must always
  // change together.
  Uses.assign(Rules.size(), 0);
  RequestsSeen = 0;
}

void FaultTable::Add(const FaultRule& rule) {
  Rules.push_back(rule);
  Uses.push_back(0);
}

// RequestsSeen keeps counting, so periodic rules added later follow the running total; Reset
// starts it from zero.
void FaultTable::Clear() {
  Rules.clear();
  Uses.clear();
}

std::optional<Fault> FaultTable::Take(int code) {
  ++RequestsSeen;
  // The first pass tries rules for this code, the second the periodic ones, so a code rule wins
  // wherever it stands in the list. Within a pass the earliest rule wins.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < Rules.size(); ++i) {
      const FaultRule& rule = Rules[i];
      // A Times of 0 means no limit; a used-up rule is skipped, so a later one can take its place.
      if (rule.Times > 0 && Uses[i] >= rule.Times) continue;
      // A periodic rule ignores its Code: Every = 3 fires on requests 3, 6 and 9 of any kind. If a
      // code rule takes request 3, the periodic one waits until 6.
      const bool applies = pass == 0 ? (rule.Every == 0 && rule.Code == code)
                                     : (rule.Every > 0 && RequestsSeen % rule.Every == 0);
      if (!applies) continue;
      ++Uses[i];
      return rule.What;
    }
  }
  return std::nullopt;
}

}  // namespace sim
