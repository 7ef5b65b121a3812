// Replies that come late, over real pseudo-terminals: from the scripted converter and from the
// simulator program, one reply held back 300 ms to 5 s, every reply late, and a whole read-all
// with one late step. Replies name no request, so a late reply looks like the answer to any
// later request of its length; not one of them may be taken as another request's value.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/link/LateReplies.h"
#include "tests/link/LinkFixture.h"
#include "tests/link/SimulatorProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_pty::AckFrame;
using testing_pty::Bytes;
using testing_pty::IdentificationReply;
using testing_pty::ScriptedConverter;
using testing_sim::LiveWord;

using testing_late::Live;
using testing_late::Tally;
using testing_late::Tick;

constexpr int Delays[] = {300, 600, 1000, 2000, 5000};

// Ticks back to back (the harshest pace: the most requests meet the late reply) until the late
// reply is long past, then a little more.
Tally TickThrough(DeviceLink& link, int lateMs) {
  Tally tally;
  const auto end = Clock::now() + std::chrono::milliseconds(lateMs + 2500);
  while (Clock::now() < end) Tick(link, tally);
  return tally;
}

void ExpectRightAgain(const Tally& tally, int lateMs, const char* what) {
  EXPECT_EQ(tally.Wrong, 0) << what << ", " << lateMs << " ms late: " << tally.Wrong << " of "
                            << tally.Good << " values taken were another request's";
  EXPECT_GT(tally.Good, 0) << what << ", " << lateMs << " ms late";
  EXPECT_GT(tally.LastWhole.time_since_epoch().count(), 0)
      << what << ", " << lateMs << " ms late: no whole tick after the late reply";
}

TEST(LateReplies, FromTheScriptedConverterNoneIsTakenAsAnotherValue) {
  for (int lateMs : Delays) {
    ScriptedConverter peer;
    ASSERT_TRUE(peer.Ok());
    peer.AnswerAlways(33, IdentificationReply);
    for (int i = 0; i < 4; ++i) {
      std::uint8_t data[4];
      std::memcpy(data, &Live[i], 4);
      peer.AnswerAlways(static_cast<std::uint8_t>(36 + i), AckFrame(Bytes(data, data + 4)));
    }
    peer.DelayNext(38, lateMs);
    DeviceLink link;
    ASSERT_TRUE(link.Open(peer.PortName().c_str()));
    const auto start = Clock::now();
    const Tally tally = TickThrough(link, lateMs);
    ExpectRightAgain(tally, lateMs, "scripted converter");
    EXPECT_GT(tally.LastWhole, start + std::chrono::milliseconds(lateMs))
        << lateMs << " ms late: no whole tick after the late reply";
  }
}

class LateSimulator : public testing_sim::SimulatorFixture {
 protected:
  void StartWith(std::vector<std::string> faults) {
    std::vector<std::string> options = {
        "--baud",          "9600",     "--input1",        LiveWord(Live[0]), "--input2",
        LiveWord(Live[1]), "--value1", LiveWord(Live[2]), "--value2",        LiveWord(Live[3])};
    options.insert(options.end(), faults.begin(), faults.end());
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_TRUE(link_.Open(port_.c_str()));
  }
};

// One Value1 reply late: the simulator holds back that reply and then answers what queued up
// behind it, as a converter busy for a while would.
TEST_F(LateSimulator, OneLateReplyIsNeverTakenAsAnotherValue) {
  for (int lateMs : Delays) {
    ASSERT_NO_FATAL_FAILURE(StartWith({"--fault", "38:delay:" + std::to_string(lateMs) + "@1"}));
    const auto start = Clock::now();
    const Tally tally = TickThrough(link_, lateMs);
    ExpectRightAgain(tally, lateMs, "simulator");
    EXPECT_GT(tally.LastWhole, start + std::chrono::milliseconds(lateMs))
        << lateMs << " ms late: no whole tick after the late reply";
    Stop();
  }
}

// A converter that answers every request late, one at a time: every exchange fails, and no
// reply is ever taken as the answer to the request after its own.
TEST_F(LateSimulator, EveryReplyLateIsNeverTakenAsAnotherValue) {
  for (int lateMs : {300, 600, 1000}) {
    ASSERT_NO_FATAL_FAILURE(StartWith({"--turnaround", std::to_string(lateMs)}));
    Tally tally;
    const auto end = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < end) Tick(link_, tally);
    EXPECT_EQ(tally.Wrong, 0) << lateMs << " ms late, every reply: " << tally.Wrong << " of "
                              << tally.Good << " values taken were another request's";
    Stop();
  }
}

// Every field a read-all took equals the converter's: a two-byte filter reply held back is not
// taken as the memory (two bytes as well) or anything after it.
TEST_F(LateSimulator, AReadAllWithALateStepTakesOnlyTheConvertersValues) {
  for (int lateMs : Delays) {
    ASSERT_NO_FATAL_FAILURE(
        StartWith({"--filter", "17", "--memory-fixed", "--memory-min", "187", "--memory-max", "312",
                   "--fault", "57:delay:" + std::to_string(lateMs) + "@1"}));
    std::vector<ConverterReading> readings;
    const auto end = Clock::now() + std::chrono::milliseconds(lateMs + 2000);
    while (Clock::now() < end) readings.push_back(ReadConverter(link_));
    const ConverterReading reference = testing_late::CompleteReading(link_);
    ASSERT_TRUE(reference.Failed.empty()) << lateMs << " ms late: the last read-all failed a step";
    ASSERT_EQ(reference.Filter, std::optional<std::uint16_t>(17));
    EXPECT_FALSE(readings.front().Failed.empty()) << lateMs << " ms late: no step failed";
    for (std::size_t i = 0; i < readings.size(); ++i) {
      EXPECT_EQ(testing_late::WrongFields(readings[i], reference), "")
          << lateMs << " ms late, read-all " << i;
    }
    Stop();
  }
}

}  // namespace
