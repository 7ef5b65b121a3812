// Benchmark: what the console and the command line cost the machine, each beside its anchor
// measured in the same run.
// 1. The holder scan: one look at every process, with the processes of this machine and with
//    3000 more; `zavix ports` over 33 ports against one scan and against `stty -a` on one port.
// 2. The console's start on a private Xvfb: the time from its start to its first request on the
//    wire (zavix-config --port, against zavix-sim), with 3000 more processes and without.
// 3. Memory after start, resident and proportional, at display scale 1 and 2, beside xclock.
// 4. Live reading: writes to the X server per tick (the process's write calls less the requests
//    the simulator saw, over ten ticks).
// Usage: bench_lean [--extra N] (default 3000 more processes). Parts that need Xvfb, xclock or
// xdotool say so and are left out when a program is missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/PortFacts.h"
#include "tests/cli/ChildProgram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#ifdef ZAVIX_PATH
const char* Zavix = ZAVIX_PATH;
const char* ZavixSim = ZAVIX_SIM_PATH;
const char* ZavixConfig = ZAVIX_CONFIG_PATH;
#else
const char* Zavix = "zavix";
const char* ZavixSim = "zavix-sim";
const char* ZavixConfig = "zavix-config";
#endif

std::string Folder;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Slurp(const std::string& path) {
  return child_program::ReadWhole(path);
}

bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string Which(const char* program) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/" + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return program;
}

pid_t Spawn(std::vector<std::string> args, const std::string& name) {
  return child_program::Spawn(std::move(args), Folder + "/" + name + ".out",
                              Folder + "/" + name + ".err");
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  child_program::Wait(pid);
  pid = -1;
}

// Processes that do nothing but exist, as on a machine running many programs.
class IdleProcesses {
 public:
  explicit IdleProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        for (;;) pause();
      }
      if (pid < 0) break;
      pids_.push_back(pid);
    }
  }
  ~IdleProcesses() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  int Count() const { return static_cast<int>(pids_.size()); }

 private:
  std::vector<pid_t> pids_;
};

int ProcessCount() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) ++count;
  }
  return count;
}

// A simulator on a virtual port of the bench's own runtime folder; waits for its ready line.
pid_t StartSimulator(const std::string& name, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {ZavixSim, "--name", name, "--log", Folder + "/" + name + ".log"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_t pid = Spawn(args, name);
  for (int i = 0; i < 1000 && Slurp(Folder + "/" + name + ".out").find('\n') == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return pid;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// One holder scan: the facts of a port with the look for holders, in a scope of its own.
double OneScanMs(const std::string& port) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    HolderScanScope scan;
    DescribePort(port.c_str(), true);
    runs.push_back(MsSince(start));
  }
  return Median(runs);
}

double RunMs(std::vector<std::string> args, int* status = nullptr) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const int s = child_program::Wait(Spawn(args, "run"));
    if (status) *status = s;
    runs.push_back(MsSince(start));
  }
  return Median(runs);
}

void HolderScan(int extra) {
  std::vector<pid_t> sims;
  for (int i = 1; i <= 33; ++i)
    sims.push_back(StartSimulator("SCAN" + std::to_string(i), {"--quiet"}));
  std::string device = Slurp(Folder + "/SCAN1.out");
  device = device.substr(device.rfind(' ') + 1);
  device.erase(device.find_last_not_of("\n") + 1);
  for (int round = 0; round < 2; ++round) {
    IdleProcesses more(round == 0 ? 0 : extra);
    const int processes = ProcessCount();
    // Taken in turn, so that whatever else the machine does falls on both alike.
    std::vector<double> scans, runs;
    int status = 0;
    for (int i = 0; i < 9; ++i) {
      scans.push_back(OneScanMs("SCAN1"));
      runs.push_back(RunMs({Zavix, "ports"}, &status));
    }
    const double scan = Median(scans);
    const double ports = Median(runs);
    const double stty = RunMs({Which("stty"), "-a", "-F", device});
    std::printf("holder scan with %d processes (%d added):\n", processes, more.Count());
    std::printf("  one scan %.1f ms; zavix ports over 33 ports %.1f ms (status %d), that is one "
                "scan + %.1f ms (target: one scan + 20 ms); anchor stty -a on one port %.1f ms\n",
                scan, ports, status, ports - scan, stty);
  }
  for (pid_t& pid : sims) Stop(pid);
}

// A private X server; its display name, or empty when Xvfb is missing or does not start.
struct Xserver {
  pid_t Pid = -1;
  std::string Display;
  ~Xserver() { Stop(Pid); }
  bool Start() {
    if (!Installed("Xvfb")) return false;
    int ready[2];
    if (pipe(ready) != 0) return false;
    Pid = fork();
    if (Pid == 0) {
      close(ready[0]);
      dup2(ready[1], 3);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execl(Which("Xvfb").c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24",
            "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(ready[1]);
    char number[16] = {};
    const ssize_t got = read(ready[0], number, sizeof number - 1);
    close(ready[0]);
    if (got <= 0) return false;
    Display = ":" + std::string(number, static_cast<std::size_t>(got));
    Display.erase(Display.find_last_not_of("\n") + 1);
    return true;
  }
};

// Milliseconds from the console's start to the first request the simulator logged.
double FirstRequestMs(const std::string& port) {
  const std::string log = Folder + "/" + port + ".log";
  truncate(log.c_str(), 0);
  const auto start = Clock::now();
  pid_t console = Spawn({ZavixConfig, "--port", port}, "console");
  double ms = -1;
  while (MsSince(start) < 10000) {
    if (Slurp(log).find(" RX ") != std::string::npos) {
      ms = MsSince(start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (ms < 0) std::fprintf(stderr, "no request: %s\n", Slurp(Folder + "/console.err").c_str());
  Stop(console);
  return ms;
}

void StartUp(int extra) {
  pid_t sim = StartSimulator("LEAN1");
  for (int round = 0; round < 2; ++round) {
    IdleProcesses more(round == 0 ? 0 : extra);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(FirstRequestMs("LEAN1"));
    std::printf("console start to its first request, %d processes: median %.1f ms, best %.1f ms "
                "(target with 3000 more: <= 180 ms)\n",
                ProcessCount(), Median(runs), *std::min_element(runs.begin(), runs.end()));
  }
  Stop(sim);
}

struct Memory {
  long RssKb = -1;
  long PssKb = -1;
};

Memory MemoryOf(pid_t pid) {
  Memory m;
  std::istringstream rollup(Slurp("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  std::string line;
  while (std::getline(rollup, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    if (!(fields >> key >> value)) continue;
    if (key == "Rss:") m.RssKb = value;
    if (key == "Pss:") m.PssKb = value;
  }
  return m;
}

// The console connected and idle, and xclock beside it, on the same server.
void MemoryAtScale(int scale) {
  pid_t sim = StartSimulator("MEM1", {"--quiet"});
  setenv("ZAVIX_SCALE", std::to_string(scale).c_str(), 1);
  pid_t console = Spawn({ZavixConfig, "--port", "MEM1"}, "console");
  unsetenv("ZAVIX_SCALE");
  pid_t clock = Installed("xclock") ? Spawn({Which("xclock")}, "xclock") : -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const Memory own = MemoryOf(console);
  std::printf("memory after start at scale %d: zavix-config resident %.2f MB, proportional %.2f MB "
              "(targets: resident <= %s MB, proportional <= xclock's)",
              scale, own.RssKb / 1000.0, own.PssKb / 1000.0, scale == 1 ? "7.5" : "9");
  if (clock > 0) {
    const Memory anchor = MemoryOf(clock);
    std::printf("; anchor xclock resident %.2f MB, proportional %.2f MB", anchor.RssKb / 1000.0,
                anchor.PssKb / 1000.0);
  }
  std::printf("\n");
  Stop(clock);
  Stop(console);
  Stop(sim);
}

long WriteCalls(pid_t pid) {
  std::istringstream io(Slurp("/proc/" + std::to_string(pid) + "/io"));
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

int RequestsLogged(const std::string& port) {
  std::istringstream log(Slurp(Folder + "/" + port + ".log"));
  std::string line;
  int count = 0;
  while (std::getline(log, line)) count += line.find(" RX ") != std::string::npos;
  return count;
}

void LiveTicks() {
  if (!Installed("xdotool")) {
    std::printf("live reading: xdotool is missing, left out\n");
    return;
  }
  pid_t sim = StartSimulator("TICK1");
  pid_t console = Spawn({ZavixConfig, "--port", "TICK1"}, "console");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  // "Číst", the live reading check box (below the menu bar, in the internal values' group).
  child_program::Wait(Spawn({Which("xdotool"), "search", "--sync", "--pid", std::to_string(console),
                             "--name", ".", "mousemove", "--window", "%1", "536", "358", "click",
                             "1"},
                            "xdotool"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const long writesBefore = WriteCalls(console);
  const int requestsBefore = RequestsLogged("TICK1");
  std::this_thread::sleep_for(std::chrono::milliseconds(10000));
  const long writes = WriteCalls(console) - writesBefore;
  const int requests = RequestsLogged("TICK1") - requestsBefore;
  if (requests == 0) {
    std::printf("live reading: no request on the line in 10 s (the click missed the check box), "
                "left out\n");
  } else {
    std::printf("live reading over 10 s: %d requests on the line, %ld write calls in all, so %.1f "
                "writes to the X server per tick (one present per tick)\n",
                requests, writes, (writes - requests) / 10.0);
  }
  Stop(console);
  Stop(sim);
}

}  // namespace

int main(int argc, char** argv) {
  int extra = 3000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("Usage: bench_lean [--extra N]\n"
                  "The holder scan, the console's start, its memory beside xclock and its writes\n"
                  "per live tick; --extra N: processes added for the busy-machine figures\n"
                  "(default 3000).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--extra") == 0 && i + 1 < argc) {
      extra = std::max(0, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "bench_lean: unknown argument %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  char pattern[] = "/tmp/zavix-bench-lean-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  Folder = pattern;
  fs::create_directories(Folder + "/runtime");
  fs::permissions(Folder + "/runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (Folder + "/runtime").c_str(), 1);
  setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);

  HolderScan(extra);
  Xserver x;
  if (x.Start()) {
    setenv("DISPLAY", x.Display.c_str(), 1);
    StartUp(extra);
    MemoryAtScale(1);
    MemoryAtScale(2);
    LiveTicks();
  } else {
    std::printf("console figures: no Xvfb, left out\n");
  }
  fs::remove_all(Folder);
  return 0;
}
