// A program the end-to-end tests start: its standard output collected, its CPU time readable,
// and it is always ended — by the destructor, by the session's signal handlers, and by the
// kernel when the test process dies (the parent-death signal).
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
 public:
  // Starts argv[0] (a path, or a name looked up on PATH) with `environment` added to this
  // process's own. Standard output is captured when `captureOutput`, else discarded;
  // standard error goes to this process's unless `quiet`. Null when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                             const std::map<std::string, std::string>& environment,
                                             bool captureOutput = true, bool quiet = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Still running (reaps it when it has ended).
  bool Running();
  // Everything it has written to standard output so far.
  const std::string& Output();
  // Waits until the output holds `text`; false at the deadline or when it ended without it.
  bool WaitForOutput(const std::string& text, int timeoutMs);
  // The lines of output that start with `prefix`, in order.
  std::vector<std::string> OutputLines(const std::string& prefix);
  // Waits for the end: the exit status, or 128 + the signal; none at the deadline.
  std::optional<int> WaitForExit(int timeoutMs);
  // User plus system CPU time so far, in seconds; negative once it has ended.
  double CpuSeconds() const;
  // SIGTERM, then SIGKILL if it has not ended within `graceMs`.
  void Stop(int graceMs = 2000);

 private:
  ChildProcess() = default;
  void ReadAvailable();

  pid_t pid_ = -1;
  int outputFd_ = -1;
  std::string output_;
  std::optional<int> exitStatus_;
};

// Runs a program to its end and returns its exit status and standard output; -1 when it
// could not start or was killed at the deadline.
struct ToolResult {
  int ExitCode = -1;
  std::string Output;
};
ToolResult RunTool(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment, int timeoutMs = 15000);

// Ends every child still registered, at once (used by the signal handlers; async-signal-safe).
void KillAllChildren();

}  // namespace e2e
