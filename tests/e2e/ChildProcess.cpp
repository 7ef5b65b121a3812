// Starting, watching and ending the programs of an end-to-end test.
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Starts programs with fork and exec, collects their output through a pipe and makes sure they
// end. Start records the process id in a fixed table that the signal handlers walk, and the entry
// is cleared once the process has been reaped. The waiting methods poll: they alternate between
// draining the pipe and asking Running, which reaps the child and stores its status. Once that
// status is set, the process id is no longer waited for or signalled.
extern char** environ;

namespace e2e {
namespace {

// The registry the signal handlers walk: plain storage, so a handler can read it safely.
constexpr int kMaxChildren = 64;
// Zero marks a free slot.
std::array<volatile pid_t, kMaxChildren> gChildren{};

void Register(pid_t pid) {
  for (auto& slot : gChildren) {
    if (slot == 0) {
      slot = pid;
      return;
    }
  }
}

// Called once the process is reaped: the system may then give its id to another process, which
// KillAllChildren must not hit.
void Unregister(pid_t pid) {
  for (auto& slot : gChildren) {
    if (slot == pid) slot = 0;
  }
}

// The monotonic clock keeps deadlines steady when the wall clock is set.
long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Follows the shell's convention: exit 3 gives 3, death by SIGKILL (9) gives 137.
int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The children go first, since the re-raised signal ends this process. Restoring the default
// action lets its parent see death by that signal.
void HandleTerminatingSignal(int signal) {
  KillAllChildren();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void InstallSignalHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int s : kHandledSignals) signal(s, HandleTerminatingSignal);
}

}  // namespace

void KillAllChildren() {
  for (auto& slot : gChildren) {
    pid_t pid = slot;
    // Zero must be skipped: kill(0, ...) would signal this process's whole group.
    if (pid > 0) kill(pid, SIGKILL);
  }
}

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    bool captureOutput, bool quiet) {
  if (argv.empty()) return nullptr;
  InstallSignalHandlersOnce();
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps the pipe out of children started later; one holding the write end would
  // delay end-of-file. The dup2 copy on standard output does not inherit the flag.
  if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) return nullptr;
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // An inherited variable that the caller overrides is left out, so its name appears only once.
    if (environment.count(name) == 0) envStrings.push_back(entry);
  }
  for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  // Pointers are taken only when the list is complete, as growing it could move the strings.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& s : argCopy) args.push_back(s.data());
  args.push_back(nullptr);
  pid_t parent = getpid();

  // The child must never run this process's handlers (they would kill the other children):
  // signals stay blocked across fork until the child has put the defaults back.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  pid_t pid = fork();
  if (pid == 0) {
    for (int s : kHandledSignals) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  } else {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  if (pid < 0) {
    if (captureOutput) {
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    return nullptr;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent-death signal covers only deaths after prctl. If the parent died between fork and
    // here, the parent id has already changed.
    if (getppid() != parent) _exit(127);
    int out = captureOutput ? pipeFds[1] : open("/dev/null", O_WRONLY);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (quiet) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec fails, so a missing program shows up as exit status 127. _exit skips
    // the exit handlers and buffered output copied from the parent.
    _exit(127);
  }
  Register(pid);
  auto child = std::unique_ptr<ChildProcess>(new ChildProcess);
  child->pid_ = pid;
  if (captureOutput) {
    // With the parent's write end open, read would never report end-of-file.
    close(pipeFds[1]);
    child->outputFd_ = pipeFds[0];
    fcntl(child->outputFd_, F_SETFL, fcntl(child->outputFd_, F_GETFL) | O_NONBLOCK);
  }
  return child;
}

ChildProcess::~ChildProcess() {
  // Stopping comes before closing, because Stop still drains the pipe while it waits.
  Stop(1000);
  if (outputFd_ >= 0) close(outputFd_);
}

void ChildProcess::ReadAvailable() {
  if (outputFd_ < 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(outputFd_, buffer, sizeof(buffer));
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End-of-file: -1 tells the other methods that no more output can come. An empty pipe falls
    // through to the return and stays open.
    if (n == 0) {
      close(outputFd_);
      outputFd_ = -1;
    }
    return;
  }
}

bool ChildProcess::Running() {
  if (exitStatus_) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    exitStatus_ = StatusCode(status);
    Unregister(pid_);
    return false;
  }
  return done == 0;
}

const std::string& ChildProcess::Output() {
  ReadAvailable();
  return output_;
}

bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  for (;;) {
    ReadAvailable();
    if (output_.find(text) != std::string::npos) return true;
    long left = deadline - NowMs();
    if (left <= 0) return false;
    // A program may close its output and live on; with nothing left to poll, sleep until it ends
    // or time runs out.
    if (outputFd_ < 0) {
      if (!Running()) return false;
      usleep(10000);
      continue;
    }
    pollfd p{outputFd_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min(left, 100L)));
  }
}

std::vector<std::string> ChildProcess::OutputLines(const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(Output());
  std::string line;
  while (std::getline(in, line)) {
    // A line shorter than the prefix does not match. A last line still without its newline is
    // included.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

std::optional<int> ChildProcess::WaitForExit(int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  while (Running()) {
    // Draining while waiting matters: a child blocked on a full pipe would never exit.
    ReadAvailable();
    if (NowMs() >= deadline) return std::nullopt;
    usleep(10000);
  }
  // Picks up what was written between the last read and the exit.
  ReadAvailable();
  return exitStatus_;
}

double ChildProcess::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces; the fields after it are plain numbers.
  std::size_t close = content.rfind(')');
  if (close == std::string::npos) return -1;
  // Skipping the parenthesis and the space makes the first word field 3. Fields 14 and 15 are user
  // and system time in clock ticks: 250 + 50 at 100 per second gives 3 seconds.
  std::istringstream fields(content.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) system = std::strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ChildProcess::Stop(int graceMs) {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // Tests whether a status exists, not its value, so exit status 0 counts as ended.
  if (WaitForExit(graceMs)) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Blocks without a deadline, since SIGKILL cannot be caught or ignored.
  if (waitpid(pid_, &status, 0) == pid_) exitStatus_ = StatusCode(status);
  Unregister(pid_);
}

ToolResult RunTool(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment, int timeoutMs) {
  ToolResult result;
  auto child = ChildProcess::Start(argv, environment);
  if (!child) return result;
  auto status = child->WaitForExit(timeoutMs);
  // Taken before the deadline is judged, so a timed-out tool still returns its partial output,
  // with ExitCode left at -1.
  result.Output = child->Output();
  if (!status) {
    child->Stop(0);
    return result;
  }
  result.ExitCode = *status;
  return result;
}

}  // namespace e2e
