// Bench support: the simulator program as a child process on a private virtual port.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/link/SimulatorChild.h"

namespace bench_link {

#ifdef ZAVIX_SIM_PATH
inline const char* DefaultSimulator = ZAVIX_SIM_PATH;
#else
inline const char* DefaultSimulator = "zavix-sim";
#endif

// The simulator as a child process on a private virtual port (see bench_link's private runtime
// folder), at baud (0: no wire-time emulation), with further options.
struct Simulator {
  pid_t Pid = -1;
  std::string Port;

  bool Start(const std::string& program, const std::string& baud,
             std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {program,    "--name", "BENCH1",       "--baud", baud,
                                     "--wiring", "2",      "--lin-degree", "5",      "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string line;
    Pid = testing_sim::SpawnSimulator(std::move(args), line, Port);
    return Pid > 0 && !Port.empty();
  }
  // Freezes the program as a debugger or an overloaded converter would, and lets it go on.
  void Freeze() { kill(Pid, SIGSTOP); }
  void Thaw() { kill(Pid, SIGCONT); }
  void Stop() {
    if (Pid <= 0) return;
    kill(Pid, SIGCONT);
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
};

}  // namespace bench_link
