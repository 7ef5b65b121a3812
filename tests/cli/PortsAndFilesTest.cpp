// zavix and the ports it holds (their lock files, ports named as other programs name them, a
// port lost during watch and back again) and the files it writes (CSV dialects, standard output
// as a file), with the usage errors and the help of each subcommand.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>

#include "tests/cli/CliFixture.h"

namespace {

// Splits at the line feed alone, so a CR before it stays on the line: "a\r\nb\r\n" gives "a\r" and
// "b\r". The CSV test needs that CR to tell the dialects apart. A final newline adds no empty
// line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Undoes one CSV line, without its CR if it has one. There is no handling of quotes, so a quoted
// separator would split its field. Empty fields are kept, which lets callers check the column
// count: "a,,b" gives three fields and an empty line gives one.
std::vector<std::string> Fields(std::string line, char separator) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::string field;
  // The separator added at the end closes the last field, so it needs no step after the loop.
  for (char c : line + separator) {
    if (c != separator) {
      field += c;
      continue;
    }
    fields.push_back(field);
    field.clear();
  }
  return fields;
}

// True when text has the shape: each '9' a digit, every other character itself.
bool Shaped(const std::string& text, const std::string& shape) {
  // Equal lengths are checked first because the loop indexes both strings with the same i.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
      return false;
  return true;
}

class HeldPortTest : public CliFixture {
 protected:
  // Waits until the file holds the text, up to 10 s.
  bool WaitFor(const std::string& path, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      // The file is read again from its start each round, since another process is still writing
      // it; text that arrives in two pieces is found once both are there.
      if (ReadFile(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The lock is named after the last part of the device's path: /dev/pts/7 gives locks/LCK..7 in
  // the test's folder. It follows the terminal, not the simulator's name, so it has to be asked
  // for after StartSimulator.
  std::string LockOf(const std::string& name) const {
    const std::string device = DevicePath(name);
    return Path("locks/LCK.." + device.substr(device.rfind('/') + 1));
  }
};

TEST_F(HeldPortTest, WatchHoldsTheLockFileOfItsPortWhileItRuns) {
  StartSimulator("CLIA");
  const std::string out = Path("watch.out");
  const pid_t watch = ZavixInBackground({"watch", "CLIA", "--interval", "0.05"}, out);
  // A first line of output shows that watch is up and holds its port; looking at the lock before
  // that would race with its start.
  ASSERT_TRUE(WaitFor(out, "\n")) << ReadFile(out + ".err");
  char pid[16];
  // The number is padded with spaces on the left: pid 4242 gives six spaces, 4242 and a newline.
  // That is 11 characters and the closing zero, which fit in the 16.
  std::snprintf(pid, sizeof pid, "%10d\n", watch);
  EXPECT_EQ(ReadFile(LockOf("CLIA")), pid) << "the lock names zavix's pid in ten digits";
  kill(watch, SIGINT);
  // The lock is removed by the other process some time after the signal, so its absence is polled
  // for, about 5 s at most.
  for (int i = 0; i < 500 && std::filesystem::exists(LockOf("CLIA")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(std::filesystem::exists(LockOf("CLIA"))) << "the lock goes when watch ends";
}

TEST_F(HeldPortTest, AnotherLiveProcesssLockFileMakesThePortBusyAndADeadOnesIsTakenOver) {
  StartSimulator("CLIA");
  // The test's own pid stands for the other program: it is sure to be alive for the whole run of
  // zavix, and it is the number the message must repeat.
  WriteFile(LockOf("CLIA"), std::to_string(getpid()) + "\n");
  RunResult r = Zavix({"read", "CLIA"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_NE(r.Err.find("busy"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("(pid " + std::to_string(getpid()) + ")"), std::string::npos) << r.Err;
  const pid_t gone = fork();
  // _exit skips the exit handlers and the flushing of buffers that the child copied from the test
  // program, which would otherwise run or print twice.
  if (gone == 0) _exit(0);
  // The child has to be reaped: until then it is a zombie whose pid still exists, and the lock
  // would not look like a dead process's.
  waitpid(gone, nullptr, 0);
  WriteFile(LockOf("CLIA"), std::to_string(gone) + "\n");
  r = Zavix({"read", "CLIA"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(LockOf("CLIA"))) << "taken over, then removed";
}

class PortNameTest : public CliFixture {};

TEST_F(PortNameTest, APortNamedByTheTerminalItsLinkLeadsToIsTheListedPort) {
  StartSimulator("CLIA");
  const std::string device = DevicePath("CLIA");
  // rfind with position 0 matches at the start alone, so this asks for a prefix. The test needs
  // the terminal itself here, not a link to it, for the two typed names to be different cases.
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  const std::string byId = Path("by-id-link");
  ASSERT_EQ(symlink(device.c_str(), byId.c_str()), 0);
  for (const std::string& typed : {device, byId}) {
    const RunResult r = Zavix({"read", typed});
    ASSERT_EQ(r.Status, 0) << typed << ": " << r.Err;
    EXPECT_EQ(Json(r.Out)["port"], "CLIA") << typed;
  }
  // The same port under two names is one port named twice.
  const RunResult twice = Zavix({"read", "CLIA," + device});
  EXPECT_EQ(twice.Status, 2);
  EXPECT_NE(twice.Err.find("CLIA is named twice"), std::string::npos) << twice.Err;
  // A device no listed port leads to opens nothing.
  const RunResult other = Zavix({"read", "/dev/null"});
  EXPECT_EQ(other.Status, 4);
  EXPECT_NE(other.Err.find("no such port"), std::string::npos) << other.Err;
}

// watch goes on when the port comes back with the same converter, as the console does, whether
// the simulator ended cleanly (its link removed) or was killed (its link left behind).
struct OutageCase {
  // Name becomes the last part of the test's name, so it may hold letters, digits and underscores
  // alone; Signal is what the simulator is stopped with.
  const char* Name;
  int Signal;
};
// GoogleTest finds this by the argument's type and prints the case by its name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const OutageCase& c, std::ostream* os) {
  *os << c.Name;
}

class WatchOutage : public HeldPortTest, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(WatchOutage, GoesOnWithTheSameConverterAndMarksTheGapInTheCsv) {
  // The first converter reads 10 and the one started after the outage 20, so each wait below can
  // tell which of them a line came from. Neither start gives a serial number, so the identity
  // stays the same.
  StartSimulator("CLIA", {"--input1", "plain:10:10:0"});
  const std::string out = Path("watch.out");
  const pid_t watch = ZavixInBackground(
      {"watch", "CLIA", "--interval", "0.05", "--csv", Path("live.csv")}, out);
  ASSERT_TRUE(WaitFor(out, "input1 10.00")) << ReadFile(out + ".err");
  StopSimulators(GetParam().Signal);
  // The loss must be seen before the simulator starts again, or watch could miss the outage and
  // there would be no gap to mark.
  ASSERT_TRUE(WaitFor(out, "port lost")) << ReadFile(out) << ReadFile(out + ".err");
  StartSimulator("CLIA", {"--input1", "plain:20:20:0"});
  ASSERT_TRUE(WaitFor(out, "input1 20.00")) << ReadFile(out) << ReadFile(out + ".err");
  kill(watch, SIGINT);
  // The closing summary is waited for before the CSV is read, as watch writes on for a moment
  // after the signal.
  ASSERT_TRUE(WaitFor(out + ".err", " reads, ")) << ReadFile(out + ".err");
  const std::string err = ReadFile(out + ".err");
  EXPECT_NE(err.find("CLIA: the converter is back, reading goes on"), std::string::npos) << err;
  EXPECT_NE(err.find("the port lost 1 time"), std::string::npos) << err;
  // The CSV: readings of the first converter, one gap row, readings after it.
  std::vector<std::string> statuses;
  // Each row is reduced to its status and first value, and repeats in a row count once, so the
  // number of readings on either side does not matter. Rows "ok" with 10.00, three times, then
  // "lost" with an empty value, then "ok" with 20.00 leave ok10.00, lost, ok20.00. The header
  // drops out by its word "status".
  for (const std::string& line : Lines(ReadFile(Path("live.csv")))) {
    const std::vector<std::string> f = Fields(line, ',');
    ASSERT_EQ(f.size(), 11u) << line;
    // A reading cut short as the port went may come before the gap row: only whole ones and
    // the gap are looked at.
    if (f[2] != "status" && f[2] != "failed" &&
        (statuses.empty() || statuses.back() != f[2] + f[3]))
      statuses.push_back(f[2] + f[3]);
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{"ok10.00", "lost", "ok20.00"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, WatchOutage,
                         ::testing::Values(OutageCase{"Terminated", SIGTERM},
                                           OutageCase{"Killed", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HeldPortTest, WatchEndsWhenAnotherConverterAnswersOnThePortItLost) {
  StartSimulator("CLIA");
  const std::string out = Path("watch.out");
  const pid_t watch = ZavixInBackground({"watch", "CLIA", "--interval", "0.05"}, out);
  ASSERT_TRUE(WaitFor(out, "\n"));
  StopSimulators();
  ASSERT_TRUE(WaitFor(out, "port lost"));
  StartSimulator("CLIA", {"--serial", "777"});
  ASSERT_TRUE(WaitFor(out + ".err", " reads, ")) << ReadFile(out + ".err");
  int status = 0;
  // No signal was sent, so this status is the one watch chose when it ended by itself.
  ASSERT_EQ(waitpid(watch, &status, 0), watch);
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(ReadFile(out + ".err").find("another converter answers on this port now (ZAVIX, "
                                        "serial number 777)"),
            std::string::npos)
      << ReadFile(out + ".err");
}

class CsvTest : public CliFixture {
 protected:
  // The zone is set in the test program's own environment, which zavix inherits; left there, it
  // would carry over into later tests of the same process.
  void TearDown() override {
    unsetenv("TZ");
    CliFixture::TearDown();
  }
};

// The spreadsheet's dialect parsed back, and the plain one: times with milliseconds and the
// offset of the zone, the input's unit in the header, numbers in the dialect's decimal mark.
TEST_F(CsvTest, BothDialectsReadBackWithTheirTimesUnitsAndNumbers) {
  StartSimulator("CLIA", {"--input1", "plain:12.5:12.5:0", "--wiring", "2"});
  struct Row {
    const char* dialect;
    const char* zone;
    char separator;
    const char* start;
    const char* offset;
    const char* number;
  };
  // The spreadsheet's file starts with the three bytes of the UTF-8 byte order mark, so its
  // expected start holds them before "time".
  const Row rows[] = {
      {"excel-cs", "Europe/Prague", ';', "\xEF\xBB\xBFtime;port;status;input1_ohm;", "+01:00",
       "12,50"},
      {"plain", "UTC", ',', "time,port,status,input1_ohm,", "+00:00", "12.50"},
  };
  // Both rounds write the same live.csv, so the three lines expected in the second also show that
  // the file is begun anew and not added to.
  for (const Row& row : rows) {
    setenv("TZ", row.zone, 1);
    const RunResult r = Zavix({"watch", "CLIA", "--count", "2", "--interval", "0.05", "--csv",
                               Path("live.csv"), "--csv-dialect", row.dialect});
    ASSERT_EQ(r.Status, 0) << row.dialect << ": " << r.Err;
    const std::string csv = ReadFile(Path("live.csv"));
    EXPECT_EQ(csv.rfind(row.start, 0), 0u) << row.dialect << ": " << csv;
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_EQ(lines.size(), 3u) << csv;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The CR is expected exactly when the separator is the semicolon, so the plain dialect fails
      // here if it has one. The header is checked too, before the loop skips it.
      EXPECT_EQ(!lines[i].empty() && lines[i].back() == '\r', row.separator == ';')
          << row.dialect << ": the spreadsheet's lines end in CR LF";
      if (i == 0) continue;
      const std::vector<std::string> f = Fields(lines[i], row.separator);
      ASSERT_EQ(f.size(), 11u) << lines[i];
      // The shape's nines take any digit, while the offset is compared character by character, as
      // it holds no 9.
      EXPECT_TRUE(Shaped(f[0], std::string("9999-99-99T99:99:99.999") + row.offset))
          << row.dialect << ": " << f[0];
      EXPECT_EQ(f[1], "CLIA");
      EXPECT_EQ(f[2], "ok");
      EXPECT_EQ(f[3], row.number) << row.dialect;
      std::string number = f[3];
      // std::stod would stop at a decimal comma and read "12,50" as 12. The comparison can be
      // exact because 12.5 has an exact binary form.
      std::replace(number.begin(), number.end(), ',', '.');
      EXPECT_EQ(std::stod(number), 12.5) << row.dialect;
    }
  }
}

TEST_F(CsvTest, ADashIsStandardOutputAndALinkIsNotFollowed) {
  StartSimulator("CLIA", {"--wiring", "4"});  // 2 x 20 mA
  RunResult r = Zavix({"watch", "CLIA", "--count", "1", "--interval", "0.05", "--csv", "-"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  // One header and one reading: a progress line printed to the same stream would make a third.
  ASSERT_EQ(lines.size(), 2u) << "standard output carries the CSV alone: " << r.Out;
  EXPECT_EQ(lines[0].rfind("time,port,status,input1_mA,input1_fault,input2_mA,", 0), 0u)
      << lines[0];
  // A dash taken for a file name would have left a file called "-" in the working directory.
  EXPECT_FALSE(std::filesystem::exists("-"));
  r = Zavix({"read", "CLIA", "-o", "-"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Json(r.Out)["port"], "CLIA") << r.Out;
  EXPECT_FALSE(std::filesystem::exists("-"));

  WriteFile(Path("precious"), "keep me\n");
  ASSERT_EQ(symlink(Path("precious").c_str(), Path("planted.csv").c_str()), 0);
  r = Zavix({"watch", "CLIA", "--count", "1", "--csv", Path("planted.csv")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFile(Path("precious")), "keep me\n") << "the link is replaced, not followed";
}

class CommandLineTest : public CliFixture {};

TEST_F(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  StartSimulator("CLIA");
  // The diff rows need one good document, so that the error can come from the other operand alone.
  ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("unit.json")}).Status, 0);
  struct Row {
    std::vector<std::string> args;
    const char* words;
  };
  const Row rows[] = {
      {{"watch", "CLIA", "--count", "0"}, "--count takes a number of readings above 0"},
      {{"watch", "CLIA", "--count", "-3"}, "--count takes a number of readings above 0"},
      {{"watch", "CLIA", "--csv-dialect", "excel"}, "--csv-dialect takes plain, excel-cs"},
      {{"apply", "CLIA,CLIA", Path("unit.json")}, "the port CLIA is named twice"},
      {{"watch", "CLIA,CLIA"}, "the port CLIA is named twice"},
      {{"diff", Path("unit.json"), Path("nosuch.json")},
       "nosuch.json names no file and no listed port"},
      {{"diff", Path("nosuch.json"), "CLIA"}, "nosuch.json names no file and no listed port"},
      {{"diff", Path("unit.json"), Folder}, "is not a document file"},
  };
  for (const Row& row : rows) {
    const RunResult r = Zavix(row.args);
    EXPECT_EQ(r.Status, 2) << row.words << ": " << r.Err;
    EXPECT_NE(r.Err.find(row.words), std::string::npos) << r.Err;
  }
}

TEST_F(CommandLineTest, EachSubcommandsHelpListsTheExitStatusesItCanGive) {
  const struct {
    const char* command;
    std::vector<int> statuses;
  } rows[] = {
      {"ports", {0, 2}},          {"read", {0, 2, 3, 4, 5}},       {"diff", {0, 1, 2, 3, 4, 5}},
      {"apply", {0, 2, 3, 4, 5, 6}}, {"journal", {0, 1, 2}},          {"revert", {0, 2, 3, 4, 5, 6}},
      {"set", {0, 2, 3, 4, 5, 6}},   {"range", {0, 2, 3, 4, 5, 6}}, {"watch", {0, 2, 3, 4, 5}},
      {"doctor", {0, 2, 3, 4}},
  };
  for (const auto& row : rows) {
    const RunResult r = Zavix({row.command, "--help"});
    EXPECT_EQ(r.Status, 0) << row.command;
    const std::size_t at = r.Out.find("Exit statuses:");
    ASSERT_NE(at, std::string::npos) << row.command << ": " << r.Out;
    std::vector<int> listed;
    // A status line is two spaces, one digit and a space. A wrapped line indented deeper has a
    // space in third place and is passed over. The length is tested first, as index 3 is read. The
    // lists are compared in order, so the help must give its statuses ascending.
    for (const std::string& line : Lines(r.Out.substr(at)))
      if (line.size() > 3 && line[0] == ' ' && line[1] == ' ' && std::isdigit(line[2]) &&
          line[3] == ' ')
        listed.push_back(line[2] - '0');
    EXPECT_EQ(listed, row.statuses) << row.command << ": " << r.Out;
  }
}

TEST_F(CommandLineTest, ALockedConverterIsNamedWithItsOwnLockValue) {
  // Any value but the usual 1 will do: the message must repeat what the converter holds, not a
  // fixed "locked (1)".
  StartSimulator("CLIA", {"--param-lock", "7"});
  const RunResult r = Zavix({"set", "CLIA", "filter=5"});
  EXPECT_EQ(r.Status, 6);
  EXPECT_NE(r.Err.find("locked (settings.param_lock 7)"), std::string::npos) << r.Err;
}

}  // namespace
