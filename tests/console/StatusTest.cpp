// What the status bar tells and what the window lets the user do, for each way a connection
// goes or fails: connected, silent, busy, forbidden, another family, live reading interrupted,
// the port gone and back with the same or another converter; the port list read again when
// opened; the command line's port and frame log.
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "console/CommandLine.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "link/PortComboBox.h"
#include "link/PortNameList.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/WindowManager.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/ui/Clock.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/kernel/PseudoTerminal.h"
#include "text/Cp1250Literal.h"

extern char** environ;

namespace consoletest {
namespace {

// The status bar's texts, spelled once (Windows-1250).
const std::string ChoosePort =
    "Vyberte port p\xF8"
    "evodn\xEDku.";
const std::string Connected = ": p\xF8ipojeno; ZAVIX, firmware 1.02, v\xFDr. \xE8. 210034";
const std::string ConnectedReading = ": p\xF8ipojeno, \xE8teno v ";
const std::string Facts = "; ZAVIX, firmware 1.02, v\xFDr. \xE8. 210034";
const std::string ReadAt = ", \xE8teno v ";
const std::string NoAnswer =
    ": p\xF8"
    "evodn\xEDk neodpov\xED"
    "d\xE1";
const std::string UsedBy = ": port pou\x9E\xEDv\xE1 program sleep (PID ";
const std::string Interrupted =
    ": spojen\xED p\xF8"
    "eru\x9A"
    "eno (";
const std::string NoAnswerTimes = "× bez platné odpovědi), naposledy čteno v "_cp1250;
const std::string Gone =
    ": port není k dispozici (adaptér odpojen?); každou sekundu jej zkouším znovu otevřít"_cp1250;
const std::string Resumed = ": převodník opět odpovídá, čtení pokračuje"_cp1250;
const std::string OtherConverter =
    ": na portu je jin\xFD p\xF8"
    "evodn\xEDk (ZAVIX, v\xFDr. \xE8. 777); vyberte port znovu";

// Every control that writes to a converter.
const UINT WriteControls[] = {
    RangeButtonId,       FilterBoxId,       MeasureModeBoxId,   FormatBoxId,    DisplayModeBoxId,
    ResetMemoryButtonId, ParametersCheckId, Relay1HysteresisId, Relay1WindowId, Relay1WriteId,
    Relay2HysteresisId,  Relay2WindowId,    Relay2WriteId};

// True when text has the shape: a '9' stands for any digit, every other character for itself.
bool Shaped(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class StatusTest : public ConsoleTest {
 protected:
  std::string Status() { return Main().Status->Text(); }
  // "SIMT (virtuální port /dev/pts/N)": the simulator is this process, so no program is named.
  std::string Label() { return "SIMT (virtuální port "_cp1250 + Sim().DevicePath() + ")"; }
  void Advance(std::uint64_t ms) {
    platform::AdvanceTestClock(ms);
    platform::PumpPending();
  }
  // How many controls that write are enabled, of all of them (13 buttons and boxes, 8 edits).
  int EnabledWriteControls() {
    int enabled = 0;
    for (UINT id : WriteControls) enabled += IsWindowEnabled(GetDlgItem(MainHandle(), id)) ? 1 : 0;
    for (NumericEdit* edit :
         {Main().Relay1OnValueEdit, Main().Relay1OnDelayEdit, Main().Relay1OffValueEdit,
          Main().Relay1OffDelayEdit, Main().Relay2OnValueEdit, Main().Relay2OnDelayEdit,
          Main().Relay2OffValueEdit, Main().Relay2OffDelayEdit}) {
      enabled += IsWindowEnabled(edit->Handle) ? 1 : 0;
    }
    return enabled;
  }
  std::vector<ValueField*> ValueFields() {
    return {Main().Input1Field, Main().Input2Field, Main().Value1Field, Main().Value2Field,
            Main().DifferenceField};
  }
  std::vector<ValueField*> ConverterFields() {
    MainWindow& w = Main();
    return {w.ConverterField, w.FirmwareField, w.SerialNumberField, w.InputsField,
            w.OutputsField,   w.MinimumField,  w.MaximumField,      w.Input1Field,
            w.Input2Field,    w.Value1Field,   w.Value2Field,       w.DifferenceField};
  }
  void ExpectAllEmpty() {
    for (ValueField* field : ConverterFields()) {
      EXPECT_EQ(Text(field->Handle), "") << "a field kept a converter's value";
    }
    EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "");
    EXPECT_EQ(Text(Main().Relay2OffDelayEdit->Handle), "");
    EXPECT_LT(Main().FilterBox->GetSelIndex(), 0);
    EXPECT_EQ(EnabledWriteControls(), 0);
  }
  // Pixels of the field's inside darker than the grey that greyed text is drawn in.
  int DarkPixels(HWND field) {
    platform::PaintAll();
    Surface* surface = platform::WindowSurface(MainHandle());
    if (surface == nullptr) return -1;
    RECT r = ClientRectOf(field, MainHandle());
    // The surface holds the menu bar above the client area.
    const POINT origin = platform::ClientOriginOnSurface(MainHandle());
    OffsetRect(&r, origin.x, origin.y);
    int dark = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
      for (int x = r.left + 2; x < r.right - 2; ++x) {
        const std::uint32_t c = surface->At(x, y);
        if (((c >> 16) & 0xFF) < 0x70 && ((c >> 8) & 0xFF) < 0x70 && (c & 0xFF) < 0x70) ++dark;
      }
    }
    return dark;
  }
  // Greyed: the value's text is drawn in grey (nothing darker), never white on red.
  void ExpectGreyed(bool greyed) {
    for (ValueField* field : ValueFields()) {
      if (Text(field->Handle).empty()) continue;
      EXPECT_EQ(DarkPixels(field->Handle) == 0, greyed) << Text(field->Handle);
      if (greyed) {
        EXPECT_GT(CountPixels(field->Handle, 0x808080), 0) << Text(field->Handle);
      }
      EXPECT_EQ(CountPixels(field->Handle, Red), 0);
    }
  }
  void StartReading() {
    Click(Main().ReadCheck->Handle);
    Advance(1000);
  }
  // Opens the port list as a user would and picks the item with that name (the same item
  // again when it is already selected), with the keyboard in the open list.
  void PickInOpenList(const std::string& name) {
    HWND box = Main().PortSelector->Handle;
    SetFocus(box);
    platform::PressKey(VK_F4);
    const LRESULT index = Main().PortSelector->IndexOf(name);
    ASSERT_GE(index, 0) << name << " is not in the opened list";
    const LRESULT selected = SendMessageA(box, CB_GETCURSEL, 0, 0);
    // The open list's highlight starts on the selection; move it to the item, then Enter.
    const int from = selected < 0 ? -1 : static_cast<int>(selected);
    for (int i = from; i < index; ++i) platform::PressKey(VK_DOWN);
    for (int i = from; i > index; --i) platform::PressKey(VK_UP);
    platform::PressKey(VK_RETURN);
  }
};

TEST_F(StatusTest, AtStartNothingCanBeWrittenAndTheBarAsksForAPort) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Status(), ChoosePort);
  EXPECT_EQ(EnabledWriteControls(), 0);
  EXPECT_TRUE(IsWindowEnabled(Main().ReadCheck->Handle));
  EXPECT_TRUE(IsWindowEnabled(Main().PortSelector->Handle));
}

TEST_F(StatusTest, AConnectionNamesPortFamilyFirmwareAndSerialAndEnablesTheWrites) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  EXPECT_EQ(Status(), Label() + Connected);
  EXPECT_EQ(EnabledWriteControls(), 21);
  // The bar takes no focus: a click on it shows its text, and once that is closed the focus is
  // where it was.
  SetFocus(Main().FilterBox->Handle);
  WithModal([&] { Click(Main().Status->Handle); }, {[](HWND) { InjectPress(VK_RETURN); }});
  EXPECT_EQ(GetFocus(), Main().FilterBox->Handle);
}

TEST_F(StatusTest, AnAdapterBehindThePortIsNamedByProductMakerAndSerialNumber) {
  ASSERT_NO_FATAL_FAILURE(Start());
  FakeUsbAdapter adapter(RuntimeDirectory, Sim().DevicePath(), "FTDI", "FT232R USB UART");
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Status(), "SIMT (FT232R USB UART, FTDI, s\xE9riov\xE9 \xE8\xEDslo A10K3)" + Connected);
}

TEST_F(StatusTest, ASilentPortSaysNothingAnswersAndLeavesNothingOnScreen) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  Sim().SetFault(33, sim::Fault{sim::FaultKind::NoAnswer, {}});
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_EQ(Status(), Label() + NoAnswer);
  ExpectAllEmpty();
}

TEST_F(StatusTest, APortAnotherProgramHoldsIsRefusedAndTheProgramNamed) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // A terminal program that opened the port without any lock.
  const pid_t holder = HoldDevice(Sim().DevicePath());
  ASSERT_GT(holder, 0);
  ClearLog();
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const std::string status = Status();
  EndHolder(holder);
  EXPECT_EQ(status, Label() + UsedBy + std::to_string(holder) + ")");
  EXPECT_TRUE(Codes().empty()) << "a byte went to a port someone else holds";
  ExpectAllEmpty();
  // Once the other program is gone, choosing the port again connects.
  ASSERT_NO_FATAL_FAILURE(PickInOpenList("SIMT"));
  EXPECT_EQ(Status(), Label() + Connected);
}

// A device node the user may not open, behind a ports-folder link, tried by the console in a
// child process without root's rights. The remedy named is one that would open it: the node's
// group only where that group may read and write it.
struct ForbiddenCase {
  const char* Name;
  unsigned Mode;
  bool RootGroup;  // the node given to root:root instead of the terminal's own group
  // The remedy after "přístup odepřen"; $G stands for the node's group, $D for its device path.
  std::string Remedy;
};

void PrintTo(const ForbiddenCase& row, std::ostream* out) {
  *out << row.Name;
}

class ForbiddenPortTest : public StatusTest, public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(ForbiddenPortTest, SaysPermissionDeniedAndARemedyThatWouldOpenIt) {
  const ForbiddenCase& row = GetParam();
  testing_pty::PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  if (row.RootGroup) {
    ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, 0), 0);
  }
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), row.Mode), 0);
  struct stat st {};
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &st), 0);
  ASSERT_NE(getgrgid(st.st_gid), nullptr);
  const std::string group = getgrgid(st.st_gid)->gr_name;
  const std::string ports = RuntimeDirectory + "/denied-ports";
  ASSERT_TRUE(std::filesystem::create_directory(ports));
  ASSERT_EQ(chmod(RuntimeDirectory.c_str(), 0755), 0);
  ASSERT_EQ(chmod(ports.c_str(), 0755), 0);
  ASSERT_EQ(symlink(pty.SlavePath().c_str(), (ports + "/DENIED").c_str()), 0);

  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(100);
    }
    platform::SetSerialDeviceMapRoots("", ports);
    Application.Init("ZAVIX Config");
    auto* window = static_cast<MainWindow*>(Application.MainWindow);
    platform::PumpPending();
    const LRESULT index = window->PortSelector->IndexOf("DENIED");
    if (index < 0) _exit(101);
    ChooseItem(window->PortSelector, static_cast<int>(index));
    const std::string text = window->Status->Text();
    if (write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      _exit(102);
    const bool writesOff = !IsWindowEnabled(GetDlgItem(window->Handle, ResetMemoryButtonId));
    _exit(writesOff ? 0 : 103);
  }
  close(channel[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  // Without root the child may see that this process holds the terminal's master: its peer.
  std::string peer;
  if (geteuid() != 0) {
    std::ifstream comm("/proc/self/comm");
    std::getline(comm, peer);
    peer = ", druhý konec "_cp1250 + peer + " (PID " + std::to_string(getpid()) + ")";
  }
  std::string remedy = row.Remedy;
  for (std::size_t at; (at = remedy.find("$G")) != std::string::npos;) remedy.replace(at, 2, group);
  for (std::size_t at; (at = remedy.find("$D")) != std::string::npos;)
    remedy.replace(at, 2, pty.SlavePath());
  EXPECT_EQ(text, "DENIED (virtuální port "_cp1250 + pty.SlavePath() + peer +
                      "): přístup odepřen"_cp1250 + remedy);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, ForbiddenPortTest,
    ::testing::Values(
        ForbiddenCase{"GroupMayReadAndWrite", 0660, false,
                      "; přidejte uživatele do skupiny $G (sudo usermod -aG $G $USER) a přihlaste "
                      "se znovu"_cp1250},
        ForbiddenCase{"OwnerOnlyRootRoot", 0600, true,
                      "; číst i zapisovat jej smí jen root ($D root:root, práva 0600); skupinu "
                      "nebo práva uzlu může změnit správce"_cp1250},
        // A terminal's usual mode: its group may write to it but not read.
        ForbiddenCase{"GroupMayOnlyWrite", 0620, false,
                      "; číst i zapisovat jej smí jen root ($D root:$G, práva 0620); skupinu nebo "
                      "práva uzlu může změnit správce"_cp1250}),
    [](const auto& info) { return std::string(info.param.Name); });

// The bar cuts a long text at its right edge (an adapter describes itself at length); a click on
// it shows the whole text.
TEST_F(StatusTest, AClickOnTheBarShowsItsWholeText) {
  ASSERT_NO_FATAL_FAILURE(Start());
  FakeUsbAdapter adapter(RuntimeDirectory, Sim().DevicePath(), "Prolific Technology Inc.",
                         "USB-Serial Controller with galvanic isolation, RS-232/RS-485");
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const std::string status = Status();
  ASSERT_NE(status.find(Connected), std::string::npos) << status;
  // Wider than the bar: its end is not on the screen.
  HDC dc = GetDC(Main().Status->Handle);
  HGDIOBJ font = SelectObject(
      dc, reinterpret_cast<HGDIOBJ>(SendMessageA(Main().Status->Handle, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, status.c_str(), static_cast<int>(status.size()), &extent);
  SelectObject(dc, font);
  ReleaseDC(Main().Status->Handle, dc);
  RECT bar{};
  GetClientRect(Main().Status->Handle, &bar);
  EXPECT_GT(extent.cx, bar.right) << "a text the bar shows whole anyway";

  bool whole = false;
  std::string caption;
  WithModal([&] { Click(Main().Status->Handle); }, {[&](HWND box) {
              whole = FindChildWithText(box, status) != nullptr;
              caption = Text(box);
              InjectPress(VK_RETURN);
            }});
  EXPECT_TRUE(whole) << "the message box does not hold the whole text";
  EXPECT_EQ(caption, "ZAVIX Config");
}

TEST_F(StatusTest, LiveReadingTellsTheLastGoodReadThenTheFailedTicksGreyed) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ASSERT_NO_FATAL_FAILURE(StartReading());
  const std::string good = Status();
  const std::string prefix = Label() + ConnectedReading;
  ASSERT_EQ(good.rfind(prefix, 0), 0u) << good;
  const std::string time = good.substr(prefix.size(), 8);
  EXPECT_TRUE(Shaped(time, "99:99:99")) << good;
  EXPECT_EQ(good.substr(prefix.size() + 8), Facts);
  ExpectGreyed(false);

  for (int code : {36, 37, 38, 39}) Sim().SetFault(code, sim::Fault{sim::FaultKind::NoAnswer, {}});
  Advance(1000);
  EXPECT_EQ(Status(), Label() + Interrupted + "1" + NoAnswerTimes + time);
  ExpectGreyed(true);
  EXPECT_EQ(EnabledWriteControls(), 21) << "the converter is still connected";
  Advance(1000);
  EXPECT_EQ(Status(), Label() + Interrupted + "2" + NoAnswerTimes + time);

  Sim().ClearFaults();
  Advance(1000);
  EXPECT_EQ(Status().rfind(prefix, 0), 0u) << Status();
  EXPECT_NE(Status().find(Facts), std::string::npos) << Status();
  ExpectGreyed(false);
}

// Fixed live words, changed after the connect, so a field that is read again shows it.
sim::ConverterState FixedLive(float input1, float input2, float value1, float value2) {
  sim::ConverterState state = sim::DefaultState();
  state.Input1.FixedWord = Bits(input1);
  state.Input2.FixedWord = Bits(input2);
  state.Value1Word = Bits(value1);
  state.Value2Word = Bits(value2);
  return state;
}

class LiveGapsTest : public StatusTest {
 protected:
  void SetLive(float input1, float input2, float value1, float value2) {
    Sim().WithState([&](sim::ConverterState& s) { s = FixedLive(input1, input2, value1, value2); });
  }
  bool Greyed(ValueField* field) { return DarkPixels(field->Handle) == 0; }
};

// Input 2 never answers: every other value still has its turn within a tick or two, and only
// the silent one is drawn grey. The figures: the longest tick, and the ticks it took until every
// other field had been read once.
TEST_F(LiveGapsTest, ASilentValueKeepsNoOtherFromItsTurnAndAloneIsGrey) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(FixedLive(101.25f, 202.5f, 303.0f, 44.0f)));
  Click(Main().ReadCheck->Handle);
  Sim().SetFault(37, sim::Fault{sim::FaultKind::NoAnswer, {}});
  SetLive(111.25f, 212.5f, 313.0f, 54.0f);
  const std::vector<std::pair<std::string, ValueField*>> others = {
      {"Vstup 1", Main().Input1Field},
      {"Hodnota 1", Main().Value1Field},
      {"Hodnota 2", Main().Value2Field},
      {"Rozdil", Main().DifferenceField}};
  const std::vector<std::string> fresh = {"111.25", "31.300", "5.400", "25.900"};
  double worst = 0;
  int ticks = 0;
  bool allFresh = false;
  for (; ticks < 4 && !allFresh;) {
    const auto start = std::chrono::steady_clock::now();
    Advance(1000);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("tick %d: %.1f ms\n", ticks + 1, ms);
    worst = std::max(worst, ms);
    ++ticks;
    allFresh = true;
    for (std::size_t i = 0; i < others.size(); ++i)
      allFresh = allFresh && Text(others[i].second->Handle) == fresh[i];
  }
  EXPECT_TRUE(allFresh) << "after " << ticks << " ticks a field still shows an old value";
  EXPECT_LE(ticks, 2);
  RecordProperty("worst_tick_ms", std::to_string(worst));
  RecordProperty("ticks_until_all_read", std::to_string(ticks));
  std::printf("one value silent: worst tick %.1f ms, every other field read after %d ticks\n",
              worst, ticks);
  Advance(1000);
  EXPECT_EQ(Text(Main().Input2Field->Handle), "202.50") << "the silent value keeps what it showed";
  EXPECT_TRUE(Greyed(Main().Input2Field));
  for (const auto& [name, field] : others) {
    EXPECT_FALSE(Greyed(field)) << name << " is greyed";
  }
  EXPECT_TRUE(Contains(Status(), "bez odpov\xEC" "di: Vstup 2")) << Status();
  EXPECT_FALSE(Contains(Status(), Interrupted)) << Status();
}

// A converter that refuses one value answers: the bar says which value it refused, not that
// the line is interrupted, and the values it read are not greyed.
TEST_F(LiveGapsTest, ARefusedValueIsToldApartFromSilenceAndAloneIsGrey) {
  ASSERT_NO_FATAL_FAILURE(StartConnected(FixedLive(101.25f, 202.5f, 303.0f, 44.0f)));
  ASSERT_NO_FATAL_FAILURE(StartReading());
  Sim().SetFault(38, sim::Fault{sim::FaultKind::Negative, {}});
  SetLive(111.25f, 212.5f, 313.0f, 54.0f);
  Advance(1000);
  EXPECT_TRUE(Contains(Status(), ": p\xF8" "evodn\xEDk \xE8ten\xED odm\xEDtl: Hodnota 1, \xE8teno v "))
      << Status();
  EXPECT_FALSE(Contains(Status(), Interrupted)) << Status();
  EXPECT_EQ(Text(Main().Value1Field->Handle), "30.300") << "the refused value keeps its text";
  EXPECT_TRUE(Greyed(Main().Value1Field));
  for (ValueField* field : {Main().Input1Field, Main().Input2Field, Main().Value2Field}) {
    EXPECT_FALSE(Greyed(field)) << Text(field->Handle);
  }
  EXPECT_EQ(Text(Main().Value2Field->Handle), "5.400");
  Sim().ClearFaults();
  Advance(1000);
  EXPECT_FALSE(Greyed(Main().Value1Field));
  EXPECT_EQ(Text(Main().Value1Field->Handle), "31.300");
  EXPECT_EQ(Status().rfind(Label() + ConnectedReading, 0), 0u) << Status();
}

class LostPortTest : public StatusTest {
 protected:
  // Connected and reading, then the simulator goes away: its port with it.
  void LoseThePort(const sim::ConverterState& state = sim::DefaultState()) {
    ASSERT_NO_FATAL_FAILURE(StartConnected(state));
    ASSERT_NO_FATAL_FAILURE(StartReading());
    Sim().Stop();
    // What was behind the name went with it: the bar names the port alone.
    label_ = "SIMT";
    Advance(1000);
    ASSERT_EQ(Status().rfind(label_ + Gone, 0), 0u) << Status();
    ExpectGreyed(true);
    EXPECT_EQ(EnabledWriteControls(), 0) << "nothing to write to while the port is gone";
    // Still gone a tick later: the console keeps trying without a port to try.
    Advance(1000);
    EXPECT_EQ(Status().rfind(label_ + Gone, 0), 0u) << Status();
  }
  void Return(std::int32_t serial) {
    sim::SimulatorOptions options;
    options.Name = "SIMT";
    options.State = sim::DefaultState();
    options.State.SerialNumber = serial;
    ASSERT_TRUE(back_.Start(options)) << back_.LastError();
  }
  std::string label_;
  sim::Simulator back_;
};

TEST_F(LostPortTest, TheSameConverterBackOnThePortResumesReadingByItself) {
  // Relay 1 and the filter differ from what the converter holds when it is back.
  sim::ConverterState before = sim::DefaultState();
  before.Relay1.OnValue = 555;
  before.Filter = 9;
  ASSERT_NO_FATAL_FAILURE(LoseThePort(before));
  ASSERT_EQ(Text(Main().Relay1OnValueEdit->Handle), "55.5");
  // The user looks in the list meanwhile: the port is not there, and Enter changes nothing.
  HWND box = Main().PortSelector->Handle;
  SetFocus(box);
  platform::PressKey(VK_F4);
  EXPECT_LT(Main().PortSelector->IndexOf("SIMT"), 0);
  platform::PressKey(VK_RETURN);
  EXPECT_EQ(Status().rfind(label_ + Gone, 0), 0u) << Status();
  ASSERT_NO_FATAL_FAILURE(Return(210034));
  Advance(1000);
  const std::string label = "SIMT (virtuální port "_cp1250 + back_.DevicePath() + ")";
  EXPECT_EQ(Status().rfind(label + Resumed + ReadAt, 0), 0u) << Status();
  EXPECT_EQ(back_.RequestCodes(),
            (std::vector<int>{33, 35, 34, 35, 45, 51, 52, 59, 60, 46, 57, 58, 61, 41, 40, 36, 37,
                              38, 39, 53, 54}))
      << "identify, serial number, then everything as at a connect";
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "50.0") << "relay 1 as the converter has it";
  EXPECT_EQ(Main().FilterBox->GetSelIndex(), 5);
  ExpectGreyed(false);
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT") << "the list shows the port again";
  back_.ClearLog();
  Advance(1000);
  EXPECT_EQ(back_.RequestCodes(), (std::vector<int>{36, 37, 38, 39}));
  EXPECT_EQ(EnabledWriteControls(), 21);
}

// The serial number's first read after the return gets no answer: that is no other converter.
TEST_F(LostPortTest, TheSameConverterIsKnownAgainAfterOneLostReply) {
  ASSERT_NO_FATAL_FAILURE(LoseThePort());
  ASSERT_NO_FATAL_FAILURE(Return(210034));
  back_.SetFault(35, sim::Fault{sim::FaultKind::NoAnswer, {}}, 1);
  Advance(1000);
  EXPECT_TRUE(Contains(Status(), Resumed)) << Status();
  EXPECT_FALSE(Contains(Status(), "jin\xFD p\xF8" "evodn\xEDk")) << Status();
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "210034");
  EXPECT_EQ(EnabledWriteControls(), 21);
  // A serial number that cannot be read at all tells nothing either: the port is tried again.
  Sim().Stop();
  back_.Stop();
  Advance(1000);
  ASSERT_NO_FATAL_FAILURE(Return(210034));
  back_.SetFault(35, sim::Fault{sim::FaultKind::NoAnswer, {}});
  Advance(1000);
  EXPECT_FALSE(Contains(Status(), "jin\xFD p\xF8" "evodn\xEDk")) << Status();
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "210034");
  back_.ClearFaults();
  Advance(1000);
  EXPECT_TRUE(Contains(Status(), Resumed)) << Status();
}

TEST_F(LostPortTest, AnotherConverterOnThePortIsNamedAndNotTakenOver) {
  ASSERT_NO_FATAL_FAILURE(LoseThePort());
  ASSERT_NO_FATAL_FAILURE(Return(777));
  Advance(1000);
  EXPECT_TRUE(Contains(Status(), OtherConverter)) << Status();
  ExpectAllEmpty();
  back_.ClearLog();
  Advance(3000);
  EXPECT_TRUE(back_.RequestCodes().empty()) << "the other converter is left alone";
  // The user picks the port again: now it is this converter's.
  ASSERT_NO_FATAL_FAILURE(PickInOpenList("SIMT"));
  EXPECT_TRUE(Contains(Status(), ": p\xF8ipojeno; ZAVIX, firmware 1.02, v\xFDr. \xE8. 777"))
      << Status();
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "777");
}

// A link of the ports folder left behind when its terminal went, that leads to another
// terminal later (as when the system gives the number to a new terminal): the console must not
// talk to that one. The link leads through a second link here, so the test can re-point it
// without waiting for the kernel to reuse a number.
TEST_F(StatusTest, AStaleLinkThatLeadsToAnotherTerminalNowIsNotSpokenTo) {
  ASSERT_NO_FATAL_FAILURE(Start());
  sim::SimulatorOptions unpublished;
  unpublished.Publish = false;
  sim::Simulator first;
  ASSERT_TRUE(first.Start(unpublished)) << first.LastError();
  const std::string ports = std::filesystem::path(Sim().LinkPath()).parent_path();
  const std::string via = RuntimeDirectory + "/terminal";
  ASSERT_EQ(symlink(first.DevicePath().c_str(), via.c_str()), 0);
  ASSERT_EQ(symlink(via.c_str(), (ports + "/BENCH").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(PickInOpenList("BENCH"));
  ASSERT_NO_FATAL_FAILURE(StartReading());
  ASSERT_EQ(Text(Main().SerialNumberField->Handle), "210034");
  first.Stop();
  Advance(1000);
  ASSERT_TRUE(Contains(Status(), Gone)) << Status();
  sim::Simulator second;
  ASSERT_TRUE(second.Start(unpublished)) << second.LastError();
  ASSERT_EQ(unlink(via.c_str()), 0);
  ASSERT_EQ(symlink(second.DevicePath().c_str(), via.c_str()), 0);
  Advance(3000);
  EXPECT_TRUE(second.RequestCodes().empty()) << "a frame went to another program's terminal";
  EXPECT_TRUE(Contains(Status(), Gone)) << Status();
}

// Opening the list and closing it on the port of a live connection changes nothing: what the
// user typed and has not written stays. A port that is not connected is connected again.
TEST_F(StatusTest, ChoosingTheSelectedPortAgainConnectsOnlyWhenItIsNotConnected) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  TypeInto(Main().Relay1OnValueEdit->Handle, "55.5");
  HWND box = Main().PortSelector->Handle;
  SetFocus(box);
  platform::PressKey(VK_F4);
  platform::PressKey(VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(PickInOpenList("SIMT"));
  EXPECT_TRUE(Codes().empty()) << "the live connection was made again";
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "55.5");
  EXPECT_EQ(Status(), Label() + Connected);

  // Once the connection failed, the same choice connects again.
  Sim().SetFault(33, sim::Fault{sim::FaultKind::NoAnswer, {}}, 1);
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  ASSERT_EQ(Status(), Label() + NoAnswer);
  ClearLog();
  ASSERT_NO_FATAL_FAILURE(PickInOpenList("SIMT"));
  const std::vector<int> codes = Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), 33) << "no identification: no new connection";
  // The same port opened again right after a silent exchange may still carry its late reply:
  // the first reply is proved by a second identification, then the read-all runs once.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[1], 33) << ::testing::PrintToString(codes);
  EXPECT_EQ(codes.size(), 21u) << "a whole read-all, once" << ::testing::PrintToString(codes);
  EXPECT_EQ(Status(), Label() + Connected);
}

// Each way of opening the list reads the ports again; the selection stays on its name.
TEST_F(StatusTest, APortAddedAfterStartIsListedWhenTheListOpens) {
  struct Way {
    const char* name;
    std::function<void(HWND)> open;
  };
  const Way ways[] = {
      {"click", [this](HWND box) { Click(box); }},
      {"F4",
       [](HWND box) {
         SetFocus(box);
         platform::PressKey(VK_F4);
       }},
      {"Alt+Down",
       [](HWND box) {
         SetFocus(box);
         platform::PressKeyWith(VK_MENU, VK_DOWN);
       }},
  };
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  HWND box = Main().PortSelector->Handle;
  int n = 0;
  for (const Way& way : ways) {
    // "AAA0".."AAA2": as long as SIMT and before it in byte order, so SIMT's index moves.
    const std::string name = "AAA" + std::to_string(n++);
    sim::Simulator late;
    sim::SimulatorOptions options;
    options.Name = name;
    ASSERT_TRUE(late.Start(options)) << late.LastError();
    EXPECT_LT(Main().PortSelector->IndexOf(name), 0)
        << way.name << ": listed before the list was opened";
    way.open(box);
    EXPECT_GE(Main().PortSelector->IndexOf(name), 0) << way.name;
    EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT") << way.name;
    platform::PressKey(VK_ESCAPE);
    // The list keeps its order: shorter names first, then byte order.
    const PortNameList& names = *Main().PortSelector->PortNames;
    EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), names.GetCount()) << way.name;
    for (int i = 1; i < names.GetCount(); ++i) {
      EXPECT_LT(ComparePortNames(names.At(i - 1), names.At(i)), 0) << way.name;
    }
  }
}

TEST_F(StatusTest, ThePortOfTheCommandLineIsConnectedOnceTheWindowIsUp) {
  const std::string log = RuntimeDirectory + "/frames.log";
  Application.Options.Port = "SIMT";
  Application.Options.LogFile = log;
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT");
  EXPECT_EQ(Status(), Label() + Connected);
  EXPECT_EQ(Codes().size(), 20u);

  // The log: one line a frame, both ways, with the local time and the command's name.
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  const std::string stamp = "9999-99-99 99:99:99.999";
  int requests = 0;
  bool identify = false, reply = false, serialRead = false;
  for (const std::string& line : lines) {
    requests += Contains(line, " -> ") ? 1 : 0;
    identify = identify || Shaped(line, stamp + " -> Identify 01 21 00 DE");
    reply = reply || Shaped(line, stamp + " <- Identify 06 08 5A 41 56 49 58 00 00 00 60");
    serialRead = serialRead || Shaped(line, stamp + " -> ReadSerialNumber 01 23 00 DC");
  }
  EXPECT_TRUE(identify && reply && serialRead) << (lines.empty() ? "no log" : lines.front());
  EXPECT_EQ(requests, 20);

  // A request that gets no answer says so in the log, on the line after it.
  Sim().SetFault(33, sim::Fault{sim::FaultKind::NoAnswer, {}});
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  std::ifstream again(log);
  std::vector<std::string> all;
  for (std::string line; std::getline(again, line);) all.push_back(line);
  ASSERT_GE(all.size(), lines.size() + 2);
  std::size_t silent = lines.size();
  while (silent < all.size() && !Contains(all[silent], " -> Identify ")) ++silent;
  ASSERT_LT(silent + 1, all.size()) << "no second identification in the log";
  EXPECT_TRUE(Shaped(all[silent + 1], stamp + " <- Identify (no reply)")) << all[silent + 1];
}

// Named by the terminal its link leads to, as other serial programs name it, the port is the
// list's own.
TEST_F(StatusTest, APortOfTheCommandLineNamedByItsDeviceIsTheListedPort) {
  ASSERT_NO_FATAL_FAILURE(
      Start(sim::DefaultState(), [&] { Application.Options.Port = Sim().DevicePath(); }));
  ASSERT_EQ(Application.Options.Port.rfind("/dev/pts/", 0), 0u) << Application.Options.Port;
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT");
  EXPECT_EQ(Status(), Label() + Connected);
}

TEST_F(StatusTest, APortOfTheCommandLineThatIsNotThereIsReportedAsNotFound) {
  Application.Options.Port = "ttyZAVIX9";
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_LT(Main().PortSelector->GetSelIndex(), 0);
  EXPECT_EQ(Status(), "ttyZAVIX9: port nenalezen (je adapt\xE9r p\xF8ipojen?)");
  EXPECT_EQ(EnabledWriteControls(), 0);
}

TEST(CommandLine, OptionsAndTheirErrors) {
  struct Row {
    const char* name;
    std::vector<const char*> args;
    int status;
    std::string port, log;
    const char* output;  // a part of what is printed
    bool toStdout;
    bool trend = false;
  };
  const Row rows[] = {
      {"none", {}, -1, "", "", "", false},
      {"port and log",
       {"--port", "ttyUSB0", "--log", "/tmp/f.log"},
       -1,
       "ttyUSB0",
       "/tmp/f.log",
       "",
       false},
      {"equals forms", {"--port=SIM1", "--log=x.log"}, -1, "SIM1", "x.log", "", false},
      {"help", {"--help"}, 0, "", "", "Použití: zavix-config", true},
      {"help wins over the rest", {"--port", "X", "--help"}, 0, "X", "", "--log SOUBOR", true},
      {"help names a virtual port", {"--help"}, 0, "", "", "virtuální port jako SIM1", true},
      {"version", {"--version"}, 0, "", "", "zavix-config ", true},
      {"unknown", {"--bogus"}, 2, "", "", "neznámá volba '--bogus'", false},
      {"a bare word", {"ttyUSB0"}, 2, "", "", "neznámá volba 'ttyUSB0'", false},
      {"port without value", {"--port"}, 2, "", "", "--port potřebuje hodnotu", false},
      {"empty log", {"--log="}, 2, "", "", "--log potřebuje neprázdnou hodnotu", false},
      {"trend with a port", {"--port", "SIM1", "--trend"}, -1, "SIM1", "", "", false, true},
      {"trend takes no value", {"--trend=1"}, 2, "", "", "neznámá volba '--trend=1'", false},
      {"help tells of the trend", {"--help"}, 0, "", "", "--trend", true},
  };
  for (const Row& row : rows) {
    std::vector<const char*> argv = {"zavix-config"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    ConsoleOptions options;
    std::string out;
    bool toStdout = false;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, out, toStdout),
              row.status)
        << row.name;
    EXPECT_EQ(options.Port, row.port) << row.name;
    EXPECT_EQ(options.LogFile, row.log) << row.name;
    EXPECT_EQ(options.Trend, row.trend) << row.name;
    EXPECT_TRUE(Contains(out, row.output)) << row.name << ": " << out;
    EXPECT_EQ(toStdout, row.toStdout) << row.name;
    // No example names a terminal that is no port name (only listed ports open).
    EXPECT_FALSE(Contains(out, "pts/")) << row.name << ": " << out;
  }
}

}  // namespace
}  // namespace consoletest
