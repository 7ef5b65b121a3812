// Benchmark: replies that come late, against the simulator program at 9600 bit/s. Per delay
// (300, 600, 1000, 2000 and 5000 ms): the live values read tick after tick, back to back, as
// the console's timer and `zavix watch` read them, with one Value1 reply held back and with every
// reply late; read-alls with one late filter reply; and ticks across a converter frozen for 5 s.
// Prints the reads, the replies taken, the wrong values among them (another request's reply
// taken as this one's), and how long after the late reply a whole tick was read again.
// Usage: bench_late_replies [--sim PATH]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/link/BenchSimulator.h"
#include "tests/link/LateReplies.h"

namespace {

using bench_link::Simulator;
using testing_late::Clock;
using testing_late::Live;
using testing_late::Tally;
using testing_late::Tick;

// Even the shortest delay lies beyond the 200 ms reply window that main prints, so at every step
// the held reply misses its own request.
constexpr int Delays[] = {300, 600, 1000, 2000, 5000};

// Each value is passed as the bit pattern of its float, not as decimal text, so no rounding comes
// between Live and the simulator: 1.0f would go as word:0x3F800000. Names and values alternate in
// the list.
std::vector<std::string> LiveOptions() {
  std::vector<std::string> options;
  const char* names[4] = {"--input1", "--input2", "--value1", "--value2"};
  for (int i = 0; i < 4; ++i) {
    char word[20];
    std::snprintf(word, sizeof word, "word:0x%08X", std::bit_cast<std::uint32_t>(Live[i]));
    options.push_back(names[i]);
    options.push_back(word);
  }
  return options;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A default-constructed backAt stands for no whole tick read since lateAt and prints as "never";
// otherwise the figure is the time from lateAt to backAt.
void PrintTally(const char* what, int lateMs, const Tally& tally, Clock::time_point lateAt,
                Clock::time_point backAt) {
  char back[40] = "never";
  if (backAt != Clock::time_point{})
    std::snprintf(back, sizeof back, "%.0f ms", Ms(backAt - lateAt));
  std::printf("  %-26s %5d ms: %4d reads, %4d replies taken, %d wrong; whole tick again after %s\n",
              what, lateMs, tally.Reads, tally.Good, tally.Wrong, back);
}

// Ticks for a while; the first whole tick after `after` is noted.
Tally Ticks(DeviceLink& link, Clock::duration length, Clock::time_point after,
            Clock::time_point& backAt) {
  Tally tally;
  // Cleared first, since PrintTally takes the zero time point to mean that no whole tick came
  // back.
  backAt = {};
  // The end is tested only between ticks, so a tick begun just before it still runs to completion.
  const auto end = Clock::now() + length;
  while (Clock::now() < end) Tick(link, tally, &backAt, after);
  return tally;
}

// On success the caller must close the link and stop the simulator; on failure the child is
// already stopped and the caller can simply return.
bool OpenOn(Simulator& sim, const std::string& program, std::vector<std::string> extra,
            DeviceLink& link) {
  std::vector<std::string> options = LiveOptions();
  options.insert(options.end(), extra.begin(), extra.end());
  if (!sim.Start(program, "9600", options)) {
    std::fprintf(stderr, "the simulator did not start (%s)\n", program.c_str());
    // Start also fails when the child runs but gave no port name, so the child may still need
    // ending; without a child, Stop does nothing.
    sim.Stop();
    return false;
  }
  if (!link.Open(sim.Port.c_str())) {
    std::fprintf(stderr, "port %s does not open\n", sim.Port.c_str());
    sim.Stop();
    return false;
  }
  return true;
}

int TotalWrong = 0;

bool LiveTicks(const std::string& program, int lateMs, bool everyReply) {
  Simulator sim;
  DeviceLink link;
  const std::vector<std::string> fault =
      everyReply ? std::vector<std::string>{"--turnaround", std::to_string(lateMs)}
                 : std::vector<std::string>{"--fault", "38:delay:" + std::to_string(lateMs) + "@1"};
  if (!OpenOn(sim, program, fault, link)) return false;
  const auto start = Clock::now();
  Clock::time_point backAt;
  // A single late reply gets 3 s of ticks beyond its delay to show the recovery, so 300 ms runs
  // for 3.3 s and 5000 ms for 8 s.
  const Tally tally = Ticks(link, std::chrono::milliseconds(everyReply ? 5000 : lateMs + 3000),
                            start + std::chrono::milliseconds(lateMs), backAt);
  PrintTally(everyReply ? "every reply late" : "one Value1 reply late", lateMs, tally,
             start + std::chrono::milliseconds(lateMs), backAt);
  TotalWrong += tally.Wrong;
  link.Close();
  sim.Stop();
  return true;
}

// Every reading is compared with one reference, so the filter and memory options give the
// converter set values for the whole run.
bool ReadAlls(const std::string& program, int lateMs) {
  Simulator sim;
  DeviceLink link;
  if (!OpenOn(sim, program,
              {"--filter", "17", "--memory-fixed", "--memory-min", "187", "--memory-max", "312",
               "--fault", "57:delay:" + std::to_string(lateMs) + "@1"},
              link))
    return false;
  std::vector<ConverterReading> readings;
  const auto end = Clock::now() + std::chrono::milliseconds(lateMs + 2000);
  while (Clock::now() < end) readings.push_back(ReadConverter(link));
  // Read only after the loop has outlasted the delay by 2 s, so that the held reply does not fall
  // into the reference itself.
  const ConverterReading reference = testing_late::CompleteReading(link);
  int taken = 0, wrong = 0, failed = 0;
  for (const ConverterReading& r : readings) {
    taken += testing_late::FieldsTaken(r);
    failed += static_cast<int>(r.Failed.size());
    const std::string fields = testing_late::WrongFields(r, reference);
    // Counts wrong fields by the spaces in the text, which holds only while WrongFields writes one
    // space per field.
    for (char c : fields) wrong += c == ' ';
  }
  std::printf("  %-26s %5d ms: %4zu read-alls, %4d fields taken, %d wrong, %d reads failed%s\n",
              "read-all, filter late", lateMs, readings.size(), taken, wrong, failed,
              reference.Failed.empty() ? "" : " (and the read-all after them failed a step)");
  TotalWrong += wrong;
  link.Close();
  sim.Stop();
  return true;
}

bool Frozen(const std::string& program) {
  Simulator sim;
  DeviceLink link;
  if (!OpenOn(sim, program, {}, link)) return false;
  Tally tally;
  Clock::time_point backAt;
  const auto start = Clock::now();
  while (Clock::now() < start + std::chrono::seconds(1)) Tick(link, tally);
  // A stopped process keeps its descriptors open, so the port stays usable and requests sent
  // meanwhile can still be waiting when it goes on.
  sim.Freeze();
  const auto frozen = Clock::now();
  while (Clock::now() < frozen + std::chrono::seconds(5)) Tick(link, tally);
  sim.Thaw();
  const auto thawed = Clock::now();
  while (Clock::now() < thawed + std::chrono::seconds(3)) Tick(link, tally, &backAt, thawed);
  PrintTally("frozen for 5 s (SIGSTOP)", 5000, tally, thawed, backAt);
  TotalWrong += tally.Wrong;
  link.Close();
  sim.Stop();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench_link::DefaultSimulator;
  // Arguments are taken in pairs; an unknown pair or a last word without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--sim") == 0) program = argv[i + 1];
  }
  char runtime[] = "/tmp/zavix-bench-late-XXXXXX";
  if (mkdtemp(runtime) == nullptr) return 1;
  // Set before the first Start, because the child inherits the environment it is spawned with.
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  std::printf("late replies at 9600 bit/s (reply window 200 ms), ticks back to back:\n");
  bool ok = true;
  // After the first failed run, ok skips all later ones, but the total is still printed and the
  // folder removed.
  for (int lateMs : Delays) ok = ok && LiveTicks(program, lateMs, false);
  for (int lateMs : Delays) ok = ok && LiveTicks(program, lateMs, true);
  for (int lateMs : Delays) ok = ok && ReadAlls(program, lateMs);
  ok = ok && Frozen(program);
  std::printf("wrong values in all: %d\n", TotalWrong);
  std::filesystem::remove_all(runtime);
  // The status tells only whether every run could start and open its port; wrong values do not
  // change it.
  return ok ? 0 : 1;
}
