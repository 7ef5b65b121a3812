// Every fault the simulator can put on the line, on every exchange of a read-all, a live read
// and the range dialogs: no crash and no hang, the faulted field left as it was (or emptied),
// every other field right, and the next exchange clean. One ctest case per fault and exchange.
#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "conversions/NumberText.h"
#include "conversions/SensorCatalogue.h"
#include "conversions/SensorModel.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "link/PortComboBox.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;
using sim::FaultKind;
// What the window or a dialog shows: each field's name and its text (with the selection of a
// list and the state of a check box or radio button).
using Screen = std::map<std::string, std::string>;

struct FaultCase {
  const char* Name;
  FaultKind Kind;
  bool Fails;  // noise before a good reply is hunted over: the exchange succeeds
  std::optional<int> Arg = std::nullopt;
  // Nothing in the reply window: the live values read no further that tick, and a late reply
  // may still come, to be taken by the one exchange after the time-out at most.
  bool TimesOut = false;
};

// The simulator's defaults: cut after the 06, three noise bytes, 300 ms late (the reply window
// is 200 ms), one data byte too many.
const FaultCase Faults[] = {
    {"NoAnswer", FaultKind::NoAnswer, true, {}, true},
    {"Negative", FaultKind::Negative, true},
    {"BadChecksum", FaultKind::BadChecksum, true},
    {"CutAfterOne", FaultKind::Cut, true},
    {"CutInBody", FaultKind::Cut, true, 3},
    {"Noise", FaultKind::Noise, false},
    {"Delay", FaultKind::Delay, true, {}, true},
    {"WrongLength", FaultKind::WrongLength, true},
};

// Live words fixed, so two readings of the same state show the same.
ConverterState StateA() {
  ConverterState s = sim::DefaultState();
  s.Input1.FixedWord = Bits(101.25f);
  s.Input2.FixedWord = Bits(99.5f);
  s.Value1Word = Bits(231.0f);
  s.Value2Word = Bits(212.0f);
  s.MemoryTracks = false;
  return s;
}

ConverterState WithLiveB(ConverterState s) {
  s.Input1.FixedWord = Bits(140.5f);
  s.Input2.FixedWord = Bits(135.75f);
  s.Value1Word = Bits(-45.0f);
  s.Value2Word = Bits(310.0f);
  return s;
}

// Every field the window shows differs from StateA's.
ConverterState StateB() {
  ConverterState s = StateA();
  s.FirmwareVersion = 0x0203;
  s.SerialNumber = 777001;
  s.InputWiring = 3;
  s.OutputConfig = 1;
  s.LinTable = sim::SensorTable(sim::SensorKind::Ni1000_6180);
  s.LinDegree = sim::SensorDegree(sim::SensorKind::Ni1000_6180);
  s.Relay1 = {600, 550, 3, 4, 1};
  s.Relay2 = {1100, 1050, 5, 6, 0};
  s.Filter = 9;
  s.DisplayFormat = 2;
  s.MeasureMode = 0;
  s.DisplayMode = 2;
  s.ParamLock = 1;
  s.MemoryMax = 400;
  s.MemoryMin = 100;
  return WithLiveB(s);
}

void PrintTo(const FaultCase& f, std::ostream* os) {
  *os << f.Name;
}

std::string Describe(const Screen& screen) {
  std::string text;
  for (const auto& [name, shown] : screen) text += "  " + name + ": \"" + shown + "\"\n";
  return text;
}

float ValueOf(const std::optional<uint32_t>& word) {
  return std::bit_cast<float>(*word);
}

// Computed values kept from before the fault (the faulted one, and those a time-out left unread)
// and the others read now: the difference shows the two values the window holds.
Screen DifferenceOfKept(int code, bool timesOut, const ConverterState& before,
                        const ConverterState& now, int format) {
  if (code < 36 || code > 39) return {};
  const bool kept1 = code == 38 || (timesOut && code < 38);
  const bool kept2 = code == 39 || (timesOut && code < 39);
  if (!kept1 && !kept2) return {};
  const float v1 = ValueOf(kept1 ? before.Value1Word : now.Value1Word);
  const float v2 = ValueOf(kept2 ? before.Value2Word : now.Value2Word);
  return {{"Difference", ScaledText(2, format, v1 - v2)}};
}

class FaultMatrix : public ConsoleTest {
 protected:
  Screen MainScreen() {
    MainWindow& w = Main();
    Screen s;
    const std::pair<const char*, ValueField*> fields[] = {{"Converter", w.ConverterField},
                                                          {"Firmware", w.FirmwareField},
                                                          {"SerialNumber", w.SerialNumberField},
                                                          {"Inputs", w.InputsField},
                                                          {"Outputs", w.OutputsField},
                                                          {"Minimum", w.MinimumField},
                                                          {"Maximum", w.MaximumField},
                                                          {"Input1", w.Input1Field},
                                                          {"Input2", w.Input2Field},
                                                          {"Value1", w.Value1Field},
                                                          {"Value2", w.Value2Field},
                                                          {"Difference", w.DifferenceField}};
    for (const auto& [name, field] : fields) s[name] = Text(field->Handle);
    const std::pair<const char*, ComboBox*> boxes[] = {{"SensorType", w.SensorTypeBox},
                                                       {"Filter", w.FilterBox},
                                                       {"MeasureMode", w.MeasureModeBox},
                                                       {"Format", w.FormatBox},
                                                       {"DisplayMode", w.DisplayModeBox}};
    for (const auto& [name, box] : boxes) {
      s[name] = Text(box->Handle) + " #" + std::to_string(box->GetSelIndex()) +
                (IsWindowEnabled(box->Handle) ? "" : " disabled");
    }
    s["Parameters"] = std::to_string(w.ParametersCheck->GetCheck());
    const std::pair<const char*, NumericEdit*> edits[] = {
        {"Relay1On", w.Relay1OnValueEdit},   {"Relay1OnDelay", w.Relay1OnDelayEdit},
        {"Relay1Off", w.Relay1OffValueEdit}, {"Relay1OffDelay", w.Relay1OffDelayEdit},
        {"Relay2On", w.Relay2OnValueEdit},   {"Relay2OnDelay", w.Relay2OnDelayEdit},
        {"Relay2Off", w.Relay2OffValueEdit}, {"Relay2OffDelay", w.Relay2OffDelayEdit}};
    for (const auto& [name, edit] : edits) s[name] = Text(edit->Handle);
    for (UINT id : {Relay1HysteresisId, Relay1WindowId, Relay2HysteresisId, Relay2WindowId}) {
      s["Radio" + std::to_string(id)] = std::to_string(
          SendMessageA(GetDlgItem(MainHandle(), static_cast<int>(id)), BM_GETCHECK, 0, 0));
    }
    return s;
  }

  static Screen DialogScreen(HWND dialog) {
    Screen s;
    for (int id = 101; id <= 113; ++id) {
      HWND item = GetDlgItem(dialog, id);
      if (item == nullptr) continue;
      s["Item" + std::to_string(id)] =
          Text(item) + " #" + std::to_string(SendMessageA(item, CB_GETCURSEL, 0, 0));
    }
    return s;
  }

  // Chooses the simulator's port again, as a user would: a fresh read-all.
  Screen Reconnect() {
    ConnectToSimulator();
    return MainScreen();
  }
  Screen Tick() {
    platform::AdvanceTestClock(ReadTimerPeriodMs);
    platform::PumpPending();
    return MainScreen();
  }
  void SetState(const ConverterState& state) {
    Sim().WithState([&](ConverterState& s) { s = state; });
  }
  void FaultOnce(int code, const FaultCase& fault) {
    Sim().ClearFaults();
    Sim().SetFault(code, sim::Fault{fault.Kind, fault.Arg}, 1);
  }

  // Faulted fields show what they showed before or nothing; every other field shows the clean
  // reading; with a fault that does not fail, everything shows the clean reading.
  static void ExpectFaultedScreen(const Screen& before, const Screen& clean, const Screen& faulted,
                                  const std::vector<std::string>& affected, bool fails,
                                  const Screen& fallback = {}) {
    for (const auto& [name, shown] : clean) {
      const std::string now = faulted.at(name);
      const bool isAffected =
          fails && std::find(affected.begin(), affected.end(), name) != affected.end();
      if (!isAffected) {
        EXPECT_EQ(now, shown) << name << " is not the field of the faulted exchange";
        continue;
      }
      const auto other = fallback.find(name);
      // An emptied field: no text, no selection, or a check box or radio button cleared.
      const bool isCheck = name == "Parameters" || name.rfind("Radio", 0) == 0;
      const bool empty = now.empty() || now.rfind(" #", 0) == 0 || (isCheck && now == "0");
      EXPECT_TRUE(now == before.at(name) || empty ||
                  (other != fallback.end() && now == other->second))
          << name << " shows \"" << now << "\"; before the fault \"" << before.at(name)
          << "\", a clean reading \"" << shown << "\"";
    }
  }
};

// ---- read-all --------------------------------------------------------------------------

struct Step {
  const char* Name;
  int Code;
  std::vector<std::string> Fields;  // what a failure of this exchange may leave as it was
  // The live values read after this one, which a time-out leaves for the next tick.
  std::vector<std::string> LaterLive = {};
};

// The fields a fault of the kind on the step may leave as they were.
std::vector<std::string> Affected(const Step& step, const FaultCase& fault) {
  std::vector<std::string> fields = step.Fields;
  if (fault.TimesOut && !step.LaterLive.empty()) {
    fields.insert(fields.end(), step.LaterLive.begin(), step.LaterLive.end());
    fields.push_back("Difference");
  }
  return fields;
}

// After a late reply the one exchange after the time-out may have taken it and failed: a field
// then keeps what it showed or is emptied, and never shows another field's value. The reading
// after that is clean.
void ExpectNothingWrong(const Screen& faulted, const Screen& clean, const Screen& next) {
  for (const auto& [name, shown] : clean) {
    const std::string now = next.at(name);
    EXPECT_TRUE(now == shown || now == faulted.at(name) || now.empty() || now.rfind(" #", 0) == 0 ||
                now == "0")
        << name << " shows \"" << now << "\" after the late reply; clean \"" << shown << "\"";
  }
}

const std::vector<std::string> Scaled = {"Minimum",   "Maximum",    "Value1",
                                         "Value2",    "Difference", "Relay1On",
                                         "Relay1Off", "Relay2On",   "Relay2Off"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Step> ReadAllSteps = {
    {"Identify", 33, {}},  // fails the connection: every field is affected
    {"FirmwareVersion", 34, {"Firmware"}},
    {"SerialNumber", 35, {"SerialNumber"}},
    {"InputWiring", 45, {"Inputs", "SensorType", "MeasureMode", "DisplayMode"}},
    {"LinDegree", 51, {"SensorType"}},
    {"LinTable", 52, {"SensorType"}},
    {"MeasureMode", 59, {"MeasureMode"}},
    {"DisplayMode", 60, {"DisplayMode"}},
    {"OutputConfig", 46, {"Outputs"}},
    {"Filter", 57, {"Filter"}},
    {"DisplayFormat", 58, Join({"Format"}, Scaled)},
    {"ParamLock", 61, {"Parameters"}},
    {"MemoryMax", 40, {"Maximum"}},
    {"MemoryMin", 41, {"Minimum"}},
    {"Input1Raw", 36, {"Input1"}, {"Input2", "Value1", "Value2"}},
    {"Input2Raw", 37, {"Input2"}, {"Value1", "Value2"}},
    {"Value1", 38, {"Value1", "Difference"}, {"Value2"}},
    {"Value2", 39, {"Value2", "Difference"}},
    {"Relay1",
     53,
     {"Relay1On", "Relay1OnDelay", "Relay1Off", "Relay1OffDelay", "Radio114", "Radio115"}},
    {"Relay2",
     54,
     {"Relay2On", "Relay2OnDelay", "Relay2Off", "Relay2OffDelay", "Radio117", "Radio118"}},
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << s.Name;
}

using StepFault = std::tuple<Step, FaultCase>;

std::string CaseName(const ::testing::TestParamInfo<StepFault>& info) {
  return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

class ReadAllFault : public FaultMatrix, public ::testing::WithParamInterface<StepFault> {};

TEST_P(ReadAllFault, FaultedFieldKeptOthersRightNextReadClean) {
  const auto& [step, fault] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(StateA()));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const Screen a = MainScreen();
  SetState(StateB());
  const Screen b = Reconnect();
  SetState(StateA());
  ASSERT_EQ(Reconnect(), a) << "a clean read-all of the first state shows it again";
  for (const auto& [name, shown] : a) {
    if (name != "Converter") {
      ASSERT_NE(b.at(name), shown) << name << " is the same in both states";
    }
  }

  // Every step of a read-all runs: a failed one leaves no value read after it unread. Only the
  // difference is made of two values, one of which may be kept.
  Screen fallback = DifferenceOfKept(step.Code, false, StateA(), StateB(), StateB().DisplayFormat);
  // The display format is asked once more when its read failed, and the fault came once: the
  // groups shown in it are right.
  if (step.Code == 58) fallback = b;

  SetState(StateB());
  FaultOnce(step.Code, fault);
  const Screen faulted = Reconnect();
  std::vector<std::string> affected = step.Fields;
  if (step.Code == 33) {
    for (const auto& [name, shown] : a) affected.push_back(name);
  }
  ExpectFaultedScreen(a, b, faulted, affected, fault.Fails, fallback);
  if (fault.Kind == FaultKind::Delay) ExpectNothingWrong(faulted, b, Reconnect());
  EXPECT_EQ(Reconnect(), b) << "the read-all after the fault shows:\n" << Describe(MainScreen());
}

INSTANTIATE_TEST_SUITE_P(Matrix, ReadAllFault,
                         ::testing::Combine(::testing::ValuesIn(ReadAllSteps),
                                            ::testing::ValuesIn(Faults)),
                         CaseName);

// ---- live reads ------------------------------------------------------------------------

const std::vector<Step> LiveSteps = {
    {"Input1Raw", 36, {"Input1"}, {"Input2", "Value1", "Value2"}},
    {"Input2Raw", 37, {"Input2"}, {"Value1", "Value2"}},
    {"Value1", 38, {"Value1", "Difference"}, {"Value2"}},
    {"Value2", 39, {"Value2", "Difference"}},
};

class LiveReadFault : public FaultMatrix, public ::testing::WithParamInterface<StepFault> {};

TEST_P(LiveReadFault, FaultedValueKeptOthersRightNextTickClean) {
  const auto& [step, fault] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(StateA()));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  Click(Main().ReadCheck->Handle);
  const Screen a = Tick();
  SetState(WithLiveB(StateA()));
  const Screen b = Tick();
  SetState(StateA());
  ASSERT_EQ(Tick(), a);

  SetState(WithLiveB(StateA()));
  FaultOnce(step.Code, fault);
  const Screen faulted = Tick();
  ExpectFaultedScreen(a, b, faulted, Affected(step, fault), fault.Fails,
                      DifferenceOfKept(step.Code, fault.TimesOut, StateA(), WithLiveB(StateA()),
                                       StateA().DisplayFormat));
  if (fault.Kind == FaultKind::Delay) ExpectNothingWrong(faulted, b, Tick());
  EXPECT_EQ(Tick(), b) << "the tick after the fault shows:\n" << Describe(MainScreen());
}

INSTANTIATE_TEST_SUITE_P(Matrix, LiveReadFault,
                         ::testing::Combine(::testing::ValuesIn(LiveSteps),
                                            ::testing::ValuesIn(Faults)),
                         CaseName);

// ---- the range dialogs -----------------------------------------------------------------

enum class Dialog { Range, User, Temperature };

struct DialogStep {
  const char* Name;
  Dialog Which;
  int Code;
  bool OnOpening;                   // a read when the dialog opens; else a write on OK
  std::vector<std::string> Fields;  // the dialog fields a failed read leaves empty
};

const std::vector<std::string> Coefficients = {"Item104", "Item105", "Item106", "Item107",
                                               "Item108", "Item109", "Item110", "Item111",
                                               "Item112", "Item113"};

const std::vector<DialogStep> DialogSteps = {
    {"RangeOpenMeasureLow", Dialog::Range, 49, true, {"Item101"}},
    {"RangeOpenMeasureHigh", Dialog::Range, 50, true, {"Item102"}},
    {"RangeOpenDisplayLow", Dialog::Range, 55, true, {"Item103"}},
    {"RangeOpenDisplayHigh", Dialog::Range, 56, true, {"Item104"}},
    {"RangeOkMeasureLow", Dialog::Range, 49, false, {}},
    {"RangeOkMeasureHigh", Dialog::Range, 50, false, {}},
    {"RangeOkDisplayLow", Dialog::Range, 55, false, {}},
    {"RangeOkDisplayHigh", Dialog::Range, 56, false, {}},
    {"RangeOkLinDegree", Dialog::Range, 51, false, {}},
    {"UserOpenMeasureLow", Dialog::User, 49, true, {"Item101"}},
    {"UserOpenMeasureHigh", Dialog::User, 50, true, {"Item102"}},
    {"UserOpenLinTable", Dialog::User, 52, true, Join({"Item103"}, Coefficients)},
    {"UserOpenLinDegree", Dialog::User, 51, true, {"Item103"}},
    {"UserOkMeasureLow", Dialog::User, 49, false, {}},
    {"UserOkMeasureHigh", Dialog::User, 50, false, {}},
    {"UserOkLinTable", Dialog::User, 52, false, {}},
    {"UserOkLinDegree", Dialog::User, 51, false, {}},
    {"TemperatureOpenLinDegree", Dialog::Temperature, 51, true, {"Item103", "Item104"}},
    {"TemperatureOpenLinTable", Dialog::Temperature, 52, true, {"Item103", "Item104"}},
    {"TemperatureOpenMeasureLow", Dialog::Temperature, 49, true, {"Item103", "Item104"}},
    {"TemperatureOpenMeasureHigh", Dialog::Temperature, 50, true, {"Item103", "Item104"}},
    {"TemperatureOkMeasureLow", Dialog::Temperature, 49, false, {}},
    {"TemperatureOkMeasureHigh", Dialog::Temperature, 50, false, {}},
    {"TemperatureOkLinTable", Dialog::Temperature, 52, false, {}},
    {"TemperatureOkLinDegree", Dialog::Temperature, 51, false, {}},
};

void PrintTo(const DialogStep& s, std::ostream* os) {
  *os << s.Name;
}

using DialogFault = std::tuple<DialogStep, FaultCase>;

std::string DialogCaseName(const ::testing::TestParamInfo<DialogFault>& info) {
  return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

// The settings the dialogs write, as the converter holds them.
struct Written {
  uint32_t MeasureLow, MeasureHigh;
  int16_t DisplayLow, DisplayHigh;
  std::vector<uint32_t> Table;
  uint8_t Degree;
  bool operator==(const Written&) const = default;
};

Written WrittenOf(const ConverterState& s) {
  Written w{Bits(s.MeasureLow), Bits(s.MeasureHigh), s.DisplayLow, s.DisplayHigh, {}, s.LinDegree};
  for (float k : s.LinTable.K) w.Table.push_back(Bits(k));
  return w;
}

// Which parts of Written a write of the code changes.
bool Differs(const Written& a, const Written& b, int code) {
  switch (code) {
    case 49:
      return a.MeasureLow != b.MeasureLow;
    case 50:
      return a.MeasureHigh != b.MeasureHigh;
    case 55:
      return a.DisplayLow != b.DisplayLow;
    case 56:
      return a.DisplayHigh != b.DisplayHigh;
    case 52:
      return a.Table != b.Table;
    case 51:
      return a.Degree != b.Degree;
  }
  return false;
}

class DialogExchangeFault : public FaultMatrix, public ::testing::WithParamInterface<DialogFault> {
 protected:
  // Not the converter's own model, so an upload changes its table.
  static constexpr int TemperatureModel = 2;
  const SensorModel& Model() { return *Main().Catalogue->At(TemperatureModel); }
  int SensorIndexOf(Dialog which) {
    switch (which) {
      case Dialog::Range:
        return 0;
      case Dialog::Temperature:
        return TemperatureModel;
      case Dialog::User:
        return static_cast<int>(Main().SensorTypeBox->GetCount()) - 1;
    }
    return 0;
  }
  // Opens the dialog as a user would, runs the step inside it, and gives what it showed.
  Screen Open(Dialog which, const std::function<void(HWND)>& act) {
    ChooseItem(Main().SensorTypeBox, SensorIndexOf(which));
    Screen shown;
    WithModal([&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); }, {[&](HWND dialog) {
                shown = DialogScreen(dialog);
                act(dialog);
              }});
    return shown;
  }
  Screen OpenAndCancel(Dialog which) {
    return Open(which, [](HWND) { InjectPress(VK_ESCAPE); });
  }
  // New entries in every field the dialog writes, then OK.
  void EnterAndConfirm(Dialog which, HWND dialog) {
    switch (which) {
      case Dialog::Range:
        InjectTyping(Item(dialog, 101), "21.25");
        InjectTyping(Item(dialog, 102), "380.5");
        InjectTyping(Item(dialog, 103), "-150.0");
        InjectTyping(Item(dialog, 104), "800.0");
        break;
      case Dialog::User:
        InjectTyping(Item(dialog, 101), "21.25");
        InjectTyping(Item(dialog, 102), "380.5");
        InjectTyping(Item(dialog, 104), "-245.5");
        SendMessageA(Item(dialog, 103), CB_SETCURSEL, 2, 0);
        break;
      case Dialog::Temperature:
        InjectTyping(Item(dialog, 103), IntegerText(Model().MinTemperature + 10));
        InjectTyping(Item(dialog, 104), IntegerText(Model().MaxTemperature - 10));
        break;
    }
    InjectClick(dialog, Item(dialog, IDOK));
  }
};

TEST_P(DialogExchangeFault, FaultedExchangeOnlyAndTheNextOpeningClean) {
  const auto& [step, fault] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(StateA()));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const Screen clean = OpenAndCancel(step.Which);
  ASSERT_FALSE(clean.empty());

  if (step.OnOpening) {
    FaultOnce(step.Code, fault);
    const Screen faulted = OpenAndCancel(step.Which);
    // The temperature dialog shows the model's own limits when it cannot read the converter's.
    Screen fallback;
    if (step.Which == Dialog::Temperature) {
      const auto suffix = [&](const char* name) {
        return clean.at(name).substr(clean.at(name).rfind(" #"));
      };
      fallback["Item103"] = IntegerText(Model().MinTemperature) + suffix("Item103");
      fallback["Item104"] = IntegerText(Model().MaxTemperature) + suffix("Item104");
    }
    Screen before = clean;
    for (const std::string& name : step.Fields) before[name] = "";
    ExpectFaultedScreen(before, clean, faulted, step.Fields, fault.Fails, fallback);
  } else {
    // Write: the other settings are written; the faulted one is the old value or the new one
    // (the converter may have taken a request whose reply was lost).
    const Written old = WrittenOf(Sim().StateCopy());
    Open(step.Which, [&](HWND dialog) { EnterAndConfirm(step.Which, dialog); });
    const Written wanted = WrittenOf(Sim().StateCopy());
    SetState(StateA());
    // The dialog reads some of the codes it writes when it opens: the fault waits for OK.
    Open(step.Which, [&](HWND dialog) {
      FaultOnce(step.Code, fault);
      EnterAndConfirm(step.Which, dialog);
    });
    const Written got = WrittenOf(Sim().StateCopy());
    for (int code : {49, 50, 55, 56, 52, 51}) {
      if (code == step.Code && fault.Fails) {
        EXPECT_TRUE(!Differs(got, old, code) || !Differs(got, wanted, code))
            << "code " << code << " holds neither the old nor the new setting";
      } else {
        EXPECT_FALSE(Differs(got, wanted, code)) << "code " << code << " was not written";
      }
    }
  }
  Sim().ClearFaults();
  const Screen next = OpenAndCancel(step.Which);
  EXPECT_EQ(OpenAndCancel(step.Which), next) << "the opening after the fault was not clean";
  if (step.OnOpening) {
    EXPECT_EQ(next, clean);
  }
}

INSTANTIATE_TEST_SUITE_P(Matrix, DialogExchangeFault,
                         ::testing::Combine(::testing::ValuesIn(DialogSteps),
                                            ::testing::ValuesIn(Faults)),
                         DialogCaseName);

}  // namespace
}  // namespace consoletest
