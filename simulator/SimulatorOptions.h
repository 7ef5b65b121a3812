// Everything a simulator run is started with, the command line that fills it, and the help
// text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulator/ConverterState.h"
#include "simulator/Fault.h"

namespace sim {

struct SimulatorOptions {
  std::string Name = "SIM1";   // the virtual port's name (the link's name in the ports folder)
  std::string PortsDirectory;  // empty: the per-user ports folder (see VirtualPortsDirectory)
  bool Publish = true;         // make the link; false keeps the pseudo-terminal unnamed
  ConverterState State = DefaultState();
  std::vector<FaultRule> Faults;
  unsigned Baud = 0;          // 0: replies go out at once; else ten bit times a byte
  unsigned TurnaroundMs = 0;  // pause between the end of a request and the start of its reply
  unsigned LineNoise = 0;     // noise bytes a second on the line, never 06 or 15 (0: none)
  std::string LogFile;        // the request log, one line a frame (empty: no file)
  bool LogToStderr = false;
};

struct ParseResult {
  std::optional<SimulatorOptions>
      Options;  // none when Help or Version is asked for, or on an error
  bool Help = false;
  bool Version = false;
  std::string Error;  // a one-line message on a bad option or value
};

// Reads the command line (argv[0] is the program name). The program's default is to log to
// standard error; --log FILE sends the log there instead, --quiet turns it off.
ParseResult ParseArguments(int argc, const char* const* argv);
ParseResult ParseArguments(const std::vector<std::string>& args);  // without the program name

// The --help text.
std::string UsageText();

}  // namespace sim
