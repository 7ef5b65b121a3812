// What the window shows and writes after an exchange failed: a display format whose reply came
// late is the converter's format, an unknown format lets no value that depends on it through, a
// read-all step that failed leaves no old value behind, and every write tells its outcome.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;
using sim::FaultKind;

// The bar's texts after the port's label (Windows-1250).
const std::string WrittenPrefix = ": zaps\xE1no: ";
const std::string Refused =
    ": p\xF8"
    "evodn\xEDk z\xE1pis odm\xEDtl: ";
const std::string Unconfirmed =
    ": p\xF8"
    "evodn\xEDk z\xE1pis nepotvrdil: ";
const std::string FormatUnknown = "form\xE1t zobrazen\xED nen\xED zn\xE1m";
const std::string FormatUnknownMessage =
    "Form\xE1t zobrazen\xED p\xF8"
    "evodn\xEDku nen\xED zn\xE1m, hodnotu nelze p\xF8"
    "ev\xE9st. Vyberte form\xE1t znovu.";

class AfterFailureTest : public ConsoleTest {
 protected:
  std::string Status() { return Main().Status->Text(); }
  bool StatusEndsWith(const std::string& tail) {
    const std::string text = Status();
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
  void ChooseFormat(int format) {
    SetFocus(Main().FormatBox->Handle);
    SendMessageA(Main().FormatBox->Handle, CB_SETCURSEL, static_cast<WPARAM>(format - 1), 0);
    platform::PressKey(VK_DOWN);
  }
  // Relay 1's on value typed and written; the counts sent, or -1 when nothing was sent.
  int WriteRelay1OnValue(const std::string& text) {
    ClearLog();
    TypeInto(Main().Relay1OnValueEdit->Handle, text);
    Click(GetDlgItem(MainHandle(), Relay1WriteId));
    // A write carries the 9-byte record; a read of the relay carries nothing.
    for (const auto& frame : FramesOf(53)) {
      const auto data = DataOf(frame);
      if (data.size() == 9) return static_cast<int16_t>(data[0] | (data[1] << 8));
    }
    return -1;
  }
};

// The converter takes format 2 but its reply comes after the time-out: the console reads the
// format back and works in it, so 10.0 goes out as 1000 counts, not 100.
TEST_F(AfterFailureTest, AFormatWhoseReplyCameLateIsTheConvertersFormat) {
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = 1;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  Sim().SetFault(58, sim::Fault{FaultKind::TakenLate, 300}, 1);
  ChooseFormat(2);
  ASSERT_EQ(Sim().StateCopy().DisplayFormat, 2) << "the converter took the format";
  EXPECT_EQ(Main().FormatBox->GetSelIndex(), 2);
  EXPECT_EQ(Main().CurrentFormat, 2);
  EXPECT_TRUE(StatusEndsWith(WrittenPrefix + "Form\xE1t")) << Status();
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "5.00") << "relay 1 read again in format 2";
  EXPECT_EQ(WriteRelay1OnValue("10.0"), 1000);
  EXPECT_EQ(Sim().StateCopy().Relay1.OnValue, 1000);
}

// The format write and its read-back both get no answer: the format is unknown, the box shows
// none, and a relay write, the memory and the display range are refused with the reason until
// the converter tells its format again.
TEST_F(AfterFailureTest, AnUnknownFormatLetsNoValueThatDependsOnItThrough) {
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = 1;
  state.LinDegree = 0;  // "Bez linearizace": the "..." button opens the range dialog
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  Sim().SetFault(58, sim::Fault{FaultKind::TakenLate, 0}, 1);
  Sim().SetFault(58, sim::Fault{FaultKind::NoAnswer, {}});
  ChooseFormat(2);
  EXPECT_LT(Main().FormatBox->GetSelIndex(), 0);
  EXPECT_NE(Status().find(FormatUnknown), std::string::npos) << Status();

  struct Action {
    const char* Name;
    HWND Control;
  };
  const Action actions[] = {{"relay 1 Z\xE1pis", GetDlgItem(MainHandle(), Relay1WriteId)},
                            {"Na\xE8\xEDst", GetDlgItem(MainHandle(), ReadMemoryButtonId)},
                            {"Nulovat", GetDlgItem(MainHandle(), ResetMemoryButtonId)},
                            {"...", GetDlgItem(MainHandle(), RangeButtonId)}};
  for (const Action& action : actions) {
    ClearLog();
    std::string message;
    WithModal([&] { Click(action.Control); },
              {[&](HWND box) {
                message = Text(FindChildWithText(box, FormatUnknownMessage));
                InjectPress(VK_RETURN);
              }});
    EXPECT_EQ(message, FormatUnknownMessage) << action.Name;
    EXPECT_EQ(Codes(), std::vector<int>{58}) << action.Name << ": only the format is asked";
  }

  // The converter answers again: it holds format 2, the values are read again in it, and only
  // then a value is written.
  Sim().ClearFaults();
  EXPECT_EQ(WriteRelay1OnValue("10.0"), -1) << "written before the user saw the values in format 2";
  EXPECT_EQ(Main().FormatBox->GetSelIndex(), 2);
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "5.00");
  EXPECT_EQ(WriteRelay1OnValue("10.0"), 1000);
}

// A converter read after another: each read-all step that gets no answer empties its field
// rather than leave the first converter's value, and every later step still runs.
TEST_F(AfterFailureTest, AReadAllStepWithoutAnswerLeavesNoOldValue) {
  ConverterState first = sim::DefaultState();
  first.Filter = 5;
  first.Input1.FixedWord = Bits(101.25f);
  first.Input2.FixedWord = Bits(202.5f);
  first.Value1Word = Bits(303.0f);
  first.Value2Word = Bits(44.0f);
  ASSERT_NO_FATAL_FAILURE(StartConnected(first));
  ASSERT_EQ(Text(Main().Value1Field->Handle), "30.300");

  ConverterState second = first;
  second.Filter = 9;
  second.Input2.FixedWord = Bits(212.5f);
  second.Value1Word = Bits(313.0f);
  second.Value2Word = Bits(54.0f);
  second.Relay2 = {1200, 1150, 3, 3, 0};
  Sim().WithState([&](ConverterState& s) { s = second; });
  Sim().SetFault(57, sim::Fault{FaultKind::NoAnswer, {}}, 1);
  Sim().SetFault(36, sim::Fault{FaultKind::NoAnswer, {}}, 1);
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_LT(Main().FilterBox->GetSelIndex(), 0) << "the filter is the first converter's";
  EXPECT_EQ(Text(Main().Input1Field->Handle), "");
  EXPECT_EQ(Text(Main().Input2Field->Handle), "212.50");
  EXPECT_EQ(Text(Main().Value1Field->Handle), "31.300");
  EXPECT_EQ(Text(Main().Value2Field->Handle), "5.400");
  EXPECT_EQ(Text(Main().Relay2OnValueEdit->Handle), "120.0");
  const std::vector<int> codes = Codes();
  // Every step after the silent one runs; the reply after the silence is proved by an
  // identification before it is taken.
  ASSERT_GE(codes.size(), 7u);
  EXPECT_EQ(std::vector<int>(codes.end() - 7, codes.end()),
            (std::vector<int>{36, 37, 33, 38, 39, 53, 54}));
}

// Each write tells its outcome on the bar: written, refused by the converter, or not
// confirmed (no answer: the converter may have taken it or not).
TEST_F(AfterFailureTest, EveryWriteTellsItsOutcome) {
  struct Row {
    const char* Name;
    std::optional<FaultKind> Fault;
    int Code;
    std::function<void()> Act;
    std::string Expected;  // the bar's text after the port's label
  };
  const auto filter = [this] { ChooseItem(Main().FilterBox, 7); };
  const auto relay = [this] { Click(GetDlgItem(MainHandle(), Relay1WriteId)); };
  const auto lock = [this] { Click(Main().ParametersCheck->Handle); };
  const auto mode = [this] { ChooseItem(Main().DisplayModeBox, 0); };
  const auto reset = [this] { Click(GetDlgItem(MainHandle(), ResetMemoryButtonId)); };
  const Row rows[] = {
      {"filter written", std::nullopt, 57, filter, WrittenPrefix + "Filtr"},
      {"filter refused", FaultKind::Negative, 57, filter, Refused + "Filtr"},
      {"filter unanswered", FaultKind::NoAnswer, 57, filter, Unconfirmed + "Filtr"},
      {"relay written", std::nullopt, 53, relay, WrittenPrefix + "Rel\xE9 1"},
      {"relay refused", FaultKind::Negative, 53, relay, Refused + "Rel\xE9 1"},
      {"lock written", std::nullopt, 61, lock, WrittenPrefix + "Parametry"},
      {"display mode refused", FaultKind::Negative, 60, mode,
       Refused + "Re\x9Eim zobrazen\xED"},
      {"memory reset", std::nullopt, 41, reset, ": pam\xEC\x9D vynulov\xE1na"},
  };
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  for (const Row& row : rows) {
    Sim().ClearFaults();
    if (row.Fault) Sim().SetFault(row.Code, sim::Fault{*row.Fault, {}}, 1);
    Main().ShowStatus("-");
    row.Act();
    EXPECT_TRUE(StatusEndsWith(row.Expected)) << row.Name << ": " << Status();
  }
}

}  // namespace
}  // namespace consoletest
