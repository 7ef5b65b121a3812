// The real zavix-config's menu bar on a private Xvfb at display scale 1 and 2, against the
// simulator: "Soubor" opened by the mouse, "Načíst konfiguraci…" by the keyboard, a file from
// another converter typed into the open dialog, its differences listed, "Storno" pressed, and a
// `zavix read` afterwards showing that nothing was written; Ctrl+O opens the open dialog and
// "Zobrazit" opens the trend window. Screenshots of the open menu, the open dialog and the
// differences go to <build>/e2e-artifacts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "console/TrendLayout.h"
#include "simulator/Simulator.h"
#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

constexpr const char* PortName = "MENUE2E1";
constexpr const char* Title = "ZAVIX Config";
// UTF-8, as the window manager reads the titles.
constexpr const char* OpenTitle = "Otevřít";
constexpr const char* OtherUnitTitle = "Načíst konfiguraci";
constexpr const char* DifferencesTitle = "Rozdíly";
constexpr const char* TrendTitle = "Průběh hodnot";

// The differences dialog's size and places in dialog units, as its template has them.
constexpr int DialogUnitsWide = 300, DialogUnitsHigh = 177;
constexpr int ListLeft = 5, ListTop = 42, ListRight = 295, ListBottom = 152;
constexpr int CancelX = 270, CancelY = 165;  // the middle of "Storno"

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsDark(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 96 && ((rgb >> 8) & 0xFF) < 96 && (rgb & 0xFF) < 96;
}

class ConsoleMenuE2E : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Scale = GetParam();
    char pattern[] = "/tmp/zavix-e2e-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Runtime = pattern;
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    Environment = {{"XDG_RUNTIME_DIR", Runtime},
                   {"XDG_CONFIG_HOME", Runtime + "/config"},
                   {"XDG_STATE_HOME", Runtime + "/state"},
                   {"HOME", Runtime},
                   {"ZAVIX_SCALE", std::to_string(Scale)}};
    std::string error;
    Session = XvfbSession::Start(1920, 1440, &error);
    ASSERT_NE(Session, nullptr) << error;
    sim::SimulatorOptions options;
    options.Name = PortName;
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
  }

  void TearDown() override {
    Session.reset();
    Simulator.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
  }

  // The converter's document as `zavix read` writes it, without the parts that differ between
  // any two reads.
  nlohmann::json ReadConverter(const std::string& path) {
    e2e::ToolResult read = e2e::RunTool({ZAVIX_CLI_PATH, "read", PortName, "-o", path}, Environment);
    EXPECT_EQ(read.ExitCode, 0) << read.Output;
    nlohmann::json j = nlohmann::json::parse(FileText(path), nullptr, false);
    if (j.is_object()) {
      j.erase("time");
      j.erase("live");
    }
    return j;
  }

  // Starts the console on the simulator's port and waits for its read-all to be answered.
  Window StartConsole() {
    Console = Session->Launch({ZAVIX_CONFIG_PATH, "--port", PortName}, Environment);
    EXPECT_NE(Console, nullptr);
    auto found = Session->FindWindow(Title);
    EXPECT_TRUE(found) << "the console's window did not appear";
    EXPECT_TRUE(Simulator.WaitForRequests(20, std::chrono::seconds(20)))
        << "the console did not read the converter: " << Simulator.RequestCodes().size();
    return found ? *found : 0;
  }

  // The window that has the focus once it has this title.
  std::optional<Window> WaitForFocused(const std::string& title) {
    for (int tries = 0; tries < 200; ++tries) {
      Window focused = Session->FocusedWindow();
      if (focused && Session->WindowTitle(focused) == title) return focused;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // Opens the drop-down at the title's place on the bar (units) and waits for its first item
  // to light under the pointer.
  std::optional<Window> OpenByMouse(Window main, int x) {
    if (!Session->Click(main, x * Scale, 9 * Scale)) return std::nullopt;
    auto popup = Session->FindPopup();
    if (!popup) return std::nullopt;
    if (!Session->MoveMouse(*popup, 30 * Scale, 10 * Scale)) return std::nullopt;
    if (!Session->WaitForPixel(*popup, 5 * Scale, 10 * Scale, 0x000080)) return std::nullopt;
    return popup;
  }

  int Scale = 1;
  std::string Runtime;
  std::map<std::string, std::string> Environment;
  std::unique_ptr<XvfbSession> Session;
  sim::Simulator Simulator;
  e2e::ChildProcess* Console = nullptr;
};

TEST_P(ConsoleMenuE2E, AFileFromAnotherConverterIsListedAndStornoWritesNothing) {
  // The file: this converter's document with another serial number and another filter.
  const nlohmann::json before = ReadConverter(Runtime + "/pred.json");
  ASSERT_TRUE(before.is_object());
  nlohmann::ordered_json other = nlohmann::ordered_json::parse(FileText(Runtime + "/pred.json"));
  const int filter = other["settings"]["filter"].get<int>();
  other["identity"]["serial_number"] = other["identity"]["serial_number"].get<int>() + 1;
  other["settings"]["filter"] = filter == 9 ? 8 : 9;
  const std::string path = Runtime + "/jiny.json";
  std::ofstream(path) << other.dump(2) << "\n";

  Window main = StartConsole();
  ASSERT_NE(main, 0u);
  const std::string suffix = "-scale" + std::to_string(Scale) + ".png";
  // "Soubor" by the mouse; Esc closes it again.
  auto popup = OpenByMouse(main, 12);
  ASSERT_TRUE(popup) << "the drop-down of Soubor did not open and light under the pointer";
  EXPECT_TRUE(Session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/console-menu" + suffix));
  ASSERT_TRUE(Session->Key("Escape"));
  ASSERT_TRUE(Session->Key("Escape"));

  // By the keyboard: Alt+S lights the first item, Down the second, "Načíst konfiguraci…".
  Simulator.ClearLog();
  ASSERT_TRUE(Session->Key("alt+s"));
  popup = Session->FindPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(Session->WaitForPixel(*popup, 5 * Scale, 10 * Scale, 0x000080));
  ASSERT_TRUE(Session->Key("Down"));
  ASSERT_TRUE(Session->Key("Return"));
  ASSERT_TRUE(WaitForFocused(OpenTitle)) << "no open dialog";
  ASSERT_TRUE(Session->Type(path));
  ASSERT_TRUE(Session->Key("Return"));
  // Another converter's file is asked about; "Ano" is the default.
  ASSERT_TRUE(WaitForFocused(OtherUnitTitle)) << "no question about the other converter";
  ASSERT_TRUE(Session->Key("Return"));
  auto differences = WaitForFocused(DifferencesTitle);
  ASSERT_TRUE(differences) << "no differences dialog";
  auto geometry = Session->Geometry(*differences);
  ASSERT_TRUE(geometry);
  auto px = [&](int units) { return units * geometry->Width / DialogUnitsWide; };
  auto py = [&](int units) { return units * geometry->Height / DialogUnitsHigh; };
  // Drawn once the list's empty bottom shows white; the one difference is a row of text at the
  // list's top.
  ASSERT_TRUE(Session->WaitForPixel(*differences, px(ListLeft + 20), py(ListBottom - 5), 0xFFFFFF,
                                    10000));
  auto shown = Session->Capture(*differences);
  ASSERT_TRUE(shown);
  int firstRow = 0, below = 0;
  // Inside the list's sunken edge.
  const int inset = 4 * Scale;
  for (int y = py(ListTop) + inset; y < py(ListBottom) - inset; ++y)
    for (int x = px(ListLeft) + inset; x < px(ListRight) - inset; ++x)
      (y < py(ListTop + 12) ? firstRow : below) += IsDark(shown->At(x, y));
  EXPECT_GT(firstRow, 20 * Scale) << "the filter's row";
  EXPECT_EQ(below, 0) << "one setting differs, one row";
  EXPECT_TRUE(Session->Screenshot(*differences,
                                  XvfbSession::ArtifactsDir() + "/console-differences" + suffix));
  ASSERT_TRUE(Session->Click(*differences, px(CancelX), py(CancelY)));
  ASSERT_TRUE(Session->WaitForNoWindow(DifferencesTitle));

  // Nothing written: the converter reads as before and the journal is empty.
  Console->Stop();
  ASSERT_TRUE(Session->WaitForNoWindow(Title));
  EXPECT_EQ(ReadConverter(Runtime + "/po.json"), before);
  std::error_code none;
  EXPECT_FALSE(std::filesystem::exists(Runtime + "/state/zavix/journal", none) &&
               !std::filesystem::is_empty(Runtime + "/state/zavix/journal", none))
      << "a journal entry was written";
}

TEST_P(ConsoleMenuE2E, CtrlOOpensTheOpenDialogAndZobrazitTheTrendWindow) {
  Window main = StartConsole();
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(Session->Key("ctrl+o"));
  auto open = WaitForFocused(OpenTitle);
  ASSERT_TRUE(open) << "Ctrl+O did not open the open dialog";
  // Drawn once the empty part of its file list shows white.
  ASSERT_TRUE(Session->WaitForPixel(*open, 30 * Scale, 250 * Scale, 0xFFFFFF, 10000));
  EXPECT_TRUE(Session->Screenshot(*open, XvfbSession::ArtifactsDir() + "/console-open-dialog-scale" +
                                             std::to_string(Scale) + ".png"));
  ASSERT_TRUE(Session->Key("Escape"));
  ASSERT_TRUE(Session->WaitForNoWindow(OpenTitle));
  // "Zobrazit", the third title, by the keyboard: F10, Right twice, Down opens it, Enter.
  ASSERT_TRUE(Session->Key("F10"));
  ASSERT_TRUE(Session->Key("Right"));
  ASSERT_TRUE(Session->Key("Right"));
  ASSERT_TRUE(Session->Key("Down"));
  auto popup = Session->FindPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(Session->WaitForPixel(*popup, 5 * Scale, 10 * Scale, 0x000080));
  ASSERT_TRUE(Session->Key("Return"));
  auto trend = Session->FindWindow(TrendTitle);
  ASSERT_TRUE(trend) << "the trend window did not open";
  auto geometry = Session->Geometry(*trend);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->Width, TrendClientWidth * Scale);
  EXPECT_EQ(geometry->Height, TrendClientHeight * Scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, ConsoleMenuE2E, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

}  // namespace
