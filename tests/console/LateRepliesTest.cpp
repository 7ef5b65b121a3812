// What the console shows when the line misbehaves: a reply that comes after its request gave
// up lands in no other field, and a line that only carries noise does not hold the window.
#include <bit>
#include <chrono>
#include <string>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using Clock = std::chrono::steady_clock;

// Every live value different, so a reply taken by the wrong request shows in the wrong field.
sim::ConverterState DistinctValues() {
  sim::ConverterState state = sim::DefaultState();
  state.Input1.FixedWord = Bits(101.25f);
  state.Input2.FixedWord = Bits(202.5f);
  state.Value1Word = Bits(303.0f);
  state.Value2Word = Bits(44.0f);
  return state;
}

class LateRepliesTest : public ConsoleTest {
 protected:
  // One tick of the read timer; answers how long it held the window, in milliseconds.
  double Tick() {
    const auto start = Clock::now();
    platform::AdvanceTestClock(1000);
    platform::PumpPending();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  std::vector<std::string> LiveTexts() {
    return {Text(Main().Input1Field->Handle), Text(Main().Input2Field->Handle),
            Text(Main().Value1Field->Handle), Text(Main().Value2Field->Handle)};
  }
};

// Format 1: values in display counts shown with one decimal more than they carry.
const std::vector<std::string> DistinctTexts = {"101.25", "202.50", "30.300", "4.400"};

TEST_F(LateRepliesTest, ALateRelayReplyAtConnectLandsInNoOtherRelay) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Sim().SetFault(53, sim::Fault{sim::FaultKind::Delay, 300}, 1);
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  // Relay 1's reply came too late and is shown nowhere; relay 2 shows its own record
  // (1000:950:2:2, window mode), not relay 1's (500:450:0:0).
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "");
  EXPECT_EQ(Text(Main().Relay2OnValueEdit->Handle), "100.0");
  EXPECT_EQ(Text(Main().Relay2OnDelayEdit->Handle), "2");
  EXPECT_EQ(Text(Main().Relay2OffValueEdit->Handle), "95.0");
  EXPECT_EQ(Text(Main().Relay2OffDelayEdit->Handle), "2");
}

TEST_F(LateRepliesTest, ALateLiveReplyShiftsNoFieldAndTheNextReadIsRight) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(DistinctValues()));
  ASSERT_EQ(LiveTexts(), DistinctTexts) << "as read at connect";
  Sim().SetFault(36, sim::Fault{sim::FaultKind::Delay, 300}, 1);
  Click(Main().ReadCheck->Handle);
  for (int tick = 1; tick <= 3; ++tick) {
    Tick();
    EXPECT_EQ(LiveTexts(), DistinctTexts) << "after tick " << tick;
  }
  EXPECT_EQ(Sim().RequestCodes().back(), 39) << "the last tick read every value";
}

// A converter that does not answer on a line that carries ten noise bytes a second: each read
// would hunt through the noise until its bound. The tick gives up after the first read, so
// the window answers a key well within a second; the next tick tries again, from the value
// after the one that got no answer.
TEST_F(LateRepliesTest, ANoisyLineWithoutAnswersHoldsTheWindowForOneReadATick) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(DistinctValues()));
  Sim().AddFault(sim::FaultRule{-1, 1, sim::Fault{sim::FaultKind::NoAnswer, {}}, 0});
  Sim().SetLineNoise(10);
  Click(Main().ReadCheck->Handle);
  const double first = Tick();
  EXPECT_EQ(Codes(), std::vector<int>{36});
  const double second = Tick();
  EXPECT_EQ(Codes(), (std::vector<int>{36, 37}));
  EXPECT_LT(first, 1000) << "the tick held the window";
  EXPECT_LT(second, 1000) << "the tick held the window";
  EXPECT_EQ(LiveTexts(), DistinctTexts) << "the fields keep what they showed";
  RecordProperty("tick_ms", std::to_string(first) + " " + std::to_string(second));
}

}  // namespace
}  // namespace consoletest
