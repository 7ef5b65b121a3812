// The zavix-sim program as a child process (its published port, its output line, its exit on
// signals), the ports folder, and the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "ZavixVersion.h"
#include "simulator/PortsFolder.h"
#include "tests/simulator/LineClient.h"

using namespace simtest;

namespace {

// The environment variable ZAVIX_BUILD_DIR is looked up on every call and wins over
// ZAVIX_SIM_PATH, so a test run can be pointed at another build folder without compiling again.
std::string SimulatorBinary() {
  const char* dir = getenv("ZAVIX_BUILD_DIR");
  return dir ? std::string(dir) + "/bin/zavix-sim" : std::string(ZAVIX_SIM_PATH);
}

// A running zavix-sim with its standard output and error on pipes.
class ChildSimulator {
 public:
  // Starts the program and keeps the read ends of both pipes. If a pipe can't be made, Pid, Out
  // and Err stay -1, and the readers then return empty text at their time-out, because poll
  // ignores a negative descriptor.
  explicit ChildSimulator(const std::vector<std::string>& args) {
    int out[2], err[2];
    // O_CLOEXEC closes the four original pipe ends when the child runs the program. The copies
    // dup2 makes on 1 and 2 don't carry the flag, so they are the ones that survive. The flag also
    // keeps one simulator from inheriting the pipes of another that is still running.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      std::vector<std::string> all{SimulatorBinary()};
      all.insert(all.end(), args.begin(), args.end());
      // The pointers lead into the strings of `all`, so `all` must be complete before this loop
      // and unchanged until execv; a later insertion could move the strings. execv finds the end
      // of the list by the null pointer.
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and the output buffers that
      // fork copied from the test process, which exit would run and flush a second time here.
      _exit(127);
    }
    // The parent must give up its copies of the write ends. While one is open, a read never
    // reports end of file, and AllOf would run to its time-out even after the child has ended.
    close(out[1]);
    close(err[1]);
    Out = out[0];
    Err = err[0];
  }
  ~ChildSimulator() {
    // Once waitpid has collected the child, the system may give its number to another process, so
    // a reaped child must not be signalled. For the others SIGKILL can't be ignored, so the
    // blocking waitpid comes back.
    if (Pid > 0 && !Reaped) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (Out >= 0) close(Out);
    if (Err >= 0) close(Err);
  }

  // Reads standard output up to its first newline.
  std::string FirstLine(milliseconds timeout) { return ReadLine(Out, timeout); }
  // Collects text until end of file, an error or the deadline. The deadline covers the whole call
  // and isn't extended by new data. With a child that is still running this takes the full
  // time-out; with one that has ended it returns at end of file. Short time-outs therefore suit
  // checks for silence, long ones output that ends with the child.
  std::string AllOf(int fd, milliseconds timeout) {
    std::string text;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return text;
      char buffer[512];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return text;
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  std::string Stdout(milliseconds timeout) { return AllOf(Out, timeout); }
  std::string Stderr(milliseconds timeout) { return AllOf(Err, timeout); }

  // The exit status once the child has ended, or none within the time-out.
  std::optional<int> Wait(milliseconds timeout) {
    // Asks every 5 ms without blocking, so a child that hangs costs the test no more than about
    // the time-out. A death by signal is reported as 128 plus the signal number, so SIGTERM (15)
    // gives 143 and can't be mistaken for a clean exit of 0. After a success there is no child
    // left to collect, and a second call would return none at its time-out.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(5000);
    }
    return std::nullopt;
  }
  pid_t Pid = -1;

 private:
  // Reads one byte at a time so that nothing after the newline is taken; whatever follows stays in
  // the pipe for Stdout to find. The newline is part of the result. At a time-out or end of file
  // the partial line is returned without it, possibly empty.
  std::string ReadLine(int fd, milliseconds timeout) {
    std::string line;
    const auto deadline = Clock::now() + timeout;
    // The empty test has to come first, since back() on an empty string is undefined.
    while (line.empty() || line.back() != '\n') {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char c;
      if (read(fd, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }
  int Out = -1;
  int Err = -1;
  // Set by Wait when it has collected the child; tells the destructor that Pid is no longer its to
  // signal.
  bool Reaped = false;
};

// lstat looks at the link itself and doesn't follow it. A link whose terminal is gone still counts
// as existing, which is the state the SIGKILL test has to see.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Name appears just in the failure messages, to tell which signal's pass went wrong.
struct SignalCase {
  const char* Name;
  int Signal;
};

TEST(SimulatorProgram, PublishesItsPortAndRemovesItOnEachStopSignal) {
  for (const SignalCase& c : {SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}}) {
    // Must come before the child: its constructor sets XDG_RUNTIME_DIR, which the child inherits
    // at fork. Being declared first it is also destroyed last, so the folder is removed after the
    // simulator is gone.
    ScopedRuntimeDir runtime;
    const std::string link = runtime.Path + "/zavix/ports/BENCH7";
    ChildSimulator child({"--name", "BENCH7", "--quiet", "--serial", "4242"});
    const std::string line = child.FirstLine(milliseconds(5000));
    // rfind with position 0 can match nowhere but at the start, so this is a "begins with" test.
    ASSERT_EQ(line.rfind("port BENCH7 /dev/pts/", 0), 0u) << c.Name << ": " << line;
    // "port BENCH7 " is 12 characters and the newline is one more, hence 13. For "port BENCH7
    // /dev/pts/5" and its newline, 23 characters in all, the 10 of "/dev/pts/5" remain.
    const std::string device = line.substr(12, line.size() - 13);
    char target[256] = {};
    // readlink writes no terminating zero. The zeroed buffer with its last byte held back supplies
    // one.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << c.Name;
    EXPECT_EQ(device, target);
    struct stat folder;
    ASSERT_EQ(stat((runtime.Path + "/zavix/ports").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    {
      LineClient viaLink(link);  // the console opens the port by its name
      ASSERT_TRUE(viaLink.IsOpen());
      // Code 35 answers with the serial number, low byte first. 4242 is 0x1092, so the whole reply
      // is 06 04 92 10 00 00 54, where the last byte brings the sum to 0 modulo 256.
      EXPECT_EQ(viaLink.Exchange(35), ReplyFrame(Le32(4242))) << c.Name;
    }
    // FirstLine has already taken the port line, so anything read here would be a second one.
    EXPECT_EQ(child.Stdout(milliseconds(100)), "") << "exactly one line on standard output";
    ASSERT_EQ(kill(child.Pid, c.Signal), 0);
    // Status 0 shows that the signal was handled and the program left by itself; the default
    // action would give 143 for SIGTERM or 130 for SIGINT.
    EXPECT_EQ(child.Wait(milliseconds(5000)), std::optional<int>(0)) << c.Name;
    EXPECT_FALSE(Exists(link)) << c.Name << ": the link is removed";
  }
}

// SIGKILL leaves the link behind. The next simulator of that name takes it over, also when the
// terminal number the link names has been given again since (the system gives the lowest free
// number, so often to the next simulator itself).
TEST(SimulatorProgram, AKilledSimulatorsLinkIsTakenOverEvenWhenItsTerminalNumberIsInUseAgain) {
  // Each try leaves a dead simulator's link and then opens terminals until one gets the number
  // that link names. `terminals` holds the master ends open, because closing one frees its number
  // again.
  ScopedRuntimeDir runtime;
  const std::string link = runtime.Path + "/zavix/ports/TWIN";
  // Terminal numbers are the machine's: a test beside this one may take the freed number first.
  // The scene is then made again from the start: the link of the try that failed now leads to
  // that other program's terminal, which no simulator may take over, so it is removed first.
  std::vector<int> terminals;
  bool reused = false;
  std::string device;
  for (int attempt = 0; attempt < 10 && !reused; ++attempt) {
    // Gives back the numbers taken in the failed try, so that the tries don't pile up terminals.
    for (int master : terminals) close(master);
    terminals.clear();
    unlink(link.c_str());
    {
      ChildSimulator killed({"--name", "TWIN", "--quiet"});
      const std::string line = killed.FirstLine(milliseconds(5000));
      ASSERT_EQ(line.rfind("port TWIN /dev/pts/", 0), 0u)
          << line << killed.Stderr(milliseconds(500));
      // As "port TWIN " has 10 characters, 11 are dropped together with the newline.
      device = line.substr(10, line.size() - 11);
      // SIGKILL can't be caught, so the simulator gets no chance to remove its link.
      kill(killed.Pid, SIGKILL);
      // Waiting matters here, not the status: the terminal's number isn't free until the process
      // has ended and its descriptors are closed.
      killed.Wait(milliseconds(5000));
    }
    ASSERT_TRUE(Exists(link)) << "SIGKILL leaves the link";
    // Timestamps move in clock ticks: a terminal made in the link's own tick cannot be told from
    // the live simulator's (whose terminal is made just before its link), and is then left
    // alone. So the terminal that takes the number is made once the clock has moved past the
    // link's time.
    struct stat linkStat {};
    ASSERT_EQ(lstat(link.c_str(), &linkStat), 0);
    const std::string probe = runtime.Path + "/tick";
    bool later = false;
    for (int i = 0; i < 2000 && !later; ++i) {
      // Opening with O_TRUNC stamps the probe's change time anew on each round. The probe lies
      // under the same runtime folder as the link, so the two times come from the same source and
      // can be compared; a clock read in the program may run ahead of the file stamps.
      close(open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
      struct stat probeStat {};
      later = stat(probe.c_str(), &probeStat) == 0 &&
              (probeStat.st_ctim.tv_sec > linkStat.st_ctim.tv_sec ||
               (probeStat.st_ctim.tv_sec == linkStat.st_ctim.tv_sec &&
                probeStat.st_ctim.tv_nsec > linkStat.st_ctim.tv_nsec));
      if (!later) std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(later) << "the clock did not move past the link's time";
    // Another terminal takes the number, as a terminal window might.
    for (int i = 0; i < 64 && !reused; ++i) {
      const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (master < 0) break;
      terminals.push_back(master);
      unlockpt(master);
      const char* name = ptsname(master);
      // ptsname returns a buffer that its next call overwrites, so the name is compared at once
      // and not kept.
      reused = name != nullptr && device == name;
    }
  }
  ASSERT_TRUE(reused) << "the number " << device << " was not given again in ten tries";
  // `terminals` is still open at this point, so the old link leads to a terminal that exists but
  // belongs to this test. A check that merely asked whether the link's target exists would refuse
  // the name.
  ChildSimulator next({"--name", "TWIN", "--quiet"});
  const std::string line = next.FirstLine(milliseconds(5000));
  ASSERT_EQ(line.rfind("port TWIN /dev/pts/", 0), 0u) << next.Stderr(milliseconds(500));
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(line.substr(10, line.size() - 11), target) << "the link leads to the new simulator";
  for (int master : terminals) close(master);
  kill(next.Pid, SIGTERM);
  EXPECT_EQ(next.Wait(milliseconds(5000)), std::optional<int>(0));
}

// A link whose far end is gone is still left alone when it is another user's, or lies in a
// folder others may write into.
TEST(SimulatorPorts, AStaleLinkIsReplacedOnlyWhenItIsTheUsersOwnInTheUsersOwnFolder) {
  // lchown to another user needs root's rights, so without them the second row could not be set
  // up.
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made as root";
  ScopedRuntimeDir runtime;
  // The call does more than check: the first rows put their link into zavix/ports, and nothing
  // else in the test makes that folder.
  ASSERT_TRUE(sim::VirtualPortsDirectory().has_value());
  const std::string own = runtime.Path + "/zavix/ports";
  const std::string open = runtime.Path + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, for example to 0755 with 022. chmod isn't, so the folder
  // is really open to others.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  struct Row {
    const char* name;
    std::string folder;
    bool anotherUsers;
    bool replaced;
  };
  // Each refused row differs from the accepted first one in a single condition, so a wrong result
  // points to the rule concerned.
  const Row rows[] = {
      {"own link, own folder", own, false, true},
      {"another user's link", own, true, false},
      {"a folder others may write into", open, false, false},
  };
  for (const Row& row : rows) {
    const std::string link = row.folder + "/STALE";
    ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0) << row.name;
    if (row.anotherUsers) {
      // lchown changes the owner of the link itself; chown would follow it to a terminal that
      // isn't there and fail.
      ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    }
    sim::SimulatorOptions options;
    options.Name = "STALE";
    // An empty PortsDirectory selects the default folder, which under this runtime directory is
    // `own`.
    options.PortsDirectory = row.folder == own ? "" : row.folder;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.Start(options), row.replaced) << row.name << ": " << simulator.LastError();
    simulator.Stop();
    // A refused start leaves the link in place, and the next symlink of the same name would fail.
    // After an accepted start Stop may have removed it already, and then this call does nothing.
    unlink(link.c_str());
  }
}

// The voluntary context switches of every thread of a process: each is one wake-up.
long WakeUps(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  // The status file of the process itself counts its main thread alone, so the threads are read
  // one by one from the task folder and added up.
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // Matching at position 0 keeps out the "nonvoluntary_ctxt_switches:" line, which contains
      // the same words. The label is 24 characters long, and stol skips the white space after it.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
    }
  }
  return total;
}

// A simulator with nothing to do sleeps: no timer wakes it while no request is half received.
TEST(SimulatorProgram, IdleItDoesNotWakeUp) {
  ScopedRuntimeDir runtime;
  ChildSimulator child({"--name", "IDLESIM", "--quiet"});
  ASSERT_FALSE(child.FirstLine(milliseconds(5000)).empty());
  {
    // The inner block closes the port before the measurement. The exchange first proves that the
    // simulator is serving, so the quiet that follows isn't that of a program still starting.
    LineClient port(runtime.Path + "/zavix/ports/IDLESIM");
    EXPECT_EQ(port.Exchange(58), (Bytes{0x06, 0x01, 0x01, 0xF8}));
  }
  std::this_thread::sleep_for(milliseconds(300));  // the close of the line is taken
  const long before = WakeUps(child.Pid);
  std::this_thread::sleep_for(milliseconds(1500));
  // One wake-up is allowed for a stray event. A timer running every 500 ms would add about three
  // in the 1.5 seconds and fail.
  EXPECT_LE(WakeUps(child.Pid) - before, 1) << "woke up while idle";
  kill(child.Pid, SIGTERM);
  EXPECT_EQ(child.Wait(milliseconds(5000)), std::optional<int>(0));
}

TEST(SimulatorProgram, LogsToStandardErrorByDefault) {
  ScopedRuntimeDir runtime;
  // No --quiet here, unlike the other tests that open a port, since the log is what is being
  // checked.
  ChildSimulator child({"--name", "LOGSIM"});
  const std::string line = child.FirstLine(milliseconds(5000));
  ASSERT_FALSE(line.empty());
  {
    LineClient port(runtime.Path + "/zavix/ports/LOGSIM");
    EXPECT_EQ(port.Exchange(58), (Bytes{0x06, 0x01, 0x01, 0xF8}));
  }
  const std::string log = child.Stderr(milliseconds(300));
  // Code 58 is 3A in hexadecimal. The request without data is 01 3A 00, which adds up to 3B, so
  // its checksum is C5; the reply's 06 01 01 adds up to 08 and gives F8.
  EXPECT_NE(log.find("RX 58 DisplayFormat: 01 3A 00 C5"), std::string::npos) << log;
  EXPECT_NE(log.find("TX 58 DisplayFormat: 06 01 01 F8"), std::string::npos) << log;
  kill(child.Pid, SIGTERM);
  EXPECT_EQ(child.Wait(milliseconds(5000)), std::optional<int>(0));
}

TEST(SimulatorProgram, HelpAndBadOptions) {
  {
    ChildSimulator help({"--help"});
    // The output is read to its end before Wait. In the other order a child with more text than
    // the pipe holds would block in its write and never exit.
    const std::string text = help.Stdout(milliseconds(3000));
    EXPECT_EQ(help.Wait(milliseconds(3000)), std::optional<int>(0));
    for (const char* option :
         {"--name",         "--ident",        "--firmware",     "--serial",       "--wiring",
          "--outputs",      "--measure-low",  "--measure-high", "--sensor",       "--lin-degree",
          "--lin-table",    "--display-low",  "--display-high", "--filter",       "--format",
          "--measure-mode", "--display-mode", "--param-lock",   "--relay1",       "--relay2",
          "--clamp-relays", "--memory-max",   "--memory-min",   "--memory-fixed", "--input1",
          "--input2",       "--value1",       "--value2",       "--fault",        "--fault-every",
          "--baud",         "--turnaround",   "--log",          "--quiet",        "--ports-dir",
          "--no-link",      "no-answer",      "negative",       "bad-checksum",   "cut",
          "noise",          "delay",          "wrong-length",   "taken-late"})
      EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  {
    ChildSimulator version({"--version"});
    EXPECT_EQ(version.Stdout(milliseconds(3000)), std::string("zavix-sim ") + ZavixVersion + "\n");
    EXPECT_EQ(version.Wait(milliseconds(3000)), std::optional<int>(0));
  }
  // Covers an unknown option, a number out of range, a name that leaves the folder, a missing
  // value and an unknown fault kind. The exact wording is checked in BadOptionsAndValuesAreNamed,
  // which needs no process.
  const std::vector<std::vector<std::string>> bad = {{"--bogus"},
                                                     {"--wiring", "256"},
                                                     {"--name", "../x"},
                                                     {"--firmware"},
                                                     {"--fault", "33:explode"}};
  for (const auto& args : bad) {
    ChildSimulator child(args);
    const std::string message = child.Stderr(milliseconds(3000));
    const std::optional<int> status = child.Wait(milliseconds(3000));
    ASSERT_TRUE(status.has_value()) << args[0];
    // A program that could not be run also gives a status other than 0 (127), so the check of the
    // message below is needed to show that zavix-sim itself refused.
    EXPECT_NE(*status, 0) << args[0];
    EXPECT_EQ(message.rfind("zavix-sim: ", 0), 0u) << message;
    // The child has ended, so this read meets end of file and 10 ms are plenty.
    EXPECT_EQ(child.Stdout(milliseconds(10)), "") << args[0];
  }
}

// Message is compared with the whole error text, so a change of wording in the parser has to be
// made here too.
struct BadArgumentsCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
};

TEST(SimulatorArguments, BadOptionsAndValuesAreNamed) {
  // Several rows sit right at a limit or break one rule of form: 256 is one more than a byte
  // holds, the ident has nine characters for a field of eight, the relay has four parts where five
  // are expected, and the clamp's low end lies above its high end.
  const BadArgumentsCase cases[] = {
      {"unknown", {"--colour", "red"}, "unknown option '--colour'"},
      {"missing value", {"--serial"}, "option --serial needs a value"},
      {"value on a flag", {"--quiet=1"}, "option --quiet takes no value"},
      {"slash in name", {"--name", "a/b"}, "bad value 'a/b' for --name"},
      {"dot dot in name", {"--name=.."}, "bad value '..' for --name"},
      {"empty name", {"--name", ""}, "bad value '' for --name"},
      {"wiring too big", {"--wiring", "256"}, "bad value '256' for --wiring"},
      {"firmware not a number", {"--firmware", "1.2"}, "bad value '1.2' for --firmware"},
      {"ident too long", {"--ident", "ZAVIX1234"}, "bad value 'ZAVIX1234' for --ident"},
      {"relay short", {"--relay1", "1:2:3:4"}, "bad value '1:2:3:4' for --relay1"},
      {"clamp reversed", {"--clamp-relays", "10:-10"}, "bad value '10:-10' for --clamp-relays"},
      {"fault kind", {"--fault", "34:melt"}, "bad value '34:melt' for --fault"},
      {"fault code", {"--fault", "300:negative"}, "bad value '300:negative' for --fault"},
      {"fault arg on negative",
       {"--fault", "34:negative:2"},
       "bad value '34:negative:2' for --fault"},
      {"every zero", {"--fault-every", "0:cut"}, "bad value '0:cut' for --fault-every"},
      {"baud too low", {"--baud", "10"}, "bad value '10' for --baud"},
      {"signal shape", {"--input1", "sine:1:2"}, "bad value 'sine:1:2' for --input1"},
      {"sensor", {"--sensor", "pt10"}, "bad value 'pt10' for --sensor"},
      {"eleven coefficients",
       {"--lin-table", "1,2,3,4,5,6,7,8,9,10,11"},
       "bad value '1,2,3,4,5,6,7,8,9,10,11' for --lin-table"},
  };
  for (const BadArgumentsCase& c : cases) {
    const sim::ParseResult result = sim::ParseArguments(c.Args);
    // A refused command line yields no options at all, so a caller can't go on with half of them
    // applied.
    EXPECT_FALSE(result.Options.has_value()) << c.Name;
    EXPECT_EQ(result.Error, c.Message) << c.Name;
  }
}

TEST(SimulatorArguments, OptionsReachTheConverterState) {
  // The list mixes "--name=SIM9" with names and values given apart, and has values that begin with
  // a minus sign, such as -5, which must not be taken for options. Its order counts: --sensor
  // stands after --lin-degree and --lin-table because the test expects the later option to win.
  const sim::ParseResult result = sim::ParseArguments(std::vector<std::string>{"--name=SIM9",
                                                                               "--ident",
                                                                               "ZAVOX",
                                                                               "--firmware",
                                                                               "0x0215",
                                                                               "--serial",
                                                                               "-5",
                                                                               "--wiring",
                                                                               "7",
                                                                               "--lin-degree",
                                                                               "0",
                                                                               "--format",
                                                                               "2",
                                                                               "--relay2",
                                                                               "-5:5:1:2:1",
                                                                               "--clamp-relays",
                                                                               "-50:50",
                                                                               "--input1",
                                                                               "plain:4:20:10",
                                                                               "--input2",
                                                                               "fault",
                                                                               "--value2",
                                                                               "word:0x3F800000",
                                                                               "--measure-high",
                                                                               "0x3FC00000",
                                                                               "--lin-table",
                                                                               "1.5,0x40000000",
                                                                               "--fault",
                                                                               "34:cut:2@3",
                                                                               "--fault-every",
                                                                               "5:delay:20",
                                                                               "--baud",
                                                                               "9600",
                                                                               "--turnaround",
                                                                               "7",
                                                                               "--line-noise",
                                                                               "10",
                                                                               "--log",
                                                                               "/tmp/x.log",
                                                                               "--sensor",
                                                                               "ni1000-6180",
                                                                               "--memory-fixed"});
  ASSERT_TRUE(result.Options.has_value()) << result.Error;
  const sim::SimulatorOptions& o = *result.Options;
  const sim::ConverterState& s = o.State;
  EXPECT_EQ(o.Name, "SIM9");
  // Eight bytes are compared, so the zeros that fill up the five letters are checked too. The
  // explicit length is needed on both sides, since a plain C string would end at the first zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Identify), 8),
            std::string("ZAVOX\0\0\0", 8));
  EXPECT_EQ(s.FirmwareVersion, 0x0215);
  EXPECT_EQ(s.SerialNumber, -5);
  EXPECT_EQ(s.InputWiring, 7);
  EXPECT_EQ(s.DisplayFormat, 2);
  EXPECT_EQ(s.Relay2, (sim::RelayState{-5, 5, 1, 2, 1}));
  ASSERT_TRUE(s.ClampRelays.has_value());
  EXPECT_EQ(s.ClampRelays->Low, -50);
  EXPECT_EQ(s.Input1.Kind, sim::InputSignal::Shape::Plain);
  EXPECT_EQ(s.Input1.High, 20.0);
  EXPECT_EQ(s.Input1.PeriodSeconds, 10.0);
  EXPECT_TRUE(s.Input2.Faulty);
  // "word:" keeps the 32 bits as they were given; the optional tells a fixed word from none.
  EXPECT_EQ(s.Value2Word, std::optional<uint32_t>(0x3F800000u));
  // Hexadecimal input for a float is taken as its bit pattern, not as a number: 0x3FC00000 is the
  // IEEE 754 form of 1.5.
  EXPECT_EQ(s.MeasureHigh, 1.5f);
  // --sensor comes later and replaces the table and the degree.
  EXPECT_EQ(s.Sensor, sim::SensorKind::Ni1000_6180);
  // Compared bit for bit, so a coefficient that differs in its last place is noticed. --lin-table
  // had put 2.0 here and --lin-degree had set 0, so both checks fail if the sensor doesn't replace
  // them.
  EXPECT_EQ(std::bit_cast<uint32_t>(s.LinTable.K[1]), 0x3EAC8FC9u);
  EXPECT_EQ(s.LinDegree, 5);
  EXPECT_FALSE(s.MemoryTracks);
  // Both kinds of fault option go into one list, in the order given. "34:cut:2@3" becomes code 34,
  // a cut with argument 2, three times; "5:delay:20" becomes a delay on every fifth.
  ASSERT_EQ(o.Faults.size(), 2u);
  EXPECT_EQ(o.Faults[0].Code, 34);
  EXPECT_EQ(o.Faults[0].What.Kind, sim::FaultKind::Cut);
  EXPECT_EQ(o.Faults[0].What.Arg, std::optional<int>(2));
  EXPECT_EQ(o.Faults[0].Times, 3u);
  EXPECT_EQ(o.Faults[1].Every, 5u);
  EXPECT_EQ(o.Faults[1].What.Kind, sim::FaultKind::Delay);
  EXPECT_EQ(o.Baud, 9600u);
  EXPECT_EQ(o.TurnaroundMs, 7u);
  EXPECT_EQ(o.LineNoise, 10u);
  EXPECT_EQ(o.LogFile, "/tmp/x.log");
  // Naming a log file turns standard error off; the parse below, without --log, shows it on.
  EXPECT_FALSE(o.LogToStderr);

  // Parsed without --sensor, so the table itself can be seen: a decimal and a bit pattern may
  // stand side by side (0x40000000 is 2.0), and a coefficient not given is 0.
  const sim::ParseResult table =
      sim::ParseArguments(std::vector<std::string>{"--lin-table", "1.5,0x40000000"});
  ASSERT_TRUE(table.Options.has_value());
  EXPECT_EQ(table.Options->State.LinTable.K[0], 1.5f);
  EXPECT_EQ(table.Options->State.LinTable.K[1], 2.0f);
  EXPECT_EQ(table.Options->State.LinTable.K[2], 0.0f);
  EXPECT_TRUE(table.Options->LogToStderr) << "the program logs to standard error by default";
  EXPECT_TRUE(sim::ParseArguments(std::vector<std::string>{"-h"}).Help);
}

TEST(SimulatorPorts, NamesThatLeaveTheFolderOrTakenNamesAreRefused) {
  ScopedRuntimeDir runtime;
  // A backslash or a control character makes no port name the console lists or opens.
  for (const char* name : {"", "a/b", "..", "x..y", "/abs", ".", "A\\B", "SIM\t1", "SIM\x7F"}) {
    // A new simulator for each name, so an error text left by an earlier name can't satisfy the
    // LastError check.
    sim::SimulatorOptions options;
    options.Name = name;
    sim::Simulator simulator;
    EXPECT_FALSE(simulator.Start(options)) << "'" << name << "'";
    EXPECT_NE(simulator.LastError(), "");
  }
  {
    // The console would open the device of that name instead.
    sim::SimulatorOptions options;
    // The name has no forbidden character; it is refused because /dev/null exists, and the error
    // has to say so.
    options.Name = "null";
    sim::Simulator simulator;
    EXPECT_FALSE(simulator.Start(options));
    EXPECT_NE(simulator.LastError().find("/dev/null"), std::string::npos) << simulator.LastError();
  }
  sim::SimulatorOptions options;
  options.Name = "TWIN";
  sim::Simulator first;
  ASSERT_TRUE(first.Start(options)) << first.LastError();
  // Both simulators are declared after the runtime folder and so are destroyed before it, which
  // matters for `second`, still running when the test ends.
  sim::Simulator second;
  EXPECT_FALSE(second.Start(options)) << "a live port keeps its name";
  EXPECT_NE(second.LastError().find("exists already"), std::string::npos) << second.LastError();
  EXPECT_EQ(first.LinkPath(), runtime.Path + "/zavix/ports/TWIN");
  first.Stop();
  EXPECT_FALSE(Exists(runtime.Path + "/zavix/ports/TWIN"));

  // A link left behind by a simulator that died is taken over.
  ASSERT_EQ(symlink("/dev/pts/999999", (runtime.Path + "/zavix/ports/TWIN").c_str()), 0);
  // The same object failed to start above, so this also shows that a refused Start leaves it fit
  // for another try.
  ASSERT_TRUE(second.Start(options)) << second.LastError();
  char target[256] = {};
  ASSERT_GT(readlink(second.LinkPath().c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(second.DevicePath(), target);
}

TEST(SimulatorPorts, FolderThatIsNotTheUsersIsNotUsed) {
  ScopedRuntimeDir runtime;
  const std::string zavix = runtime.Path + "/zavix";
  // A symbolic link in place of the folder is not a folder of the user's.
  ASSERT_EQ(symlink("/tmp", zavix.c_str()), 0);
  EXPECT_FALSE(sim::VirtualPortsDirectory().has_value());
  // Removes the link and not /tmp, making room for a real folder of the same name.
  unlink(zavix.c_str());
  ASSERT_EQ(mkdir(zavix.c_str(), 0700), 0);
  // Set by chmod because the umask would take the write bits from mkdir's mode. Ownership is right
  // this time, so the open mode is the one reason left to refuse the folder.
  ASSERT_EQ(chmod(zavix.c_str(), 0777), 0);
  EXPECT_FALSE(sim::VirtualPortsDirectory().has_value()) << "a folder others may write to";
  // The same folder is accepted once its mode is 0700, which shows that the refusal came from the
  // mode and isn't remembered.
  ASSERT_EQ(chmod(zavix.c_str(), 0700), 0);
  const std::optional<std::string> ports = sim::VirtualPortsDirectory();
  ASSERT_TRUE(ports.has_value());
  EXPECT_EQ(*ports, zavix + "/ports");
  // Without the variable the folder falls back to one under /tmp that carries the user's number,
  // so two users don't meet in one folder. For user 1000 it is /tmp/zavix-1000/ports.
  unsetenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> tmpPorts("/tmp/zavix-" + std::to_string(getuid()) + "/ports");
  EXPECT_EQ(sim::VirtualPortsDirectory(), tmpPorts);
  // A relative XDG_RUNTIME_DIR is no runtime directory: the console would not look there.
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(sim::VirtualPortsDirectory(), tmpPorts);
  // The environment belongs to the whole test process, so the relative path must not stay behind
  // for code that runs later.
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
