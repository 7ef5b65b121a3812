// The whole chain against the real simulator program: its virtual port appears in the port
// list, opens by its name, and every command of a read-all, a relay write the converter clamps
// and a memory reset get good replies; faults the simulator injects are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/PortNameList.h"

namespace {

std::string SimulatorProgram() {
  const char* build = std::getenv("ZAVIX_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/bin/zavix-sim";
}

// zavix-sim as a child process with a private runtime directory; Port is the name it printed.
class SimulatorFixture : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> options) {
    char pattern[] = "/tmp/zavix-simlink-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    const std::string program = SimulatorProgram();
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    options.insert(options.begin(), {program, "--name", "LINKTEST1", "--quiet"});
    std::vector<char*> argv;
    for (std::string& o : options) argv.push_back(o.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    char name[128] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "port %127s", name), 1) << "ready line: " << line;
    port_ = name;
  }
  void Stop() {
    link_.Close();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    unsetenv("XDG_RUNTIME_DIR");
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    runtime_.clear();
  }
  void TearDown() override { Stop(); }
  pid_t pid_ = -1;
  std::string runtime_;
  std::string port_;
  DeviceLink link_;
};

TEST_F(SimulatorFixture, ItsPortIsListedOpensAndAnswersAReadAll) {
  Start({"--baud", "0", "--wiring", "2", "--lin-degree", "5"});
  PortNameList ports;
  bool listed = false;
  for (int i = 0; i < ports.GetCount(); ++i) listed = listed || port_ == ports.At(i);
  EXPECT_TRUE(listed) << port_ << " is not in the port list";

  ASSERT_TRUE(link_.Open(port_.c_str()));
  const char* identity = link_.Identify();
  ASSERT_NE(identity, nullptr);
  EXPECT_STREQ(identity, "ZAVIX");
  std::uint16_t word = 0;
  std::int32_t serial = 0;
  std::uint8_t byte = 0;
  std::int16_t counts = 0;
  std::uint32_t bits = 0;
  float value = 0;
  LinearizationTable table;
  RelaySettings relay;
  EXPECT_TRUE(link_.ReadFirmwareVersion(word));
  EXPECT_TRUE(link_.ReadSerialNumber(serial));
  EXPECT_TRUE(link_.ReadInputWiring(byte));
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(link_.ReadLinDegree(byte));
  EXPECT_EQ(byte, 5);
  EXPECT_TRUE(link_.ReadLinTable(table));
  EXPECT_TRUE(link_.ReadMeasureMode(byte));
  EXPECT_TRUE(link_.ReadDisplayMode(byte));
  EXPECT_TRUE(link_.ReadOutputConfig(byte));
  EXPECT_TRUE(link_.ReadFilter(word));
  EXPECT_TRUE(link_.ReadDisplayFormat(byte));
  EXPECT_TRUE(link_.ReadParamLock(byte));
  EXPECT_TRUE(link_.ReadMemoryMin(counts));
  EXPECT_TRUE(link_.ReadMemoryMax(counts));
  EXPECT_TRUE(link_.ReadInput1Raw(bits));
  EXPECT_TRUE(link_.ReadInput2Raw(value));
  EXPECT_TRUE(link_.ReadValue1(bits));
  EXPECT_TRUE(link_.ReadValue2(value));
  EXPECT_TRUE(link_.ReadRelay1(relay));
  EXPECT_TRUE(link_.ReadRelay2(relay));
  // What is written is what is read back.
  EXPECT_TRUE(link_.WriteMeasureLow(12.5f));
  EXPECT_TRUE(link_.ReadMeasureLow(value));
  EXPECT_EQ(value, 12.5f);
  EXPECT_TRUE(link_.WriteDisplayHigh(-1234));
  EXPECT_TRUE(link_.ReadDisplayHigh(counts));
  EXPECT_EQ(counts, -1234);
  LinearizationTable upload;
  for (int i = 0; i < 10; ++i) upload.K[i] = static_cast<float>(i) * 0.25f;
  EXPECT_TRUE(link_.WriteLinTable(upload));
  EXPECT_TRUE(link_.ReadLinTable(table));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(table.K[i], upload.K[i]) << "k[" << i << "]";
}

TEST_F(SimulatorFixture, AClampedRelayWriteAndAMemoryResetBringTheConvertersValues) {
  Start({"--baud", "0", "--clamp-relays", "-100:900", "--memory-fixed", "--memory-max", "312"});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  RelaySettings relay{2000, -500, 3, 4, 1};
  ASSERT_TRUE(link_.WriteRelay1(relay));
  EXPECT_EQ(relay.OnValue, 900);
  EXPECT_EQ(relay.OffValue, -100);
  EXPECT_EQ(relay.OnDelay, 3);
  EXPECT_EQ(relay.RelayMode, 1);
  std::int16_t memory = 0;
  ASSERT_TRUE(link_.ReadMemoryMax(memory));
  EXPECT_EQ(memory, 312);
  // The reset answers the memory's new content, which then reads back unchanged.
  std::int16_t after = 0x7777;
  ASSERT_TRUE(link_.ResetMemoryMax(after));
  EXPECT_NE(after, 0x7777);
  ASSERT_TRUE(link_.ReadMemoryMax(memory));
  EXPECT_EQ(memory, after);
}

TEST_F(SimulatorFixture, InjectedFaultsAreRefusedAndTheNextExchangeIsClean) {
  struct Row {
    const char* what;
    const char* fault;
  };
  const Row rows[] = {
      {"no answer", "58:no-answer@1"},
      {"negative reply", "58:negative@1"},
      {"wrong checksum", "58:bad-checksum@1"},
      {"reply cut after 3 bytes", "58:cut:3@1"},
      {"reply of another length", "58:wrong-length@1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Start({"--baud", "0", "--format", "2", "--fault", row.fault});
    ASSERT_TRUE(link_.Open(port_.c_str()));
    std::uint8_t format = 0x77;
    EXPECT_FALSE(link_.ReadDisplayFormat(format));
    EXPECT_EQ(format, 0x77);
    EXPECT_TRUE(link_.ReadDisplayFormat(format));
    EXPECT_EQ(format, 2);
    Stop();
  }
}

TEST_F(SimulatorFixture, NoiseBeforeAReplyIsSkipped) {
  Start({"--baud", "0", "--fault", "57:noise:5", "--filter", "17"});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  std::uint16_t filter = 0;
  EXPECT_TRUE(link_.ReadFilter(filter));
  EXPECT_EQ(filter, 17);
}

}  // namespace
