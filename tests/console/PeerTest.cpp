// The converter going away and coming back under the console's live reading, as the fields and
// the window's answers show it (the status bar and the greying are the status tests' subject):
// the simulator ended mid-reading (every tick fails at once, the window keeps answering), the
// converter back on the same name (the fields show its values again), and a peer frozen for
// five seconds and resumed (the fields right on the next reading, not answered from the frozen
// peer's backlog).
#include <signal.h>

#include <array>
#include <bit>
#include <chrono>
#include <memory>
#include <string>

#include "conversions/NumberText.h"
#include "framework/CheckBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "link/PortComboBox.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/e2e/ChildProcess.h"

namespace consoletest {
namespace {

using Clock = std::chrono::steady_clock;
using LiveTexts = std::array<std::string, 4>;

// Four distinct live words: a reply taken by the wrong request shows in the wrong field.
struct LiveWords {
  float Input1, Input2, Value1, Value2;
};
constexpr LiveWords First = {101.25f, 99.5f, 231.0f, 212.0f};
constexpr LiveWords Second = {140.5f, 135.75f, -45.0f, 310.0f};

sim::ConverterState StateWith(const LiveWords& w) {
  sim::ConverterState s = sim::DefaultState();
  s.Input1.FixedWord = Bits(w.Input1);
  s.Input2.FixedWord = Bits(w.Input2);
  s.Value1Word = Bits(w.Value1);
  s.Value2Word = Bits(w.Value2);
  s.MemoryTracks = false;
  return s;
}

std::string Hex(float v) {
  return "word:0x" + HexDigits(Bits(v), 8);
}

class PeerTest : public ConsoleTest {
 protected:
  LiveTexts Live() {
    return {Text(Main().Input1Field->Handle), Text(Main().Input2Field->Handle),
            Text(Main().Value1Field->Handle), Text(Main().Value2Field->Handle)};
  }
  LiveTexts Expected(const LiveWords& w) {
    const int format = Main().CurrentFormat;
    return {FixedText(2, w.Input1), FixedText(2, w.Input2), ScaledText(2, format, w.Value1),
            ScaledText(2, format, w.Value2)};
  }
  // One tick of the read timer; how long its exchanges took.
  double Tick() {
    const auto start = Clock::now();
    platform::AdvanceTestClock(ReadTimerPeriodMs);
    platform::PumpPending();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  // The console alone, for a simulator that runs as a program of its own.
  void StartConsoleOnly() {
    Application.Init("ZAVIX Config");
    Window = static_cast<MainWindow*>(Application.MainWindow);
    ASSERT_NE(Window, nullptr);
    MainHandleValue = Window->Handle;
    platform::PumpPending();
  }
  // The window answers the user: the read check goes off and on, the port list opens and
  // closes from the keyboard.
  void ExpectWindowAnswers() {
    Click(Main().ReadCheck->Handle);
    EXPECT_EQ(Main().TimerActive, 0u);
    Click(Main().ReadCheck->Handle);
    EXPECT_NE(Main().TimerActive, 0u);
    HWND box = Main().PortSelector->Handle;
    SetFocus(box);
    platform::PressKey(VK_F4);
    EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) << "the port list did not open";
    platform::PressKey(VK_ESCAPE);
    EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
  }
};

TEST_F(PeerTest, SimulatorEndedThenTheConverterBackOnTheSameName) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(StateWith(First)));
  Click(Main().ReadCheck->Handle);
  Tick();
  ASSERT_EQ(Live(), Expected(First));

  Simulator.Stop();
  for (int i = 0; i < 3; ++i) {
    // With no converter behind the port nothing waits for a reply window.
    EXPECT_LT(Tick(), 200.0) << "tick " << i << " waited for a reply from a port that is gone";
    EXPECT_EQ(Live(), Expected(First)) << "the fields keep the converter's last values";
  }
  ExpectWindowAnswers();

  // The same converter (its serial number) back on the name, its values moved on meanwhile.
  sim::Simulator back;
  sim::SimulatorOptions options;
  options.Name = "SIMT";
  options.State = StateWith(Second);
  ASSERT_TRUE(back.Start(options)) << back.LastError();
  Tick();
  EXPECT_EQ(Live(), Expected(Second)) << "the first tick with the converter back";
  Tick();
  EXPECT_EQ(Live(), Expected(Second));
  back.Stop();
}

// The simulator as a program of its own is named in the status bar while it answers; once it is
// killed, its PID is a dead process's and the bar stops naming it.
TEST_F(PeerTest, AKilledSimulatorIsNotNamedWhileThePortIsGone) {
  auto peer = e2e::ChildProcess::Start({ZAVIX_SIM_PATH, "--name", "SIMT", "--quiet"},
                                       {{"XDG_RUNTIME_DIR", RuntimeDirectory}});
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(peer->WaitForOutput("port SIMT", 10000)) << peer->Output();
  ASSERT_NO_FATAL_FAILURE(StartConsoleOnly());
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const std::string pid = "PID " + std::to_string(peer->Pid());
  ASSERT_NE(Main().Status->Text().find(pid), std::string::npos) << Main().Status->Text();
  Click(Main().ReadCheck->Handle);
  Tick();

  ASSERT_EQ(kill(peer->Pid(), SIGKILL), 0);
  ASSERT_TRUE(peer->WaitForExit(5000).has_value());
  for (int i = 0; i < 3; ++i) {
    Tick();
    const std::string status = Main().Status->Text();
    EXPECT_EQ(status.rfind("SIMT: ", 0), 0u) << "tick " << i << ": " << status;
    EXPECT_EQ(status.find(pid), std::string::npos) << "tick " << i << ": " << status;
  }
}

TEST_F(PeerTest, PeerFrozenForFiveSecondsIsRightOnTheNextReading) {
  auto peer = e2e::ChildProcess::Start(
      {ZAVIX_SIM_PATH, "--name", "SIMT", "--quiet", "--memory-fixed", "--input1", Hex(First.Input1),
       "--input2", Hex(First.Input2), "--value1", Hex(First.Value1), "--value2", Hex(First.Value2)},
      {{"XDG_RUNTIME_DIR", RuntimeDirectory}});
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(peer->WaitForOutput("port SIMT", 10000)) << peer->Output();
  ASSERT_NO_FATAL_FAILURE(StartConsoleOnly());
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  ASSERT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
  Click(Main().ReadCheck->Handle);
  Tick();
  ASSERT_EQ(Live(), Expected(First));

  // Readings go on while the peer is stopped: each times out, and its requests wait unread in
  // the peer's input.
  ASSERT_EQ(kill(peer->Pid(), SIGSTOP), 0);
  const auto frozen = Clock::now();
  int ticks = 0;
  while (Clock::now() - frozen < std::chrono::seconds(5)) {
    Tick();
    ++ticks;
  }
  ExpectWindowAnswers();
  ASSERT_EQ(kill(peer->Pid(), SIGCONT), 0);

  // The peer now answers every request of its frozen time at once; none of those replies may
  // land in a field.
  Tick();
  EXPECT_EQ(Live(), Expected(First)) << "after " << ticks << " readings of a frozen peer";
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_EQ(Live(), Expected(First)) << "reading " << i + 2 << " after the resume";
  }
  peer->Stop();
}

}  // namespace
}  // namespace consoletest
