// The link against the real simulator program with the line's own timing: every command within
// the reply window when the window opens as the request leaves the wire, a converter too slow for
// the window, and a converter frozen for seconds that then answers its backlog. Run alone and
// under the real-time policy; the margins are kept far above what a busy kernel adds to a
// pseudo-terminal byte (a few milliseconds, rarely tens).
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/link/EveryCommand.h"
#include "tests/link/SimulatorProcess.h"

namespace {

using testing_sim::LiveWord;
using testing_sim::SimulatorFixture;
using Clock = std::chrono::steady_clock;

class LineTiming : public SimulatorFixture {};

// At 1200 bit/s the 44-byte table upload is 367 ms on the wire, and the converter begins each
// reply 40 ms after the request has left it. A window of 200 ms that opened when the write
// returned would close 207 ms before the upload's reply; the one that opens as the request leaves
// leaves every reply 160 ms to spare. The upload's own time shows which window it had.
TEST_F(LineTiming, EveryCommandIsHeardInTheWindowThatOpensAsTheRequestLeavesTheWire) {
  constexpr int Baud = 1200;
  constexpr int TurnaroundMs = 40;
  Start({"--baud", std::to_string(Baud), "--turnaround", std::to_string(TurnaroundMs), "--wiring",
         "2", "--lin-degree", "5"});
  link_.Port->BaudRate = Baud;
  ASSERT_TRUE(link_.Open(port_.c_str()));
  double uploadMs = 0;
  for (const testing_sim::CommandStep& step : testing_sim::EveryCommand()) {
    const auto start = Clock::now();
    EXPECT_TRUE(step.Run(link_)) << step.Name << " failed: reason "
                                 << static_cast<int>(link_.LastFailure());
    if (std::string(step.Name) == "WriteLinTable")
      uploadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  // The request's 44 bytes and the reply's 3, ten bit times each, and the turnaround.
  EXPECT_GE(uploadMs, (44 + 3) * 10 * 1000.0 / Baud + TurnaroundMs);
  RecordProperty("upload_ms", std::to_string(uploadMs));
}

// A converter that starts its reply 215 ms after a 4-byte request has ended misses the window
// of 200 ms that opened when the request had left.
TEST_F(LineTiming, AShortRequestStillFailsWhenTheReplyComesAfterTheWindow) {
  Start({"--baud", "9600", "--turnaround", "215"});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  std::uint8_t format = 0x77;
  const auto start = Clock::now();
  EXPECT_FALSE(link_.ReadDisplayFormat(format));
  const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EXPECT_EQ(format, 0x77);
  EXPECT_EQ(link_.LastFailure(), LinkFailure::NoReply);
  EXPECT_GE(ms, 200);
  RecordProperty("failed_after_ms", std::to_string(ms));
}

// A converter frozen for 5 s while reads go on (SIGSTOP, as an overloaded one or a debugger
// would) gets a backlog of requests it answers in one burst when it goes on. No read takes a
// reply of the backlog; every read a second after it is right, and is the answer to its own
// request: it took at least the wire time of the request and the reply (a reply from a backlog
// is there at once, and the same fixed value would hide it).
TEST_F(LineTiming, AConverterFrozenForFiveSecondsIsRightAgainOnTheNextRead) {
  const float in1 = 101.25f, in2 = 202.5f, v1 = 303.0f, v2 = 44.0f;
  Start({"--baud", "9600", "--input1", LiveWord(in1), "--input2", LiveWord(in2), "--value1",
         LiveWord(v1), "--value2", LiveWord(v2)});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  // 4 request bytes and 7 reply bytes at ten bit times each.
  const auto wireTime = std::chrono::microseconds(11 * 10 * 1000000 / 9600);
  struct Read {
    Clock::time_point started;
    bool good;
    bool right;
    bool fresh;
  };
  std::vector<Read> reads;
  // One tick: the four live values, each checked against its own value.
  auto tick = [&] {
    const float expected[] = {in1, in2, v1, v2};
    for (int i = 0; i < 4; ++i) {
      float value = -1;
      const auto started = Clock::now();
      bool good = i == 0   ? link_.ReadInput1Raw(value)
                  : i == 1 ? link_.ReadInput2Raw(value)
                  : i == 2 ? link_.ReadValue1(value)
                           : link_.ReadValue2(value);
      reads.push_back(
          {started, good, good && value == expected[i], Clock::now() - started >= wireTime});
    }
  };
  tick();
  ASSERT_TRUE(Freeze());
  const auto frozen = Clock::now();
  while (Clock::now() - frozen < std::chrono::seconds(5)) tick();
  ASSERT_TRUE(Thaw());
  const auto thawed = Clock::now();
  while (Clock::now() - thawed < std::chrono::seconds(3)) tick();

  int wrong = 0;
  int readsLater = 0;
  for (const Read& r : reads) {
    if (r.started < frozen) {
      EXPECT_TRUE(r.right) << "before the freeze";
    } else if (r.started + std::chrono::seconds(1) < thawed) {
      EXPECT_FALSE(r.good) << "while frozen";
    }
    if (r.good && !r.right) ++wrong;
    if (r.started > thawed + std::chrono::seconds(1)) {
      ++readsLater;
      EXPECT_TRUE(r.right) << "a read a second after the thaw";
      EXPECT_TRUE(r.fresh) << "a read a second after the thaw was answered from a backlog";
    }
  }
  EXPECT_EQ(wrong, 0) << "a read took another request's reply";
  EXPECT_GE(readsLater, 8);
}

}  // namespace
