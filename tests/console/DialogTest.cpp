// The range dialogs: which one the "..." button opens, what each shows on opening, what OK sends
// and in which order, the temperature range check, and Escape sending nothing.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "conversions/NumberText.h"
#include "conversions/SensorCatalogue.h"
#include "conversions/SensorModel.h"
#include "framework/ComboBox.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;
using Bytes = std::vector<uint8_t>;

// Least significant byte first, taken by shifts so that the host's byte order plays no part.
// 100.0f has the bits 42C80000 and gives 00 00 C8 42.
Bytes FloatBytes(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// The coefficients follow each other from K[0] upwards, each in the byte order of FloatBytes.
Bytes TableBytes(const LinearizationTable& table) {
  Bytes bytes;
  for (float k : table.K) {
    const Bytes b = FloatBytes(k);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

// Low byte first in two's complement: -5 is FFFB and gives FB FF, 850 is 0352 and gives 52 03.
Bytes WordBytes(int16_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}

// Both texts are spelled as Windows-1250 bytes, because they are compared byte for byte with what
// the windows return.
const std::string UserCaption = "U\x9Eivatelsk\xE1 linearizace";
const std::string OutOfRange = "Hodnoty jsou mimo pracovn\xED rozsah!";

class DialogTest : public ConsoleTest {
 protected:
  // Opens the dialog of the sensor choice at index (chosen as a user would, which sends nothing)
  // and runs the steps in it.
  void OpenWith(int sensorIndex, std::vector<std::function<void(HWND)>> steps) {
    // A negative index keeps the sensor choice the box already has.
    if (sensorIndex >= 0) {
      ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().SensorTypeBox, sensorIndex));
    }
    // Cleared after the choice and before the click, so Codes, FramesOf and Writes see only what
    // the dialog sends.
    ClearLog();
    // The click returns only once the dialog has closed, so whatever a test does inside the dialog
    // has to be in the steps, which the idle hook runs. What the steps capture can be checked
    // after OpenWith returns.
    WithModal([&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); }, std::move(steps));
  }
  // Codes of the writes among the requests since the last ClearLog.
  std::vector<int> Writes() const {
    // A request without data is exactly four bytes long, so a longer one carries a value and
    // counts as a write. This tells a read of code 49 from a write with the same code.
    std::vector<int> writes;
    for (const sim::LogEntry& e : Sim().Log()) {
      if (e.Dir == sim::LogEntry::Direction::Received && e.Bytes.size() > 4)
        writes.push_back(e.Code);
    }
    return writes;
  }
  // Writes is const and needs this overload. Declaring it hides the fixture's own Sim, so the
  // using line below brings back the non-const one that SetFault is called through.
  const sim::Simulator& Sim() const { return Simulator; }
  using ConsoleTest::Sim;
};

TEST_F(DialogTest, ButtonDoesNothingBeforeAnyConnection) {
  ASSERT_NO_FATAL_FAILURE(Start());
  bool opened = false;
  // The hook runs when a modal loop is about to wait, so a flag that is still false after the
  // click shows that no such loop was entered.
  platform::SetIdleHook([&] {
    opened = true;
    return false;
  });
  Click(GetDlgItem(MainHandle(), RangeButtonId));
  platform::SetIdleHook({});
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Codes().empty());
}

// One sensor choice and what its dialog must show and read. In the code lists of these tests 49
// and 50 are the low and high ends of the measured range, 55 and 56 those of the displayed range,
// 51 the linearization degree and 52 the coefficient table.
struct OpenCase {
  const char* Name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Wiring;
  // Used twice: as the item to choose, and as the selection still expected after Escape.
  int SensorIndex;
  std::string Caption;
  std::string SensorName;  // the temperature dialog's model name, else empty
  std::vector<int> Reads;
};

class OpenDialogTest : public DialogTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenDialogTest, OpensTheDialogOfTheChoiceAndEscapeSendsNothing) {
  const OpenCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.InputWiring = c.Wiring;
  // With degree 0 the temperature dialog stops after reading 51, which is why the model rows below
  // expect a single read.
  state.LinDegree = 0;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  std::string caption;
  std::string sensor;
  // Taken before the dialog opens, to show that cancelling leaves the main window's field as it
  // was.
  const std::string fieldsBefore = Text(Main().InputsField->Handle);
  OpenWith(c.SensorIndex, {[&](HWND dialog) {
             caption = Text(dialog);
             // Item 101 is the model's name only in the temperature dialog. Elsewhere it is an
             // edit, so it is compared only when the case gives a name.
             sensor = Text(Item(dialog, 101));
             InjectPress(VK_ESCAPE);
           }});
  EXPECT_EQ(caption, c.Caption);
  if (!c.SensorName.empty()) {
    EXPECT_EQ(sensor, c.SensorName);
  }
  EXPECT_EQ(Codes(), c.Reads);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Text(Main().InputsField->Handle), fieldsBefore);
  EXPECT_EQ(Main().SensorTypeBox->GetSelIndex(), c.SensorIndex);
}

// Item 0 opens the range dialog, items 1 to 6 are catalogue models and item 7 is the user
// linearization. The order of the reads is part of the expectation, so 52 before 51 in the user
// row is deliberate.
INSTANTIATE_TEST_SUITE_P(
    Choices, OpenDialogTest,
    ::testing::Values(
        OpenCase{"NoLinearizationOpensRange", 2, 0, "Rozsah", "", {49, 50, 55, 56}},
        OpenCase{"CatalogueModelOpensTemperature", 2, 4, "Teplota", "Pt 1000 (3850)", {51}},
        OpenCase{"LastNickelModel", 0, 6, "Teplota", "Ni 1000 (6180)", {51}},
        OpenCase{"UserOpensUserLinearization", 3, 7, UserCaption, "", {49, 50, 52, 51}},
        OpenCase{"CurrentWiringOffersRangeAlone", 4, 0, "Rozsah", "", {49, 50, 55, 56}}),
    [](const auto& info) { return info.param.Name; });

// ---- the range dialog ----

struct RangeCase {
  // One set of typed texts and the values that must go out for them.
  const char* Name;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Format;
  std::vector<std::string> Typed;  // measure low, measure high, display low, display high
  float MeasureLow, MeasureHigh;
  // The displayed values travel as whole numbers scaled by the format's decimals: "85.0" with
  // format 1 is 850, and "12.34" with format 2 is 1234.
  int16_t DisplayLow, DisplayHigh;
};

class RangeDialogTest : public DialogTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeDialogTest, OkSendsTheFourValuesThenDegreeZero) {
  const RangeCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.LinDegree = 0;
  state.DisplayFormat = c.Format;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  OpenWith(0, {[&](HWND d) {
                 // Items 101 to 104 are the four edits, in the order of Typed.
                 for (int i = 0; i < 4; ++i) InjectTyping(Item(d, 101 + i), c.Typed[i]);
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  EXPECT_EQ(Writes(), (std::vector<int>{49, 50, 55, 56, 51}));
  // The opening reads, the five writes, and nothing read back once the dialog has closed.
  EXPECT_EQ(Codes(), (std::vector<int>{49, 50, 55, 56, 49, 50, 55, 56, 51}));
  // The first frame with this code is the read at opening, so back() picks the write. Whole frames
  // are compared as bytes, which also lets the not-a-number case match; as floats it would never
  // equal itself.
  EXPECT_EQ(FramesOf(49).back(), Frame(49, FloatBytes(c.MeasureLow)));
  EXPECT_EQ(FramesOf(50).back(), Frame(50, FloatBytes(c.MeasureHigh)));
  EXPECT_EQ(FramesOf(55).back(), Frame(55, WordBytes(c.DisplayLow)));
  EXPECT_EQ(FramesOf(56).back(), Frame(56, WordBytes(c.DisplayHigh)));
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {0}));
  EXPECT_EQ(Main().CurrentFormat, c.Format);
}

// "327.67" with two decimals becomes 32767, the largest 16-bit value, and "-32768" without
// decimals is the smallest. The comma row shows that both decimal marks are read, and "1e2" that
// exponents are.
INSTANTIATE_TEST_SUITE_P(
    Entries, RangeDialogTest,
    ::testing::Values(
        RangeCase{"OneDecimal", 1, {"18.52", "390.48", "-0.5", "85.0"}, 18.52f, 390.48f, -5, 850},
        RangeCase{"TwoDecimals", 2, {"0", "20", "12.34", "327.67"}, 0.0f, 20.0f, 1234, 32767},
        RangeCase{"DecimalComma", 1, {"12,5", "1e2", "-0,5", "85,0"}, 12.5f, 100.0f, -5, 850},
        RangeCase{"NonFiniteTexts", 0, {"-Inf", "Nan", "-32768", "0"}, -INFINITY, NAN, -32768, 0}),
    [](const auto& info) { return info.param.Name; });

TEST_F(DialogTest, RangeDialogShowsTheConvertersRange) {
  ConverterState state = sim::DefaultState();
  state.LinDegree = 0;
  state.DisplayFormat = 1;
  state.MeasureLow = 4.0f;
  state.MeasureHigh = 20.125f;
  state.DisplayLow = -5;
  state.DisplayHigh = 1000;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  std::vector<std::string> shown;
  OpenWith(0, {[&](HWND d) {
             for (int i = 0; i < 4; ++i) shown.push_back(Text(Item(d, 101 + i)));
             InjectPress(VK_ESCAPE);
           }});
  // The measured values are shown with two decimals, so 20.125 becomes 20.13. The displayed ones
  // use the format's single decimal, so -5 becomes -0.5 and 1000 becomes 100.0.
  EXPECT_EQ(shown, (std::vector<std::string>{"4.00", "20.13", "-0.5", "100.0"}));
}

TEST_F(DialogTest, RangeDialogLeavesAnEditEmptyWhenItsReadFails) {
  ConverterState state = sim::DefaultState();
  state.LinDegree = 0;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // Set after connecting, so the connection's own reads succeed and only the dialog meets the
  // fault.
  Sim().SetFault(50, sim::Fault{sim::FaultKind::NoAnswer, {}});
  std::vector<std::string> shown;
  OpenWith(0, {[&](HWND d) {
             for (int i = 0; i < 4; ++i) shown.push_back(Text(Item(d, 101 + i)));
             InjectPress(VK_ESCAPE);
           }});
  // Stops the test if the step never ran, because the lines below index into shown.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_FALSE(shown[0].empty());
  EXPECT_TRUE(shown[1].empty());
  EXPECT_FALSE(shown[2].empty());
}

// ---- the temperature dialog ----

ConverterState Resistance(uint8_t degree) {
  // Wiring 2 is the one the input range cases below treat as a 400-ohm input. The coefficient
  // table stays the default one, and the degree tests rely on its being non-zero.
  ConverterState state = sim::DefaultState();
  state.InputWiring = 2;
  state.LinDegree = degree;
  return state;
}

TEST_F(DialogTest, TemperatureDialogWithoutLinearizationShowsTheModelsLimits) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(0)));
  std::vector<std::string> shown;
  OpenWith(1, {[&](HWND d) {
             for (int id = 101; id <= 104; ++id) shown.push_back(Text(Item(d, id)));
             InjectPress(VK_ESCAPE);
           }});
  // The degree sign's literal is closed before the C, because a hex escape takes in every hex
  // digit that follows and C is one.
  EXPECT_EQ(shown, (std::vector<std::string>{"Pt 100 (3850)",
                                             "-200 a\x9E 850 \xB0"
                                             "C",
                                             "-200", "850"}));
  // With degree 0 there is no linearized range to convert back, so the dialog stops after this one
  // read and shows the model's limits.
  EXPECT_EQ(Codes(), (std::vector<int>{51}));
}

TEST_F(DialogTest, TemperatureDialogConvertsTheConvertersRangeWithItsOwnTable) {
  SensorCatalogue catalogue;
  // The catalogue is indexed like the sensor box: item 1 is "Pt 100 (3850)" in both.
  const SensorModel* pt100 = catalogue.At(1);
  ConverterState state = Resistance(5);
  // The ohms come from the model's own formula at -50 and 100 degrees, so a correct conversion
  // back must give exactly those whole numbers.
  state.MeasureLow = pt100->ResistanceAt(-50.0f);
  state.MeasureHigh = pt100->ResistanceAt(100.0f);
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  std::vector<std::string> shown;
  // The converter carries the Pt 100 table; the dialog is opened for Pt 1000 and still converts
  // the range with the converter's table.
  OpenWith(4, {[&](HWND d) {
             shown = {Text(Item(d, 103)), Text(Item(d, 104))};
             InjectPress(VK_ESCAPE);
           }});
  EXPECT_EQ(shown, (std::vector<std::string>{"-50", "100"}));
  EXPECT_EQ(Codes(), (std::vector<int>{51, 52, 49, 50}));
}

// The read that fails, and the reads expected up to and including it.
struct FailedReadCase {
  const char* Name;
  friend void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.Name; }
  int FailingCode;
  std::vector<int> Reads;
};

class TemperatureFailedReadTest : public DialogTest,
                                  public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(TemperatureFailedReadTest, ShowsTheModelsLimitsWhenAConverterValueIsMissing) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(5)));
  // Left without a count, unlike the single faults further down, and set only once the console is
  // connected.
  Sim().SetFault(GetParam().FailingCode, sim::Fault{sim::FaultKind::NoAnswer, {}});
  std::vector<std::string> shown;
  OpenWith(1, {[&](HWND d) {
             shown = {Text(Item(d, 103)), Text(Item(d, 104))};
             InjectPress(VK_ESCAPE);
           }});
  // Even if just one value is missing, both limits fall back to the model's, so a half-converted
  // range is never shown.
  EXPECT_EQ(shown, (std::vector<std::string>{"-200", "850"}));
  EXPECT_EQ(Codes(), GetParam().Reads);
}

// Each list ends with the failing code: once a read fails, the dialog asks for nothing more.
INSTANTIATE_TEST_SUITE_P(Reads, TemperatureFailedReadTest,
                         ::testing::Values(FailedReadCase{"Degree", 51, {51}},
                                           FailedReadCase{"Table", 52, {51, 52}},
                                           FailedReadCase{"MeasureLow", 49, {51, 52, 49}},
                                           FailedReadCase{"MeasureHigh", 50, {51, 52, 49, 50}}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(DialogTest, TemperatureOkSendsResistancesTableAndDegreeInOrder) {
  SensorCatalogue catalogue;
  const SensorModel* pt100 = catalogue.At(1);
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(0)));
  OpenWith(1, {[](HWND d) {
                 InjectTyping(Item(d, 103), "0");
                 InjectTyping(Item(d, 104), "100");
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  // The leading 51 is the read at opening; the four writes follow, with the degree after the table
  // it applies to.
  EXPECT_EQ(Codes(), (std::vector<int>{51, 49, 50, 52, 51}));
  // A Pt 100 has 100 ohms at 0 degrees, so this end can be written as a plain number.
  EXPECT_EQ(FramesOf(49).back(), Frame(49, FloatBytes(100.0f)));
  EXPECT_EQ(FramesOf(50).back(), Frame(50, FloatBytes(pt100->ResistanceAt(100.0f))));
  EXPECT_EQ(FramesOf(52).back(), Frame(52, TableBytes(*pt100->Coefficients)));
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {5}));
  // Checks the simulator's state besides the log, to show that the write was accepted and not only
  // received.
  EXPECT_EQ(Sim().StateCopy().LinDegree, 5);
}

TEST_F(DialogTest, TemperatureOkAcceptsExactlyTheModelsLimits) {
  SensorCatalogue catalogue;
  const SensorModel* ni = catalogue.At(2);  // "Ni 100 (5000)", -60 .. 250, degree 4
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(0)));
  // Nothing is typed. With degree 0 the edits open at the model's limits, so OK alone submits -60
  // and 250, and both ends must count as inside.
  OpenWith(2, {[](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  EXPECT_EQ(Writes(), (std::vector<int>{49, 50, 52, 51}));
  EXPECT_EQ(FramesOf(49).back(), Frame(49, FloatBytes(ni->ResistanceAt(-60.0f))));
  EXPECT_EQ(FramesOf(50).back(), Frame(50, FloatBytes(ni->ResistanceAt(250.0f))));
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {4}));
}

struct BadRangeCase {
  const char* Name;
  friend void PrintTo(const BadRangeCase& c, std::ostream* os) { *os << c.Name; }
  std::string Min, Max;
};

class TemperatureRangeTest : public DialogTest,
                             public ::testing::WithParamInterface<BadRangeCase> {};

// The hook hands each step the window that is up at that moment: the dialog for typing and OK,
// then the message box, then the dialog again once Return has closed the box.
TEST_P(TemperatureRangeTest, OutOfRangeShowsTheMessageSendsNothingAndStaysOpen) {
  const BadRangeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(0)));
  std::string caption;
  bool textShown = false;
  std::vector<std::string> kept;
  OpenWith(1, {[&](HWND d) {
                 InjectTyping(Item(d, 103), c.Min);
                 InjectTyping(Item(d, 104), c.Max);
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); },
               [&](HWND box) {
                 caption = Text(box);
                 textShown = FindChildWithText(box, OutOfRange) != nullptr;
                 InjectPress(VK_RETURN);
               },
               [&](HWND d) {
                 kept = {Text(d), Text(Item(d, 103)), Text(Item(d, 104))};
                 InjectPress(VK_ESCAPE);
               }});
  // The message box carries the model's name as its caption, while the dialog itself is still
  // called "Teplota".
  EXPECT_EQ(caption, "Pt 100 (3850)");
  EXPECT_TRUE(textShown);
  // The refused texts must remain as typed and not be replaced by the limits.
  EXPECT_EQ(kept, (std::vector<std::string>{"Teplota", c.Min, c.Max}));
  EXPECT_TRUE(Writes().empty());
}

// The model spans -200 to 850, so -201 and 851 are each one degree outside. Equal ends are refused
// as well as reversed ones.
INSTANTIATE_TEST_SUITE_P(Ranges, TemperatureRangeTest,
                         ::testing::Values(BadRangeCase{"ZeroWidth", "100", "100"},
                                           BadRangeCase{"Reversed", "100", "0"},
                                           BadRangeCase{"BelowTheModel", "-201", "100"},
                                           BadRangeCase{"AboveTheModel", "0", "851"}),
                         [](const auto& info) { return info.param.Name; });

// A range within the model's limits whose resistances the converter's input cannot measure
// (a Pt 1000 on a 400-ohm input) is refused with the ohms and the input named; the same range on
// a 4000-ohm input goes.
struct InputRangeCase {
  const char* Name;
  friend void PrintTo(const InputRangeCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Wiring;
  int SensorIndex;
  int32_t Min, Max;
  bool Refused;
};

class TemperatureInputRangeTest : public DialogTest,
                                  public ::testing::WithParamInterface<InputRangeCase> {};

TEST_P(TemperatureInputRangeTest, ResistancesTheInputCannotMeasureAreRefused) {
  const InputRangeCase& c = GetParam();
  SensorCatalogue catalogue;
  const SensorModel* model = catalogue.At(c.SensorIndex);
  ConverterState state = Resistance(0);
  state.InputWiring = c.Wiring;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // The message is rebuilt from the model's own resistances, rounded to two decimals, and from the
  // name of the input, so the whole text must match.
  const std::string expected = "Odpory " + FixedText(2, model->ResistanceAt(c.Min)) +
                               " až "_cp1250 + FixedText(2, model->ResistanceAt(c.Max)) +
                               " Ohm jsou mimo rozsah vstupu " + InputWiringName(c.Wiring) + "!";
  std::string caption;
  bool told = false;
  // An accepted range needs just these two steps, because OK closes the dialog. If a message box
  // appeared after all, WithModal would find a window open after the last step and fail the test.
  std::vector<std::function<void(HWND)>> steps = {
      [&](HWND d) {
        InjectTyping(Item(d, 103), std::to_string(c.Min));
        InjectTyping(Item(d, 104), std::to_string(c.Max));
      },
      [](HWND d) { InjectClick(d, Item(d, IDOK)); }};
  if (c.Refused) {
    steps.push_back([&](HWND box) {
      caption = Text(box);
      told = FindChildWithText(box, expected) != nullptr;
      InjectPress(VK_RETURN);
    });
    // Return closed only the message box, so the dialog is still there and has to be cancelled.
    steps.push_back([](HWND) { InjectPress(VK_ESCAPE); });
  }
  OpenWith(c.SensorIndex, steps);
  if (c.Refused) {
    EXPECT_EQ(caption, model->ModelName);
    EXPECT_TRUE(told) << "no message " << expected;
    EXPECT_TRUE(Writes().empty());
  } else {
    EXPECT_EQ(Writes(), (std::vector<int>{49, 50, 52, 51}));
  }
}

// A Pt 1000 already has 1000 ohms at 0 degrees, so 0 to 100 is too much for 400 ohms. A Pt 100
// reaches about 390.48 ohms at 850 degrees and just fits. Wirings 0 and 2 stand for the 400-ohm
// input, 1 and 3 for the 4000-ohm one.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TemperatureInputRangeTest,
    ::testing::Values(InputRangeCase{"Pt1000On400Ohms", 2, 4, -200, 850, true},
                      InputRangeCase{"Pt1000UpperEndOn400Ohms", 0, 4, 0, 100, true},
                      InputRangeCase{"Pt1000On4000Ohms", 3, 4, -200, 850, false},
                      InputRangeCase{"Pt100WholeRangeOn400Ohms", 2, 1, -200, 850, false},
                      InputRangeCase{"Ni1000On4000Ohms", 1, 5, -60, 250, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogTest, ResetRestoresOneLimitInItsOwnEditAndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(0)));
  std::vector<std::string> afterMin;
  std::vector<std::string> afterMax;
  OpenWith(1, {[](HWND d) {
                 InjectTyping(Item(d, 103), "5");
                 InjectTyping(Item(d, 104), "6");
               },
               [](HWND d) { InjectClick(d, Item(d, 105)); },
               [&](HWND d) {
                 afterMin = {Text(Item(d, 103)), Text(Item(d, 104))};
                 InjectClick(d, Item(d, 106));
               },
               [&](HWND d) {
                 afterMax = {Text(Item(d, 103)), Text(Item(d, 104))};
                 InjectPress(VK_ESCAPE);
               }});
  // The 6 must survive the first reset, which shows that the button touches only its own edit.
  EXPECT_EQ(afterMin, (std::vector<std::string>{"-200", "6"}));
  EXPECT_EQ(afterMax, (std::vector<std::string>{"-200", "850"}));
  EXPECT_EQ(Codes(), (std::vector<int>{51}));
}

// ---- the user linearization dialog ----

struct DegreeCase {
  // A degree and table held by the converter, and the degree the dialog must preselect.
  const char* Name;
  friend void PrintTo(const DegreeCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Degree;
  bool PtTable;  // else all zeros
  std::string Selected;
  // The default lets the rows that need no such coefficient leave the field out.
  int NotANumberAt = -1;  // a coefficient made not-a-number; -1 for none
};

class UserDegreeTest : public DialogTest, public ::testing::WithParamInterface<DegreeCase> {};

TEST_P(UserDegreeTest, DegreeBoxShowsTheConvertersOrTheSuggestedDegree) {
  const DegreeCase& c = GetParam();
  ConverterState state = Resistance(c.Degree);
  if (!c.PtTable) state.LinTable = LinearizationTable{};
  // Placed after the table may have been zeroed, so this coefficient can be the only non-zero one.
  if (c.NotANumberAt >= 0) state.LinTable.K[c.NotANumberAt] = std::bit_cast<float>(0x7FC00000u);
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // Stays as it is when CB_GETCURSEL reports no selection, which is what the row for degree 12
  // expects.
  std::string selected = "(none)";
  LRESULT count = 0;
  OpenWith(7, {[&](HWND d) {
             HWND box = Item(d, 103);
             count = SendMessageA(box, CB_GETCOUNT, 0, 0);
             const LRESULT index = SendMessageA(box, CB_GETCURSEL, 0, 0);
             if (index >= 0) {
               char buffer[8] = {};
               SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(buffer));
               selected = buffer;
             }
             InjectPress(VK_ESCAPE);
           }});
  // The degrees offered are 1 to 9, so the item index is the degree minus one.
  EXPECT_EQ(count, 9);
  EXPECT_EQ(selected, c.Selected);
}

// A valid degree from the converter is taken as it is. For degree 0 the suggestion is the index of
// the highest non-zero coefficient, 5 for the Pt table, or 1 when all are zero. Not-a-number is
// unequal to zero, so at K[7] it gives 7.
INSTANTIATE_TEST_SUITE_P(
    Degrees, UserDegreeTest,
    ::testing::Values(DegreeCase{"ZeroWithPtTableSuggestsFive", 0, true, "5"},
                      DegreeCase{"ZeroWithZeroTableSuggestsOne", 0, false, "1"},
                      DegreeCase{"ConvertersDegreeWins", 3, true, "3"},
                      DegreeCase{"DegreeAboveNineSelectsNothing", 12, true, "(none)"},
                      DegreeCase{"NotANumberCountsAsNonZero", 0, false, "7", 7}),
    [](const auto& info) { return info.param.Name; });

TEST_F(DialogTest, UserDialogShowsTheTableAndOkUploadsItAsShown) {
  ConverterState state = Resistance(3);
  // An upload that rebuilt this value from the shown text "Nan" would lose its sign and payload,
  // and the frame comparison below would fail.
  state.LinTable.K[6] = std::bit_cast<float>(0xFFC01234u);  // a NaN of sign and payload its own
  state.LinTable.K[7] = 1.5f;
  state.LinTable.K[8] = -INFINITY;
  state.LinTable.K[9] = std::bit_cast<float>(0x7FC00000u);
  state.MeasureLow = 80.123f;  // shown to two decimals
  state.MeasureHigh = 1e32f;  // its fixed-point text would pass 31 characters
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  std::string k7;
  std::string low;
  std::vector<std::string> shown;
  OpenWith(7, {[&](HWND d) {
                 // Coefficient k of the table is shown in item 104 + k, so K[7] is item 111.
                 k7 = Text(Item(d, 104 + 7));
                 low = Text(Item(d, 101));
                 shown = {Text(Item(d, 102)), Text(Item(d, 104 + 8)), Text(Item(d, 104 + 9))};
                 InjectTyping(Item(d, 104 + 1), "2,5");  // a decimal comma
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  // The leading space keeps the place of a minus sign.
  EXPECT_EQ(k7, " 1.500000000E+00");
  EXPECT_EQ(low, "80.12");
  EXPECT_EQ(shown, (std::vector<std::string>{" 1.000000033E+32", "-Inf", "Nan"}));
  EXPECT_EQ(Writes(), (std::vector<int>{49, 50, 52, 51}));
  // The dialog reads and writes in the same order, so the sequence simply appears twice.
  EXPECT_EQ(Codes(), (std::vector<int>{49, 50, 52, 51, 49, 50, 52, 51}));
  // What was shown and left alone goes back as the same float32, the non-finite ones included.
  LinearizationTable expected = state.LinTable;
  // K[1] is the one coefficient that was typed over; the others must come back bit for bit.
  expected.K[1] = 2.5f;
  EXPECT_EQ(FramesOf(52).back(), Frame(52, TableBytes(expected)));
  // The edit showed 80.12, yet 80.123 goes out: an untouched edit sends the value that was read
  // and not its rounded text.
  EXPECT_EQ(FramesOf(49).back(), Frame(49, FloatBytes(80.123f)));
  EXPECT_EQ(FramesOf(50).back(), Frame(50, FloatBytes(1e32f)));
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {3}));
}

TEST_F(DialogTest, UserDialogChoosingNineSendsDegreeNine) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(3)));
  OpenWith(7, {[](HWND d) {
                 HWND box = Item(d, 103);
                 SetFocus(box);
                 // Index 7 is degree 8 and is set without a notification; the Down key then moves
                 // to index 8, degree 9. ChooseItem is not used here because modal steps only
                 // inject input.
                 SendMessageA(box, CB_SETCURSEL, 7, 0);
                 InjectPress(VK_DOWN);
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {9}));
}

TEST_F(DialogTest, UserDialogWithoutTableHasNoDegreesAndUploadsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(Resistance(3)));
  // The final 1 limits the fault to the read at opening. Later requests would be answered, so the
  // absence of writes is the dialog's own doing.
  Sim().SetFault(52,
                 sim::Fault{
                     sim::FaultKind::NoAnswer,
                     {},
                 },
                 1);
  // Starts at -1, and k0 at "?", so a step that never ran cannot pass for an empty dialog.
  LRESULT count = -1;
  std::string k0 = "?";
  bool told = false;
  OpenWith(7, {[&](HWND d) {
                 count = SendMessageA(Item(d, 103), CB_GETCOUNT, 0, 0);
                 k0 = Text(Item(d, 104));
               },
               [](HWND d) { InjectClick(d, Item(d, IDOK)); },
               [&](HWND box) {
                 told = FindChildWithText(box, "Vyberte stupeň polynomu n!"_cp1250) != nullptr;
                 InjectPress(VK_RETURN);
               },
               [](HWND) { InjectPress(VK_ESCAPE); }});
  EXPECT_EQ(count, 0);
  EXPECT_EQ(k0, "");
  // Without the table no degree is offered, so OK ends at the request to choose one.
  EXPECT_TRUE(told);
  EXPECT_TRUE(Writes().empty()) << "no zero table, no degree 0";
}

// ---- entries a dialog refuses ----

struct RefusedEntryCase {
  // One entry the dialog must refuse, and the message it must give.
  const char* Name;
  friend void PrintTo(const RefusedEntryCase& c, std::ostream* os) { *os << c.Name; }
  int SensorIndex;  // 0 the range dialog, 1 "Pt 100 (3850)", 7 the user linearization
  uint8_t Format;
  int FailingRead;  // a read that fails at opening, or 0
  // Pairs of item id and text. The list is empty in the rows where a failed read leaves the value
  // missing.
  std::vector<std::pair<int, std::string>> Typed;
  int Wrong;  // the item the message names
  std::string Message;
};

// The same id is an edit in the temperature dialog, so the check that uses it looks at the sensor
// index too.
constexpr int DegreeBoxId = 103;  // of the user linearization dialog

class RefusedEntryTest : public DialogTest,
                         public ::testing::WithParamInterface<RefusedEntryCase> {};

// The dialog says which value is wrong, stays open with the user's entries and the focus on that
// field (its text selected), and sends nothing.
TEST_P(RefusedEntryTest, TellsWhichValueKeepsTheEntriesAndSendsNothing) {
  const RefusedEntryCase& c = GetParam();
  ConverterState state = Resistance(3);
  state.DisplayFormat = c.Format;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  if (c.FailingRead != 0)
    Sim().SetFault(c.FailingRead, sim::Fault{sim::FaultKind::NoAnswer, {}}, 1);
  bool named = false;
  HWND owner = nullptr;
  HWND dialog = nullptr;
  std::string caption;
  std::string dialogCaption;
  HWND focus = nullptr;
  HWND wrong = nullptr;
  // Set to 99 so that a selection that was never read cannot pass as 0.
  DWORD start = 99;
  DWORD end = 99;
  std::vector<std::string> kept;
  std::string wrongText;
  OpenWith(c.SensorIndex, {[&](HWND d) {
                             dialog = d;
                             dialogCaption = Text(d);
                             for (const auto& [id, text] : c.Typed) InjectTyping(Item(d, id), text);
                           },
                           [](HWND d) { InjectClick(d, Item(d, IDOK)); },
                           [&](HWND box) {
                             named = FindChildWithText(box, c.Message) != nullptr;
                             // The box must belong to the dialog and not to the main window.
                             owner = GetWindow(box, GW_OWNER);
                             caption = Text(box);
                             InjectPress(VK_RETURN);
                           },
                           [&](HWND d) {
                             // Read only after the message box has closed, when the focus is back
                             // in the dialog.
                             focus = GetFocus();
                             wrong = Item(d, c.Wrong);
                             SendMessageA(Item(d, c.Wrong), EM_GETSEL,
                                          reinterpret_cast<WPARAM>(&start),
                                          reinterpret_cast<LPARAM>(&end));
                             wrongText = Text(Item(d, c.Wrong));
                             for (const auto& typed : c.Typed)
                               kept.push_back(Text(Item(d, typed.first)));
                             InjectPress(VK_ESCAPE);
                           }});
  EXPECT_TRUE(named) << "no message " << c.Message;
  EXPECT_EQ(owner, dialog);
  EXPECT_EQ(caption, dialogCaption);
  // Without this, the owner comparison above would also hold with both handles null. The next line
  // does the same for the focus.
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(wrong, nullptr);
  EXPECT_EQ(focus, wrong) << "the focus on the wrong value";
  // An edit's text is selected; the user dialog's degree list has none.
  if (!(c.SensorIndex == 7 && c.Wrong == DegreeBoxId)) {
    EXPECT_EQ(start, 0u);
    // For an entry that is empty, start and end are both 0, which counts as everything selected.
    EXPECT_EQ(end, wrongText.size());
  }
  // at() throws if the last step never filled kept, where plain indexing would read past the end.
  for (std::size_t i = 0; i < c.Typed.size(); ++i) EXPECT_EQ(kept.at(i), c.Typed[i].second);
  EXPECT_TRUE(Writes().empty());
}

// The literal is split because the e of "en" is a hex digit and would be read as part of the F8
// escape.
const std::string MeasureMin =
    "M\xEC\xF8"
    "en\xED Min";

// Some rows sit just past a limit: "327.68" with two decimals would be 32768, one above the 16-bit
// maximum, and "1e39" exceeds the largest float. Item 107 is 104 + 3, hence k[3] in its message.
// The two unread rows type nothing, because the failed read of 50 or 51 already leaves the value
// missing.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(
        RefusedEntryCase{"RangeEmpty", 0, 1, 0, {{101, ""}}, 101, MeasureMin + Missing},
        RefusedEntryCase{"RangeNotANumber",
                         0,
                         1,
                         0,
                         {{102, "12.5.1"}},
                         102,
                         "M\xEC\xF8"
                         "en\xED Max" +
                             NotANumber},
        RefusedEntryCase{"RangeUnreadAtOpening",
                         0,
                         1,
                         50,
                         {},
                         102,
                         "M\xEC\xF8"
                         "en\xED Max" +
                             Missing},
        RefusedEntryCase{"RangeDisplayBeyondSixteenBits",
                         0,
                         2,
                         0,
                         {{104, "327.68"}},
                         104,
                         "Zobrazen\xED Max" + OutsideOf("-327.68", "327.67")},
        RefusedEntryCase{"RangeMeasureBeyondFloat",
                         0,
                         1,
                         0,
                         {{101, "1e39"}},
                         101,
                         MeasureMin + OutsideOf("-3.402823466E+38", "3.402823466E+38")},
        RefusedEntryCase{
            "TemperatureEmpty", 1, 1, 0, {{103, ""}, {104, "100"}}, 103, "Teplota Min" + Missing},
        RefusedEntryCase{"TemperatureNotAWholeNumber",
                         1,
                         1,
                         0,
                         {{103, "0"}, {104, "12.5"}},
                         104,
                         "Teplota Max" + NotAWholeNumber},
        RefusedEntryCase{"UserCoefficientNotANumber",
                         7,
                         1,
                         0,
                         {{107, "x"}},
                         107,
                         "Koeficient k[3]" + NotANumber},
        RefusedEntryCase{"UserRangeEmpty", 7, 1, 0, {{101, ""}}, 101, "Min odpor" + Missing},
        RefusedEntryCase{
            "UserDegreeUnreadAtOpening", 7, 1, 51, {}, 103, "Vyberte stupeň polynomu n!"_cp1250}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace consoletest
