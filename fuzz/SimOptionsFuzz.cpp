// The simulator's command line: arbitrary arguments (the input split at zero bytes). Whatever
// is accepted must be a state the simulator can run: a valid port name, and live values that
// can be computed at any time without undefined arithmetic.
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "simulator/Converter.h"
#include "simulator/PortsFolder.h"
#include "simulator/SimulatorOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const sim::ParseResult result = sim::ParseArguments(args);
  if (result.Help || result.Version) {
    FUZZ_CHECK(!result.Options, "help or version asked for, and options given too");
    return 0;
  }
  if (!result.Options) {
    FUZZ_CHECK(!result.Error.empty(), "refused without a message");
    return 0;
  }
  FUZZ_CHECK(result.Error.empty(), "accepted with a message: %s", result.Error.c_str());
  const sim::SimulatorOptions& options = *result.Options;
  FUZZ_CHECK(sim::IsValidPortName(options.Name), "the port name \"%s\" was accepted",
             options.Name.c_str());
  for (const sim::FaultRule& rule : options.Faults) {
    FUZZ_CHECK((rule.Code >= 0 && rule.Code <= 255 && rule.Every == 0) ||
                   (rule.Code < 0 && rule.Every > 0),
               "a fault rule with code %d and every %u", rule.Code, rule.Every);
  }

  // The live values and every read command, at a few moments of a long run.
  sim::ConverterState state = options.State;
  for (double seconds : {0.0, 0.5, 59.9, 3600.25, 86400.0 * 365}) {
    for (int i = 1; i <= 2; ++i) {
      sim::InputWord(state, i, seconds);
      sim::ValueWord(state, i, seconds);
    }
    sim::TrackMemory(state, seconds);
    for (int code = 0; code < 64; ++code) {
      const sim::Answer answer = sim::AnswerRequest(state, static_cast<uint8_t>(code), {}, seconds);
      FUZZ_CHECK(answer.Data.size() <= 61, "code %d answers %zu bytes", code, answer.Data.size());
    }
  }
  return 0;
}
