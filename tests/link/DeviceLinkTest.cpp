// The command set over a real pseudo-terminal: each operation's request and the value it takes
// from the reply, the record and table layouts, and the identification text.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <sstream>

#include "tests/link/LinkFixture.h"

namespace {

using namespace testing_pty;

// Default stream output gives the shortest plain form, so 100.0f reads "100" and 1.5f reads "1.5";
// std::to_string would give "100.000000" and match no expected text.
std::string Text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The int{} makes the mode print as a number even where its type is a character type. The fields
// are joined in wire order, so a swapped pair shows up in the text.
std::string RelayText(const RelaySettings& r) {
  std::ostringstream s;
  s << r.OnValue << "/" << r.OffValue << "/" << r.OnDelay << "/" << r.OffDelay << "/"
    << int{r.RelayMode};
  return s.str();
}

// One operation: what it must send, the reply it gets, and the value it then holds, as text.
struct Row {
  // Also a key: FailureText picks out the two relay reads by this exact name, so renaming them
  // here means changing it there.
  const char* what;
  // Returns what the DeviceLink call returned and fills the text on failure too, so a test can
  // check that a failed call left the variable alone.
  std::function<bool(DeviceLink&, std::string&)> operation;
  // The whole frame as it goes over the line, not just its data.
  Bytes request;
  // Only the data bytes; the tests wrap them with AckFrame.
  Bytes replyData;
  // Write rows hold "-", as they take their argument by value and have nothing to show.
  std::string value;  // after success; operations keep their variable's start value otherwise
};

// Reads start from a variable holding a marker value; the text of that marker is what a
// failed read must leave.
template <typename T>
std::function<bool(DeviceLink&, std::string&)> Read(bool (DeviceLink::*op)(T&), T start) {
  // Both captures are copies, because the returned function lives on in the static row list after
  // this call has ended. The explicit template argument at the call also selects the overload:
  // ReadInput1Raw, for one, exists for float and for std::uint32_t.
  return [op, start](DeviceLink& link, std::string& out) {
    // A fresh copy for each run, since several tests call the same row and each must begin from
    // the marker.
    T v = start;
    bool ok = (link.*op)(v);
    // std::to_string suits the integers, including std::uint8_t, which is promoted to int and so
    // gives "3" rather than a control character.
    if constexpr (std::is_same_v<T, float>) {
      out = Text(v);
    } else {
      out = std::to_string(v);
    }
    return ok;
  };
}

// The success of a write shows only in the returned bool and in the request the peer recorded. The
// reply need not echo the value: WriteMeasureLow sends 1.5 and is answered with 2.0, WriteFilter
// sends 65535 and is answered with 30, and both count as done.
template <typename T>
std::function<bool(DeviceLink&, std::string&)> Write(bool (DeviceLink::*op)(T), T v) {
  return [op, v](DeviceLink& link, std::string& out) {
    out = "-";
    return (link.*op)(v);
  };
}

// Replies are least significant byte first: 02 01 is 0x0102, or 258, and 15 CD 5B 07 is
// 0x075BCD15, or 123456789. A reset uses the command number of its read with two zero data bytes.
// Two requests are spelled out byte by byte so that the table does not rest on RequestFrame alone:
// 01 + 28 + 02 + 00 + 00 is 2B, and the last byte D5 brings the sum to 100 hex, zero in its low
// byte.
const std::vector<Row>& CommandRows() {
  static const std::vector<Row> rows = {
      {"ReadFirmwareVersion",
       Read<std::uint16_t>(&DeviceLink::ReadFirmwareVersion, 7),
       RequestFrame(34),
       {0x02, 0x01},
       "258"},
      {"ReadSerialNumber",
       Read<std::int32_t>(&DeviceLink::ReadSerialNumber, 7),
       RequestFrame(35),
       {0x15, 0xCD, 0x5B, 0x07},
       "123456789"},
      {"ReadSerialNumber negative",
       Read<std::int32_t>(&DeviceLink::ReadSerialNumber, 7),
       RequestFrame(35),
       {0xFE, 0xFF, 0xFF, 0xFF},
       "-2"},
      {"ReadInput1Raw",
       Read<float>(&DeviceLink::ReadInput1Raw, 7.0f),
       RequestFrame(36),
       {0x00, 0x00, 0xC8, 0x42},
       "100"},
      {"ReadInput2Raw",
       Read<float>(&DeviceLink::ReadInput2Raw, 7.0f),
       RequestFrame(37),
       {0x00, 0x00, 0xC0, 0x3F},
       "1.5"},
      {"ReadValue1",
       Read<float>(&DeviceLink::ReadValue1, 7.0f),
       RequestFrame(38),
       {0x00, 0x00, 0x80, 0xBF},
       "-1"},
      {"ReadValue2",
       Read<float>(&DeviceLink::ReadValue2, 7.0f),
       RequestFrame(39),
       {0x00, 0x00, 0x20, 0x41},
       "10"},
      {"ReadInput1Raw fault pattern",
       Read<std::uint32_t>(&DeviceLink::ReadInput1Raw, 7),
       RequestFrame(36),
       {0xFF, 0xFF, 0xFF, 0xFF},
       "4294967295"},
      {"ReadInput2Raw bits",
       Read<std::uint32_t>(&DeviceLink::ReadInput2Raw, 7),
       RequestFrame(37),
       {0x01, 0x02, 0x03, 0x04},
       "67305985"},
      {"ReadValue1 invalid pattern",
       Read<std::uint32_t>(&DeviceLink::ReadValue1, 7),
       RequestFrame(38),
       {0xFF, 0xFF, 0xFF, 0xFF},
       "4294967295"},
      {"ReadValue2 bits",
       Read<std::uint32_t>(&DeviceLink::ReadValue2, 7),
       RequestFrame(39),
       {0x00, 0x00, 0x80, 0x3F},
       "1065353216"},
      {"ReadMemoryMax",
       Read<std::int16_t>(&DeviceLink::ReadMemoryMax, 7),
       RequestFrame(40),
       {0x18, 0xFC},
       "-1000"},
      {"ResetMemoryMax",
       Read<std::int16_t>(&DeviceLink::ResetMemoryMax, 7),
       {0x01, 0x28, 0x02, 0x00, 0x00, 0xD5},
       {0x2C, 0x01},
       "300"},
      {"ReadMemoryMin",
       Read<std::int16_t>(&DeviceLink::ReadMemoryMin, 7),
       RequestFrame(41),
       {0xFF, 0x7F},
       "32767"},
      {"ResetMemoryMin",
       Read<std::int16_t>(&DeviceLink::ResetMemoryMin, 7),
       RequestFrame(41, {0x00, 0x00}),
       {0x00, 0x80},
       "-32768"},
      {"ReadInputWiring",
       Read<std::uint8_t>(&DeviceLink::ReadInputWiring, 7),
       RequestFrame(45),
       {0x03},
       "3"},
      {"ReadOutputConfig",
       Read<std::uint8_t>(&DeviceLink::ReadOutputConfig, 7),
       RequestFrame(46),
       {0x02},
       "2"},
      {"ReadMeasureLow",
       Read<float>(&DeviceLink::ReadMeasureLow, 7.0f),
       RequestFrame(49),
       {0x00, 0x00, 0xC8, 0x42},
       "100"},
      {"WriteMeasureLow",
       Write<float>(&DeviceLink::WriteMeasureLow, 1.5f),
       RequestFrame(49, {0x00, 0x00, 0xC0, 0x3F}),
       {0x00, 0x00, 0x00, 0x40},
       "-"},
      {"ReadMeasureHigh",
       Read<float>(&DeviceLink::ReadMeasureHigh, 7.0f),
       RequestFrame(50),
       {0x00, 0x00, 0x48, 0x43},
       "200"},
      {"WriteMeasureHigh",
       Write<float>(&DeviceLink::WriteMeasureHigh, -2.0f),
       RequestFrame(50, {0x00, 0x00, 0x00, 0xC0}),
       {0x00, 0x00, 0x00, 0xC0},
       "-"},
      {"ReadLinDegree",
       Read<std::uint8_t>(&DeviceLink::ReadLinDegree, 7),
       RequestFrame(51),
       {5},
       "5"},
      {"WriteLinDegree",
       Write<std::uint8_t>(&DeviceLink::WriteLinDegree, 9),
       RequestFrame(51, {9}),
       {9},
       "-"},
      {"ReadDisplayLow",
       Read<std::int16_t>(&DeviceLink::ReadDisplayLow, 7),
       RequestFrame(55),
       {0x9C, 0xFF},
       "-100"},
      {"WriteDisplayLow",
       Write<std::int16_t>(&DeviceLink::WriteDisplayLow, -100),
       RequestFrame(55, {0x9C, 0xFF}),
       {0x9C, 0xFF},
       "-"},
      {"ReadDisplayHigh",
       Read<std::int16_t>(&DeviceLink::ReadDisplayHigh, 7),
       RequestFrame(56),
       {0xE8, 0x03},
       "1000"},
      {"WriteDisplayHigh",
       Write<std::int16_t>(&DeviceLink::WriteDisplayHigh, 9999),
       RequestFrame(56, {0x0F, 0x27}),
       {0x0F, 0x27},
       "-"},
      {"ReadFilter",
       Read<std::uint16_t>(&DeviceLink::ReadFilter, 7),
       RequestFrame(57),
       {0x1E, 0x00},
       "30"},
      {"WriteFilter",
       Write<std::uint16_t>(&DeviceLink::WriteFilter, 0xFFFF),
       RequestFrame(57, {0xFF, 0xFF}),
       {0x1E, 0x00},
       "-"},
      {"ReadDisplayFormat",
       Read<std::uint8_t>(&DeviceLink::ReadDisplayFormat, 7),
       RequestFrame(58),
       {2},
       "2"},
      {"WriteDisplayFormat",
       Write<std::uint8_t>(&DeviceLink::WriteDisplayFormat, 1),
       RequestFrame(58, {1}),
       {1},
       "-"},
      {"ReadMeasureMode",
       Read<std::uint8_t>(&DeviceLink::ReadMeasureMode, 7),
       RequestFrame(59),
       {3},
       "3"},
      {"WriteMeasureMode",
       Write<std::uint8_t>(&DeviceLink::WriteMeasureMode, 2),
       RequestFrame(59, {2}),
       {2},
       "-"},
      {"ReadDisplayMode",
       Read<std::uint8_t>(&DeviceLink::ReadDisplayMode, 7),
       RequestFrame(60),
       {1},
       "1"},
      {"WriteDisplayMode",
       Write<std::uint8_t>(&DeviceLink::WriteDisplayMode, 0),
       RequestFrame(60, {0}),
       {0},
       "-"},
      {"ReadParamLock",
       Read<std::uint8_t>(&DeviceLink::ReadParamLock, 7),
       RequestFrame(61),
       {1},
       "1"},
      {"WriteParamLock",
       Write<std::uint8_t>(&DeviceLink::WriteParamLock, 1),
       {0x01, 0x3D, 0x01, 0x01, 0xC0},
       {1},
       "-"},
      {"ReadRelay1",
       [](DeviceLink& link, std::string& out) {
         // Five different start values, so a field that was skipped or filled from the wrong place
         // is seen. FailureText expects exactly these.
         RelaySettings r{1, 2, 3, 4, 5};
         bool ok = link.ReadRelay1(r);
         // Taken after the call whatever its result, so a refused read shows whether the record
         // was touched.
         out = RelayText(r);
         return ok;
       },
       RequestFrame(53),
       {0xFE, 0xFF, 0x34, 0x12, 0xCD, 0xAB, 0x07, 0x00, 0x01},
       "-2/4660/43981/7/1"},
      {"ReadRelay2",
       [](DeviceLink& link, std::string& out) {
         // Same start values as for relay 1, because FailureText has one answer for both.
         RelaySettings r{1, 2, 3, 4, 5};
         bool ok = link.ReadRelay2(r);
         out = RelayText(r);
         return ok;
       },
       RequestFrame(54),
       {0x64, 0x00, 0x32, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x00},
       "100/50/10/20/0"},
  };
  return rows;
}

// The marker text each operation leaves when it fails.
std::string FailureText(const Row& row) {
  if (row.value == "-") return "-";
  // The std::string makes this a comparison of characters; two const char pointers would be
  // compared by address.
  if (row.what == std::string("ReadRelay1") || row.what == std::string("ReadRelay2")) {
    return "1/2/3/4/5";
  }
  // Every other read starts from 7 or 7.0f, and both print as "7". No row expects "7" on success,
  // so a read that reports success without storing anything is caught as well. A new read row must
  // keep to this marker.
  return "7";
}

// All replies are queued before the first operation, in row order. Each operation must therefore
// send exactly one request, or the rows after it would be paired with the wrong replies.
TEST_F(LinkFixture, EveryCommandSendsItsRequestAndTakesItsReplyValue) {
  const auto& rows = CommandRows();
  for (const Row& row : rows) peer_.Reply(AckFrame(row.replyData));
  for (const Row& row : rows) {
    std::string value;
    EXPECT_TRUE(row.operation(link_, value)) << row.what;
    EXPECT_EQ(value, row.value) << row.what;
  }
  // An assertion rather than an expectation, since the loop below indexes the requests by row and
  // would run past the end of a shorter list.
  ASSERT_TRUE(peer_.WaitForRequests(rows.size()));
  auto requests = peer_.Requests();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(requests[i], rows[i].request) << rows[i].what;
  }
}

TEST_F(LinkFixture, EveryCommandRefusedLeavesItsVariableAsItWas) {
  const auto& rows = CommandRows();
  // One refusal per row; the rows' own reply data plays no part here.
  for (std::size_t i = 0; i < rows.size(); ++i) peer_.Reply(NakFrame);
  for (const Row& row : rows) {
    std::string value;
    EXPECT_FALSE(row.operation(link_, value)) << row.what;
    EXPECT_EQ(value, FailureText(row)) << row.what;
  }
}

TEST_F(LinkFixture, AReplyOfTheWrongLengthFailsEveryCommand) {
  // Each row's reply with one data byte more: refused, whatever the command.
  const auto& rows = CommandRows();
  // The firmware version, for example, gets 02 01 00, three bytes where two are due. Writes are
  // held to the length too, although they hand no value back.
  for (const Row& row : rows) peer_.Reply(AckFrame(Join(row.replyData, {0x00})));
  for (const Row& row : rows) {
    std::string value;
    EXPECT_FALSE(row.operation(link_, value)) << row.what;
    EXPECT_EQ(value, FailureText(row)) << row.what;
  }
}

TEST(RelaySettingsWire, NineBytesLeastSignificantFirst) {
  // 0xABCD is above 32767, so it comes back equal only if the delay is read as unsigned, while -2
  // needs a signed on value.
  const RelaySettings r{-2, 0x1234, 0xABCD, 7, 1};
  // One byte longer than the record: the spare keeps its 0xEE fill unless ToWire writes too far.
  std::uint8_t wire[RelaySettings::WireSize + 1];
  std::memset(wire, 0xEE, sizeof wire);
  r.ToWire(wire);
  const std::uint8_t expected[] = {0xFE, 0xFF, 0x34, 0x12, 0xCD, 0xAB, 0x07, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(wire, expected, 9), 0);
  EXPECT_EQ(wire[9], 0xEE) << "written past the 9 bytes";
  EXPECT_EQ(RelaySettings::FromWire(expected), r);
}

TEST_F(LinkFixture, WriteRelayTakesTheRecordTheConverterAdjusted) {
  RelaySettings sent{-500, 500, 10, 20, 1};
  // -500 is 0xFE0C and travels as 0C FE; 500 is 0x01F4 and travels as F4 01.
  const Bytes sentWire = {0x0C, 0xFE, 0xF4, 0x01, 0x0A, 0x00, 0x14, 0x00, 0x01};
  // The converter clamps the on value and the delay.
  peer_.Reply(AckFrame({0x9C, 0xFF, 0xF4, 0x01, 0x0A, 0x00, 0x0F, 0x00, 0x01}));
  peer_.Reply(NakFrame);
  // WriteRelay1 overwrites its argument with the reply, so it gets a copy and sent stays fit for
  // the comparisons below.
  RelaySettings r = sent;
  ASSERT_TRUE(link_.WriteRelay1(r));
  // 9C FF is 0xFF9C, or -100, and 0F 00 is 15; the other three fields come back as sent.
  EXPECT_EQ(r, (RelaySettings{-100, 500, 10, 15, 1}));
  RelaySettings refused = sent;
  EXPECT_FALSE(link_.WriteRelay2(refused));
  EXPECT_EQ(refused, sent) << "on failure the record keeps what was sent";
  ASSERT_TRUE(peer_.WaitForRequests(2));
  // The request must carry the values from before the adjustment, not those taken from the reply.
  EXPECT_EQ(peer_.Requests()[0], RequestFrame(53, sentWire));
  EXPECT_EQ(peer_.Requests()[1], RequestFrame(54, sentWire));
}

LinearizationTable SampleTable() {
  LinearizationTable t;
  // Sets every entry first, so that the bitwise comparisons in the tests never look at an unset
  // one.
  for (int i = 0; i < 10; ++i) t.K[i] = 0.0f;
  t.K[0] = 1.5f;    // 3F C0 00 00
  t.K[1] = -2.0f;   // C0 00 00 00
  t.K[9] = 1e-30f;  // 0D A2 44 3C... whatever its bits: compared bit for bit
  // A NaN is unequal even to itself, so tables holding it can only be compared by their bits.
  t.K[5] = std::bit_cast<float>(0x7FC00001u);  // a NaN keeps its pattern
  return t;
}

// Shifting gives the same byte order on any host: 1.5f is 0x3FC00000 and becomes 00 00 C0 3F.
Bytes WireOf(const LinearizationTable& t) {
  Bytes wire;
  for (float k : t.K) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(k);
    for (int b = 0; b < 4; ++b) wire.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  return wire;
}

TEST_F(LinkFixture, TheLinearizationTableTravelsAsTenFloatsLeastSignificantByteFirst) {
  const LinearizationTable t = SampleTable();
  Bytes wire = WireOf(t);
  ASSERT_EQ(wire.size(), 40u);
  // Checks WireOf against bytes written by hand, so that a mistake in the helper cannot cancel out
  // against the same mistake in the link.
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 8),
            (Bytes{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
  peer_.Reply(AckFrame(wire));
  // All zeros, unlike the table sent, so copying the answer into the table would be noticed.
  peer_.Reply(AckFrame(Bytes(40, 0x00)));  // the converter's answer to the upload
  LinearizationTable read;
  ASSERT_TRUE(link_.ReadLinTable(read));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.K[i]), std::bit_cast<std::uint32_t>(t.K[i]))
        << "k[" << i << "]";
  }
  LinearizationTable upload = t;
  ASSERT_TRUE(link_.WriteLinTable(upload));
  EXPECT_EQ(std::memcmp(&upload, &t, sizeof t), 0) << "the reply is not copied into the table";
  ASSERT_TRUE(peer_.WaitForRequests(2));
  EXPECT_EQ(peer_.Requests()[0], RequestFrame(52));
  EXPECT_EQ(peer_.Requests()[1], RequestFrame(52, wire));
  // The 40 data bytes, three bytes before them and the checksum after them.
  EXPECT_EQ(peer_.Requests()[1].size(), 44u);
}

TEST_F(LinkFixture, ReadLinTableKeepsTheTableOnFailure) {
  // One byte short of a table. The 0x11 fill differs from the sample, so even a partly filled
  // table would be seen.
  peer_.Reply(AckFrame(Bytes(39, 0x11)));
  LinearizationTable t = SampleTable();
  EXPECT_FALSE(link_.ReadLinTable(t));
  const LinearizationTable sample = SampleTable();
  EXPECT_EQ(std::memcmp(&t, &sample, sizeof t), 0);
}

// Six bytes take in the closing zero, so the text must be exactly these five letters: "ZAVIX " and
// "ZAVIX123" both differ at the sixth byte. The caller must pass at least six readable bytes, even
// when the string itself is shorter.
bool Compatible(const char* text) {
  return std::memcmp(text, "ZAVIX", 6) == 0;
}

TEST_F(LinkFixture, IdentificationTextAndTheCompatibilityRule) {
  struct IdRow {
    const char* what;
    Bytes data;
    const char* text;  // null: Identify fails
    bool compatible;
  };
  const IdRow rows[] = {
      {"ZAVIX and three zeros", {'Z', 'A', 'V', 'I', 'X', 0, 0, 0}, "ZAVIX", true},
      {"ZAVIX, zero, then free bytes", {'Z', 'A', 'V', 'I', 'X', 0, 'Q', 'R'}, "ZAVIX", true},
      {"ZAVIX and a space", {'Z', 'A', 'V', 'I', 'X', ' ', 0, 0}, "ZAVIX ", false},
      {"first four letters", {'Z', 'A', 'V', 'I', 0, 0, 0, 0}, "ZAVI", false},
      {"eight characters, no zero", {'Z', 'A', 'V', 'I', 'X', '1', '2', '3'}, "ZAVIX123", false},
      {"another family", {'O', 'T', 'H', 'E', 'R', 0, 0, 0}, "OTHER", false},
      {"seven data bytes", {'Z', 'A', 'V', 'I', 'X', 0, 0}, nullptr, false},
      {"nine data bytes", {'Z', 'A', 'V', 'I', 'X', 0, 0, 0, 0}, nullptr, false},
  };
  for (const IdRow& row : rows) peer_.Reply(AckFrame(row.data));
  for (const IdRow& row : rows) {
    const char* text = link_.Identify();
    if (row.text == nullptr) {
      EXPECT_EQ(text, nullptr) << row.what;
      // A null text must not reach the string functions below.
      continue;
    }
    ASSERT_NE(text, nullptr) << row.what;
    EXPECT_STREQ(text, row.text) << row.what;
    // With eight characters and no zero in the reply, the text still has to end after the eighth.
    EXPECT_LE(std::strlen(text), 8u) << row.what;
    EXPECT_EQ(Compatible(text), row.compatible) << row.what;
  }
  ASSERT_TRUE(peer_.WaitForRequests(std::size(rows)));
  // The rows whose reply is refused count as well: each has sent this same request without data.
  // 01 + 21 + 00 is 22, and DE brings it to 100 hex.
  for (const Bytes& request : peer_.Requests()) EXPECT_EQ(request, (Bytes{0x01, 0x21, 0x00, 0xDE}));
}

}  // namespace
