// Choosing a port: the requests of the connect and read-all sequence for each kind of wiring,
// converters of another family, a port where nothing answers, the fields the replies fill, and
// the sensor choice and mode boxes that follow the wiring.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "conversions/SensorModel.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "link/PortComboBox.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;

// A negative index means no selection and becomes "(none)", so that the sensor cases can expect it
// like any other text. The buffer starts as zeros: if GetString writes nothing, the result is an
// empty string.
std::string SelectedText(ComboBox* box) {
  const LRESULT index = box->GetSelIndex();
  if (index < 0) return "(none)";
  char buffer[64] = {};
  box->GetString(buffer, static_cast<int>(index));
  return buffer;
}

// The tail every connect ends with: outputs, filter, format, access, memory, values, relays.
const std::vector<int> Tail = {46, 57, 58, 61, 41, 40, 36, 37, 38, 39, 53, 54};

// Takes the head by value and extends that copy with the twelve codes of Tail, so a head of five
// codes gives a sequence of seventeen.
std::vector<int> Sequence(std::vector<int> head) {
  head.insert(head.end(), Tail.begin(), Tail.end());
  return head;
}

// After a step that gets no answer, the reply to the request after it is taken only once the
// identification right after that reply proves it the request's own.
std::vector<int> ProvedAfter(int failing, std::vector<int> codes) {
  // The insertion goes two places after the failing code, behind the request that follows it: with
  // 45 failing, 33 34 35 45 46 57 becomes 33 34 35 45 46 33 57. The bound i + 1 < size keeps that
  // position inside the vector or at its end, and leaves a failing last code without a proof. The
  // loop stops after the first match, so one identification is added.
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
    if (codes[i] == failing) {
      codes.insert(codes.begin() + static_cast<long>(i) + 2, 33);
      break;
    }
  }
  return codes;
}

struct SequenceCase {
  const char* Name;
  // googletest prints a failing parameter through this function, found by its argument's type.
  // Without it the struct would appear as raw bytes.
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Wiring;
  uint8_t Degree;
  int FailingCode;  // a command that gets no answer; 0 for none
  std::vector<int> Expected;
};

class ConnectSequenceTest : public ConsoleTest,
                            public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ConnectSequenceTest, SendsTheRequestsOfItsWiringInOrder) {
  const SequenceCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.InputWiring = c.Wiring;
  state.LinDegree = c.Degree;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  // Set before connecting, so the command is silent from its first request. The connect still has
  // to run to its end and name the converter, as the checks below require for the failing cases
  // too.
  if (c.FailingCode != 0) Sim().SetFault(c.FailingCode, sim::Fault{sim::FaultKind::NoAnswer, {}});
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Codes(), c.Expected);
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
}

// The heads follow from three rules. The table (52) is read for a nonzero degree on wirings below
// 4, the modes (59, 60) are read from wiring 2 up, and a failed wiring read (45) drops 51, 52, 59
// and 60 together. A failed degree (51) drops the table alone. Wiring 9 is judged by the whole
// byte: its low three bits give 1, which would be a single input without 59 and 60.
INSTANTIATE_TEST_SUITE_P(
    Wirings, ConnectSequenceTest,
    ::testing::Values(
        SequenceCase{"SingleInputNoLinearization", 0, 0, 0, Sequence({33, 34, 35, 45, 51})},
        SequenceCase{"SingleInputLinearized", 1, 5, 0, Sequence({33, 34, 35, 45, 51, 52})},
        SequenceCase{"TwoResistancesNoLinearization", 2, 0, 0,
                     Sequence({33, 34, 35, 45, 51, 59, 60})},
        SequenceCase{"TwoResistancesLinearized", 3, 5, 0,
                     Sequence({33, 34, 35, 45, 51, 52, 59, 60})},
        SequenceCase{"CurrentInputsNeverReadTheTable", 4, 5, 0,
                     Sequence({33, 34, 35, 45, 51, 59, 60})},
        SequenceCase{"VoltageInputsNoLinearization", 7, 0, 0,
                     Sequence({33, 34, 35, 45, 51, 59, 60})},
        SequenceCase{"WiringCodeAboveSevenCountsAsTwoInputs", 9, 5, 0,
                     Sequence({33, 34, 35, 45, 51, 59, 60})},
        SequenceCase{"FailedInputWiringSkipsTheWiringSteps", 2, 5, 45,
                     ProvedAfter(45, Sequence({33, 34, 35, 45}))},
        SequenceCase{"FailedLinDegreeSkipsTheTable", 2, 5, 51,
                     ProvedAfter(51, Sequence({33, 34, 35, 45, 51, 59, 60}))},
        SequenceCase{"FailedLinDegreeSingleInput", 0, 5, 51,
                     ProvedAfter(51, Sequence({33, 34, 35, 45, 51}))}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.Name; });

class ConnectTest : public ConsoleTest {};

TEST_F(ConnectTest, FillsEveryFieldFromTheReplies) {
  ConverterState state = sim::DefaultState();
  // Shown as the high and the low byte in two hexadecimal digits each with a dot between: 0x0A and
  // 0x05 give "0A.05".
  state.FirmwareVersion = 0x0A05;
  state.SerialNumber = -42;
  state.InputWiring = 3;
  state.OutputConfig = 6;  // low two bits: "Relé 2"
  state.Filter = 12;
  state.DisplayFormat = 2;
  // The check box shows the opposite of the lock: a ParamLock of 1 is expected as an unchecked
  // box.
  state.ParamLock = 1;
  state.MeasureMode = 3;
  state.DisplayMode = 2;
  // With this off, the extremes are expected to be exactly the ones set below. -32768 is the
  // lowest 16-bit value, whose magnitude does not fit the same type, and with two decimals it has
  // to read "-327.68".
  state.MemoryTracks = false;
  state.MemoryMin = -32768;
  state.MemoryMax = 1234;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  MainWindow& w = Main();
  EXPECT_EQ(Text(w.ConverterField->Handle), "ZAVIX");
  EXPECT_EQ(Text(w.FirmwareField->Handle), "0A.05");
  EXPECT_EQ(Text(w.SerialNumberField->Handle), "-42");
  EXPECT_EQ(Text(w.InputsField->Handle), "2x 4000 Ohm\xF9");
  EXPECT_EQ(Text(w.OutputsField->Handle), "Rel\xE9 2");
  EXPECT_EQ(w.FilterBox->GetSelIndex(), 12);
  EXPECT_EQ(w.FormatBox->GetSelIndex(), 2);
  EXPECT_EQ(w.CurrentFormat, 2);
  EXPECT_EQ(w.ParametersCheck->GetCheck(), 0);
  EXPECT_EQ(w.MeasureModeBox->GetSelIndex(), 3);
  EXPECT_EQ(w.DisplayModeBox->GetSelIndex(), 2);
  EXPECT_TRUE(IsWindowEnabled(w.MeasureModeBox->Handle));
  EXPECT_TRUE(IsWindowEnabled(w.DisplayModeBox->Handle));
  EXPECT_EQ(Text(w.MinimumField->Handle), "-327.68");
  EXPECT_EQ(Text(w.MaximumField->Handle), "12.34");
  EXPECT_EQ(SelectedText(w.SensorTypeBox), "Pt 100 (3850)");
}

struct FormatCase {
  const char* Name;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Format;
  bool FormatReadFails;
  const char* Minimum;  // MemoryMin -5
  const char* Maximum;  // MemoryMax 850
  int FormatSelection;
};

class ConnectFormatTest : public ConsoleTest, public ::testing::WithParamInterface<FormatCase> {};

// The format is the number of decimals, and the raw counts are divided by that power of ten: 850
// reads "850", "85.0", "8.50" or "0.850", and -5 needs filling zeros to become "-0.05". Format 3
// still scales the memory although the box has no item for it. After a failed read of command 58
// both fields stay empty.
TEST_P(ConnectFormatTest, MemoryIsFormattedWithTheFormatInForce) {
  const FormatCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = c.Format;
  state.MemoryTracks = false;
  state.MemoryMin = -5;
  state.MemoryMax = 850;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  if (c.FormatReadFails) Sim().SetFault(58, sim::Fault{sim::FaultKind::Negative, {}});
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Text(Main().MinimumField->Handle), c.Minimum);
  EXPECT_EQ(Text(Main().MaximumField->Handle), c.Maximum);
  EXPECT_EQ(Main().FormatBox->GetSelIndex(), c.FormatSelection);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConnectFormatTest,
    ::testing::Values(FormatCase{"NoDecimals", 0, false, "-5", "850", 0},
                      FormatCase{"OneDecimal", 1, false, "-0.5", "85.0", 1},
                      FormatCase{"TwoDecimals", 2, false, "-0.05", "8.50", 2},
                      // Counts on an unknown scale would show a wrong value: none is shown.
                      FormatCase{"FailedReadLeavesTheFormatUnknown", 2, true, "", "", -1},
                      FormatCase{"CodeAboveTwoSelectsNothing", 3, false, "-0.005", "0.850", -1}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.Name; });

TEST_F(ConnectTest, WiringCodeAboveSevenShowsTheNameOfItsLowThreeBits) {
  ConverterState state = sim::DefaultState();
  state.InputWiring = 1;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  // The name shown for wiring 1 serves as the expectation for wiring 9, because 9 & 7 = 1. The
  // assertion that follows keeps the later comparison from passing on two empty fields.
  const std::string lowBitsName = Text(Main().InputsField->Handle);
  ASSERT_FALSE(lowBitsName.empty());
  Sim().WithState([](ConverterState& s) { s.InputWiring = 9; });
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Text(Main().InputsField->Handle), lowBitsName);
  // The whole byte decides the kind: 9 is not a single-input wiring, so the modes are live.
  EXPECT_TRUE(IsWindowEnabled(Main().MeasureModeBox->Handle));
  // One item, as for the voltage wirings in SensorChoiceTest. Wiring 1 offers eight, so the list
  // too follows the whole byte and not its low bits.
  EXPECT_EQ(Main().SensorTypeBox->GetCount(), 1);
}

TEST_F(ConnectTest, FilterAboveThirtyLeavesTheBoxWithoutSelection) {
  ConverterState state = sim::DefaultState();
  state.Filter = 31;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_LT(Main().FilterBox->GetSelIndex(), 0);
}

struct FamilyCase {
  const char* Name;
  friend void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.Name; }
  std::vector<uint8_t> Identify;
  std::string Caption;
};

class OtherFamilyTest : public ConsoleTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(OtherFamilyTest, IsRefusedWithAMessageAndThePortIsClosed) {
  const FamilyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  // A first, successful connect fills the fields, so finding them empty later proves that the
  // refusal cleared them.
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const std::string inputs = Text(Main().InputsField->Handle);
  ASSERT_FALSE(inputs.empty());
  // Copies eight bytes whatever the vector's length, so the identity in a case must have at least
  // eight, padded with zeros.
  Sim().WithState([&](ConverterState& s) { std::memcpy(s.Identify, c.Identify.data(), 8); });
  ClearLog();
  std::string caption;
  bool textShown = false;
  // The message box opens inside the connect, which does not return until the box is closed, so
  // the connect runs under WithModal and the step answers with Enter. The assertion in the lambda
  // leaves only the lambda when it fails.
  WithModal([&] { ASSERT_NO_FATAL_FAILURE(ConnectToSimulator()); }, {[&](HWND box) {
              caption = Text(box);
              // The text is in code page 1250. The literal is broken after \xF8 because a
              // hexadecimal escape takes in every hex digit that follows, and the 'e' of the next
              // letters would become part of it.
              textShown =
                  FindChildWithText(box,
                                    "P\xF8"
                                    "evodn\xEDk nen\xED kompatibiln\xED s t\xEDmto n\xE1stroj"
                                    "em.") != nullptr;
              InjectPress(VK_RETURN);
            }});
  EXPECT_EQ(caption, c.Caption);
  EXPECT_TRUE(textShown);
  EXPECT_EQ(Codes(), (std::vector<int>{33}));
  EXPECT_EQ(Text(Main().ConverterField->Handle), "");
  EXPECT_EQ(Text(Main().FirmwareField->Handle), "");
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "");
  EXPECT_EQ(Text(Main().InputsField->Handle), "") << "another family's parameters stayed";
  EXPECT_EQ(Main().Status->Text().rfind("SIMT (", 0), 0u) << Main().Status->Text();
  EXPECT_NE(Main().Status->Text().find(": p\xF8" "evodn\xEDk jin\xE9 \xF8" "ady: "),
            std::string::npos)
      << Main().Status->Text();
  // The port is closed: the memory buttons reach nothing.
  Click(GetDlgItem(MainHandle(), ReadMemoryButtonId));
  // The log still holds the single identification from the refused connect. Another code here
  // would mean that the button had reached the converter through an open port.
  EXPECT_EQ(Codes(), (std::vector<int>{33}));
}

// The name has to match as a whole: a shorter beginning of it and a longer name starting with it
// are both refused. The last case fills all eight bytes and leaves no terminating zero, so the
// caption must be bounded by the length of the field.
INSTANTIATE_TEST_SUITE_P(
    Identities, OtherFamilyTest,
    ::testing::Values(FamilyCase{"AnotherName", {'Q', 'U', 'A', 'R', 'T', 'Z', 0, 0}, "QUARTZ"},
                      FamilyCase{"OneLetterMore", {'Z', 'A', 'V', 'I', 'X', 'A', 0, 0}, "ZAVIXA"},
                      FamilyCase{"FourLettersOnly", {'Z', 'A', 'V', 'I', 0, 0, 0, 0}, "ZAVI"},
                      FamilyCase{
                          "EightCharacters", {'Z', 'A', 'V', 'I', 'X', '-', '9', '9'}, "ZAVIX-99"}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return info.param.Name; });

TEST_F(ConnectTest, ZavixFollowedByZerosInItsLastBytesConnects) {
  ConverterState state = sim::DefaultState();
  // The zero in the sixth byte ends the name, and the two bytes after it are neither compared nor
  // shown. Comparing all eight bytes with "ZAVIX" and zeros would refuse this converter.
  const uint8_t identity[8] = {'Z', 'A', 'V', 'I', 'X', 0, 'Q', 'Q'};
  std::memcpy(state.Identify, identity, 8);
  ASSERT_NO_FATAL_FAILURE(Start(state));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
  // Eight codes before the tail and twelve in it, the length of the TwoResistancesLinearized
  // sequence. The other tests that expect 20 requests count the same complete connect.
  EXPECT_EQ(Codes().size(), 20u);
}

TEST_F(ConnectTest, SilentPortEmptiesEveryFieldWithoutAMessage) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  ASSERT_NE(Text(Main().InputsField->Handle), "");
  ASSERT_NE(Text(Main().MinimumField->Handle), "");
  Sim().SetFault(33, sim::Fault{sim::FaultKind::NoAnswer, {}});
  ClearLog();
  bool boxShown = false;
  // A run of the idle hook during the connect is taken as a sign that a message box is waiting for
  // input, which a silent port must not cause.
  platform::SetIdleHook([&] {
    boxShown = true;
    return false;
  });
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  // The hook refers to boxShown on this function's stack, so it has to be removed before the
  // function returns.
  platform::SetIdleHook({});
  EXPECT_FALSE(boxShown);
  EXPECT_EQ(Codes(), (std::vector<int>{33}));
  EXPECT_EQ(Text(Main().ConverterField->Handle), "");
  EXPECT_EQ(Text(Main().FirmwareField->Handle), "");
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "");
  // The previous converter's parameters are not this port's: nothing of them stays.
  EXPECT_EQ(Text(Main().InputsField->Handle), "");
  EXPECT_EQ(Text(Main().MinimumField->Handle), "");
  // Nothing can be written to no converter.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(MainHandle(), ResetMemoryButtonId)));
  Click(GetDlgItem(MainHandle(), ResetMemoryButtonId));
  EXPECT_EQ(Codes(), (std::vector<int>{33}));
}

TEST_F(ConnectTest, LongPortNameOpensThatPortAndNotTheShorterOne) {
  // Two converters whose names differ only after the seventh character.
  sim::Simulator shorter;
  // The same options start both simulators with just the name changed. The first name is the
  // beginning of the second, so a cut or a prefix comparison would open the wrong port.
  sim::SimulatorOptions options;
  options.Name = "LONGPORT1";
  ASSERT_TRUE(shorter.Start(options)) << shorter.LastError();
  sim::Simulator longer;
  options.Name = "LONGPORT10";
  ASSERT_TRUE(longer.Start(options)) << longer.LastError();
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND list = Main().PortSelector->Handle;
  const LRESULT index = Main().PortSelector->IndexOf("LONGPORT10");
  ASSERT_GE(index, 0);
  ASSERT_NO_FATAL_FAILURE(ChooseItem(list, static_cast<int>(index)));
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
  EXPECT_EQ(longer.RequestCodes().size(), 20u);
  EXPECT_TRUE(shorter.RequestCodes().empty());
}

TEST_F(ConnectTest, EveryPortPassedWithTheArrowKeysIsConnected) {
  sim::Simulator first;
  sim::Simulator second;
  sim::SimulatorOptions options;
  options.Name = "PORTA1";
  ASSERT_TRUE(first.Start(options)) << first.LastError();
  options.Name = "PORTA2";
  // Set after the first simulator has started, so 777 belongs to PORTA2 alone and shows which
  // converter filled the field.
  options.State.SerialNumber = 777;
  ASSERT_TRUE(second.Start(options)) << second.LastError();
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND list = Main().PortSelector->Handle;
  const LRESULT index = Main().PortSelector->IndexOf("PORTA1");
  ASSERT_GE(index, 0);
  ASSERT_NO_FATAL_FAILURE(ChooseItem(list, static_cast<int>(index)));
  EXPECT_EQ(first.RequestCodes().size(), 20u);
  EXPECT_NE(Text(Main().SerialNumberField->Handle), "777");
  platform::PressKey(VK_DOWN);  // on to PORTA2, right after it in the list
  EXPECT_EQ(second.RequestCodes().size(), 20u);
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "777");
  // The first port was closed by the second open: its converter hears nothing more.
  first.ClearLog();
  Click(GetDlgItem(MainHandle(), ReadMemoryButtonId));
  EXPECT_TRUE(first.RequestCodes().empty());
  // The 20 requests of the connect and two more from the memory button, which has to reach the
  // port that is open now.
  EXPECT_EQ(second.RequestCodes().size(), 22u);
}

struct SensorCase {
  const char* Name;
  friend void PrintTo(const SensorCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Wiring;
  uint8_t Degree;
  sim::SensorKind Table;
  int ChangedCoefficient;  // -1: the catalogue table as it is
  int FailingCode;
  std::string Selected;
  int Count;
};

class SensorChoiceTest : public ConsoleTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorChoiceTest, FollowsTheWiringAndTheConvertersPolynomial) {
  const SensorCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.InputWiring = c.Wiring;
  state.LinDegree = c.Degree;
  state.LinTable = sim::SensorTable(c.Table);
  // A difference of 0.001 in a single coefficient is enough to stop the table from counting as a
  // catalogue model. The copy in the state is changed, so the simulator's own tables stay as they
  // are.
  if (c.ChangedCoefficient >= 0) state.LinTable.K[c.ChangedCoefficient] += 1e-3f;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  if (c.FailingCode != 0) Sim().SetFault(c.FailingCode, sim::Fault{sim::FaultKind::NoAnswer, {}});
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(SelectedText(Main().SensorTypeBox), c.Selected);
  EXPECT_EQ(Main().SensorTypeBox->GetCount(), c.Count);
}

const std::string Pt100 = "Pt 100 (3850)";

// A catalogue name needs the same degree and the same coefficients, including those above the
// degree: index 9 counts although the degree is 5. Degree 0 means no linearization whatever the
// table holds. When the degree (51) or the table (52) cannot be read, nothing is selected, since a
// name would be a guess. Voltage wirings offer a single item, so a nonzero degree there finds
// nothing to select.
INSTANTIATE_TEST_SUITE_P(
    Choices, SensorChoiceTest,
    ::testing::Values(
        SensorCase{"CatalogueModelByName", 2, 5, sim::SensorKind::Pt100, -1, 0, Pt100, 8},
        SensorCase{"LastCatalogueModel", 0, 5, sim::SensorKind::Ni1000_6180, -1, 0,
                   "Ni 1000 (6180)", 8},
        SensorCase{"NickelOfDegreeFour", 1, 4, sim::SensorKind::Ni100_5000, -1, 0, "Ni 100 (5000)",
                   8},
        SensorCase{"DifferingCoefficientIsUser", 2, 5, sim::SensorKind::Pt100, 2, 0,
                   UserLinearization, 8},
        SensorCase{"CoefficientAboveDegreeIsUser", 2, 5, sim::SensorKind::Pt100, 9, 0,
                   UserLinearization, 8},
        SensorCase{"OtherDegreeIsUser", 3, 4, sim::SensorKind::Pt100, -1, 0, UserLinearization, 8},
        SensorCase{"DegreeZeroIsNoLinearization", 2, 0, sim::SensorKind::Pt100, -1, 0,
                   NoLinearization, 8},
        SensorCase{"FailedDegreeSelectsNothing", 2, 5, sim::SensorKind::Pt100, -1, 51, "(none)", 8},
        SensorCase{"FailedTableSelectsNothing", 2, 5, sim::SensorKind::Pt100, -1, 52, "(none)", 8},
        SensorCase{"VoltageOffersNoLinearizationAlone", 6, 0, sim::SensorKind::Pt100, -1, 0,
                   NoLinearization, 1},
        SensorCase{"VoltageWithADegreeSelectsNothing", 5, 5, sim::SensorKind::Pt100, -1, 0,
                   "(none)", 1}),
    [](const ::testing::TestParamInfo<SensorCase>& info) { return info.param.Name; });

TEST_F(ConnectTest, SensorListNamesTheCatalogueBetweenTheTwoChoices) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  // The two fixed choices and six models make the count of 8 that SensorChoiceTest expects. The
  // comparison checks the order as well, which the selected index depends on.
  const std::vector<std::string> expected = {NoLinearization,  "Pt 100 (3850)",  "Ni 100 (5000)",
                                             "Ni 100 (6180)",  "Pt 1000 (3850)", "Ni 1000 (5000)",
                                             "Ni 1000 (6180)", UserLinearization};
  std::vector<std::string> items;
  for (int i = 0; i < Main().SensorTypeBox->GetCount(); ++i) {
    char buffer[64] = {};
    Main().SensorTypeBox->GetString(buffer, i);
    items.push_back(buffer);
  }
  EXPECT_EQ(items, expected);
}

struct ModeCase {
  const char* Name;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }
  uint8_t Wiring;
  bool ModeReadFails;
  int MeasureSelection;
  int DisplaySelection;
  bool Enabled;
};

class ModeBoxTest : public ConsoleTest, public ::testing::WithParamInterface<ModeCase> {};

// The converter holds modes 3 and 2 in all cases. A single input is nevertheless expected to show
// 1 and 1, so those values come from the program and not from the converter, whose modes are not
// requested for such wirings.
TEST_P(ModeBoxTest, FollowTheNumberOfInputs) {
  const ModeCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.InputWiring = c.Wiring;
  state.MeasureMode = 3;
  state.DisplayMode = 2;
  ASSERT_NO_FATAL_FAILURE(Start(state));
  if (c.ModeReadFails) {
    Sim().SetFault(59, sim::Fault{sim::FaultKind::Negative, {}});
    Sim().SetFault(60, sim::Fault{sim::FaultKind::Negative, {}});
  }
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Main().MeasureModeBox->GetSelIndex(), c.MeasureSelection);
  EXPECT_EQ(Main().DisplayModeBox->GetSelIndex(), c.DisplaySelection);
  EXPECT_EQ(IsWindowEnabled(Main().MeasureModeBox->Handle) != 0, c.Enabled);
  EXPECT_EQ(IsWindowEnabled(Main().DisplayModeBox->Handle) != 0, c.Enabled);
}

// Whether the boxes are enabled depends on the wiring and not on the mode reads: when both reads
// fail on wiring 3, the boxes have no selection but can still be used.
INSTANTIATE_TEST_SUITE_P(
    Wirings, ModeBoxTest,
    ::testing::Values(ModeCase{"OneSmallResistance", 0, false, 1, 1, false},
                      ModeCase{"OneLargeResistance", 1, false, 1, 1, false},
                      ModeCase{"TwoResistances", 2, false, 3, 2, true},
                      ModeCase{"TwoCurrents", 4, false, 3, 2, true},
                      ModeCase{"FailedReadsSelectNothing", 3, true, -1, -1, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.Name; });

TEST_F(ConnectTest, SingleInputAfterTwoInputsGreysTheModesAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_TRUE(IsWindowEnabled(Main().MeasureModeBox->Handle));
  // The wiring changes in the running simulator and takes effect in the window with the next
  // connect, which has to undo the enabled state and the selection left by the first.
  Sim().WithState([](ConverterState& s) { s.InputWiring = 1; });
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_FALSE(IsWindowEnabled(Main().MeasureModeBox->Handle));
  EXPECT_EQ(Main().MeasureModeBox->GetSelIndex(), 1);
}

}  // namespace
}  // namespace consoletest
