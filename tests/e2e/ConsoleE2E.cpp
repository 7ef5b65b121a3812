// The real zavix-config on a private Xvfb server, driven with xdotool as a person would:
// picking the simulated port in the port list, watching the fields fill and the live values
// move, and setting a temperature range in its dialog. The simulator runs in this process, so
// its request log tells what crossed the line. Screenshots go to <build>/e2e-artifacts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "conversions/SensorCatalogue.h"
#include "conversions/SensorModel.h"
#include "link/PortNameList.h"
#include "simulator/Simulator.h"
#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* PortName = "E2E1";

// Places in the main window's client area, as the layout gives them.
// The window's places: the client area starts under the menu bar, 19 units high.
constexpr int MenuBar = 19;
struct Box {
  int X, Y, W, H;
  int CentreX() const { return X + W / 2; }
  int CentreY() const { return Y + H / 2; }
};
constexpr Box PortList = {590, MenuBar + 10, 120, 20};
constexpr Box ConverterField = {140, MenuBar + 10, 120, 20};
constexpr Box FirmwareField = {140, MenuBar + 35, 120, 20};
constexpr Box Input1Field = {620, MenuBar + 165, 80, 20};
constexpr Box RangeButton = {268, MenuBar + 165, 32, 24};
constexpr Box ReadBox = {530, MenuBar + 330, 90, 20};
constexpr Box StatusBarBox = {2, MenuBar + 529, 715, 18};

bool IsDark(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 96 && ((rgb >> 8) & 0xFF) < 96 && (rgb & 0xFF) < 96;
}

// The pixels inside a field (its sunken edge left out).
std::vector<std::uint32_t> Region(const Surface& s, const Box& b) {
  std::vector<std::uint32_t> pixels;
  for (int y = b.Y + 2; y < b.Y + b.H - 2 && y < s.Height; ++y)
    for (int x = b.X + 2; x < b.X + b.W - 2 && x < s.Width; ++x) pixels.push_back(s.At(x, y));
  return pixels;
}

int DarkPixels(const Surface& s, const Box& b) {
  int n = 0;
  for (std::uint32_t p : Region(s, b)) n += IsDark(p) ? 1 : 0;
  return n;
}

Bytes Frame(int code, const Bytes& data) {
  Bytes frame;
  frame.push_back(0x01);
  frame.push_back(static_cast<std::uint8_t>(code));
  frame.push_back(static_cast<std::uint8_t>(data.size()));
  for (std::uint8_t b : data) frame.push_back(b);
  std::uint8_t sum = 0;
  for (std::uint8_t b : frame) sum = static_cast<std::uint8_t>(sum + b);
  frame.push_back(static_cast<std::uint8_t>(0x100 - sum));
  return frame;
}

Bytes FloatBytes(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

class ConsoleE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-e2e-console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Runtime = pattern;
    // The simulator publishes its port here, and the console (started with this environment)
    // lists it.
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    std::string error;
    Session = XvfbSession::Start(1024, 768, &error);
    ASSERT_NE(Session, nullptr) << error;
  }

  void TearDown() override {
    Session.reset();
    Simulator.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
  }

  void StartBoth(const sim::ConverterState& state = sim::DefaultState()) {
    sim::SimulatorOptions options;
    options.Name = PortName;
    options.State = state;
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
    // The console keeps its last port and its journal in the test's folder, not the user's.
    Console = Session->Launch({ZAVIX_CONFIG_PATH}, {{"XDG_RUNTIME_DIR", Runtime},
                                                    {"XDG_CONFIG_HOME", Runtime + "/config"},
                                                    {"XDG_STATE_HOME", Runtime + "/state"}});
    ASSERT_NE(Console, nullptr);
    auto found = Session->FindWindow("ZAVIX Config");
    ASSERT_TRUE(found) << "the console's window did not appear";
    Main = *found;
  }

  // Opens the port list with a click and clicks the simulator's entry in it. What was clicked,
  // and the list as it showed then, are kept for the report of a pick that did not connect.
  void PickSimulatorPort() {
    PortNameList names;  // the same device map the console read, in the list's order
    int index = -1;
    for (int i = 0; i < names.GetCount(); ++i) {
      if (std::string(names.At(i)) == PortName) index = i;
    }
    ASSERT_GE(index, 0) << "the simulator's port is not in the device map";
    ASSERT_TRUE(Session->Click(Main, PortList.CentreX(), PortList.CentreY()));
    auto popup = Session->FindPopup();
    ASSERT_TRUE(popup) << "the port list did not drop down";
    auto geometry = Session->Geometry(*popup);
    ASSERT_TRUE(geometry);
    const int rows = std::max(1, names.GetCount());
    const int rowHeight = std::max(1, (geometry->Height - 2) / rows);
    const int y = 1 + rowHeight * index + rowHeight / 2;
    PickedList = Session->Capture(*popup);
    PickNote = "entry " + std::to_string(index) + " of " + std::to_string(rows) +
               " clicked at y " + std::to_string(y) + " in a list " +
               std::to_string(geometry->Width) + "x" + std::to_string(geometry->Height) +
               " at (" + std::to_string(geometry->X) + ", " + std::to_string(geometry->Y) + ")";
    ASSERT_TRUE(Session->Click(*popup, geometry->Width / 2, y));
  }

  // Waits until the simulator has answered n requests. When it has not, the failure tells what
  // it saw and where the port was picked, and leaves the screen (the console's status bar says
  // what it made of the line) and the list as it was clicked in <build>/e2e-artifacts.
  ::testing::AssertionResult WaitForRequests(std::size_t n, int ms = 10000) {
    if (Simulator.WaitForRequests(n, std::chrono::milliseconds(ms))) {
      return ::testing::AssertionSuccess();
    }
    const std::vector<int> codes = Simulator.RequestCodes();
    std::string seen;
    for (int code : codes) seen += (seen.empty() ? "" : " ") + std::to_string(code);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = XvfbSession::ArtifactsDir() + "/failed-" + test->test_suite_name() + "-" +
                       test->name() + "-" + std::to_string(++FailureShots);
    for (std::size_t i = XvfbSession::ArtifactsDir().size() + 1; i < stem.size(); ++i) {
      if (stem[i] == '/') stem[i] = '-';  // a parameterised test's name has slashes
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the simulator received " << codes.size() << " of " << n << " requests within "
            << ms << " ms (codes: " << (seen.empty() ? "none" : seen) << ")";
    if (!PickNote.empty()) failure << "; the port was picked with " << PickNote;
    if (Session->ScreenshotScreen(stem + "-screen.png")) failure << "; " << stem << "-screen.png";
    if (PickedList && WriteSurfacePng(*PickedList, (stem + "-list.png").c_str())) {
      failure << ", " << stem << "-list.png";
    }
    return failure;
  }

  std::optional<Surface> CaptureMain() { return Session->Capture(Main); }

  // Waits until the region differs from `before`; true when it did.
  bool WaitForChange(const Box& box, const std::vector<std::uint32_t>& before, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      auto now = CaptureMain();
      if (now && Region(*now, box) != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  Bytes LastFrame(int code) const {
    Bytes last;
    for (const sim::LogEntry& e : Simulator.Log()) {
      if (e.Dir == sim::LogEntry::Direction::Received && e.Code == code) last = e.Bytes;
    }
    return last;
  }

  // Opens the dialog of the present sensor choice and waits for its window.
  std::optional<Window> OpenRangeDialog(const std::string& title) {
    Session->Click(Main, RangeButton.CentreX(), RangeButton.CentreY());
    return Session->FindWindow(title);
  }

  std::string Runtime;
  std::unique_ptr<XvfbSession> Session;
  sim::Simulator Simulator;
  e2e::ChildProcess* Console = nullptr;
  Window Main = 0;
  std::string PickNote;
  std::optional<Surface> PickedList;
  int FailureShots = 0;
};

TEST_F(ConsoleE2E, PickingTheSimulatedPortConnectsAndFillsTheFields) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  auto before = CaptureMain();
  ASSERT_TRUE(before);
  EXPECT_EQ(DarkPixels(*before, ConverterField), 0) << "the field starts empty";
  EXPECT_TRUE(Simulator.RequestCodes().empty()) << "nothing is sent at start";
  ASSERT_NO_FATAL_FAILURE(PickSimulatorPort());
  ASSERT_TRUE(WaitForRequests(20));
  const std::vector<int> expected = {33, 34, 35, 45, 51, 52, 59, 60, 46, 57,
                                     58, 61, 41, 40, 36, 37, 38, 39, 53, 54};
  EXPECT_EQ(Simulator.RequestCodes(), expected);
  ASSERT_TRUE(WaitForChange(FirmwareField, Region(*before, FirmwareField)));
  auto after = CaptureMain();
  ASSERT_TRUE(after);
  EXPECT_GT(DarkPixels(*after, ConverterField), 0) << "the converter's name is shown";
  EXPECT_GT(DarkPixels(*after, FirmwareField), 0) << "the firmware version is shown";
  EXPECT_TRUE(Session->Screenshot(Main, XvfbSession::ArtifactsDir() + "/console-main.png"));
}

TEST_F(ConsoleE2E, TickingReadMakesTheLiveValuesMove) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_NO_FATAL_FAILURE(PickSimulatorPort());
  ASSERT_TRUE(WaitForRequests(20));
  Simulator.ClearLog();
  auto first = CaptureMain();
  ASSERT_TRUE(first);
  // Click the check box's square, at the left end of the control.
  ASSERT_TRUE(Session->Click(Main, ReadBox.X + 6, ReadBox.CentreY()));
  ASSERT_TRUE(WaitForRequests(8, 6000)) << "two ticks of the read timer";
  const std::vector<int> codes = Simulator.RequestCodes();
  ASSERT_GE(codes.size(), 8u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 8),
            (std::vector<int>{36, 37, 38, 39, 36, 37, 38, 39}));
  EXPECT_TRUE(WaitForChange(Input1Field, Region(*first, Input1Field)))
      << "the first input's value moves as the simulated temperature sweeps";
}

TEST_F(ConsoleE2E, TemperatureDialogUploadsTheEnteredRange) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());  // the converter carries the Pt 100 table
  ASSERT_NO_FATAL_FAILURE(PickSimulatorPort());
  ASSERT_TRUE(WaitForRequests(20));
  Simulator.ClearLog();
  auto dialog = OpenRangeDialog("Teplota");
  ASSERT_TRUE(dialog) << "the temperature dialog did not open";
  ASSERT_TRUE(WaitForRequests(4)) << "the dialog reads degree, table and range";
  EXPECT_TRUE(Session->Screenshot(*dialog,
                                  XvfbSession::ArtifactsDir() + "/console-temperature-dialog.png"));
  // The focus starts on OK; Tab goes to the lower end, then to the upper end.
  ASSERT_TRUE(Session->Key("Tab End BackSpace BackSpace BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(Session->Type("0"));
  ASSERT_TRUE(Session->Key("Tab End BackSpace BackSpace BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(Session->Type("100"));
  ASSERT_TRUE(Session->Key("Return"));
  ASSERT_TRUE(WaitForRequests(8)) << "the upload: low, high, table, degree";
  EXPECT_TRUE(Session->WaitForNoWindow("Teplota"));
  const std::vector<int> codes = Simulator.RequestCodes();
  EXPECT_EQ(codes, (std::vector<int>{51, 52, 49, 50, 49, 50, 52, 51}));
  SensorCatalogue catalogue;
  const SensorModel* pt100 = catalogue.At(1);
  EXPECT_EQ(LastFrame(49), Frame(49, FloatBytes(100.0f)));
  EXPECT_EQ(LastFrame(50), Frame(50, FloatBytes(pt100->ResistanceAt(100.0f))));
  EXPECT_EQ(LastFrame(51), Frame(51, {5}));
  EXPECT_EQ(LastFrame(52).size(), 44u);
  const sim::ConverterState state = Simulator.StateCopy();
  EXPECT_EQ(state.MeasureLow, 100.0f);
  EXPECT_EQ(state.MeasureHigh, pt100->ResistanceAt(100.0f));
}

struct DialogCase {
  const char* Name;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.Name; }
  std::uint8_t Degree;
  bool OwnTable;  // a table that is no catalogue model's
  std::string Title;
  std::string Artifact;
};

class ConsoleE2EDialogs : public ConsoleE2E, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ConsoleE2EDialogs, SensorChoiceOpensItsDialogAndEscapeSendsNothing) {
  const DialogCase& c = GetParam();
  sim::ConverterState state = sim::DefaultState();
  state.LinDegree = c.Degree;
  if (c.OwnTable) state.LinTable.K[6] = 1e-20f;
  ASSERT_NO_FATAL_FAILURE(StartBoth(state));
  ASSERT_NO_FATAL_FAILURE(PickSimulatorPort());
  ASSERT_TRUE(WaitForRequests(c.Degree == 0 ? 19u : 20u));
  Simulator.ClearLog();
  auto dialog = OpenRangeDialog(c.Title);
  ASSERT_TRUE(dialog) << c.Title << " did not open";
  ASSERT_TRUE(WaitForRequests(4));
  EXPECT_TRUE(Session->Screenshot(*dialog, XvfbSession::ArtifactsDir() + "/" + c.Artifact));
  ASSERT_TRUE(Session->Key("Escape"));
  EXPECT_TRUE(Session->WaitForNoWindow(c.Title));
  for (const sim::LogEntry& e : Simulator.Log()) {
    if (e.Dir == sim::LogEntry::Direction::Received) {
      EXPECT_EQ(e.Bytes.size(), 4u) << "a write was sent: code " << e.Code;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ConsoleE2EDialogs,
    ::testing::Values(DialogCase{"Range", 0, false, "Rozsah", "console-range-dialog.png"},
                      DialogCase{"User", 5, true, "U\xC5\xBEivatelsk\xC3\xA1 linearizace",
                                 "console-user-dialog.png"}),
    [](const auto& info) { return info.param.Name; });

// A technician's bench: the console first, the converter plugged in afterwards, live reading,
// the converter's line lost (the simulator program killed) and back. The simulator is the real
// program here, so the console must tell the process at the line's far end from a holder.
TEST_F(ConsoleE2E, APortThatAppearsIsPickedReadLiveLostGreyedAndResumed) {
  const std::string log = Runtime + "/frames.log";
  Console = Session->Launch({ZAVIX_CONFIG_PATH, "--log", log},
                            {{"XDG_RUNTIME_DIR", Runtime},
                             {"XDG_CONFIG_HOME", Runtime + "/config"},
                             {"XDG_STATE_HOME", Runtime + "/state"}});
  ASSERT_NE(Console, nullptr);
  auto found = Session->FindWindow("ZAVIX Config");
  ASSERT_TRUE(found) << "the console's window did not appear";
  Main = *found;
  auto startSimulator = [&] {
    auto sim = e2e::ChildProcess::Start({ZAVIX_SIM_PATH, "--name", PortName, "--quiet"},
                                        {{"XDG_RUNTIME_DIR", Runtime}});
    EXPECT_TRUE(sim && sim->WaitForOutput("port " + std::string(PortName), 10000));
    return sim;
  };
  auto simulator = startSimulator();
  ASSERT_TRUE(simulator);

  // The port appeared after the console started: opening the list reads it.
  ASSERT_NO_FATAL_FAILURE(PickSimulatorPort());
  auto before = CaptureMain();
  ASSERT_TRUE(before);
  ASSERT_TRUE(WaitForChange(
      FirmwareField, std::vector<std::uint32_t>(Region(*before, FirmwareField).size(), 0xC0C0C0)))
      << "the converter was not read";
  ASSERT_TRUE(Session->Click(Main, ReadBox.X + 6, ReadBox.CentreY()));
  auto reading = CaptureMain();
  ASSERT_TRUE(reading);
  ASSERT_TRUE(WaitForChange(Input1Field, Region(*reading, Input1Field)))
      << "the live values do not move";
  reading = CaptureMain();
  ASSERT_TRUE(reading);
  EXPECT_GT(DarkPixels(*reading, StatusBarBox), 0) << "the status bar says nothing";
  EXPECT_GT(DarkPixels(*reading, Input1Field), 0);
  EXPECT_TRUE(Session->Screenshot(Main, XvfbSession::ArtifactsDir() + "/status-1-reading.png"));

  // The line is lost (the simulator ended as kill ends it, and its port with it): the values turn
  // grey (no dark pixel left), the status bar changes.
  kill(simulator->Pid(), SIGTERM);
  simulator->WaitForExit(5000);
  std::optional<Surface> lost;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    lost = CaptureMain();
    if (lost && DarkPixels(*lost, Input1Field) == 0) break;
  }
  ASSERT_TRUE(lost);
  EXPECT_EQ(DarkPixels(*lost, Input1Field), 0) << "the old value is not greyed";
  int grey = 0;
  for (std::uint32_t p : Region(*lost, Input1Field)) grey += (p & 0xFFFFFF) == 0x808080 ? 1 : 0;
  EXPECT_GT(grey, 0) << "the old value is no longer shown at all";
  EXPECT_NE(Region(*lost, StatusBarBox), Region(*reading, StatusBarBox));
  EXPECT_TRUE(Session->Screenshot(Main, XvfbSession::ArtifactsDir() + "/status-2-lost.png"));

  // The same converter comes back on the same name: reading goes on by itself.
  simulator = startSimulator();
  ASSERT_TRUE(simulator);
  std::optional<Surface> resumed;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    resumed = CaptureMain();
    if (resumed && DarkPixels(*resumed, Input1Field) > 0) break;
  }
  ASSERT_TRUE(resumed);
  EXPECT_GT(DarkPixels(*resumed, Input1Field), 0) << "reading did not resume";
  EXPECT_NE(Region(*resumed, StatusBarBox), Region(*lost, StatusBarBox));
  EXPECT_TRUE(Session->Screenshot(Main, XvfbSession::ArtifactsDir() + "/status-3-resumed.png"));

  // The frame log shows the reconnection: identify and serial number, then values answered.
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::size_t reopen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" -> ReadSerialNumber") != std::string::npos) reopen = i;
  }
  bool answered = false;
  for (std::size_t i = reopen; i < lines.size(); ++i) {
    answered = answered || lines[i].find(" <- ReadInput1Raw 06 04 ") != std::string::npos;
  }
  EXPECT_GT(reopen, 0u);
  EXPECT_TRUE(answered) << "no live value answered after the converter came back";
}

TEST(ConsoleCommandLine, HelpAndVersionPrintWithoutAWindowAndBadOptionsExitTwo) {
  const e2e::ToolResult help = e2e::RunTool({ZAVIX_CONFIG_PATH, "--help"}, {});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Output.find("Použití: zavix-config"), std::string::npos) << help.Output;
  const e2e::ToolResult version = e2e::RunTool({ZAVIX_CONFIG_PATH, "--version"}, {});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Output.rfind("zavix-config ", 0), 0u) << version.Output;
  EXPECT_EQ(e2e::RunTool({ZAVIX_CONFIG_PATH, "--colour"}, {}).ExitCode, 2);
  EXPECT_EQ(e2e::RunTool({ZAVIX_CONFIG_PATH, "--port"}, {}).ExitCode, 2);
}

}  // namespace
