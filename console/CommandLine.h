// The console's command line: --help, --version, --port NAME, --log FILE, --trend.
#pragma once

#include <string>

struct ConsoleOptions {
  std::string Port;     // connect to this port at start
  std::string LogFile;  // record every frame here
  bool Trend = false;   // open the trend window at start
};

// Reads the arguments into options. Answers -1 when the console should start; otherwise the exit
// status (0 after --help or --version, 2 for a bad command line), with out holding what to print
// and toStdout telling where.
int ParseCommandLine(int argc, const char* const* argv, ConsoleOptions& options, std::string& out,
                     bool& toStdout);
