// Benchmark: zavix against the simulator program at 9600 bit/s, each figure beside its anchor
// measured in the same run.
// The wire time of a command is the anchor of its time: the bytes of every frame the simulator
// logged (requests received, replies sent) at ten bit times a byte (start bit, eight data bits,
// stop bit) at 9600 bit/s. The simulator answers with no turnaround of its own (its default): a
// reply's first byte leaves when the request's last byte has crossed, and each byte is handed over
// when its stop bit would have left the wire.
// 1. apply of a full configuration (range, table, degree, relays, every setting), each value read
//    back and the converter read as found and as left: measured time / its wire time (target
//    <= 1.03). Two documents that differ in every setting are applied in turn, so each run writes
//    everything. Beside it, the process start (zavix --version) and one durable document write in
//    the same folder (write, fsync, rename, fsync of the folder), which the journal does before
//    the first write and after the last.
// 2. read of one port, the document on standard output: measured time / its wire time (target
//    <= 1.05).
// 3. read of 16 ports in parallel against one port, each into a file (target <= 1.1 x the time
//    of one).
// Usage: bench_cli [--runs N] [--zavix PATH]. Ended by SIGTERM or Ctrl-C, it stops its simulators and removes its
// folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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

// The processor time (user and system) of the last child waited for, in milliseconds: what the
// program itself cost, which a busy machine does not stretch as it stretches the elapsed time.
double LastCpuMs = 0;

int Wait(pid_t pid) {
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  LastCpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  Forget(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

double WireMs(long bytes) {
  return bytes * 10 * 1000.0 / 9600;
}

// One document written durably beside the others: a temporary file written and synced, renamed
// over the old one, and the folder synced.
double DurableWriteMs(const std::string& text) {
  const auto start = Clock::now();
  const std::string path = Folder + "/durable.json";
  const int fd = open((path + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  fsync(fd);
  close(fd);
  rename((path + ".tmp").c_str(), path.c_str());
  const int folder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return written ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : 0;
}

struct Figures {
  std::vector<double> Times, Ratios, Cpu;
  long Bytes = 0;
  void Add(double ms, long bytes) {
    Cpu.push_back(LastCpuMs);
    Times.push_back(ms);
    Ratios.push_back(ms / WireMs(bytes));
    Bytes = bytes;
  }
  void Print(const char* what, double target) const {
    std::printf("%s at 9600 bit/s: %zu runs, %ld bytes on the wire (wire time %.1f ms)\n", what,
                Times.size(), Bytes, WireMs(Bytes));
    std::printf(
        "  measured median %.1f ms, that is wire + %.1f ms; ratio measured / wire time: median "
        "%.4f, best %.4f, worst %.4f (target <= %.2f)\n",
        Median(Times), Median(Times) - WireMs(Bytes), Median(Ratios),
        *std::min_element(Ratios.begin(), Ratios.end()),
        *std::max_element(Ratios.begin(), Ratios.end()), target);
    std::printf("  processor time of zavix: median %.1f ms\n", Median(Cpu));
  }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 6;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: bench_cli [--runs N] [--zavix PATH]\n"
          "zavix against zavix-sim at 9600 bit/s: a full apply and a read of one port, each\n"
          "against its wire time (the bytes the simulator logged at 10 bits a byte), and a\n"
          "read of 16 ports in parallel against one. --runs N: runs of each (default 6, at\n"
          "least 2). --zavix PATH: the zavix program to measure (another build of it, to\n"
          "compare; default the one built beside).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(2, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--zavix") == 0 && i + 1 < argc) {
      Zavix = argv[++i];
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
  Figures apply;
  std::vector<double> starts, startCpu, durable;
  const std::string document = Slurp(Folder + "/a.json");
  for (int run = 0; run < runs; ++run) {
    truncate((Folder + "/APPLY.log").c_str(), 0);
    const double ms = RunZavix(
        {"apply", "APPLY", Folder + (run % 2 == 0 ? "/b.json" : "/a.json"), "--any-unit"}, status);
    if (status != 0) std::fprintf(stderr, "apply run %d: status %d\n", run, status);
    apply.Add(ms, LoggedBytes("APPLY"));
    starts.push_back(RunZavix({"--version"}, status));
    startCpu.push_back(LastCpuMs);
    durable.push_back(DurableWriteMs(document));
  }
  apply.Print("apply of a full configuration", 1.03);
  std::printf("  anchors in the same runs: process start (zavix --version) median %.1f ms (processor "
              "time %.1f ms); one durable document write median %.1f ms\n",
              Median(starts), Median(startCpu), Median(durable));

  Figures read;
  for (int run = 0; run < runs; ++run) {
    truncate((Folder + "/APPLY.log").c_str(), 0);
    const double ms = RunZavix({"read", "APPLY"}, status);
    if (status != 0) std::fprintf(stderr, "read run %d: status %d\n", run, status);
    read.Add(ms, LoggedBytes("APPLY"));
  }
  read.Print("read of one port to standard output", 1.05);

  constexpr int Parallel = 16;
  std::string list;
  for (int i = 1; i <= Parallel; ++i) {
    const std::string name = "PAR" + std::to_string(i);
    sims.push_back(StartSimulator(name, {"--baud", "9600", "--quiet"}));
    list += (i > 1 ? "," : "") + name;
  }
  std::vector<double> one, many, oneCpu, manyCpu;
  for (int run = 0; run < runs; ++run) {
    one.push_back(RunZavix({"read", "PAR1", "-o", Folder + "/one.json"}, status));
    oneCpu.push_back(LastCpuMs);
    if (status != 0) std::fprintf(stderr, "read of one port: status %d\n", status);
    many.push_back(RunZavix({"read", list, "-o", Folder + "/par-{port}.json"}, status));
    manyCpu.push_back(LastCpuMs);
    if (status != 0) std::fprintf(stderr, "read of %d ports: status %d\n", Parallel, status);
  }
  std::printf("read into a file at 9600 bit/s: one port median %.1f ms, %d ports in parallel "
              "median %.1f ms\n",
              Median(one), Parallel, Median(many));
  std::printf("  ratio %d ports / one port: %.4f (target <= 1.1); processor time of zavix: one "
              "port median %.1f ms, %d ports median %.1f ms\n",
              Parallel, Median(many) / Median(one), Median(oneCpu), Parallel, Median(manyCpu));

  for (const Simulator& s : sims) {
    kill(s.Pid, SIGTERM);
    Wait(s.Pid);
  }
  std::filesystem::remove_all(Folder);
  return 0;
}
