// zavix watch, doctor and ports against the simulator, and the diagnosis of what a line did with
// an identification request.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "cli/Diagnosis.h"
#include "tests/cli/CliFixture.h"

namespace {

// Runs the zavix command line against simulated converters on virtual ports and checks exit
// status, printed words and, for watch, the command codes that reached the simulator. A test
// starts its simulator first, since the port name it passes to zavix exists only from then on.
// doctor puts its findings on standard output, while a failed read explains itself on standard
// error, so the expectations look in different streams. The Diagnosis test needs no port: it feeds
// raw reply bytes straight to DiagnoseIdentify.
class WatchTest : public CliFixture {};

TEST_F(WatchTest, ReadsTheFourValuesAsTheTimerDoesWithTheirFaultWords) {
  StartSimulator("CLIA", {"--input2", "fault", "--value1", "word:0x447A4000"});  // 1001 counts
  // Emptied after start-up so that the exact code list below holds only what this watch run sent.
  ClearLog("CLIA");
  const RunResult r =
      Zavix({"watch", "CLIA", "--count", "3", "--interval", "0.05", "--csv", Path("live.csv")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // One display-format read, then 36 to 39 for each reading.
  EXPECT_EQ(Codes("CLIA"),
            (std::vector<int>{33, 58, 36, 37, 38, 39, 36, 37, 38, 39, 36, 37, 38, 39}));
  std::istringstream lines(r.Out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // Each line opens with a UTC time in milliseconds: ten characters of date put the T at index
    // 10, and twelve of time after it put the Z at 23.
    EXPECT_EQ(line.size() > 24 && line[10] == 'T' && line[23] == 'Z', true) << line;
    EXPECT_NE(line.find("input2 fault"), std::string::npos) << line;
    EXPECT_NE(line.find("value1 100.100 over-range"), std::string::npos) << line;
  }
  EXPECT_EQ(count, 3);
  const std::string csv = ReadFile(Path("live.csv"));
  EXPECT_EQ(csv.rfind("time,port,status,input1,input1_fault,input2,input2_fault,", 0), 0u) << csv;
  // Three readings and the header line make four line ends.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  EXPECT_NE(csv.find(",ok,"), std::string::npos);
  EXPECT_NE(r.Err.find("CLIA: 3 reads, 0 failed"), std::string::npos) << r.Err;
  // A faulted input gives no number in any reading, so the summary has no minimum or maximum to
  // show for it.
  EXPECT_NE(r.Err.find("input2 no value"), std::string::npos) << r.Err;
}

// The ports are made to differ: CLIA answers everything with a constant input, so its minimum and
// maximum agree however many readings fit in, while CLIB never answers code 37. One port's
// incomplete readings are enough for status 5, and both still get their summary.
TEST_F(WatchTest, CtrlCEndsCleanlyWithASummaryPerPort) {
  StartSimulator("CLIA", {"--input1", "plain:10:10:0"});
  StartSimulator("CLIB", {"--fault", "37:no-answer"});
  const RunResult r = ZavixUntilLines({"watch", "CLIA,CLIB", "--interval", "0.05"}, 4);
  EXPECT_EQ(r.Status, 5) << r.Err;  // CLIB's readings all lack input 2
  EXPECT_NE(r.Err.find("CLIA: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("input1 min 10.00 max 10.00"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("CLIB: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Out.find("input2 (no reply)"), std::string::npos) << r.Out;
}

class DoctorTest : public CliFixture {};

TEST_F(DoctorTest, AGoodConverterWithItsRoundTrip) {
  StartSimulator("CLIA");
  const RunResult r = Zavix({"doctor", "CLIA"});
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_NE(r.Out.find("virtual port"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("a ZAVIX converter answers"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("round trip"), std::string::npos) << r.Out;
}

// One fault on the line with the exit status and a fragment of doctor's output expected for it.
// Four of the five rows share status 4, so the words are what tell those verdicts apart.
struct DoctorCase {
  const char* Name;
  std::vector<std::string> Simulator;
  int Status;
  const char* Words;
};
// googletest finds this by argument-dependent lookup and prints the case name in failure messages;
// it has to stay in the namespace of DoctorCase.
void PrintTo(const DoctorCase& c, std::ostream* os) {
  *os << c.Name;
}

class DoctorVerdict : public CliFixture, public ::testing::WithParamInterface<DoctorCase> {};

TEST_P(DoctorVerdict, SaysWhatTheLineDidAndTheRemedy) {
  StartSimulator("CLIA", GetParam().Simulator);
  const RunResult r = Zavix({"doctor", "CLIA"});
  EXPECT_EQ(r.Status, GetParam().Status) << r.Out;
  EXPECT_NE(r.Out.find(GetParam().Words), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoctorVerdict,
    ::testing::Values(
        DoctorCase{"Silent", {"--fault", "33:no-answer"}, 4, "that the converter is powered"},
        DoctorCase{"Negative", {"--fault", "33:negative"}, 4, "negative reply"},
        DoctorCase{"Noise", {"--fault", "33:bad-checksum"}, 4, "no reply frame"},
        DoctorCase{"OtherFamily", {"--ident", "OMEGA"}, 3, "another family (\"OMEGA\")"},
        DoctorCase{"Unreliable", {"--fault-every", "3:no-answer"}, 4, "the line is unreliable"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A port this user may not open: the remedy is one that would open it. The simulator's terminal
// belongs to root; a terminal's usual mode 0620 lets its group write but not read.
TEST_F(DoctorTest, APortThisUserMayNotOpenGetsARemedyThatWouldOpenIt) {
  StartSimulator("CLIA");
  const std::string device = DevicePath("CLIA");
  // The mode of this device is changed below, so the test goes on only if it really is a
  // pseudo-terminal.
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  struct stat st {};
  ASSERT_EQ(stat(device.c_str(), &st), 0);
  ASSERT_NE(getgrgid(st.st_gid), nullptr);
  // getgrgid returns static storage that a later call may overwrite, hence the copy into a string.
  const std::string group = getgrgid(st.st_gid)->gr_name;
  struct Row {
    unsigned Mode;
    std::string Remedy;
  };
  // With 0620 the group can only write, so joining it would not help and root alone remains; with
  // 0660 the group has both rights and joining it is the remedy.
  for (const Row& row : {Row{0620, "only root may read and write it (" + device +
                                       " is root:" + group + ", mode 0620)"},
                         Row{0660, "its group " + group + " may; join it with: sudo usermod -aG " +
                                       group + " $USER"}}) {
    ASSERT_EQ(chmod(device.c_str(), row.Mode), 0);
    // Nobody gets a ports folder of its own with a link to that terminal, so the port is listed
    // for it but cannot be opened.
    char pattern[] = "/tmp/zavix-nobody-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array, and a fresh one
    // for each row.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string runtime = pattern;
    const std::string ports = runtime + "/zavix/ports";
    std::filesystem::create_directories(ports);
    ASSERT_EQ(symlink(device.c_str(), (ports + "/DENIED").c_str()), 0);
    // Every level must belong to uid 65534, because with mode 0700 a folder left to root would
    // stop the lookup before the terminal's own permissions came into play. Giving files away like
    // this needs root.
    for (const std::string& p : {runtime, runtime + "/zavix", ports}) {
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0) << p;
      ASSERT_EQ(chmod(p.c_str(), 0700), 0) << p;
    }
    // lchown changes the link itself. chown would follow it and hand the terminal to the very user
    // who must be kept out.
    ASSERT_EQ(lchown((ports + "/DENIED").c_str(), 65534, 65534), 0);
    // Copied before setenv, which may invalidate the pointer getenv returned. The variable must
    // already be set, as a string cannot be built from null.
    const std::string own = getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    RunResult r = ZavixAsNobody({"doctor", "DENIED"});
    RunResult read = ZavixAsNobody({"read", "DENIED"});
    // Put back before the expectations, so later zavix calls look in the fixture's folder again.
    setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
    // remove_all deletes the link without following it, so the terminal stays for the next row.
    std::filesystem::remove_all(runtime);

    EXPECT_EQ(r.Status, 4) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("this user may not open it: " + row.Remedy), std::string::npos) << r.Out;
    EXPECT_EQ(read.Status, 4);
    EXPECT_NE(read.Err.find("permission denied: this user may not open it: " + row.Remedy),
              std::string::npos)
        << read.Err;
  }
}

TEST_F(DoctorTest, APortAnotherProgramHoldsIsBusyAndTheHolderIsNamed) {
  StartSimulator("CLIA");
  const std::string out = Path("holder.out");
  const pid_t holder = ZavixInBackground({"watch", "CLIA", "--interval", "0.1"}, out);
  // Waits up to 3 seconds (300 times 10 ms) for the holder's first full line, which shows that it
  // has the port. Without the wait the read below could get there first and find nothing busy.
  for (int i = 0; i < 300 && ReadFile(out).find('\n') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const RunResult r = Zavix({"read", "CLIA"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_NE(r.Err.find("busy"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("(pid " + std::to_string(holder) + ")"), std::string::npos) << r.Err;
  const RunResult d = Zavix({"doctor", "CLIA"});
  EXPECT_NE(d.Out.find("held by"), std::string::npos) << d.Out;
}

TEST_F(DoctorTest, APortThatIsNotThere) {
  const RunResult r = Zavix({"doctor", "NOSUCH"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_NE(r.Out.find("no such port"), std::string::npos) << r.Out;
}

TEST(Diagnosis, TellsTheLinesAnswersApart) {
  // 0x21 is 33, the identification code. The bytes add up to 0x100, so the low byte of the sum is
  // zero, as in the replies below.
  const std::vector<std::uint8_t> request = {0x01, 0x21, 0x00, 0xDE};
  // 06 08 "ZAVIX" 00 00 00 and the checksum that makes the sum zero.
  std::vector<std::uint8_t> good = {0x06, 0x08, 'Z', 'A', 'V', 'I', 'X', 0, 0, 0};
  unsigned sum = 0;
  for (auto b : good) sum += b;
  // The bytes so far add up to 0x1A0, so the checksum is 0x60 and the total 0x200. Negating an
  // unsigned value wraps, which makes the cast well defined.
  good.push_back(static_cast<std::uint8_t>(-sum));
  std::vector<std::uint8_t> echoed = request;
  echoed.insert(echoed.end(), good.begin(), good.end());
  std::vector<std::uint8_t> other = good;
  other[2] = 'Y';
  // Raises the checksum from 0x60 to 0x61 to keep the frame valid, so the verdict rests on the
  // name and not on a broken sum.
  other[10] = static_cast<std::uint8_t>(other[10] + 1);  // 'Y' is one below 'Z'
  // The "bad checksum" row is the good reply without its last byte, a frame cut short.
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    LineVerdict Verdict;
  } cases[] = {
      {"nothing", {}, LineVerdict::Silent},
      {"echo alone", request, LineVerdict::Echo},
      {"echo then reply", echoed, LineVerdict::EchoAndReply},
      {"negative", {0x15, 0xEB}, LineVerdict::Negative},
      {"noise", {0x55, 0xAA, 0x13}, LineVerdict::NoFrame},
      {"bad checksum", std::vector<std::uint8_t>(good.begin(), good.end() - 1),
       LineVerdict::NoFrame},
      {"other family", other, LineVerdict::OtherFamily},
      {"good", good, LineVerdict::Good},
  };
  for (const auto& c : cases) EXPECT_EQ(DiagnoseIdentify(c.Bytes).Verdict, c.Verdict) << c.Name;
}

class PortsTest : public CliFixture {};

TEST_F(PortsTest, ListsTheVirtualPortWithWhatIsBehindIt) {
  StartSimulator("CLIA");
  const RunResult r = Zavix({"ports", "--json"});
  ASSERT_EQ(r.Status, 0);
  const auto doc = Json(r.Out);
  // Other ports of the machine may be listed too and are skipped, so without this flag a list
  // lacking CLIA would pass.
  bool found = false;
  for (const auto& port : doc["ports"]) {
    if (port["name"] != "CLIA") continue;
    found = true;
    EXPECT_EQ(port["virtual"], true);
    EXPECT_EQ(port["device"].get<std::string>().rfind("/dev/pts/", 0), 0u);
    EXPECT_EQ(port["peer"]["program"], "zavix-sim");
  }
  EXPECT_TRUE(found) << r.Out;
  EXPECT_NE(Zavix({"ports"}).Out.find("CLIA  virtual port"), std::string::npos);
}

class UsageTest : public CliFixture {};

TEST_F(UsageTest, BadCommandLinesAreStatusTwoAndHelpListsTheExitStatuses) {
  const RunResult help = Zavix({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("6  refused or unverified write"), std::string::npos) << help.Out;
  // No simulator runs here, so status 2 also shows that the arguments are refused before any port
  // is tried; a missing port would give 4. The lone comma is a port list without a name in it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"frobnicate"},
                                               {"read"},
                                               {"apply", "CLIA"},
                                               {"watch", "CLIA", "--interval", "0"},
                                               {"range", "CLIA"},
                                               {"read", ","}})
    EXPECT_EQ(Zavix(args).Status, 2) << (args.empty() ? "(none)" : args[0]);
}

}  // namespace
