// The simulated converter's answers over its real pseudo-terminal: defaults, writes and their
// echoes, relay adjustment, memory resets, live values and refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/simulator/LineClient.h"

using namespace simtest;

namespace {

// The simulator runs inside the test process. A test edits Options first, then calls StartWith;
// after that it changes the running converter through WithState and looks at it through StateCopy,
// while Line plays the console's side of the terminal.
class ConverterReplies : public ::testing::Test {
 protected:
  // The simulator has to start first, because the device path the client opens belongs to the
  // terminal the simulator made.
  void StartWith(const sim::SimulatorOptions& options) {
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
    Line = std::make_unique<LineClient>(Simulator.DevicePath());
    ASSERT_TRUE(Line->IsOpen());
  }
  // With a period of 0 an input does not sweep, so the exact replies and memory values expected
  // below do not depend on when a request arrives.
  void SetUp() override {
    Options.Name = "SIMTEST";
    Options.State.Input1.PeriodSeconds = 0;
    Options.State.Input2.PeriodSeconds = 0;
  }
  // A 4-byte reply is 7 bytes long: ACK, length, four data bytes from index 2, checksum. Any other
  // size gives NAN, which fails the caller's comparison too instead of passing as a number.
  float ReadFloat(uint8_t code) {
    const Bytes reply = Line->Exchange(code);
    EXPECT_EQ(reply.size(), 7u) << HexText(reply);
    return reply.size() == 7 ? std::bit_cast<float>(FromLe32(reply, 2)) : NAN;
  }
  // The all-ones word is a NaN when read as a float, and a NaN does not equal itself, so the tests
  // for it compare the raw bits. A reply of the wrong size gives 0, which is not all ones either.
  uint32_t ReadWord32(uint8_t code) {
    const Bytes reply = Line->Exchange(code);
    EXPECT_EQ(reply.size(), 7u) << HexText(reply);
    return reply.size() == 7 ? FromLe32(reply, 2) : 0;
  }

  // Members are destroyed in reverse order: the client closes first, then the simulator goes, and
  // the runtime directory it ran with goes last. Keep this order when adding members.
  ScopedRuntimeDir Runtime;
  sim::SimulatorOptions Options;
  sim::Simulator Simulator;
  std::unique_ptr<LineClient> Line;
};

// Data is the payload alone. It is the expected reply data in the read table, both the request
// data and the expected echo in the write table, and the request data in the table of refusals.
struct ReadCase {
  const char* Name;
  uint8_t Code;
  Bytes Data;
};

TEST_F(ConverterReplies, DefaultParametersReadAsAFreshConverterHoldsThem) {
  StartWith(Options);
  // Words are sent low byte first. A relay record is on value, off value, on delay and off delay
  // as 16-bit words, then one mode byte: Relay2 is 0x03E8 = 1000, 0x03B6 = 950, delays 2 and 2,
  // mode 1.
  const ReadCase cases[] = {
      {"Identify", 33, {'Z', 'A', 'V', 'I', 'X', 0, 0, 0}},
      {"FirmwareVersion", 34, Le16(0x0102)},
      {"SerialNumber", 35, Le32(210034)},
      {"MemoryMax", 40, Le16(312)},
      {"MemoryMin", 41, Le16(187)},
      {"InputWiring", 45, {2}},
      {"OutputConfig", 46, {3}},
      {"MeasureLow", 49, Le32(std::bit_cast<uint32_t>(18.52f))},
      {"MeasureHigh", 50, Le32(std::bit_cast<uint32_t>(390.48f))},
      {"LinDegree", 51, {5}},
      {"Relay1", 53, {0xF4, 0x01, 0xC2, 0x01, 0, 0, 0, 0, 0}},
      {"Relay2", 54, {0xE8, 0x03, 0xB6, 0x03, 2, 0, 2, 0, 1}},
      {"DisplayLow", 55, Le16(static_cast<uint16_t>(-2000))},
      {"DisplayHigh", 56, Le16(8500)},
      {"Filter", 57, Le16(5)},
      {"DisplayFormat", 58, {1}},
      {"MeasureMode", 59, {1}},
      {"DisplayMode", 60, {1}},
      {"ParamLock", 61, {0}},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(HexText(Line->Exchange(c.Code)), HexText(ReplyFrame(c.Data))) << c.Name;
  // Two replies byte for byte as a converter puts them on the line.
  EXPECT_EQ(Line->Exchange(34), (Bytes{0x06, 0x02, 0x02, 0x01, 0xF5}));
  // The checksum brings the whole frame to 0 modulo 256: 0x06 + 0x01 + 0x02 = 0x09, and 0x09 +
  // 0xF7 = 0x100.
  EXPECT_EQ(Line->Exchange(45), (Bytes{0x06, 0x01, 0x02, 0xF7}));
}

TEST_F(ConverterReplies, DefaultTableIsThePlatinumCatalogueTableBitForBit) {
  StartWith(Options);
  const Bytes reply = Line->Exchange(52);
  // Ten floats make 40 data bytes, and ACK, length and checksum make 43. The size must hold before
  // the loop, which reads up to index 41 for k = 9.
  ASSERT_EQ(reply.size(), 43u) << HexText(reply);
  // The words are compared as bits, so a coefficient off by one in its last place fails. The
  // default degree is 5, which uses k[0] to k[5]; the four after them are 0.
  const uint32_t expected[10] = {0xC372CA74u, 0x40112AEBu, 0x3B031A90u, 0xB6B295B2u, 0x3265096Bu,
                                 0xAD3082CBu, 0,           0,           0,           0};
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(FromLe32(reply, 2 + 4 * k), expected[k]) << "k[" << k << "]";
  EXPECT_EQ(SumComplement(Bytes(reply.begin(), reply.end() - 1)), reply.back());
}

TEST_F(ConverterReplies, WritesAreStoredAndAnsweredWithTheStoredValue) {
  StartWith(Options);
  Bytes table;
  for (int k = 0; k < 10; ++k) {
    // The coefficients are 0.5, 1.0 and so on up to 5.0, all exact as floats; the last one is
    // looked up again in the state below.
    const Bytes word = Le32(std::bit_cast<uint32_t>(0.5f * static_cast<float>(k + 1)));
    table.insert(table.end(), word.begin(), word.end());
  }
  // Relay2 carries the ends of the signed range, 0x8000 = -32768 and 0x7FFF = 32767. No clamp is
  // set in this test, so even these must come back as sent.
  const ReadCase writes[] = {
      {"MeasureLow", 49, Le32(std::bit_cast<uint32_t>(-12.25f))},
      {"MeasureHigh", 50, Le32(std::bit_cast<uint32_t>(1234.5f))},
      {"LinDegree", 51, {3}},
      {"LinTable", 52, table},
      {"Relay1", 53, {0x10, 0x27, 0xF0, 0xD8, 7, 0, 9, 0, 1}},
      {"Relay2", 54, {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0, 0, 0}},
      {"DisplayLow", 55, Le16(static_cast<uint16_t>(-999))},
      {"DisplayHigh", 56, Le16(9999)},
      {"Filter", 57, Le16(30)},
      {"DisplayFormat", 58, {2}},
      {"MeasureMode", 59, {3}},
      {"DisplayMode", 60, {0}},
      {"ParamLock", 61, {1}},
  };
  for (const ReadCase& c : writes) {
    // The echo alone could be the request's own data handed back, so each write is followed by a
    // read, which has to find the value stored.
    EXPECT_EQ(HexText(Line->Exchange(c.Code, c.Data)), HexText(ReplyFrame(c.Data)))
        << c.Name << " echo";
    EXPECT_EQ(HexText(Line->Exchange(c.Code)), HexText(ReplyFrame(c.Data))) << c.Name << " read";
  }
  // The replies would also match if the bytes were kept undecoded or decoded wrongly both ways.
  // The state shows the meaning: F0 D8 is 0xD8F0 = 55536, which as a signed word is 55536 - 65536
  // = -10000.
  const sim::ConverterState state = Simulator.StateCopy();
  EXPECT_EQ(state.MeasureLow, -12.25f);
  EXPECT_EQ(state.LinDegree, 3);
  EXPECT_EQ(state.LinTable.K[9], 5.0f);
  EXPECT_EQ(state.Relay1, (sim::RelayState{10000, -10000, 7, 9, 1}));
  EXPECT_EQ(state.DisplayLow, -999);
  EXPECT_EQ(state.ParamLock, 1);
}

TEST_F(ConverterReplies, ClampedRelayWriteIsAnsweredWithTheAdjustedRecord) {
  Options.State.ClampRelays = sim::RelayClamp{-100, 250};
  StartWith(Options);
  const Bytes sent = {0xF4, 0x01, 0x0C, 0xFE, 3, 0, 4, 0, 1};      // on 500, off -500
  const Bytes adjusted = {0xFA, 0x00, 0x9C, 0xFF, 3, 0, 4, 0, 1};  // on 250, off -100
  // The reply to the write already carries the adjusted record, so the console learns the real
  // values without a second request. Only the on and off values are limited; delays and mode pass
  // through.
  EXPECT_EQ(HexText(Line->Exchange(54, sent)), HexText(ReplyFrame(adjusted)));
  EXPECT_EQ(HexText(Line->Exchange(54)), HexText(ReplyFrame(adjusted)));
  const Bytes inside = {0x0A, 0x00, 0xF6, 0xFF, 0, 0, 0, 0, 0};  // 10, -10: left alone
  EXPECT_EQ(HexText(Line->Exchange(53, inside)), HexText(ReplyFrame(inside)));
}

TEST_F(ConverterReplies, MemoryResetAnswersThePresentValue) {
  // The live value is held still while both memories start far outside it, at 5000 and -5000.
  // Following the value cannot bring them to it, so only the reset can.
  Options.State.Input1 = {sim::InputSignal::Shape::Temperature, 100.0, 100.0, 0, false, {}};
  Options.State.MemoryMax = 5000;
  Options.State.MemoryMin = -5000;
  StartWith(Options);
  const float value1 = ReadFloat(38);
  // 100 degrees through the platinum table, shown with one decimal.
  EXPECT_NEAR(value1, 1000.0f, 2.0f);
  // A memory code with two zero bytes is a reset, and the same code with no data is a read. Both
  // answer in the same 5-byte form, so the two replies can be compared whole.
  for (uint8_t code : {40, 41}) {
    const Bytes reply = Line->Exchange(code, {0, 0});
    ASSERT_EQ(reply.size(), 5u) << HexText(reply);
    // The word is put together low byte first and cast to 16 bits to get its sign back: E8 03
    // gives 0x03E8 = 1000. The float is cut to a whole number, not rounded, before the comparison.
    EXPECT_EQ(static_cast<int16_t>(reply[2] | (reply[3] << 8)), static_cast<int>(value1))
        << "code " << int(code);
    EXPECT_EQ(Line->Exchange(code), reply) << "the reset value is kept";
  }
  EXPECT_EQ(Line->Exchange(40, {1, 0}), (Bytes{0x15, 0xEB})) << "a reset carries the word 0";
}

TEST_F(ConverterReplies, MemoryFollowsTheValueAsItMoves) {
  Options.State.Input1 = {sim::InputSignal::Shape::Plain, 0.0, 0.0, 0, false, {}};
  Options.State.LinDegree = 0;
  Options.State.MeasureLow = 0;
  Options.State.MeasureHigh = 100;
  Options.State.DisplayLow = 0;
  Options.State.DisplayHigh = 1000;
  Options.State.MemoryMax = 0;
  Options.State.MemoryMin = 0;
  StartWith(Options);
  // With a period of 0 the input stands at Low, so changing Low alone moves it. No polynomial
  // applies, and 0 to 100 maps to 0 to 1000, so 42 gives 420. Only the memory is asked for, so it
  // must follow the value without a read of the value.
  Simulator.WithState([](sim::ConverterState& s) { s.Input1.Low = 42.0; });
  EXPECT_EQ(Line->Exchange(40), ReplyFrame(Le16(420)));
  // -7.5 lies below the measuring range and still scales in a straight line to -75; it is not held
  // at 0. The minimum takes it, while the maximum keeps its 420.
  Simulator.WithState([](sim::ConverterState& s) { s.Input1.Low = -7.5; });
  EXPECT_EQ(Line->Exchange(41), ReplyFrame(Le16(static_cast<uint16_t>(-75))));
  EXPECT_EQ(Line->Exchange(40), ReplyFrame(Le16(420)));
}

TEST_F(ConverterReplies, LiveInputsFollowTheirSignals) {
  Options.State.Input1 = {sim::InputSignal::Shape::Temperature, 100.0, 100.0, 0, false, {}};
  Options.State.Input2 = {sim::InputSignal::Shape::Temperature, -200.0, -200.0, 0, false, {}};
  StartWith(Options);
  // The raw inputs read as the resistance of a platinum sensor in ohms at 100 and -200 degrees.
  // The displayed value is the temperature with one decimal as a whole number, so -200.0 reads as
  // -2000.
  EXPECT_NEAR(ReadFloat(36), 138.5055f, 1e-3f);
  EXPECT_NEAR(ReadFloat(37), 18.5201f, 1e-3f);
  EXPECT_NEAR(ReadFloat(39), -2000.0f, 2.0f);

  // A plain sweep of 0 .. 100 over two seconds moves between two reads.
  Simulator.WithState([](sim::ConverterState& s) {
    s.Input1 = {sim::InputSignal::Shape::Plain, 0.0, 100.0, 2.0, false, {}};
  });
  const float first = ReadFloat(36);
  // The pause is 0.3 s of a 2 s sweep, enough for the two reads to differ. Where in the sweep the
  // first read falls is not known, so only the range and the difference are checked.
  usleep(300000);
  const float second = ReadFloat(36);
  EXPECT_GE(first, 0.0f);
  EXPECT_LE(second, 100.0f);
  EXPECT_NE(first, second);
}

TEST_F(ConverterReplies, LinearScalingWithoutPolynomial) {
  Options.State.Input1 = {sim::InputSignal::Shape::Plain, 12.0, 12.0, 0, false, {}};
  Options.State.InputWiring = 4;  // 2x 20 mA
  Options.State.LinDegree = 0;
  Options.State.MeasureLow = 4;
  Options.State.MeasureHigh = 20;
  Options.State.DisplayLow = -100;
  Options.State.DisplayHigh = 1500;
  StartWith(Options);
  EXPECT_EQ(ReadFloat(36), 12.0f);
  // 12 lies halfway between 4 and 20: (12 - 4) / 16 = 0.5, and -100 + 0.5 * 1600 = 700. Each step
  // is exact in binary, so no tolerance is needed.
  EXPECT_EQ(ReadFloat(38), 700.0f);
}

struct AllOnesCase {
  const char* Name;
  // A plain function pointer is enough because the setups are lambdas that capture nothing; one
  // that captures would not convert.
  void (*Setup)(sim::ConverterState&);
  uint8_t Code;
};

TEST_F(ConverterReplies, FaultyInputsAndInvalidValuesReadAllOnes) {
  StartWith(Options);
  const AllOnesCase cases[] = {
      {"input 1 faulty", [](sim::ConverterState& s) { s.Input1.Faulty = true; }, 36},
      {"value 1 follows a faulty input", [](sim::ConverterState& s) { s.Input1.Faulty = true; },
       38},
      {"input 2 faulty", [](sim::ConverterState& s) { s.Input2.Faulty = true; }, 37},
      {"value 1 invalid", [](sim::ConverterState& s) { s.Value1Invalid = true; }, 38},
      {"value 2 invalid", [](sim::ConverterState& s) { s.Value2Invalid = true; }, 39},
      {"single input has no input 2", [](sim::ConverterState& s) { s.InputWiring = 0; }, 37},
      {"single input has no value 2", [](sim::ConverterState& s) { s.InputWiring = 1; }, 39},
  };
  for (const AllOnesCase& c : cases) {
    // Each row starts again from the default state, so a fault set by one row cannot make the next
    // one pass. This also replaces the periods set in SetUp, which does not matter here, as the
    // checks only ask whether a reply is all ones.
    Simulator.WithState([&](sim::ConverterState& s) {
      s = sim::DefaultState();
      c.Setup(s);
    });
    EXPECT_EQ(ReadWord32(c.Code), 0xFFFFFFFFu) << c.Name;
  }
  // The other half of the check: without a fault the same reads must not be all ones, or the rows
  // above would prove nothing.
  Simulator.WithState([](sim::ConverterState& s) { s = sim::DefaultState(); });
  EXPECT_NE(ReadWord32(36), 0xFFFFFFFFu) << "a sound input reads a resistance";
  EXPECT_NE(ReadWord32(39), 0xFFFFFFFFu) << "a two-input wiring has a value 2";
}

TEST_F(ConverterReplies, UnknownCodesAndWrongLengthsAreRefused) {
  StartWith(Options);
  // The table has three groups: codes that name no parameter, writes to values that can only be
  // read, and known codes with data of the wrong length. The last group needs the length compared
  // exactly, since both too short and too long occur.
  const ReadCase refused[] = {
      {"code 0", 0, {}},
      {"code 32", 32, {}},
      {"code 42", 42, {}},
      {"code 43", 43, {}},
      {"code 44", 44, {}},
      {"code 47", 47, {}},
      {"code 48", 48, {}},
      {"code 62", 62, {}},
      {"code 255", 255, {1}},
      {"Identify written", 33, {1}},
      {"FirmwareVersion written", 34, {1, 2}},
      {"Value1 written", 38, {0, 0, 0, 0}},
      {"InputWiring written", 45, {3}},
      {"MeasureLow with 2 bytes", 49, {0, 0}},
      {"LinTable with 4 bytes", 52, {0, 0, 0, 0}},
      {"Relay1 with 8 bytes", 53, Bytes(8, 0)},
      {"ParamLock with 2 bytes", 61, {1, 0}},
      {"MemoryMax with 1 byte", 40, {0}},
      {"Filter with 4 bytes", 57, {1, 0, 0, 0}},
  };
  for (const ReadCase& c : refused)
    EXPECT_EQ(HexText(Line->Exchange(c.Code, c.Data)), "15 EB ") << c.Name;
  // The refused ParamLock data began with a 1, so a converter that stored the first byte before
  // checking the length would show 1 here.
  EXPECT_EQ(Simulator.StateCopy().ParamLock, 0) << "a refused write changes nothing";
}

TEST_F(ConverterReplies, BadFramesGetNoAnswerAndTheNextFrameIsAnswered) {
  StartWith(Options);
  // The frame would set the parameter lock to 1, and flipping one bit of its checksum makes it
  // invalid. The lock is checked further down, so a frame that was obeyed silently is caught as
  // well.
  Bytes bad = RequestFrame(61, {1});
  bad.back() ^= 0x01;
  ASSERT_TRUE(Line->Write(bad));
  EXPECT_EQ(HexText(Line->ReadUntilQuiet(milliseconds(250))), "") << "bad checksum";
  ASSERT_TRUE(Line->Write({0x55, 0x00, 0xFF}));  // noise before a frame
  EXPECT_EQ(Line->Exchange(45), (Bytes{0x06, 0x01, 0x02, 0xF7}));
  ASSERT_TRUE(Line->Write({0x01, 0x2D}));  // a frame that stops half way
  // The wait also gives the converter time to drop the half frame. If it kept the piece, the start
  // byte of the next request would be taken for its length.
  EXPECT_EQ(HexText(Line->ReadUntilQuiet(milliseconds(250))), "") << "incomplete frame";
  EXPECT_EQ(Line->Exchange(45), (Bytes{0x06, 0x01, 0x02, 0xF7}));
  EXPECT_EQ(Simulator.StateCopy().ParamLock, 0);

  // A stray start byte just before a request: the converter hunts again behind it.
  Bytes stray{0x01};
  const Bytes request = RequestFrame(45);
  stray.insert(stray.end(), request.begin(), request.end());
  // Read from the stray byte, the line says code 0x01 with length 0x2D = 45, a frame of 49 bytes
  // of which only 5 ever come. The converter must give that up and find the real request, 01 2D 00
  // D2, one byte further on.
  ASSERT_TRUE(Line->Write(stray));
  EXPECT_EQ(Line->ReadReply(), (Bytes{0x06, 0x01, 0x02, 0xF7})) << "request behind a stray 01";
  // A flood of noise does not hold the converter up.
  ASSERT_TRUE(Line->Write(Bytes(3000, 0x00)));
  EXPECT_EQ(Line->Exchange(45), (Bytes{0x06, 0x01, 0x02, 0xF7})) << "request after a flood";
  // Only the four sound requests are counted. The frame with the bad checksum, the half frame and
  // the noise leave no entry.
  EXPECT_EQ(Simulator.RequestCodes(), (std::vector<int>{45, 45, 45, 45}));
}

}  // namespace
