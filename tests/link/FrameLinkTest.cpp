// The frame protocol over a real pseudo-terminal: the frames byte for byte, every failure of
// the reply reader with its purge (or none), and the edge cases of the reply hunt.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/FrameLog.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "tests/link/LinkFixture.h"

namespace {

using namespace testing_pty;
using Clock = std::chrono::steady_clock;

TEST_F(LinkFixture, RequestsGoOnTheWireByteForByte) {
  peer_.Silence();
  peer_.Silence();
  peer_.Silence();
  std::uint8_t lock = 0x01;
  std::uint16_t word = 0;
  EXPECT_EQ(link_.Identify(), nullptr);
  EXPECT_FALSE(link_.WriteByte(CommandCode::ParamLock, lock));
  EXPECT_FALSE(link_.WriteWord(CommandCode::MemoryMax, word));
  ASSERT_TRUE(peer_.WaitForRequests(3));
  const std::vector<Bytes> expected = {
      {0x01, 0x21, 0x00, 0xDE},
      {0x01, 0x3D, 0x01, 0x01, 0xC0},
      {0x01, 0x28, 0x02, 0x00, 0x00, 0xD5},
  };
  EXPECT_EQ(peer_.Requests(), expected);
}

TEST_F(LinkFixture, WorkedRepliesAreAcceptedWithTheirValues) {
  peer_.Reply({0x06, 0x01, 0x02, 0xF7});
  peer_.Reply({0x06, 0x02, 0x02, 0x01, 0xF5});
  peer_.Reply({0x06, 0x04, 0x00, 0x00, 0xC0, 0x3F, 0xF7});
  peer_.Reply({0x15, 0xEB});
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  std::uint32_t bits = 0;
  ASSERT_TRUE(link_.ReadByte(CommandCode::DisplayFormat, byte));
  EXPECT_EQ(byte, 0x02);
  ASSERT_TRUE(link_.ReadWord(CommandCode::FirmwareVersion, word));
  EXPECT_EQ(word, 0x0102);
  ASSERT_TRUE(link_.ReadLong(CommandCode::MeasureLow, bits));
  EXPECT_EQ(std::bit_cast<float>(bits), 1.5f);
  byte = 0x77;
  EXPECT_FALSE(link_.ReadByte(CommandCode::DisplayFormat, byte));
  EXPECT_EQ(byte, 0x77);
}

// Every way a reply can fail, each on a line of its own and followed by a second request that
// the converter leaves unanswered: whether the first reply purged the queues or not, the bytes
// it left on the line are dropped before the second request and never taken as its reply. A
// reply that went missing or came broken leaves the link out of step; a refusal does not.
TEST(FrameLinkReplies, EachReplyFailureIsRefusedAndPurgedOrNotAsItShould) {
  const Bytes leftover = AckFrame({0x05});
  using F = LinkFailure;
  struct Row {
    const char* what;
    Bytes reply;
    Bytes trailing;  // sent in the same write, right after the reply
    bool accepted;
    bool purged;
    LinkFailure why;
    bool inStep;  // after the reply
  };
  const Row rows[] = {
      {"no reply at all", {}, {}, false, false, F::NoReply, false},
      {"noise, then silence", {0x00, 0x41, 0xFF}, {}, false, false, F::Noise, false},
      {"well-formed negative reply", NakFrame, leftover, false, false, F::Negative, true},
      {"reply stops after its 0x06", {0x06}, {}, false, true, F::CutShort, false},
      {"reply stops inside its body",
       {0x06, 0x04, 0x00, 0x00},
       {},
       false,
       true,
       F::CutShort,
       false},
      {"negative reply stops after its 0x15", {0x15}, {}, false, true, F::CutShort, false},
      {"positive reply, checksum wrong",
       {0x06, 0x01, 0x02, 0x00},
       leftover,
       false,
       true,
       F::Checksum,
       false},
      {"negative reply, checksum wrong", {0x15, 0x00}, leftover, false, true, F::Checksum, false},
      {"positive reply of another length", AckFrame({0x02, 0x01}), leftover, false, false,
       F::WrongLength, false},
      {"length beyond what the frame holds",
       {0x06, 0xFF, 0x00, 0x00},
       leftover,
       false,
       true,
       F::Checksum,
       false},
      {"length one past the frame", {0x06, 62}, leftover, false, true, F::Checksum, false},
      {"good reply", AckFrame({0x02}), leftover, true, false, F::None, true},
  };
  for (const Row& row : rows) {
    ScriptedConverter peer;
    ASSERT_TRUE(peer.Ok());
    DeviceLink link;
    ASSERT_TRUE(link.Open(peer.PortName().c_str()));
    peer.Reply(Join(row.reply, row.trailing));
    peer.Silence();
    std::uint8_t v = 0x77;
    EXPECT_EQ(link.ReadByte(CommandCode::InputWiring, v), row.accepted) << row.what;
    EXPECT_EQ(v, row.accepted ? 0x02 : 0x77) << row.what << ": the value on failure is kept";
    EXPECT_EQ(link.LastFailure(), row.why) << row.what;
    EXPECT_EQ(link.InStep(), row.inStep) << row.what;

    std::uint8_t next = 0x77;
    EXPECT_FALSE(link.ReadByte(CommandCode::InputWiring, next)) << row.what;
    EXPECT_EQ(next, 0x77) << row.what << ": the leftover was taken";
    EXPECT_EQ(link.LastFailure(), LinkFailure::NoReply) << row.what;
    ASSERT_TRUE(peer.WaitForRequests(2)) << row.what;
    EXPECT_EQ(peer.PurgedAfterRequest(0), row.purged) << row.what;
    const std::vector<Bytes> both = {RequestFrame(45), RequestFrame(45)};
    EXPECT_EQ(peer.Requests(), both) << row.what << ": nothing but the two requests was sent";
  }
}

TEST_F(LinkFixture, FourDataBytesToARequestExpectingTwoAreRefusedWithoutAPurge) {
  peer_.Reply(Join(AckFrame({0x01, 0x02, 0x03, 0x04}), AckFrame({0x34, 0x12})));
  peer_.Silence();
  std::uint16_t v = 0x7777;
  EXPECT_FALSE(link_.ReadWord(CommandCode::Filter, v));
  EXPECT_EQ(v, 0x7777);
  EXPECT_EQ(link_.LastFailure(), LinkFailure::WrongLength);
  // Not purged; the reply queued behind it answers no request that follows and is dropped.
  EXPECT_FALSE(link_.ReadWord(CommandCode::Filter, v));
  EXPECT_EQ(v, 0x7777);
  ASSERT_TRUE(peer_.WaitForRequests(2));
  EXPECT_FALSE(peer_.PurgedAfterRequest(0));
}

TEST_F(LinkFixture, AClosedPortFailsAtOnceWithoutWriting) {
  link_.Close();
  peer_.Reply(AckFrame({0x02}));
  std::uint8_t v = 0x77;
  auto start = Clock::now();
  EXPECT_FALSE(link_.ReadByte(CommandCode::InputWiring, v));
  EXPECT_LT(MillisecondsSince(start), 50);
  EXPECT_EQ(v, 0x77);
  EXPECT_EQ(link_.LastFailure(), LinkFailure::PortClosed);
  EXPECT_FALSE(peer_.WaitForRequests(1, 100)) << "a closed port wrote a request";
}

TEST_F(LinkFixture, NoiseBeforeTheReplyIsSkipped) {
  // The rest of an earlier reply and line noise, then the reply itself.
  peer_.Reply(Join({0x02, 0xF7, 0x00, 0xFF, 0x41, 0x01}, AckFrame({0x34, 0x12})));
  std::uint16_t v = 0;
  ASSERT_TRUE(link_.ReadWord(CommandCode::Filter, v));
  EXPECT_EQ(v, 0x1234);
}

// Each dropped byte gives the reply a whole reply window again: a reply after noise is taken
// though it comes later than the window after the request.
TEST_F(LinkFixture, AReplyAfterNoiseIsTakenWithinAWindowOfTheLastDroppedByte) {
  std::thread noise([&] {
    // Past the window after the request, within a window after the noise.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    peer_.SendNow({0x55});
    std::this_thread::sleep_for(std::chrono::milliseconds(130));
    peer_.SendNow(AckFrame({0x34, 0x12}));
  });
  std::uint16_t v = 0;
  const bool ok = link_.ReadWord(CommandCode::Filter, v);
  noise.join();
  EXPECT_TRUE(ok) << "failure " << static_cast<int>(link_.LastFailure());
  EXPECT_EQ(v, 0x1234);
}

TEST_F(LinkFixture, NoiseThatTricklesEachWithinTheReadTimeoutEndsTheHuntAtItsLimit) {
  // One noise byte every 150 ms would restart the 200 ms wait for ever; the hunt ends twice
  // the reply window after the request at the latest.
  std::atomic<bool> done{false};
  std::thread noise([&] {
    while (!done) {
      peer_.SendNow({0x55});
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  std::uint8_t v = 0x77;
  auto start = Clock::now();
  bool ok = link_.ReadByte(CommandCode::InputWiring, v);
  double ms = MillisecondsSince(start);
  done = true;
  noise.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, 0x77);
  EXPECT_EQ(link_.LastFailure(), LinkFailure::Noise);
  EXPECT_GE(ms, 390);
  EXPECT_LT(ms, 600) << "the noise held the transfer past the hunt's limit";
}

TEST_F(LinkFixture, AFloodOfZerosAtLineRateEndsTheHuntAfterItsByteBound) {
  // 9600 bit/s: a byte about every millisecond.
  std::atomic<bool> done{false};
  std::thread flood([&] {
    auto next = Clock::now();
    while (!done) {
      peer_.SendNow({0x00});
      next += std::chrono::microseconds(1042);
      std::this_thread::sleep_until(next);
    }
  });
  std::uint8_t v = 0x77;
  auto start = Clock::now();
  bool ok = link_.ReadByte(CommandCode::InputWiring, v);
  double ms = MillisecondsSince(start);
  done = true;
  flood.join();
  EXPECT_FALSE(ok);
  EXPECT_LT(ms, 800) << "the flood held the transfer";
  // A flood with no pause at all, as the answer to a request, ends as soon as the bound is
  // reached (the reply alone is timed: the guard after the failure comes first).
  peer_.Reply(Bytes(3000, 0x00));  // fits the terminal's queue, so the write returns
  link_.SendRequest(CommandCode::InputWiring, 0);
  ASSERT_TRUE(peer_.WaitForRequests(2));
  start = Clock::now();
  EXPECT_FALSE(link_.ReceiveReply(1));
  EXPECT_LT(MillisecondsSince(start), 150);
  EXPECT_EQ(link_.LastFailure(), LinkFailure::Noise);
}

// Replies carry no command code, so a reply that comes after its request gave up could answer a
// later request of the same length. Here the converter answers each of three one-byte reads in
// turn, the first one late; the guard drops it when it is only a little late, and later the
// identification after the reply that takes its place shows that reply to be not the request's.
TEST_F(LinkFixture, ALateReplyIsNotTakenByTheRequestsAfterIt) {
  struct Row {
    const char* what;
    int lateMs;  // how late the first reply is, after its request
  };
  // The first request gives up after about 200 ms, and the guard after it ends about 470 ms
  // after it was sent.
  const Row rows[] = {
      {"late by a little: dropped in the guard", 300},
      {"late beyond the guard", 575},
  };
  peer_.AnswerAlways(33, IdentificationReply);
  peer_.AnswerAlways(60, AckFrame({0x01}));
  peer_.AnswerAlways(59, AckFrame({0x02}));
  peer_.AnswerAlways(61, AckFrame({0x03}));
  for (const Row& row : rows) {
    peer_.DelayNext(60, row.lateMs);
    std::uint8_t got[3] = {0x77, 0x77, 0x77};
    EXPECT_FALSE(link_.ReadByte(CommandCode::DisplayMode, got[0])) << row.what;
    EXPECT_FALSE(link_.InStep()) << row.what;
    link_.ReadByte(CommandCode::MeasureMode, got[1]);
    link_.ReadByte(CommandCode::ParamLock, got[2]);
    EXPECT_EQ(got[0], 0x77) << row.what;
    EXPECT_TRUE(got[1] == 0x02 || got[1] == 0x77) << row.what << ": took " << int{got[1]};
    EXPECT_EQ(got[2], 0x03) << row.what;
    EXPECT_TRUE(link_.InStep()) << row.what;
  }
}

// Out of step, a reply is taken only when the identification right after it brings the
// converter's own answer, and nothing follows within a reply window.
TEST_F(LinkFixture, OutOfStepAReplyIsTakenOnlyWhenTheIdentificationAfterItProvesIt) {
  const Bytes otherIdentity = AckFrame({'Z', 'A', 'V', 'I', 'Y', 0, 0, 0});
  struct Row {
    const char* what;
    Bytes reply;       // to the read (one data byte expected)
    Bytes proof;       // to the identification after it
    Bytes afterProof;  // sent 50 ms after the answer to the identification
    bool taken;        // the read succeeds
    LinkFailure why;
  };
  const Row rows[] = {
      {"its own answer, then quiet",
       AckFrame({0x02}),
       IdentificationReply,
       {},
       true,
       LinkFailure::None},
      {"a refusal, proved", NakFrame, IdentificationReply, {}, false, LinkFailure::Negative},
      {"another converter's identification",
       AckFrame({0x02}),
       otherIdentity,
       {},
       false,
       LinkFailure::OutOfStep},
      {"the identification unanswered", AckFrame({0x02}), {}, {}, false, LinkFailure::OutOfStep},
      {"another reply in its place",
       AckFrame({0x02}),
       AckFrame({0x09}),
       {},
       false,
       LinkFailure::OutOfStep},
      {"a reply after the identification's answer", AckFrame({0x02}), IdentificationReply,
       AckFrame({0x05}), false, LinkFailure::OutOfStep},
      {"noise after the identification's answer",
       AckFrame({0x02}),
       IdentificationReply,
       {0x00, 0x55},
       true,
       LinkFailure::None},
  };
  // The converter's identification becomes known, then each row starts out of step.
  peer_.Reply(IdentificationReply);
  ASSERT_NE(link_.Identify(), nullptr);
  std::size_t request = 1;
  for (const Row& row : rows) {
    peer_.Silence();
    std::uint8_t v = 0x77;
    EXPECT_FALSE(link_.ReadByte(CommandCode::InputWiring, v));
    ASSERT_FALSE(link_.InStep()) << row.what;
    peer_.Reply(row.reply);
    peer_.Reply(row.proof);
    if (!row.afterProof.empty()) {
      std::thread late([&] {
        ASSERT_TRUE(peer_.WaitForRequests(request + 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer_.SendNow(row.afterProof);
      });
      EXPECT_EQ(link_.ReadByte(CommandCode::InputWiring, v), row.taken) << row.what;
      late.join();
    } else {
      EXPECT_EQ(link_.ReadByte(CommandCode::InputWiring, v), row.taken) << row.what;
    }
    EXPECT_EQ(v, row.taken ? 0x02 : 0x77) << row.what;
    EXPECT_EQ(link_.LastFailure(), row.why) << row.what;
    EXPECT_EQ(link_.InStep(), row.taken || row.why == LinkFailure::Negative) << row.what;
    ASSERT_TRUE(peer_.WaitForRequests(request + 3)) << row.what;
    const std::vector<Bytes> requests = peer_.Requests();
    EXPECT_EQ(requests[request + 1], RequestFrame(45)) << row.what;
    EXPECT_EQ(requests[request + 2], RequestFrame(33)) << row.what << ": no identification";
    request += 3;
    // The far end is done before the next row, and the link is out of step again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// In step, a refusal is the converter's answer: no identification follows it.
TEST_F(LinkFixture, InStepARefusalKeepsTheStep) {
  peer_.Reply(NakFrame);
  peer_.Reply(AckFrame({0x02}));
  std::uint8_t v = 0x77;
  EXPECT_FALSE(link_.WriteByte(CommandCode::DisplayFormat, v));
  EXPECT_EQ(link_.LastFailure(), LinkFailure::Negative);
  EXPECT_TRUE(link_.InStep());
  EXPECT_TRUE(link_.ReadByte(CommandCode::DisplayFormat, v));
  ASSERT_TRUE(peer_.WaitForRequests(2));
  EXPECT_EQ(peer_.Requests().size(), 2u);
}

// Picking the same port again right after a time-out opens it anew, but the converter behind it
// may still be answering the request that gave up: that late reply answers nothing.
TEST_F(LinkFixture, ALateReplyDoesNotAnswerTheFirstRequestOnTheSamePortOpenedAgain) {
  peer_.AnswerAlways(33, IdentificationReply);
  peer_.AnswerAlways(60, AckFrame({0x01}));
  peer_.AnswerAlways(59, AckFrame({0x02}));
  peer_.DelayNext(60, 300);
  std::uint8_t got = 0x77;
  EXPECT_FALSE(link_.ReadByte(CommandCode::DisplayMode, got));
  link_.Close();
  ASSERT_TRUE(link_.Open(peer_.PortName().c_str()));
  EXPECT_FALSE(link_.InStep()) << "opening the same port again forgot the late reply";
  EXPECT_TRUE(link_.ReadByte(CommandCode::MeasureMode, got));
  EXPECT_EQ(got, 0x02) << "the reply of the request before the port was opened again";
}

// The frame log tells a late reply that the guard dropped from a reply: a line of its own,
// marked late and dropped, at the time it came (after the request's own "no reply" line).
TEST_F(LinkFixture, TheFrameLogMarksALateReplyDroppedInTheGuard) {
  char folder[] = "/tmp/zavix-framelog-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/frames.log";
  {
    FrameLog log;
    ASSERT_TRUE(log.Open(path.c_str()));
    link_.Port->Log = &log;
    peer_.AnswerAlways(33, IdentificationReply);
    peer_.Reply(AckFrame({0x01}), 320);
    peer_.Reply(AckFrame({0x02}));
    std::uint8_t v = 0;
    EXPECT_FALSE(link_.ReadByte(CommandCode::DisplayMode, v));
    EXPECT_TRUE(link_.ReadByte(CommandCode::MeasureMode, v));
    link_.Port->Log = nullptr;
  }
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::filesystem::remove_all(folder);
  // "2026-12-21 14:03:07.412 <- ...": the milliseconds of the day.
  const auto at = [](const std::string& line) {
    return ((std::stoi(line.substr(11, 2)) * 60 + std::stoi(line.substr(14, 2))) * 60 +
            std::stoi(line.substr(17, 2))) *
               1000 +
           std::stoi(line.substr(20, 3));
  };
  const auto find = [&](const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
  };
  const std::size_t silent = find(" <- ReadDisplayMode (no reply)");
  const std::size_t dropped = find(" <- (late, dropped) 06 01 01 F8");
  const std::size_t next = find(" -> ReadMeasureMode ");
  ASSERT_LT(silent, lines.size());
  ASSERT_LT(dropped, lines.size()) << "the late reply is not marked as dropped";
  ASSERT_LT(next, lines.size());
  EXPECT_LT(silent, dropped);
  EXPECT_LT(dropped, next);
  EXPECT_EQ(find(" <- ReadDisplayMode 06"), lines.size()) << "logged as the request's reply";
  EXPECT_GE((at(lines[dropped]) - at(lines[silent]) + 86400000) % 86400000, 80)
      << lines[silent] << " / " << lines[dropped];
}

TEST_F(LinkFixture, ALoneAckFailsOnceTheLengthReadHasTimedOut) {
  peer_.Reply({0x06});
  std::uint8_t v = 0;
  auto start = Clock::now();
  EXPECT_FALSE(link_.ReadByte(CommandCode::InputWiring, v));
  double ms = MillisecondsSince(start);
  EXPECT_GE(ms, 190);
  EXPECT_LT(ms, 380);
}

TEST_F(LinkFixture, AFailedWriteLeavesTheValueSentAndAGoodOneTakesTheReply) {
  peer_.Reply(NakFrame);
  peer_.Reply(NakFrame);
  peer_.Reply(NakFrame);
  peer_.Reply(AckFrame({0x03}));
  peer_.Reply(AckFrame({0x10, 0x00}));
  peer_.Reply(AckFrame({0x01, 0x02, 0x03, 0x04}));
  std::uint8_t b = 0x42;
  std::uint16_t w = 0xBEEF;
  std::uint32_t l = 0xDEADBEEF;
  EXPECT_FALSE(link_.WriteByte(CommandCode::LinDegree, b));
  EXPECT_FALSE(link_.WriteWord(CommandCode::Filter, w));
  EXPECT_FALSE(link_.WriteLong(CommandCode::MeasureLow, l));
  EXPECT_EQ(b, 0x42);
  EXPECT_EQ(w, 0xBEEF);
  EXPECT_EQ(l, 0xDEADBEEFu);
  EXPECT_TRUE(link_.WriteByte(CommandCode::LinDegree, b));
  EXPECT_TRUE(link_.WriteWord(CommandCode::Filter, w));
  EXPECT_TRUE(link_.WriteLong(CommandCode::MeasureLow, l));
  EXPECT_EQ(b, 0x03);
  EXPECT_EQ(w, 0x0010);
  EXPECT_EQ(l, 0x04030201u);
  ASSERT_TRUE(peer_.WaitForRequests(6));
  auto requests = peer_.Requests();
  EXPECT_EQ(requests[0], RequestFrame(51, {0x42}));
  EXPECT_EQ(requests[1], RequestFrame(57, {0xEF, 0xBE}));
  EXPECT_EQ(requests[2], RequestFrame(49, {0xEF, 0xBE, 0xAD, 0xDE}));
}

TEST_F(LinkFixture, TheLargestFramesFitTheFrameBuffer) {
  // A reply of 61 data bytes (the most Frame holds) is read whole; a 60-byte request is sent.
  Bytes data(61);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  peer_.Reply(AckFrame(data));
  link_.SendRequest(CommandCode::LinTable, 0);
  ASSERT_TRUE(link_.ReceiveReply(61));
  EXPECT_EQ(std::memcmp(&link_.Frame[2], data.data(), 61), 0);

  for (int i = 0; i < 60; ++i) link_.Frame[3 + i] = static_cast<BYTE>(0xA0 + i);
  peer_.Silence();
  link_.SendRequest(CommandCode::LinTable, 60);
  EXPECT_FALSE(link_.ReceiveReply(40));
  ASSERT_TRUE(peer_.WaitForRequests(2));
  Bytes sent(60);
  for (int i = 0; i < 60; ++i)
    sent[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  EXPECT_EQ(peer_.Requests()[1], RequestFrame(52, sent));
}

TEST_F(LinkFixture, ARequestLongerThanTheFrameIsNotSent) {
  link_.SendRequest(CommandCode::LinTable, FrameLink::MaxRequestData + 1);
  EXPECT_FALSE(link_.ReceiveReply(40));
  EXPECT_FALSE(peer_.WaitForRequests(1, 100)) << "a request that does not fit went out";
}

TEST(FrameLinkOpen, BytesQueuedBeforeTheOpenAreNotTakenAsAReply) {
  ScriptedConverter peer;
  ASSERT_TRUE(peer.Ok());
  termios raw = peer.Pty().SlaveTermios();
  cfmakeraw(&raw);  // so the bytes count as arrived without a line end
  ASSERT_TRUE(peer.Pty().SetSlaveTermios(raw));
  peer.SendNow(AckFrame({0x02}));  // a reply nobody asked for yet
  ASSERT_TRUE(peer.Pty().WaitUntilSlaveReadable(500));
  DeviceLink link;
  ASSERT_TRUE(link.Open(peer.PortName().c_str()));
  peer.Silence();
  std::uint8_t v = 0x77;
  EXPECT_FALSE(link.ReadByte(CommandCode::InputWiring, v));
  EXPECT_EQ(v, 0x77);
}

TEST(FrameLinkGone, AConverterThatGoesAwayFailsTransfersAtOnce) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  DeviceLink link;
  ASSERT_TRUE(link.Open(pty.PortName().c_str()));
  pty.CloseMaster();
  auto start = Clock::now();
  std::uint8_t v = 0x77;
  EXPECT_FALSE(link.ReadByte(CommandCode::InputWiring, v));
  EXPECT_EQ(link.Identify(), nullptr);
  EXPECT_LT(MillisecondsSince(start), 50) << "a vanished line must not cost the read time-outs";
  EXPECT_EQ(v, 0x77);
  EXPECT_EQ(link.LastFailure(), LinkFailure::PortGone);
  link.Close();
  EXPECT_FALSE(link.Port->IsOpen());
}

TEST(FrameLinkOpen, NamesLongOrShortOpenAndAnEmptyNameChangesNothing) {
  ScriptedConverter peer;
  ASSERT_TRUE(peer.Ok());
  DeviceLink link;
  EXPECT_FALSE(link.Open(""));
  EXPECT_FALSE(link.Open(nullptr));
  EXPECT_FALSE(link.Port->IsOpen());
  ASSERT_TRUE(link.Open(peer.PortName().c_str())) << "a virtual port";
  EXPECT_FALSE(link.Open("")) << "an empty name fails";
  EXPECT_TRUE(link.Port->IsOpen()) << "and leaves the open port open";
  peer.Reply(AckFrame({0x02}));
  std::uint8_t v = 0;
  EXPECT_TRUE(link.ReadByte(CommandCode::InputWiring, v));
  // A virtual port whose name is far longer than 11 characters opens under that name.
  char pattern[] = "/tmp/zavix-longname-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string ports = pattern;
  const std::string longName = "ZAVIX-BENCH-CONVERTER-27";
  ASSERT_EQ(symlink(peer.Pty().SlavePath().c_str(), (ports + "/" + longName).c_str()), 0);
  platform::SetSerialDeviceMapRoots("", ports);
  EXPECT_TRUE(link.Open(longName.c_str())) << longName;
  peer.Reply(AckFrame({0x03}));
  EXPECT_TRUE(link.ReadByte(CommandCode::InputWiring, v));
  EXPECT_EQ(v, 0x03);
  platform::SetSerialDeviceMapRoots("", "");
  std::filesystem::remove_all(ports);
  // A name that does not open closes the port it held.
  EXPECT_FALSE(link.Open("ttyNOSUCHPORT12345"));
  EXPECT_FALSE(link.Port->IsOpen());
}

}  // namespace
