// Benchmark: the 20 exchanges of a full read of a two-input resistance converter with
// linearization (241 bytes on the wire), run through DeviceLink against the simulator program.
// With wire-time emulation at 9600 bit/s it prints measured time / wire time (target <= 1.02);
// without emulation the mean time of one exchange (target < 100 us). Then the line's
// misbehaviours at 9600 bit/s: slow turnarounds, a late reply, silence and noise.
// Usage: bench_link [--sim PATH] [--reads N] [--fast-reads N]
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
#include <string>
#include <vector>

#include "bench/link/BenchSimulator.h"
#include "link/DeviceLink.h"
#include "tests/link/EveryCommand.h"

namespace {

using bench_link::DefaultSimulator;
using bench_link::Simulator;

// Request and reply bytes of one read-all with wiring 2 and a nonzero degree: 20 requests of
// 4 bytes and their replies (11 + 5 + 7 + 4 + 4 + 43 + 4 + 4 + 4 + 5 + 4 + 4 + 5 + 5 + 4 x 7 +
// 2 x 12) = 241 bytes, ten bit times each.
constexpr int WireBytes = 241;
constexpr double WireMilliseconds = WireBytes * 10 * 1000.0 / 9600;
constexpr int Exchanges = 20;

using Clock = std::chrono::steady_clock;

// One read-all in the console's order, as the link sees it; false when any exchange failed.
bool ReadAll(DeviceLink& link) {
  bool ok = link.Identify() != nullptr;
  std::uint16_t word = 0;
  std::int32_t serial = 0;
  std::uint8_t byte = 0;
  std::int16_t counts = 0;
  std::uint32_t bits = 0;
  LinearizationTable table;
  RelaySettings relay;
  ok = link.ReadFirmwareVersion(word) && ok;
  ok = link.ReadSerialNumber(serial) && ok;
  ok = link.ReadInputWiring(byte) && ok;
  ok = link.ReadLinDegree(byte) && ok;
  ok = link.ReadLinTable(table) && ok;
  ok = link.ReadMeasureMode(byte) && ok;
  ok = link.ReadDisplayMode(byte) && ok;
  ok = link.ReadOutputConfig(byte) && ok;
  ok = link.ReadFilter(word) && ok;
  ok = link.ReadDisplayFormat(byte) && ok;
  ok = link.ReadParamLock(byte) && ok;
  ok = link.ReadMemoryMin(counts) && ok;
  ok = link.ReadMemoryMax(counts) && ok;
  ok = link.ReadInput1Raw(bits) && ok;
  ok = link.ReadInput2Raw(bits) && ok;
  ok = link.ReadValue1(bits) && ok;
  ok = link.ReadValue2(bits) && ok;
  ok = link.ReadRelay1(relay) && ok;
  ok = link.ReadRelay2(relay) && ok;
  return ok;
}

struct Figures {
  double MeanMs = 0;
  double MedianMs = 0;
  double BestMs = 0;
  double WorstMs = 0;
  int Failed = 0;
};

bool Run(const std::string& program, const std::string& baud, int reads, Figures& figures) {
  Simulator sim;
  if (!sim.Start(program, baud)) {
    std::fprintf(stderr, "the simulator did not start (%s)\n", program.c_str());
    sim.Stop();
    return false;
  }
  DeviceLink link;
  if (!link.Open(sim.Port.c_str())) {
    std::fprintf(stderr, "port %s does not open\n", sim.Port.c_str());
    sim.Stop();
    return false;
  }
  ReadAll(link);  // warm-up
  std::vector<double> times;
  for (int i = 0; i < reads; ++i) {
    auto start = Clock::now();
    if (!ReadAll(link)) ++figures.Failed;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  link.Close();
  sim.Stop();
  double sum = 0;
  for (double t : times) sum += t;
  figures.MeanMs = sum / reads;
  std::sort(times.begin(), times.end());
  figures.MedianMs = times[times.size() / 2];
  figures.BestMs = times.front();
  figures.WorstMs = times.back();
  return true;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every command, reads and writes, once; answers how many failed and the slowest exchange.
int EveryCommand(DeviceLink& link, double& slowestMs, const char*& slowest) {
  int failed = 0;
  slowestMs = 0;
  for (const testing_sim::CommandStep& step : testing_sim::EveryCommand()) {
    auto start = Clock::now();
    if (!step.Run(link)) ++failed;
    double ms = MillisecondsSince(start);
    if (ms > slowestMs) {
      slowestMs = ms;
      slowest = step.Name;
    }
  }
  return failed;
}

// The line's misbehaviours at 9600 bit/s against the simulator program: a converter that turns
// requests round in 170 ms or 215 ms, one late reply in a read-all, and a line that carries
// only noise.
bool LineFaults(const std::string& program) {
  {
    Simulator sim;
    if (!sim.Start(program, "9600", {"--turnaround", "170"})) return false;
    DeviceLink link;
    if (!link.Open(sim.Port.c_str())) return false;
    double slowestMs = 0;
    const char* slowest = "";
    auto start = Clock::now();
    int failed = EveryCommand(link, slowestMs, slowest);
    std::printf(
        "every command at 9600 bit/s, turnaround 170 ms: %d failed in %.0f ms; slowest "
        "%s %.1f ms\n",
        failed, MillisecondsSince(start), slowest, slowestMs);
    sim.Stop();
  }
  {
    Simulator sim;
    if (!sim.Start(program, "9600", {"--turnaround", "215"})) return false;
    DeviceLink link;
    if (!link.Open(sim.Port.c_str())) return false;
    std::uint8_t format = 0;
    auto start = Clock::now();
    bool good = link.ReadDisplayFormat(format);
    std::printf("turnaround 215 ms: a short request %s after %.1f ms\n",
                good ? "succeeded" : "failed", MillisecondsSince(start));
    sim.Stop();
  }
  {
    // Relay 1 (code 53) answered 300 ms late once: that read-all and the next.
    Simulator sim;
    if (!sim.Start(program, "9600", {"--fault", "53:delay:300@1"})) return false;
    DeviceLink link;
    if (!link.Open(sim.Port.c_str())) return false;
    auto start = Clock::now();
    bool first = ReadAll(link);
    double firstMs = MillisecondsSince(start);
    start = Clock::now();
    bool second = ReadAll(link);
    std::printf(
        "one reply 300 ms late in a read-all: that read-all %s in %.0f ms, the next %s "
        "in %.0f ms\n",
        first ? "good" : "failed a step", firstMs, second ? "good" : "failed",
        MillisecondsSince(start));
    sim.Stop();
  }
  for (const char* noise : {"0", "10"}) {
    // No answer at all, on a quiet line and on one with 10 noise bytes a second.
    Simulator sim;
    if (!sim.Start(program, "9600", {"--fault-every", "1:no-answer", "--line-noise", noise})) {
      return false;
    }
    DeviceLink link;
    if (!link.Open(sim.Port.c_str())) return false;
    std::uint32_t bits = 0;
    auto start = Clock::now();
    link.ReadInput1Raw(bits);
    double firstMs = MillisecondsSince(start);
    start = Clock::now();
    for (int i = 0; i < 4; ++i) link.ReadInput1Raw(bits);
    std::printf(
        "no answer, %s noise bytes a second: an exchange %.0f ms, back to back %.0f ms "
        "each (the guard after a failure included); last failure %s\n",
        noise, firstMs, MillisecondsSince(start) / 4,
        link.LastFailure() == LinkFailure::Noise ? "noise" : "no reply");
    sim.Stop();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = DefaultSimulator;
  int reads = 20;
  int fastReads = 2000;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: bench_link [--sim PATH] [--reads N] [--fast-reads N]\n"
          "A full read-all through DeviceLink against zavix-sim: at 9600 bit/s the ratio to the\n"
          "wire time (--reads runs, default 20), without wire-time emulation the time of one\n"
          "exchange (--fast-reads runs, default 2000); then the line's misbehaviours.\n");
      return 0;
    }
    if (valued && std::strcmp(argv[i], "--sim") == 0) {
      program = argv[++i];
    } else if (valued && std::strcmp(argv[i], "--reads") == 0) {
      reads = std::max(1, std::atoi(argv[++i]));
    } else if (valued && std::strcmp(argv[i], "--fast-reads") == 0) {
      fastReads = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "bench_link: unknown argument %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  // A private runtime directory, so the bench's virtual port is its own.
  char runtime[] = "/tmp/zavix-bench-XXXXXX";
  if (mkdtemp(runtime) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);

  int status = 0;
  Figures wire;
  if (Run(program, "9600", reads, wire)) {
    std::printf("read-all at 9600 bit/s: %d runs of %d exchanges, wire time %.1f ms\n", reads,
                Exchanges, WireMilliseconds);
    std::printf("  measured mean %.2f ms (median %.2f, best %.2f, worst %.2f), %d failed\n",
                wire.MeanMs, wire.MedianMs, wire.BestMs, wire.WorstMs, wire.Failed);
    std::printf("  ratio measured / wire time: %.4f mean, %.4f median (target <= 1.02)\n",
                wire.MeanMs / WireMilliseconds, wire.MedianMs / WireMilliseconds);
  } else {
    status = 1;
  }
  Figures fast;
  if (Run(program, "0", fastReads, fast)) {
    std::printf("read-all without wire-time emulation: %d runs\n", fastReads);
    std::printf(
        "  per exchange: mean %.1f us, median %.1f us, best %.1f us; %d failed "
        "(target: mean < 100 us)\n",
        fast.MeanMs * 1000.0 / Exchanges, fast.MedianMs * 1000.0 / Exchanges,
        fast.BestMs * 1000.0 / Exchanges, fast.Failed);
  } else {
    status = 1;
  }
  if (!LineFaults(program)) status = 1;
  std::filesystem::remove_all(runtime);
  return status;
}
