// The port list's words and its memory: the last port offered at the next start (and only a
// port still listed, from a settings file that is sound), each port shown with what is behind
// it while a choice still opens the port itself, and the search for a converter over every
// port that no other program holds.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/LastPort.h"
#include "link/PortComboBox.h"
#include "link/PortNameList.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/kernel/PseudoTerminal.h"
#include "text/Cp1250Literal.h"

namespace consoletest {
namespace {

const std::string ChoosePort = "Vyberte port převodníku."_cp1250;
const std::string Offered = "Vyberte port převodníku; naposledy použitý je vybrán: "_cp1250;
const std::string Dash = " – "_cp1250;
const std::string VirtualPort = "virtuální port "_cp1250;

class PortsTest : public ConsoleTest {
 protected:
  std::string Status() { return Main().Status->Text(); }
  std::string SettingsPath() const { return ConfigDirectory + "/zavix/" + ConsoleSettingsFile; }
  void WriteSettings(const std::string& bytes) {
    std::filesystem::create_directories(ConfigDirectory + "/zavix");
    std::ofstream(SettingsPath(), std::ios::binary) << bytes;
  }
  std::string Settings() const {
    std::ifstream file(SettingsPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    HWND box = Main().PortSelector->Handle;
    for (LRESULT i = 0; i < SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
      char text[512] = {};
      SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  std::string ItemOf(const std::string& port) {
    const int index = Main().PortSelector->IndexOf(port);
    return index < 0 ? std::string() : Items().at(static_cast<std::size_t>(index));
  }
  // Opens the list from the keyboard and chooses the item already selected, as a user takes
  // the port the window offers.
  void TakeTheSelectedPort() {
    SetFocus(Main().PortSelector->Handle);
    platform::PressKey(VK_F4);
    platform::PressKey(VK_RETURN);
  }
};

TEST_F(PortsTest, TheLastPortIsOfferedAtTheNextStartAndConnectedOnlyWhenTaken) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  EXPECT_NE(Settings().find("Last=SIMT"), std::string::npos) << Settings();
  ASSERT_NO_FATAL_FAILURE(RestartConsole());
  ClearLog();
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT");
  EXPECT_EQ(Main().State, MainWindow::LinkState::Closed);
  EXPECT_EQ(Text(Main().ConverterField->Handle), "");
  EXPECT_EQ(Status(), Offered + "SIMT");
  platform::PumpPending();
  EXPECT_TRUE(Codes().empty()) << "the offered port was opened without being chosen";
  ASSERT_NO_FATAL_FAILURE(TakeTheSelectedPort());
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
  EXPECT_EQ(Main().State, MainWindow::LinkState::Connected);
}

TEST_F(PortsTest, APortNoLongerListedIsNotOffered) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  Sim().Stop();  // its port goes from the list
  ASSERT_NO_FATAL_FAILURE(RestartConsole());
  EXPECT_LT(Main().PortSelector->GetSelIndex(), 0);
  EXPECT_EQ(Status(), ChoosePort);
}

// A port named on the command line is connected; the remembered one is not offered instead.
TEST_F(PortsTest, APortOfTheCommandLineWinsOverTheRememberedOne) {
  sim::Simulator other;
  sim::SimulatorOptions options;
  options.Name = "SIMB";
  ASSERT_TRUE(other.Start(options)) << other.LastError();
  ASSERT_NO_FATAL_FAILURE(Start(sim::DefaultState(), [&] {
    WriteSettings("[Port]\nLast=SIMB\n");
    Application.Options.Port = "SIMT";
  }));
  platform::PumpPending();
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT");
  EXPECT_EQ(Main().State, MainWindow::LinkState::Connected);
  EXPECT_TRUE(other.RequestCodes().empty());
  EXPECT_NE(Settings().find("Last=SIMT"), std::string::npos) << Settings();
}

struct SettingsCase {
  const char* Name;
  friend void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.Name; }
  std::string Bytes;
  bool Offered;
};

class SettingsFileTest : public PortsTest, public ::testing::WithParamInterface<SettingsCase> {};

// Each refused file holds a sound entry for the listed port, so only the refusal keeps it from
// being offered.
TEST_P(SettingsFileTest, OnlyASoundEntryForAListedPortIsOffered) {
  const SettingsCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(sim::DefaultState(), [&] { WriteSettings(c.Bytes); }));
  EXPECT_EQ(Main().PortSelector->SelectedName(), c.Offered ? "SIMT" : "");
  EXPECT_EQ(Status(), c.Offered ? Offered + "SIMT" : ChoosePort);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(
        SettingsCase{"Plain", "[Port]\nLast=SIMT\n", true},
        SettingsCase{"WrittenByHand", "# bench 3\r\n[port]\r\n  last = SIMT  \r\n", true},
        SettingsCase{"Empty", "", false},
        SettingsCase{"AnotherSectionsKey", "[Window]\nLast=SIMT\n", false},
        SettingsCase{"AnotherKey", "[Port]\nFirst=SIMT\n", false},
        SettingsCase{"Binary", std::string("[Port]\nLast=SIMT\n\0\x01\xFF\xFE", 21), false},
        SettingsCase{"TooLarge", "[Port]\nLast=SIMT\n" + std::string(70000, '#'), false},
        SettingsCase{"APathForAName", "[Port]\nLast=../SIMT\n", false},
        SettingsCase{"ANameNotListed", "[Port]\nLast=SIMZ\n", false}));

TEST_F(PortsTest, ASettingsFileThatIsNoFileIsPassedByAndAFailedSaveIsSaid) {
  // A folder where the file should be, then a FIFO: neither is read (nor hangs the start).
  ASSERT_NO_FATAL_FAILURE(Start(sim::DefaultState(), [&] {
    std::filesystem::create_directories(SettingsPath() + "/Last=SIMT");
  }));
  EXPECT_LT(Main().PortSelector->GetSelIndex(), 0);
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  EXPECT_NE(Status().find("; port nelze uložit pro příští spuštění"_cp1250), std::string::npos)
      << Status();
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX") << "the connection itself stands";
  std::filesystem::remove_all(SettingsPath());
  ASSERT_EQ(mkfifo(SettingsPath().c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(RestartConsole());
  EXPECT_LT(Main().PortSelector->GetSelIndex(), 0);
}

TEST_F(PortsTest, EachPortIsListedWithWhatIsBehindItAndAChoiceOpensThePortItself) {
  sim::Simulator other;
  sim::SimulatorOptions options;
  options.Name = "SIMT2";  // the first name with more after it: a prefix of the item's text
  options.State.SerialNumber = 777;
  ASSERT_TRUE(other.Start(options)) << other.LastError();
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ItemOf("SIMT"), "SIMT" + Dash + VirtualPort + Sim().DevicePath());
  EXPECT_EQ(ItemOf("SIMT2"), "SIMT2" + Dash + VirtualPort + other.DevicePath());
  {
    FakeUsbAdapter adapter(RuntimeDirectory, Sim().DevicePath(), "FTDI", "FT232R USB UART");
    // The list is read again as it opens.
    SetFocus(Main().PortSelector->Handle);
    platform::PressKey(VK_F4);
    platform::PressKey(VK_ESCAPE);
    EXPECT_EQ(ItemOf("SIMT"), "SIMT" + Dash + "FT232R USB UART, FTDI, sériové číslo A10K3"_cp1250);
    ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  }
  EXPECT_EQ(Text(Main().SerialNumberField->Handle),
            std::to_string(sim::DefaultState().SerialNumber));
  EXPECT_TRUE(other.RequestCodes().empty());
  EXPECT_EQ(Main().ConnectedPort, "SIMT");
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().PortSelector, Main().PortSelector->IndexOf("SIMT2")));
  EXPECT_EQ(Text(Main().SerialNumberField->Handle), "777");
  EXPECT_EQ(Main().ConnectedPort, "SIMT2");
}

TEST_F(PortsTest, TheOpenListIsWideEnoughForItsLongestItemAndStaysOverTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND box = Main().PortSelector->Handle;
  SetFocus(box);
  platform::PressKey(VK_F4);
  RECT list{};
  ASSERT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageA(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  RECT closed{};
  RECT window{};
  GetWindowRect(box, &closed);
  GetWindowRect(MainHandle(), &window);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
  const std::string item = ItemOf("SIMT");
  SIZE extent{};
  GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  platform::PressKey(VK_ESCAPE);
  EXPECT_GT(extent.cx, closed.right - closed.left) << "the item would fit the closed box anyway";
  // The frame, the row's margins and a scroll bar besides the text.
  EXPECT_GE(list.right - list.left, extent.cx + 2 + 3 + 16);
  EXPECT_GE(list.left, window.left);
  EXPECT_LE(list.right, window.right);
  EXPECT_EQ(list.right, closed.right) << "a wide list grows to the left, under the box";
}

// The headless display that notes what the status bar says each time the window is put on the
// screen, so a test sees what was shown while the window was busy.
class WatchingBackend : public DisplayBackend {
 public:
  explicit WatchingBackend(std::function<void()> onPresent) : OnPresent(std::move(onPresent)) {}
  int ScaleFactor() override { return 1; }
  void PresentPending() override { OnPresent(); }

 private:
  std::function<void()> OnPresent;
};

// The search, over: another family's converter, a terminal where nothing answers, a converter
// whose port another program holds, and the simulator. Only virtual ports are listed, so no
// byte goes to a real serial port of the machine.
class FindTest : public PortsTest {
 protected:
  void SetUp() override {
    PortsTest::SetUp();
    std::filesystem::create_directories(RuntimeDirectory + "/nosys");
    platform::SetSerialDeviceMapRoots(RuntimeDirectory + "/nosys", "");
    sim::SimulatorOptions options;
    options.Name = "FOR";
    std::memcpy(options.State.Identify, "QUARTZ\0\0", 8);
    ASSERT_TRUE(Foreign.Start(options)) << Foreign.LastError();
    options = {};
    options.Name = "SIMA";
    ASSERT_TRUE(HeldSim.Start(options)) << HeldSim.LastError();
    ASSERT_TRUE(Silent.Ok());
    const std::string ports = RuntimeDirectory + "/zavix/ports";
    ASSERT_EQ(symlink(Silent.SlavePath().c_str(), (ports + "/PLN").c_str()), 0);
    Holder = HoldDevice(HeldSim.DevicePath());
    ASSERT_GT(Holder, 0);
  }
  void TearDown() override {
    EndHolder(Holder);
    PortsTest::TearDown();
    platform::SetSerialDeviceMapRoots("", "");
  }
  // Runs the search; what the bar said each time the window was shown meanwhile.
  std::vector<std::string> Find() {
    std::vector<std::string> shown;
    MainWindow* window = Window;
    platform::SetDisplayBackend(std::make_unique<WatchingBackend>([&shown, window] {
      const std::string text = window->Status->Text();
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    }));
    SendMessageA(MainHandle(), WM_COMMAND, FindConverterId, 0);
    platform::StartHeadless();
    return shown;
  }
  std::string SentToSilent() {
    const testing_pty::Bytes bytes = Silent.Receive(64, 50);
    return std::string(bytes.begin(), bytes.end());
  }

  sim::Simulator Foreign;
  sim::Simulator HeldSim;
  testing_pty::PseudoTerminal Silent{testing_pty::Unlisted{}};
  pid_t Holder = 0;
};

TEST_F(FindTest, PassesTheOthersByAndConnectsWhereThisFamilyAnswers) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ((std::vector<std::string>{
                Main().PortSelector->PortNames->At(0), Main().PortSelector->PortNames->At(1),
                Main().PortSelector->PortNames->At(2), Main().PortSelector->PortNames->At(3)}),
            (std::vector<std::string>{"FOR", "PLN", "SIMA", "SIMT"}))
      << "the ports are asked in the list's order";
  ASSERT_EQ(Main().PortSelector->PortNames->GetCount(), 4);
  const std::vector<std::string> shown = Find();
  // Each port asked was on the screen before its answer was awaited; the held one never.
  const std::string searching = "Hledám převodník: "_cp1250;
  const std::string ellipsis = "…"_cp1250;
  std::vector<std::string> asked;
  for (const std::string& text : shown)
    if (text.rfind(searching, 0) == 0) asked.push_back(text);
  EXPECT_EQ(asked,
            (std::vector<std::string>{searching + "FOR" + ellipsis, searching + "PLN" + ellipsis,
                                      searching + "SIMT" + ellipsis}));
  EXPECT_EQ(Main().PortSelector->SelectedName(), "SIMT");
  EXPECT_EQ(Main().State, MainWindow::LinkState::Connected);
  EXPECT_EQ(Text(Main().ConverterField->Handle), "ZAVIX");
  EXPECT_EQ(Status().rfind("SIMT (", 0), 0u) << Status();
  EXPECT_NE(Status().find("): převodník nalezen, připojeno; ZAVIX"_cp1250), std::string::npos)
      << Status();
  EXPECT_EQ(Foreign.RequestCodes(), (std::vector<int>{33})) << "another family was asked once";
  EXPECT_FALSE(SentToSilent().empty()) << "the silent terminal was not asked";
  EXPECT_TRUE(HeldSim.RequestCodes().empty()) << "a byte went to a port another program holds";
  EXPECT_NE(Settings().find("Last=SIMT"), std::string::npos);
}

TEST_F(FindTest, SaysNothingWasFoundWithThePortsTriedAndPassedBy) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  Sim().Stop();
  Find();
  EXPECT_EQ(Status(), "Převodník nenalezen (portů vyzkoušeno: 2, obsazených vynecháno: 1)"_cp1250);
  EXPECT_EQ(Main().State, MainWindow::LinkState::Closed);
  EXPECT_LT(Main().PortSelector->GetSelIndex(), 0);
  EXPECT_EQ(Text(Main().ConverterField->Handle), "") << "the lost converter's fields stayed";
  EXPECT_FALSE(SentToSilent().empty());
  EXPECT_TRUE(HeldSim.RequestCodes().empty());
}

}  // namespace
}  // namespace consoletest
