// Injected faults, wire-time pacing and the request log of the simulator, over its real line.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "tests/simulator/LineClient.h"

using namespace simtest;

namespace {

// The version word 0x0102 goes low byte first, and the checksum completes the sum: 06 + 02 + 02 +
// 01 = 0x0B, and 0x0B + 0xF5 = 0x100.
const Bytes FirmwareReply = {0x06, 0x02, 0x02, 0x01, 0xF5};

class SimulatorLine : public ::testing::Test {
 protected:
  void StartWith(const sim::SimulatorOptions& options) {
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
    Line = std::make_unique<LineClient>(Simulator.DevicePath());
    ASSERT_TRUE(Line->IsOpen());
  }
  // The order matters at the end of a test: the client is destroyed before the simulator, and the
  // simulator before its runtime directory.
  ScopedRuntimeDir Runtime;
  sim::SimulatorOptions Options;
  sim::Simulator Simulator;
  std::unique_ptr<LineClient> Line;
};

struct FaultCase {
  const char* Name;
  sim::Fault What;
  Bytes Expected;  // every byte that reaches the line for a FirmwareVersion request
};

TEST_F(SimulatorLine, EachFaultKindPutsItsBytesOnTheLine) {
  StartWith(Options);
  // A fault's argument may be left out: a cut then keeps 1 byte and a wrong length adds 1. Replies
  // of the wrong length still have a matching length byte and checksum, so nothing but the amount
  // of data is wrong with them.
  const FaultCase cases[] = {
      {"no answer", {sim::FaultKind::NoAnswer, {}}, {}},
      {"negative", {sim::FaultKind::Negative, {}}, {0x15, 0xEB}},
      {"bad checksum", {sim::FaultKind::BadChecksum, {}}, {0x06, 0x02, 0x02, 0x01, 0xF6}},
      {"cut after the ACK", {sim::FaultKind::Cut, {}}, {0x06}},
      {"cut after 3", {sim::FaultKind::Cut, 3}, {0x06, 0x02, 0x02}},
      {"noise x4",
       {sim::FaultKind::Noise, 4},
       {0x00, 0xFF, 0x55, 0xAA, 0x06, 0x02, 0x02, 0x01, 0xF5}},
      {"one byte more", {sim::FaultKind::WrongLength, {}}, ReplyFrame({0x02, 0x01, 0x00})},
      {"four bytes", {sim::FaultKind::WrongLength, 4}, ReplyFrame({0x02, 0x01, 0x00, 0x00})},
      {"one byte", {sim::FaultKind::WrongLength, 1}, ReplyFrame({0x02})},
      {"delayed", {sim::FaultKind::Delay, 50}, FirmwareReply},
  };
  for (const FaultCase& c : cases) {
    // The old rule goes before the new one is set, and the log is emptied so that the wait for one
    // request below counts this row's request and not an earlier one.
    Simulator.ClearFaults();
    Simulator.SetFault(34, c.What);
    Simulator.ClearLog();
    ASSERT_TRUE(Line->Write(RequestFrame(34)));
    // Waiting for the request first matters most for the row without an answer: silence on the
    // line means something only once the request has been taken. The 50 ms delay is shorter than
    // the 100 ms of quiet, so the delayed reply is still collected.
    ASSERT_TRUE(Simulator.WaitForRequests(1, milliseconds(5000))) << c.Name;
    EXPECT_EQ(HexText(Line->ReadUntilQuiet(milliseconds(100))), HexText(c.Expected)) << c.Name;
  }
  Simulator.ClearFaults();
  EXPECT_EQ(Line->Exchange(34), FirmwareReply) << "sound again without faults";
}

TEST_F(SimulatorLine, RefusedOrUnheardWritesChangeNothingOtherFaultsDo) {
  StartWith(Options);
  const struct {
    sim::FaultKind Kind;
    std::optional<int> Arg;
    uint8_t Expected;
    // Whether anything at all comes back, sound or broken. Together with Expected it separates a
    // write that was stored from one that was answered: a cut reply belongs to a stored write, a
    // negative one does not.
    bool Replies;
  } cases[] = {{sim::FaultKind::NoAnswer, {}, 5, false},
               {sim::FaultKind::Negative, {}, 5, true},
               {sim::FaultKind::Cut, {}, 9, true},
               {sim::FaultKind::BadChecksum, {}, 9, true},
               {sim::FaultKind::TakenLate, {}, 9, true},
               {sim::FaultKind::TakenLate, 0, 9, false}};
  for (const auto& c : cases) {
    const std::string name = sim::DescribeFault({c.Kind, c.Arg});
    // The filter goes back to 5 for each row, since several rows leave 9 behind. The request below
    // writes 9, so 5 means not stored and 9 means stored.
    Simulator.WithState([](sim::ConverterState& s) { s.Filter = 5; });
    Simulator.ClearFaults();
    Simulator.SetFault(57, {c.Kind, c.Arg}, 1);
    Simulator.ClearLog();
    ASSERT_TRUE(Line->Write(RequestFrame(57, {9, 0})));
    ASSERT_TRUE(Simulator.WaitForRequests(1, milliseconds(5000)));
    // The line is read until quiet before the state is looked at, which gives the converter time
    // to finish with the request.
    const auto reply = Line->ReadUntilQuiet(milliseconds(50));
    EXPECT_EQ(Simulator.StateCopy().Filter, c.Expected) << name;
    EXPECT_EQ(!reply.empty(), c.Replies) << name;
  }
}

TEST_F(SimulatorLine, DelayedReplyComesLateAndWholeAndCountedFaultsStop) {
  // A rule holds the code, the step for counting requests (0 when it goes by code), the fault and
  // how many times it strikes. This one delays the first reply to code 34 by 300 ms and is then
  // used up.
  Options.Faults.push_back({34, 0, {sim::FaultKind::Delay, 300}, 1});
  StartWith(Options);
  const auto start = Clock::now();
  ASSERT_TRUE(Line->Write(RequestFrame(34)));
  // This read ends inside the delay and takes nothing off the line, so the next one must get all
  // five bytes, with no part of the reply sent early.
  EXPECT_TRUE(Line->Read(1, milliseconds(200)).empty()) << "nothing within 200 ms";
  EXPECT_EQ(Line->Read(5, milliseconds(3000)), FirmwareReply);
  EXPECT_GE(Clock::now() - start, milliseconds(300));
  EXPECT_EQ(Line->Exchange(34), FirmwareReply);  // the rule fired its one time
}

TEST_F(SimulatorLine, EveryNthRequestGetsTheFault) {
  // A code of -1 matches every code, 3 picks each third request, and a count of 0 sets no limit.
  Options.Faults.push_back({-1, 3, {sim::FaultKind::Negative, {}}, 0});
  StartWith(Options);
  std::string pattern;
  // Odd requests ask for code 34 and even ones for 45, so the third is a 34 and the sixth a 45.
  // Both get the fault, which shows that the count runs over all requests and not per code.
  for (int i = 1; i <= 7; ++i) pattern += Line->Exchange(i % 2 ? 34 : 45)[0] == 0x15 ? 'N' : 'A';
  EXPECT_EQ(pattern, "AANAANA");
}

TEST_F(SimulatorLine, CodeRulesGoBeforeCountRules) {
  // This rule matches every request and stands first in the list, so the cut reply to code 45
  // shows that a rule for a code wins whatever the order of the list.
  Options.Faults.push_back({-1, 1, {sim::FaultKind::Negative, {}}, 0});
  Options.Faults.push_back({45, 0, {sim::FaultKind::Cut, 2}, 0});
  StartWith(Options);
  ASSERT_TRUE(Line->Write(RequestFrame(45)));
  ASSERT_TRUE(Simulator.WaitForRequests(1, milliseconds(5000)));
  EXPECT_EQ(HexText(Line->ReadUntilQuiet(milliseconds(100))), "06 01 ");
  // Code 34 has no rule of its own, so the general one applies.
  EXPECT_EQ(Line->Exchange(34), (Bytes{0x15, 0xEB}));
}

// Wire time at 9600 bit/s: ten bit times, 1.0417 ms, a byte. Only lower bounds are checked; a
// loaded machine can make the exchange slower, never faster.
TEST_F(SimulatorLine, BaudRatePacesTheReplyAndWaitsForTheRequest) {
  Options.Baud = 9600;
  StartWith(Options);
  const double byteMs = 10.0 * 1000.0 / 9600.0;
  const auto start = Clock::now();
  ASSERT_TRUE(Line->Write(RequestFrame(52)));  // 4 bytes out, 43 back
  const Bytes reply = Line->Read(43, milliseconds(3000));
  const auto end = Clock::now();
  ASSERT_EQ(reply.size(), 43u);
  // Both directions count: the reply alone (43 bytes) would take 44.8 ms, the 47 bytes 49.0 ms.
  const double elapsedMs = std::chrono::duration<double, std::milli>(end - start).count();
  // The margin of 2 percent gives 47 * 1.0417 * 0.98, about 48.0 ms. That is still above the 44.8
  // ms of the reply alone, so pacing that leaves out the request fails.
  EXPECT_GE(elapsedMs, 47 * byteMs * 0.98);

  // With the baud rate at 0 there is no wire time, so the 60 ms measured next have to come from
  // the turnaround.
  Simulator.SetBaud(0);
  Simulator.SetTurnaround(60);
  const auto again = Clock::now();
  EXPECT_EQ(Line->Exchange(34), FirmwareReply);
  EXPECT_GE(Clock::now() - again, milliseconds(60)) << "turnaround";
}

// Line noise comes at its rate whether or not anything is asked, never as a byte that starts a
// reply, and stops when it is turned off. The counts allow for a loaded machine.
TEST_F(SimulatorLine, LineNoiseComesAtItsRateAndNeverStartsAReply) {
  Options.LineNoise = 50;
  StartWith(Options);
  // Far more bytes are asked for than can come, so the read lasts its full 600 ms. At 50 bytes a
  // second about 30 are expected.
  const Bytes noise = Line->Read(1000, milliseconds(600));
  EXPECT_GE(noise.size(), 10u);
  EXPECT_LE(noise.size(), 40u);
  // 0x06 starts a good reply and 0x15 a negative one. Noise with either byte could be taken for
  // the start of an answer.
  for (uint8_t b : noise) EXPECT_TRUE(b != 0x06 && b != 0x15) << HexText(noise);
  Simulator.SetLineNoise(0);
  // Noise sent before the switch may still wait in the terminal. It is read away first, so the
  // silence checked next concerns only new bytes.
  Line->ReadUntilQuiet(milliseconds(50));
  EXPECT_TRUE(Line->Read(1, milliseconds(300)).empty()) << "noise after it was turned off";
  // Turned on while the line is idle, it starts without a request to wake the simulator.
  Simulator.SetLineNoise(20);
  EXPECT_FALSE(Line->Read(3, milliseconds(1000)).empty());
}

TEST_F(SimulatorLine, LogRecordsEveryFrameBothWays) {
  const std::string logPath = Runtime.Path + "/requests.log";
  Options.LogFile = logPath;
  // The request for code 61 is logged but gets no reply, which is why three requests make five
  // entries: received and sent for 33 and for 42, and received only for 61.
  Options.Faults.push_back({61, 0, {sim::FaultKind::NoAnswer, {}}, 0});
  StartWith(Options);
  EXPECT_EQ(Line->Exchange(33).size(), 11u);
  EXPECT_EQ(Line->Exchange(42), (Bytes{0x15, 0xEB}));
  ASSERT_TRUE(Line->Write(RequestFrame(61)));
  // No reply will come to read for, so the log is the only sign that the request has been taken.
  EXPECT_TRUE(Simulator.WaitForRequests(3, milliseconds(3000)));
  EXPECT_EQ(Simulator.RequestCodes(), (std::vector<int>{33, 42, 61}));

  const std::vector<sim::LogEntry> log = Simulator.Log();
  ASSERT_EQ(log.size(), 5u);
  const sim::LogEntry::Direction in = sim::LogEntry::Direction::Received;
  const sim::LogEntry::Direction out = sim::LogEntry::Direction::Sent;
  EXPECT_EQ(log[0].Dir, in);
  EXPECT_EQ(log[0].Bytes, (Bytes{0x01, 0x21, 0x00, 0xDE}));
  EXPECT_EQ(log[1].Dir, out);
  EXPECT_EQ(log[1].Code, 33);
  EXPECT_EQ(log[3].Bytes, (Bytes{0x15, 0xEB}));
  EXPECT_EQ(log[4].Code, 61);
  EXPECT_LE(log[0].Time, log[1].Time);

  // The file is read while the simulator still runs, so each entry must already be written out by
  // now and not held in a buffer until the end.
  std::ifstream file(logPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  // The lines are searched, not compared whole, so what stands before the direction is left open.
  // With no reply to carry it, the fault's note stands on the line of the request.
  EXPECT_NE(lines[0].find(" RX 33 Identify: 01 21 00 DE"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" TX 33 Identify: 06 08 5A 41 56 49 58 00 00 00 60"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[3].find(" TX 42 ?: 15 EB [unknown code]"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(" RX 61 ParamLock: 01 3D 00 C2 [fault no-answer]"), std::string::npos)
      << lines[4];

  // Clearing the log also sets back what WaitForRequests counts: the three earlier requests no
  // longer satisfy it, and it runs into its time-out.
  Simulator.ClearLog();
  EXPECT_TRUE(Simulator.Log().empty());
  EXPECT_FALSE(Simulator.WaitForRequests(1, milliseconds(50)));
}

// A console's port takes a flock and the terminal's exclusive claim, as the platform does.
bool ClaimLikeTheConsole(const LineClient& client) {
  // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the test. TIOCEXCL then
  // makes later opens of the terminal fail, except for a privileged process.
  return flock(client.Handle(), LOCK_EX | LOCK_NB) == 0 && ioctl(client.Handle(), TIOCEXCL) == 0;
}

int ExclusiveFlag(const LineClient& client) {
  // The result is 0 or 1 from the terminal, or -1 when the query fails, so a failed query matches
  // neither value the tests expect.
  int exclusive = -1;
  return ioctl(client.Handle(), TIOCGEXCL, &exclusive) == 0 ? exclusive : -1;
}

TEST_F(SimulatorLine, ConsoleThatClosesLeavesNoClaimAndNoUnreadReply) {
  StartWith(Options);
  // The fixture's own client must go first. As long as it is open, the console below is not the
  // last one on the terminal, and its closing would not leave the line without a client.
  Line.reset();
  {
    LineClient console(Simulator.DevicePath());
    ASSERT_TRUE(ClaimLikeTheConsole(console));
    ASSERT_TRUE(console.Write(RequestFrame(33)));
    ASSERT_TRUE(Simulator.WaitForRequests(1, milliseconds(3000)));
  }  // closed with the 11 reply bytes unread
  // The simulator needs a moment to notice that the console has gone and to clear its claim and
  // the unread reply.
  usleep(200000);
  LineClient next(Simulator.DevicePath());
  ASSERT_TRUE(next.IsOpen()) << "the claim of the closed console is gone";
  EXPECT_EQ(ExclusiveFlag(next), 0);
  EXPECT_EQ(HexText(next.ReadUntilQuiet(milliseconds(150))), "");
  EXPECT_EQ(next.Exchange(34), FirmwareReply);
}

TEST_F(SimulatorLine, ClaimOfAConsoleStillOpenIsLeftAlone) {
  StartWith(Options);
  ASSERT_TRUE(ClaimLikeTheConsole(*Line));
  ASSERT_TRUE(Line->Write(RequestFrame(34)));
  ASSERT_TRUE(Simulator.WaitForRequests(1, milliseconds(3000)));
  {
    LineClient other(Simulator.DevicePath());  // root may open past the claim; it then closes
  }
  usleep(200000);
  // The other client's coming and going must not be taken for the end of this console: both its
  // claim and its unread reply have to outlast the pause.
  EXPECT_EQ(ExclusiveFlag(*Line), 1);
  EXPECT_EQ(Line->Read(5, milliseconds(1000)), FirmwareReply) << "the reply is still there";
  // The claim is given back by hand, so none is left on the terminal when the fixture is taken
  // down.
  ioctl(Line->Handle(), TIOCNXCL);
}

TEST_F(SimulatorLine, SimulatorKeepsTheLineRaw) {
  StartWith(Options);
  termios t;
  ASSERT_EQ(tcgetattr(Line->Handle(), &t), 0);
  Line.reset();
  usleep(100000);
  LineClient plain(Simulator.DevicePath());
  termios seen;
  ASSERT_EQ(tcgetattr(plain.Handle(), &seen), 0);
  // The frames are binary, so any processing of the line would damage them. Echo would send
  // replies back to the simulator as if they were requests, line mode would hold bytes until a
  // line end, and ISIG would take a byte such as 0x03 for an interrupt.
  EXPECT_EQ(seen.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(seen.c_oflag & OPOST, 0u);
  // ICRNL would turn a data byte 0x0D into 0x0A, and IXON would swallow 0x11 and 0x13 as flow
  // control.
  EXPECT_EQ(seen.c_iflag & (ICRNL | IXON), 0u);
}

}  // namespace
