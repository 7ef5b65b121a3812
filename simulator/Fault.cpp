// Names and text forms of the injectable faults.
#include "simulator/Fault.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

namespace {

struct KindName {
  FaultKind Kind;
  const char* Name;
};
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
  const std::optional<FaultKind> kind = FaultKindFromName(text.substr(0, colon));
  if (!kind) return std::nullopt;
  Fault fault{*kind, std::nullopt};
  if (colon == std::string::npos) return fault;
  // Only the faults with a size or a time take an argument.
  if (*kind == FaultKind::NoAnswer || *kind == FaultKind::Negative ||
      *kind == FaultKind::BadChecksum)
    return std::nullopt;
  const std::string arg = text.substr(colon + 1);
  if (arg.empty() || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  errno = 0;
  const unsigned long value = std::strtoul(arg.c_str(), nullptr, 10);
  const bool time = *kind == FaultKind::Delay || *kind == FaultKind::TakenLate;
  const unsigned long limit = time ? 600000 : 255;
  if (errno != 0 || value > limit) return std::nullopt;
  fault.Arg = static_cast<int>(value);
  return fault;
}

std::string DescribeFault(const Fault& fault) {
  std::string text = FaultKindName(fault.Kind);
  if (fault.Arg) {
    text += ':';
    text += std::to_string(*fault.Arg);
  }
  return text;
}

}  // namespace sim
