// Benchmark: zavix apply killed (SIGKILL) at a random moment during a full apply at 9600 bit/s,
// then zavix revert, then zavix diff against the document read before the apply. Every round
// must end with the converter exactly as found; the figure is how many did, of how many kills,
// and how many of those kills came after the first write (the ones an older journal reverted
// to an older state).
// Usage: bench_kill_loop [--rounds N] [--seed S] [--programs DIR (zavix and zavix-sim there)]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/ChildProgram.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef ZAVIX_PATH
std::string Zavix = ZAVIX_PATH;
std::string ZavixSim = ZAVIX_SIM_PATH;
#else
std::string Zavix = "zavix";
std::string ZavixSim = "zavix-sim";
#endif

std::string Folder;

std::string Slurp(const std::string& path) {
  return child_program::ReadWhole(path);
}

pid_t Spawn(std::vector<std::string> args, const std::string& out) {
  return child_program::Spawn(std::move(args), out, out + ".err");
}

int Run(std::vector<std::string> args) {
  args.insert(args.begin(), Zavix);
  return child_program::Wait(Spawn(args, Folder + "/zavix.out"));
}

pid_t StartSimulator(const std::string& name, std::vector<std::string> options) {
  std::vector<std::string> args = {ZavixSim, "--name", name, "--log", Folder + "/" + name + ".log"};
  args.insert(args.end(), options.begin(), options.end());
  const std::string out = Folder + "/" + name + ".out";
  const pid_t pid = Spawn(args, out);
  for (int i = 0; i < 500 && Slurp(out).find('\n') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return pid;
}

// Requests and replies in the simulator's log: writes received, requests not yet answered.
void Count(const std::string& name, int& writes, int& pending) {
  std::istringstream log(Slurp(Folder + "/" + name + ".log"));
  std::string line;
  writes = pending = 0;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    std::string time, direction, code;
    in >> time >> direction >> code;
    if (direction == "RX") {
      ++pending;
      const std::size_t colon = line.find(": ");
      std::istringstream bytes(colon == std::string::npos ? "" : line.substr(colon + 2));
      int n = 0;
      std::string b;
      while (bytes >> b && b[0] != '[') ++n;
      if (n > 4) ++writes;
    } else if (direction == "TX") {
      --pending;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  unsigned seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::atoll(argv[i + 1]));
    if (std::strcmp(argv[i], "--programs") == 0) {
      Zavix = std::string(argv[i + 1]) + "/zavix";
      ZavixSim = std::string(argv[i + 1]) + "/zavix-sim";
    }
  }
  char pattern[] = "/tmp/zavix-bench-kill-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  Folder = pattern;
  std::filesystem::create_directories(Folder + "/runtime");
  std::filesystem::permissions(Folder + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (Folder + "/runtime").c_str(), 1);
  setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);

  // The document to apply differs from the converter in every setting.
  const pid_t other = StartSimulator(
      "OTHER",
      {"--quiet", "--sensor", "ni1000-6180", "--measure-low", "700", "--measure-high", "1500",
       "--display-low", "-100", "--display-high", "900", "--filter", "12", "--format", "2",
       "--measure-mode", "3", "--display-mode", "2", "--relay1", "10:5:3:4:1", "--relay2",
       "20:15:5:6:0"});
  Run({"read", "OTHER", "-o", Folder + "/other.json"});
  kill(other, SIGTERM);
  child_program::Wait(other);

  const std::string log = Folder + "/KILL.log";
  const pid_t sim = StartSimulator("KILL", {"--baud", "9600"});
  // One whole apply and its revert, timed, to know the span the kills fall in.
  const auto start = Clock::now();
  Run({"apply", "KILL", Folder + "/other.json", "--any-unit"});
  const double applyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Run({"revert", "KILL"});

  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(0.0, applyMs);
  int killed = 0, afterFirstWrite = 0, finished = 0, restored = 0, revertFailed = 0,
      nothingToUndo = 0;
  for (int round = 0; round < rounds; ++round) {
    Run({"read", "KILL", "-o", Folder + "/found.json"});
    truncate(log.c_str(), 0);
    const pid_t apply = Spawn({Zavix, "apply", "KILL", Folder + "/other.json", "--any-unit"},
                              Folder + "/apply.out");
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(at(random)));
    int status = 0;
    if (waitpid(apply, &status, WNOHANG) == apply) {
      ++finished;
    } else {
      kill(apply, SIGKILL);
      child_program::Wait(apply);
      ++killed;
    }
    // The converter answers the request the killed program was waiting for; the next program
    // must not take that reply for its own.
    int writes = 0, pending = 1;
    for (int i = 0; i < 2000 && pending > 0; ++i) {
      Count("KILL", writes, pending);
      if (pending > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (writes > 0) ++afterFirstWrite;
    const int reverted = Run({"revert", "KILL"});
    // Killed before its journal entry, the apply wrote nothing and left nothing to undo.
    if (reverted == 2 && writes == 0 &&
        Slurp(Folder + "/zavix.out.err").find("no change left to undo") != std::string::npos) {
      ++nothingToUndo;
    } else if (reverted != 0) {
      ++revertFailed;
      std::fprintf(stderr, "round %d: revert status %d: %s", round, reverted,
                   Slurp(Folder + "/zavix.out.err").c_str());
    }
    const int same = Run({"diff", Folder + "/found.json", "KILL"});
    if (same == 0) {
      ++restored;
    } else {
      std::fprintf(stderr, "round %d (%d writes went out): diff status %d\n%s", round, writes,
                   same, Slurp(Folder + "/zavix.out").c_str());
    }
  }
  std::printf("kill loop at 9600 bit/s, seed %u: %d rounds, a full apply takes %.0f ms\n", seed,
              rounds, applyMs);
  std::printf("  %d killed during the apply (%d of them after the first write), %d had finished\n",
              killed, afterFirstWrite, finished);
  std::printf(
      "  revert then diff against the as-found: %d of %d equal; %d reverts failed, %d found "
      "nothing to undo (killed before the first write)\n",
      restored, rounds, revertFailed, nothingToUndo);
  std::fflush(stdout);
  kill(sim, SIGTERM);
  child_program::Wait(sim);
  std::filesystem::remove_all(Folder);
  return restored == rounds ? 0 : 1;
}
