// Benchmark: zavix against the simulator program at 9600 bit/s.
// 1. apply of a full configuration (range, table, degree, relays, every setting), each value read
//    back and the converter read as found and as left: measured time / the wire time of every
//    frame that crossed the line (target <= 1.05). Two documents that differ in every setting are
//    applied in turn, so each run writes everything.
// 2. read of 8 ports in parallel against one port (target <= 1.2 x the time of one).
// Usage: bench_cli [--runs N]. Ended by SIGTERM or Ctrl-C, it stops its simulators and removes its
// folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/ChildProgram.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef ZAVIX_PATH
const char* Zavix = ZAVIX_PATH;
const char* ZavixSim = ZAVIX_SIM_PATH;
#else
const char* Zavix = "zavix";
const char* ZavixSim = "zavix-sim";
#endif

std::string Folder;

// Every child still running, so an ending by signal can stop them.
std::mutex childrenLock;
std::vector<pid_t> children;

void Forget(pid_t pid) {
  std::lock_guard<std::mutex> guard(childrenLock);
  children.erase(std::remove(children.begin(), children.end(), pid), children.end());
}

// SIGTERM and SIGINT are taken by a thread of their own (blocked everywhere else, children
// included until they exec), which stops the children and removes the folder outside any
// signal handler's limits.
void CleanUpOnSignal() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::thread([ending] {
    int signal = 0;
    sigwait(&ending, &signal);
    std::lock_guard<std::mutex> guard(childrenLock);
    for (pid_t pid : children) kill(pid, SIGTERM);
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    std::fprintf(stderr, "bench_cli: ended by signal %d; simulators stopped, %s removed\n",
                 signal, Folder.c_str());
    _exit(128 + signal);
  }).detach();
}

// Errors go beside the output, so a child that failed says why.
pid_t Spawn(std::vector<std::string> args, const std::string& out) {
  std::lock_guard<std::mutex> guard(childrenLock);
  const pid_t pid = child_program::Spawn(std::move(args), out, out + ".err");
  if (pid > 0) children.push_back(pid);
  return pid;
}

int Wait(pid_t pid) {
  const int status = child_program::Wait(pid);
  Forget(pid);
  return status;
}

std::string Slurp(const std::string& path) {
  return child_program::ReadWhole(path);
}

struct Simulator {
  std::string Name;
  pid_t Pid = -1;
};

Simulator StartSimulator(const std::string& name, std::vector<std::string> options) {
  std::vector<std::string> args = {ZavixSim, "--name", name, "--log", Folder + "/" + name + ".log"};
  args.insert(args.end(), options.begin(), options.end());
  const std::string out = Folder + "/" + name + ".out";
  Simulator s{name, Spawn(args, out)};
  for (int i = 0; i < 500 && Slurp(out).find('\n') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return s;
}

double RunZavix(std::vector<std::string> args, int& status) {
  args.insert(args.begin(), Zavix);
  const auto start = Clock::now();
  status = Wait(Spawn(args, Folder + "/zavix.out"));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Bytes of every frame the simulator logged (requests received, replies sent).
long LoggedBytes(const std::string& name) {
  std::istringstream log(Slurp(Folder + "/" + name + ".log"));
  std::string line;
  long bytes = 0;
  while (std::getline(log, line)) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::istringstream hex(line.substr(colon + 2));
    std::string b;
    while (hex >> b && b[0] != '[') ++bytes;
  }
  return bytes;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 6;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: bench_cli [--runs N]\n"
          "zavix against zavix-sim at 9600 bit/s: a full apply (ratio to the wire time) and a\n"
          "read of 8 ports in parallel against one. --runs N: runs of each (default 6, at\n"
          "least 2).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(2, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "bench_cli: unknown argument %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  char pattern[] = "/tmp/zavix-bench-cli-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  Folder = pattern;
  CleanUpOnSignal();
  std::filesystem::create_directories(Folder + "/runtime");
  std::filesystem::permissions(Folder + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (Folder + "/runtime").c_str(), 1);
  setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);
  std::vector<Simulator> sims;

  // Two documents that differ in every setting.
  sims.push_back(StartSimulator("DOCA", {"--quiet"}));
  sims.push_back(StartSimulator(
      "DOCB",
      {"--quiet", "--sensor",      "ni1000-6180", "--measure-low",  "700",        "--measure-high",
       "1500",    "--display-low", "-100",        "--display-high", "900",        "--filter",
       "12",      "--format",      "2",           "--measure-mode", "3",          "--display-mode",
       "2",       "--relay1",      "10:5:3:4:1",  "--relay2",       "20:15:5:6:0"}));
  int status = 0;
  RunZavix({"read", "DOCA", "-o", Folder + "/a.json"}, status);
  RunZavix({"read", "DOCB", "-o", Folder + "/b.json"}, status);
  sims.push_back(StartSimulator("APPLY", {"--baud", "9600"}));
  std::vector<double> ratios, times;
  long bytes = 0;
  for (int run = 0; run < runs; ++run) {
    truncate((Folder + "/APPLY.log").c_str(), 0);
    const double ms = RunZavix(
        {"apply", "APPLY", Folder + (run % 2 == 0 ? "/b.json" : "/a.json"), "--any-unit"}, status);
    bytes = LoggedBytes("APPLY");
    const double wire = bytes * 10 * 1000.0 / 9600;
    if (status != 0) std::fprintf(stderr, "apply run %d: status %d\n", run, status);
    times.push_back(ms);
    ratios.push_back(ms / wire);
  }
  std::printf(
      "apply of a full configuration at 9600 bit/s: %d runs, %ld bytes on the wire "
      "(%.1f ms)\n",
      runs, bytes, bytes * 10 * 1000.0 / 9600);
  std::printf(
      "  measured median %.1f ms; ratio measured / wire time: median %.4f, best %.4f, "
      "worst %.4f (target <= 1.05)\n",
      Median(times), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()));

  std::string list;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "PAR" + std::to_string(i);
    sims.push_back(StartSimulator(name, {"--baud", "9600", "--quiet"}));
    list += (i > 1 ? "," : "") + name;
  }
  std::vector<double> one, eight;
  for (int run = 0; run < runs; ++run) {
    one.push_back(RunZavix({"read", "PAR1", "-o", Folder + "/one.json"}, status));
    eight.push_back(RunZavix({"read", list, "-o", Folder + "/par-{port}.json"}, status));
    if (status != 0) std::fprintf(stderr, "read of 8 ports: status %d\n", status);
  }
  std::printf("read at 9600 bit/s: one port median %.1f ms, 8 ports in parallel median %.1f ms\n",
              Median(one), Median(eight));
  std::printf("  ratio 8 ports / one port: %.4f (target <= 1.2)\n", Median(eight) / Median(one));

  for (const Simulator& s : sims) {
    kill(s.Pid, SIGTERM);
    Wait(s.Pid);
  }
  std::filesystem::remove_all(Folder);
  return 0;
}
