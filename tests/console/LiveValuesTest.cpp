// The internal values: their texts under the display format, the fault and over-range marks
// drawn white on red, the difference rules, and the format change that rescales held values.
#include <bit>
#include <ostream>
#include <string>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;

// The tests load a simulated converter with raw 32-bit words, let the console connect and read
// them, then check the fields' texts and pixels, the fault bits, the window's colour answers or
// the request codes. Values builds the state and W supplies the words, so special bit patterns
// take the same path as ordinary floats. Three suites run one body over a case table. Where a
// second reading is needed, the simulator is changed after connecting, the read check is clicked
// and the test clock is advanced one period; that order matters because the console must already
// hold values from the first reading.
constexpr uint32_t Marker = 0xFFFFFFFFu;

uint32_t W(float value) {
  // Keeps the bit pattern instead of converting the number: W(1.0f) is 0x3F800000, not 1. The
  // simulator's words hold float bits, so a plain cast would load a different value.
  return std::bit_cast<uint32_t>(value);
}

// Everything not passed in keeps its value from DefaultState, including LinDegree, which decides
// whether a format change rescales. With the default format 1, a word is shown at a tenth of its
// value with three decimals, so 2.0 reads "0.200".
ConverterState Values(uint32_t in1, uint32_t in2, uint32_t v1, uint32_t v2, uint8_t format = 1) {
  ConverterState state = sim::DefaultState();
  state.Input1.FixedWord = in1;
  state.Input2.FixedWord = in2;
  state.Value1Word = v1;
  state.Value2Word = v2;
  state.DisplayFormat = format;
  return state;
}

struct ValueCase {
  const char* Name;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case name in failure
  // messages instead of dumping the struct's bytes.
  friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.Name; }
  // Raw words rather than floats, so that a case can give Marker or an exact NaN pattern and have
  // it arrive bit for bit.
  uint32_t In1, In2, V1, V2;
  uint8_t Format;
  std::vector<std::string> Texts;  // input 1, input 2, value 1, value 2, difference
  // Same order as Texts, with one entry for each of the five fields; the test indexes both vectors
  // by field without checking their size.
  std::vector<bool> Red;
};

class LiveValueTest : public ConsoleTest, public ::testing::WithParamInterface<ValueCase> {
 protected:
  // The order is shared with Texts, Red and the names array in the test, so a change here must be
  // made in all of them. Call it after Start, as the pointers are taken from the main window.
  std::vector<ValueField*> Fields() {
    return {Main().Input1Field, Main().Input2Field, Main().Value1Field, Main().Value2Field,
            Main().DifferenceField};
  }
};

TEST_P(LiveValueTest, ShowsTextsAndMarksInRedAndWhite) {
  const ValueCase& c = GetParam();
  // An ASSERT inside a helper leaves only that helper. The wrapper ends the test as well, so the
  // code below does not go on to use a window or connection that failed to come up.
  ASSERT_NO_FATAL_FAILURE(Start(Values(c.In1, c.In2, c.V1, c.V2, c.Format)));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const char* names[] = {"input 1", "input 2", "value 1", "value 2", "difference"};
  const std::vector<ValueField*> fields = Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Adds the field's name to any failure in this pass, since the loop otherwise reports the same
    // source line for all five fields.
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Text(fields[i]->Handle), c.Texts[i]);
    const int red = CountPixels(fields[i]->Handle, Red);
    const int white = CountPixels(fields[i]->Handle, White);
    const int grey = CountPixels(fields[i]->Handle, LightGrey);
    // A marked field must have lost its grey background completely, while an unmarked one must
    // have no red pixel at all. White is checked only on the marked side, where it shows that the
    // text was drawn too.
    if (c.Red[i]) {
      EXPECT_GT(red, 0);
      EXPECT_GT(white, 0) << "white text on the red field";
      EXPECT_EQ(grey, 0);
    } else {
      EXPECT_EQ(red, 0);
      EXPECT_GT(grey, 0);
    }
  }
}

// Short names keep the table readable. V stands both in a value field and in the difference when a
// value is invalid; D stands in the difference when an input is faulty.
const std::string F = InputFault;
const std::string V = InvalidValue;
const std::string D = InvalidDifference;

// Values and difference are shown divided by ten to the format, with two decimals plus the format;
// inputs keep two decimals. In PlainValues, 123.4 - 100.0 = 23.4, shown as "2.340". The limit
// applies to the unscaled number: 1000.0 is marked although it reads "100.000", 999.5 is not
// marked and 999.6 is. The difference has its own range check, so 600 and -600 are unmarked while
// 1200 is red. With a faulty input, its colour follows the marks of the two values instead.
INSTANTIATE_TEST_SUITE_P(
    Values, LiveValueTest,
    ::testing::Values(ValueCase{"PlainValues",
                                W(108.0f),
                                W(110.25f),
                                W(123.4f),
                                W(100.0f),
                                1,
                                {"108.00", "110.25", "12.340", "10.000", "2.340"},
                                {false, false, false, false, false}},
                      ValueCase{"NoDecimalsFormat",
                                W(-1.5f),
                                W(0.0f),
                                W(-12.5f),
                                W(2.0f),
                                0,
                                {"-1.50", "0.00", "-12.50", "2.00", "-14.50"},
                                {false, false, false, false, false}},
                      ValueCase{"InputFaultMakesTheDifferenceInvalid",
                                Marker,
                                W(1.0f),
                                W(10.0f),
                                W(5.0f),
                                1,
                                {F, "1.00", "1.000", "0.500", D},
                                {true, false, false, false, false}},
                      ValueCase{"SecondInputFault",
                                W(1.0f),
                                Marker,
                                W(10.0f),
                                W(5.0f),
                                1,
                                {"1.00", F, "1.000", "0.500", D},
                                {false, true, false, false, false}},
                      ValueCase{"DifferenceColourFollowsTheValueBits",
                                Marker,
                                W(1.0f),
                                W(1000.0f),
                                W(5.0f),
                                1,
                                {F, "1.00", "100.000", "0.500", D},
                                {true, false, true, false, true}},
                      ValueCase{"LimitsThemselvesAreNotMarked",
                                W(0.0f),
                                W(0.0f),
                                W(999.5f),
                                W(-999.5f),
                                0,
                                {"0.00", "0.00", "999.50", "-999.50", "1999.00"},
                                {false, false, false, false, true}},
                      ValueCase{"JustBeyondTheLimitsIsMarked",
                                W(0.0f),
                                W(0.0f),
                                W(999.6f),
                                W(-999.6f),
                                0,
                                {"0.00", "0.00", "999.60", "-999.60", "1999.20"},
                                {false, false, true, true, true}},
                      ValueCase{"InvalidValueMakesTheDifferenceInvalid",
                                W(0.0f),
                                W(0.0f),
                                Marker,
                                W(1.0f),
                                1,
                                {"0.00", "0.00", V, "0.100", V},
                                {false, false, true, false, true}},
                      ValueCase{"InvalidSecondValue",
                                W(0.0f),
                                W(0.0f),
                                W(1.0f),
                                Marker,
                                2,
                                {"0.00", "0.00", "0.0100", V, V},
                                {false, false, false, true, true}},
                      ValueCase{"NotANumberIsNotMarked",
                                W(0.0f),
                                W(0.0f),
                                0x7FC00000u,
                                W(1.0f),
                                1,
                                {"0.00", "0.00", "Nan", "0.100", "Nan"},
                                {false, false, false, false, false}},
                      ValueCase{"DifferenceAloneOverRange",
                                W(0.0f),
                                W(0.0f),
                                W(600.0f),
                                W(-600.0f),
                                0,
                                {"0.00", "0.00", "600.00", "-600.00", "1200.00"},
                                {false, false, false, false, true}}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.Name; });

class LiveValuesTest : public ConsoleTest {
 protected:
  // One tick of the read timer, as the test clock brings it.
  void Tick() {
    // Advancing by a full period makes the timer due, and pumping then delivers the pending
    // messages. No real time has to pass, but the read check must be on for a reading to take
    // place.
    platform::AdvanceTestClock(ReadTimerPeriodMs);
    platform::PumpPending();
  }
};

// Two readings are needed: the first sets the difference mark through an invalid value 1, the
// second brings a valid value 1 together with a faulty input 1. The text changes from V to D, but
// the mark is left over from the first reading.
TEST_F(LiveValuesTest, DifferenceKeepsItsMarkWhileAnInputIsFaulty) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Values(W(0.0f), W(0.0f), Marker, W(1.0f))));
  EXPECT_EQ(Text(Main().DifferenceField->Handle), V);
  EXPECT_NE(Main().FaultBits & DifferenceFault, 0u);
  // Changed behind the console's back after connecting, so the new words reach the fields only
  // through the reading below. Value 2 stays at 1.0, which leaves both values valid and within
  // range.
  Sim().WithState([](ConverterState& s) {
    s.Input1.FixedWord = Marker;
    s.Value1Word = W(2.0f);
  });
  Click(Main().ReadCheck->Handle);
  Tick();
  EXPECT_EQ(Text(Main().Value1Field->Handle), "0.200");
  EXPECT_EQ(Text(Main().DifferenceField->Handle), D);
  // Bits 4 and 8 are clear now; bit 16 kept its state from the invalid difference.
  EXPECT_EQ(Main().FaultBits & (Value1Fault | Value2Fault), 0u);
  // The pixels are checked as well as the bits, to show that the kept mark is what is drawn, while
  // value 1 has gone back to grey.
  EXPECT_GT(CountPixels(Main().DifferenceField->Handle, Red), 0);
  EXPECT_EQ(CountPixels(Main().Value1Field->Handle, Red), 0);
}

TEST_F(LiveValuesTest, ColourAnswerIsWhiteOnRedOrOnlyAGreyBackground) {
  // Input 1 faulty, input 2 fine.
  ASSERT_NO_FATAL_FAILURE(StartConnected(Values(Marker, W(0.0f), W(1.0f), W(1.0f))));
  // A colour that neither answer uses, put into the device context first. Finding it afterwards
  // proves that the handler did not set that attribute.
  const COLORREF untouched = RGB(1, 2, 3);
  struct {
    HWND Control;
    bool Faulty;
  } rows[] = {{Main().Input1Field->Handle, true},
              {Main().Input2Field->Handle, false},
              {Main().DifferenceField->Handle, false},
              {Main().ReadCheck->Handle, false}};
  for (const auto& row : rows) {
    HDC dc = GetDC(row.Control);
    // Asserting here is fine because no device context is held yet. The checks after it are
    // EXPECTs, so a failure still reaches ReleaseDC.
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, untouched);
    SetBkColor(dc, untouched);
    // Sends the message a static control sends its parent before painting. The parent answers with
    // the background brush and sets the colours in the device context passed along, so both can be
    // checked without painting.
    const LRESULT brush =
        SendMessageA(MainHandle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(row.Control));
    if (row.Faulty) {
      EXPECT_EQ(brush, reinterpret_cast<LRESULT>(Main().FaultBrush));
      EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
      EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    } else {
      EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH)));
      EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
      EXPECT_EQ(GetTextColor(dc), untouched) << "the grey answer leaves the text colour";
    }
    ReleaseDC(row.Control, dc);
  }
}

// The difference uses the held value 1 when its read fails. A refusal leaves the converter
// answering, so value 2 is still read; silence ends the tick's reading, and the difference is
// shown from both held values.
struct FailedReadCase {
  const char* Name;
  friend void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.Name; }
  sim::FaultKind Fault;
  const char* Value2;
  const char* Difference;
};

// Takes Tick from LiveValuesTest and adds only the parameter interface, since the fixture already
// derives from the GoogleTest base class.
class FailedValueReadTest : public LiveValuesTest,
                            public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(FailedValueReadTest, KeepsTheHeldValueForTheDifference) {
  const FailedReadCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartConnected(Values(W(0.0f), W(0.0f), W(30.0f), W(10.0f))));
  // Only value 2 moves, from 10.0 to 5.0, so its text tells whether the tick went on to read it
  // after the failed request.
  Sim().WithState([](ConverterState& s) { s.Value2Word = W(5.0f); });
  // Code 38 is the request that reads value 1. The fault is set after connecting, so the first
  // reading has already given the console a value to hold.
  Sim().SetFault(38, sim::Fault{c.Fault, {}});
  Click(Main().ReadCheck->Handle);
  Tick();
  EXPECT_EQ(Text(Main().Value1Field->Handle), "3.000");
  EXPECT_EQ(Text(Main().Value2Field->Handle), c.Value2);
  EXPECT_EQ(Text(Main().DifferenceField->Handle), c.Difference);
}

// Value 1 is held at 30.0. After a refusal value 2 is read as 5.0, and 30 - 5 = 25 shows as
// "2.500". After silence value 2 stays at 10.0, and 30 - 10 = 20 shows as "2.000".
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedValueReadTest,
    ::testing::Values(FailedReadCase{"refused", sim::FaultKind::Negative, "0.500", "2.500"},
                      FailedReadCase{"not_answered", sim::FaultKind::NoAnswer, "1.000", "2.000"}),
    [](const ::testing::TestParamInfo<FailedReadCase>& info) { return info.param.Name; });

struct RescaleCase {
  const char* Name;
  friend void PrintTo(const RescaleCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Degree;
  uint8_t From;
  // An int because it is both the item chosen in the format box and the value compared with
  // CurrentFormat; it is narrowed to a byte only for the expected frame.
  int To;
  uint32_t V1, V2;
  std::vector<std::string> Before;
  std::vector<std::string> After;
};

class RescaleTest : public ConsoleTest, public ::testing::WithParamInterface<RescaleCase> {};

TEST_P(RescaleTest, FormatChangeRescalesOnlyWithLinearization) {
  const RescaleCase& c = GetParam();
  ConverterState state = Values(W(0.0f), W(0.0f), c.V1, c.V2, c.From);
  state.LinDegree = c.Degree;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // Reads the fields anew at each call, so the same lambda serves before and after the format
  // change.
  auto texts = [&] {
    return std::vector<std::string>{Text(Main().Value1Field->Handle),
                                    Text(Main().Value2Field->Handle),
                                    Text(Main().DifferenceField->Handle)};
  };
  EXPECT_EQ(texts(), c.Before);
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FormatBox, c.To));
  EXPECT_EQ(texts(), c.After);
  EXPECT_EQ(Main().CurrentFormat, c.To);
  // The whole sequence is compared, so an extra or reordered request fails. Code 38 is absent:
  // value 1 is not read again, and its new text comes from the value already held.
  const std::vector<int> expected = {58, 51, 41, 40, 53, 54};
  EXPECT_EQ(Codes(), expected);
  // The first request carries the newly chosen format as its single data byte.
  EXPECT_EQ(FramesOf(58).at(0), Frame(58, {static_cast<uint8_t>(c.To)}));
}

// Rescaling multiplies a held value by ten to the new format minus the old, which keeps the shown
// number and changes its decimals. From 1 to 2, 123.4 becomes 1234 and reads "12.3400"; from 2 to
// 0, 12340 becomes 123.4 and reads "123.40". From 6 to 1, 500000 becomes 5 and reads "0.500". With
// degree 0 the texts keep even their old number of decimals, although the current format has
// changed.
INSTANTIATE_TEST_SUITE_P(Changes, RescaleTest,
                         ::testing::Values(RescaleCase{"OneToTwoTimesTen",
                                                       5,
                                                       1,
                                                       2,
                                                       W(123.4f),
                                                       W(100.0f),
                                                       {"12.340", "10.000", "2.340"},
                                                       {"12.3400", "10.0000", "2.3400"}},
                                           RescaleCase{"TwoToZeroTimesOneHundredth",
                                                       5,
                                                       2,
                                                       0,
                                                       W(12340.0f),
                                                       W(-500.0f),
                                                       {"123.4000", "-5.0000", "128.4000"},
                                                       {"123.40", "-5.00", "128.40"}},
                                           RescaleCase{"WithoutLinearizationNothingChanges",
                                                       0,
                                                       1,
                                                       2,
                                                       W(123.4f),
                                                       W(100.0f),
                                                       {"12.340", "10.000", "2.340"},
                                                       {"12.340", "10.000", "2.340"}},
                                           RescaleCase{"CodeAboveTwoStaysInsideTheFactors",
                                                       5,
                                                       6,
                                                       1,
                                                       W(500000.0f),
                                                       W(0.0f),
                                                       {"0.50000000", "0.00000000", "0.50000000"},
                                                       {"0.500", "0.000", "0.500"}}),
                         [](const ::testing::TestParamInfo<RescaleCase>& info) {
                           return info.param.Name;
                         });

// Marker is itself a NaN pattern when taken as a float, so multiplying it by the factor gives NaN
// and the field changes from V to "Nan". Value 2 goes from 1.0 to 10.0 and reads "0.1000", which
// relies on the default state having linearization on.
TEST_F(LiveValuesTest, RescaledInvalidValueShowsAsNotANumberWithoutMarks) {
  ConverterState state = Values(W(0.0f), W(0.0f), Marker, W(1.0f), 1);
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // Taken before the format change, while the bits still reflect the invalid reading. The final
  // comparison shows that rescaling neither sets nor clears a fault bit.
  const uint32_t bits = Main().FaultBits;
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FormatBox, 2));
  EXPECT_EQ(Text(Main().Value1Field->Handle), "Nan");
  EXPECT_EQ(Text(Main().Value2Field->Handle), "0.1000");
  EXPECT_EQ(Main().FaultBits, bits);
}

}  // namespace
}  // namespace consoletest
