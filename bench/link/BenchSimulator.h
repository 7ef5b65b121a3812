// Bench support: the simulator program as a child process on a private virtual port.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    Pid = fork();
    if (Pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      std::perror("exec zavix-sim");
      _exit(127);
    }
    close(out[1]);
    if (Pid < 0) return false;
    // The ready line: "port NAME /dev/pts/N".
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    char name[128] = {};
    if (std::sscanf(line.c_str(), "port %127s", name) != 1) return false;
    Port = name;
    return true;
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
