// The one-second read timer on the test clock: one tick a second, one timer whatever the clicks,
// restarted by a format change with linearization, gone with the window, and delivered by the
// modal loops of the dialogs and of the message box.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

// Compares the command codes the simulator logs with the block of four that one read tick sends. A
// test connects, clicks the read box, moves the test clock by hand and then looks at Codes(), so
// no real time passes. The log accumulates across ticks until ClearLog, which is why later
// expectations count every tick since the last clearing.
const std::vector<int> OneTick = {36, 37, 38, 39};

std::vector<int> Ticks(int n) {
  std::vector<int> codes;
  for (int i = 0; i < n; ++i) codes.insert(codes.end(), OneTick.begin(), OneTick.end());
  return codes;
}

class TimerTest : public ConsoleTest {
 protected:
  // Moving the clock only makes a timer due; the pump then delivers it. Steps run inside WithModal
  // move the clock alone, because there the modal loop has to do the delivering.
  void Advance(std::uint64_t ms) {
    platform::AdvanceTestClock(ms);
    platform::PumpPending();
  }
  void ClickRead() { Click(Main().ReadCheck->Handle); }
};

TEST_F(TimerTest, ReadsTheValuesOnceASecondAndNotAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ClickRead();
  EXPECT_NE(Main().TimerActive, 0u);
  EXPECT_TRUE(Codes().empty()) << "checking reads nothing at once";
  Advance(999);
  EXPECT_TRUE(Codes().empty());
  Advance(1);
  EXPECT_EQ(Codes(), Ticks(1));
  Advance(1000);
  Advance(1000);
  EXPECT_EQ(Codes(), Ticks(3));
}

TEST_F(TimerTest, CheckClearCheckLeavesExactlyOneTimer) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ClickRead();
  ClickRead();
  EXPECT_EQ(Main().TimerActive, 0u);
  ClickRead();
  EXPECT_NE(Main().TimerActive, 0u);
  Advance(1000);
  // A timer left over from the first click would add a second block here, eight codes instead of
  // four.
  EXPECT_EQ(Codes(), Ticks(1));
  ClickRead();
  ClearLog();
  Advance(3000);
  EXPECT_TRUE(Codes().empty());
}

struct RestartCase {
  const char* Name;
  friend void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Degree;
  // True when the next tick counts from the format change, false when it still counts from the
  // click on the read box.
  bool Restarted;
};

class TimerRestartTest : public TimerTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(TimerRestartTest, FormatChangeRestartsThePeriodOnlyWithLinearization) {
  sim::ConverterState state = sim::DefaultState();
  state.LinDegree = GetParam().Degree;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  ClickRead();
  Advance(600);
  // The change falls 600 ms into the period: a restarted timer fires at 1600 ms, an untouched one
  // at 1000 ms.
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FormatBox, 2));
  ClearLog();
  Advance(400);  // a second after the check
  if (GetParam().Restarted) {
    EXPECT_TRUE(Codes().empty());
    // Reaches 1599 ms after the click, the last millisecond before a restarted timer is due.
    Advance(599);
    EXPECT_TRUE(Codes().empty());
    Advance(1);  // a second after the change
    EXPECT_EQ(Codes(), Ticks(1));
  } else {
    EXPECT_EQ(Codes(), Ticks(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Degrees, TimerRestartTest,
                         ::testing::Values(RestartCase{"Linearized", 5, true},
                                           RestartCase{"Linear", 0, false}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(TimerTest, ClosingTheWindowStopsTheTimer) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ClickRead();
  Advance(1000);
  // Shows the timer was running, so the silence after closing means that it stopped.
  ASSERT_EQ(Codes(), Ticks(1));
  CloseMainWindow();
  EXPECT_EQ(Application.MainWindow, nullptr);
  ClearLog();
  Advance(5000);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(TimerTest, TicksArriveWhileARangeDialogIsOpen) {
  sim::ConverterState state = sim::DefaultState();
  state.LinDegree = 0;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  ASSERT_EQ(Main().SensorTypeBox->GetSelIndex(), 0);
  ClickRead();
  WithModal([&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); },
            {[](HWND) { platform::AdvanceTestClock(1000); },
             [](HWND) { platform::AdvanceTestClock(1000); }, [](HWND) { InjectPress(VK_ESCAPE); }});
  // The first four codes come from opening the dialog, before any step moves the clock; the two
  // one-second steps then add a tick each.
  const std::vector<int> expected = {49, 50, 55, 56, 36, 37, 38, 39, 36, 37, 38, 39};
  EXPECT_EQ(Codes(), expected);
}

TEST_F(TimerTest, TicksArriveWhileTheMessageBoxIsOpenThroughTheStillOpenPort) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ClickRead();
  // Changed only after the first connection succeeded, so the second attempt meets a different
  // identification and brings up the box.
  Sim().WithState([](sim::ConverterState& s) {
    const uint8_t other[8] = {'O', 'T', 'H', 'E', 'R', 0, 0, 0};
    std::memcpy(s.Identify, other, 8);
  });
  WithModal([&] { ASSERT_NO_FATAL_FAILURE(ConnectToSimulator()); },
            {[](HWND) { platform::AdvanceTestClock(1000); }, [](HWND) { InjectPress(VK_RETURN); }});
  // 33 is logged by the new attempt; the tick's four codes follow it while the box is still up.
  EXPECT_EQ(Codes(), (std::vector<int>{33, 36, 37, 38, 39}));
  // After the box the port is closed: ticks reach nothing.
  ClearLog();
  Advance(1000);
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
}  // namespace consoletest
