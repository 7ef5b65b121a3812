// The whole chain against the real simulator program: its virtual port appears in the port
// list, opens by its name, and every command of a read-all, a relay write the converter clamps
// and a memory reset get good replies; faults the simulator injects are refused.
#include <gtest/gtest.h>

#include "link/PortNameList.h"
#include "tests/link/SimulatorProcess.h"

namespace {

using testing_sim::SimulatorFixture;

TEST_F(SimulatorFixture, ItsPortIsListedOpensAndAnswersAReadAll) {
  // Start returns only after the child has printed its ready line, so the port exists by the time
  // the list below is built. Building the list earlier could miss it.
  Start({"--baud", "0", "--wiring", "2", "--lin-degree", "5"});
  PortNameList ports;
  bool listed = false;
  for (int i = 0; i < ports.GetCount(); ++i) listed = listed || port_ == ports.At(i);
  EXPECT_TRUE(listed) << port_ << " is not in the port list";

  ASSERT_TRUE(link_.Open(port_.c_str()));
  // The pointer is checked with an ASSERT first, because the string comparison after it is of no
  // use without a string.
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
  // 12.5 has an exact binary form, so the value read back can be compared with == and no
  // tolerance.
  EXPECT_TRUE(link_.ReadMeasureLow(value));
  EXPECT_EQ(value, 12.5f);
  // A negative number shows that the sign survives the 16-bit word in both directions.
  EXPECT_TRUE(link_.WriteDisplayHigh(-1234));
  EXPECT_TRUE(link_.ReadDisplayHigh(counts));
  EXPECT_EQ(counts, -1234);
  LinearizationTable upload;
  // The coefficients run 0, 0.25, 0.5 up to 2.25. They are exact as floats and all different, so a
  // coefficient that lands in the wrong place fails the comparison below.
  for (int i = 0; i < 10; ++i) upload.K[i] = static_cast<float>(i) * 0.25f;
  EXPECT_TRUE(link_.WriteLinTable(upload));
  EXPECT_TRUE(link_.ReadLinTable(table));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(table.K[i], upload.K[i]) << "k[" << i << "]";
}

TEST_F(SimulatorFixture, AClampedRelayWriteAndAMemoryResetBringTheConvertersValues) {
  Start({"--baud", "0", "--clamp-relays", "-100:900", "--memory-fixed", "--memory-max", "312"});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  RelaySettings relay{2000, -500, 3, 4, 1};
  // The record is passed in and comes back overwritten with the converter's reply: 2000 becomes
  // 900 and -500 becomes -100, while the delay and mode checked below return as they were sent.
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
  // The variable starts at 0x7777, so a call that reports success without storing the reply is
  // caught by the next check. The last comparison needs a maximum that stays put between the
  // reset's reply and the read after it.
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
  // A fault is written as code, kind, an optional argument and, after the @, how many times it
  // strikes. Code 58 is the display format, so "58:cut:3@1" cuts the first reply to that read
  // after 3 bytes and leaves the second read alone.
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
    // A refused read must leave the caller's variable as it was, so it starts at 0x77, which
    // differs from the format 2 set on the command line.
    std::uint8_t format = 0x77;
    EXPECT_FALSE(link_.ReadDisplayFormat(format));
    EXPECT_EQ(format, 0x77);
    // The same link is used without reopening: whatever the broken reply left behind must not be
    // taken for the answer to this request.
    EXPECT_TRUE(link_.ReadDisplayFormat(format));
    EXPECT_EQ(format, 2);
    // Start overwrites the pid and the runtime directory, so each row has to end its own child
    // first; TearDown would find only the last one. A second Stop is harmless, since the pid is
    // then -1.
    Stop();
  }
}

TEST_F(SimulatorFixture, NoiseBeforeAReplyIsSkipped) {
  // Five bytes go out ahead of the reply, so the link has to hunt on to the reply's first byte.
  // The filter value 17 then shows that the frame behind the noise was decoded from its right
  // start.
  Start({"--baud", "0", "--fault", "57:noise:5", "--filter", "17"});
  ASSERT_TRUE(link_.Open(port_.c_str()));
  std::uint16_t filter = 0;
  EXPECT_TRUE(link_.ReadFilter(filter));
  EXPECT_EQ(filter, 17);
}

}  // namespace
