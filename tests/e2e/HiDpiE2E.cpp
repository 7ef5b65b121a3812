// The real zavix-config on an Xvfb server that announces a 192-dpi screen (Xft.dpi in its
// resources): the window comes up twice as large, its edges are the picture at the ordinary
// size enlarged exactly, its text is drawn by the font at the larger size, and clicks at the
// scaled places reach the port list and the read check box, as the simulator's log shows.
// Screenshots go to <build>/e2e-artifacts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/PortNameList.h"
#include "simulator/Simulator.h"
#include "tests/e2e/XvfbSession.h"
#include "tests/gdi/SurfaceFixture.h"

namespace {

using e2e::XvfbSession;

constexpr const char* PortName = "HIDPI1";
constexpr const char* Title = "ZAVIX Config";

// Places in the main window's client area in units, as the layout gives them.
// The window's places: the client area starts under the menu bar, 19 units high.
constexpr int MenuBar = 19;
struct Box {
  int X, Y, W, H;
};
constexpr Box PortList = {590, MenuBar + 10, 120, 20};
constexpr Box ConverterField = {140, MenuBar + 10, 120, 20};
constexpr Box ReadBox = {530, MenuBar + 330, 90, 20};
constexpr Box RangeButton = {268, MenuBar + 165, 32, 24};

class HiDpiE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-e2e-hidpi-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Runtime = pattern;
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    std::string error;
    Session = XvfbSession::Start(ScreenWidth(), ScreenHeight(), &error);
    ASSERT_NE(Session, nullptr) << error;
    sim::SimulatorOptions options;
    options.Name = PortName;
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
  }

  // Room for the window at twice its size, its status bar included.
  virtual int ScreenWidth() const { return 1920; }
  virtual int ScreenHeight() const { return 1440; }

  void TearDown() override {
    Session.reset();
    Simulator.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
  }

  // Starts the console and waits for its main window to be shown with its fields drawn.
  Window StartConsole(const std::map<std::string, std::string>& environment = {}) {
    std::map<std::string, std::string> env = environment;
    env["XDG_RUNTIME_DIR"] = Runtime;
    env["XDG_CONFIG_HOME"] = Runtime + "/config";
    env["XDG_STATE_HOME"] = Runtime + "/state";
    Console = Session->Launch({ZAVIX_CONFIG_PATH}, env);
    EXPECT_NE(Console, nullptr);
    auto found = Session->FindWindow(Title);
    EXPECT_TRUE(found) << "the console's window did not appear";
    return found ? *found : 0;
  }

  // The window's pixels once painting has settled: two captures in a row alike.
  std::optional<Surface> SettledCapture(Window window) {
    std::optional<Surface> last = Session->Capture(window);
    for (int tries = 0; tries < 50; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::optional<Surface> now = Session->Capture(window);
      if (now && last && now->Pixels == last->Pixels) return now;
      last = now;
    }
    return last;
  }

  void StopConsole() {
    if (Console) Console->Stop();
    Console = nullptr;
    EXPECT_TRUE(Session->WaitForNoWindow(Title));
  }

  std::string Runtime;
  std::unique_ptr<XvfbSession> Session;
  sim::Simulator Simulator;
  e2e::ChildProcess* Console = nullptr;
};

// The device pixels of the two-unit sunken edge around a box, at scale 2, where they differ
// from the picture at scale 1 doubled.
int EdgeDifferences(const Surface& scaled, const Surface& doubled, const Box& b) {
  int differing = 0;
  for (int y = 2 * b.Y; y < 2 * (b.Y + b.H); ++y) {
    for (int x = 2 * b.X; x < 2 * (b.X + b.W); ++x) {
      bool edge = x < 2 * (b.X + 2) || x >= 2 * (b.X + b.W - 2) || y < 2 * (b.Y + 2) ||
                  y >= 2 * (b.Y + b.H - 2);
      if (edge && scaled.At(x, y) != doubled.At(x, y)) ++differing;
    }
  }
  return differing;
}

bool IsDark(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 96 && ((rgb >> 8) & 0xFF) < 96 && (rgb & 0xFF) < 96;
}

TEST_F(HiDpiE2E, At192DpiTheWindowIsTwiceAsLargeAndClicksAtScaledPlacesReachTheirControls) {
  // The console at the ordinary size first: its window and picture are the measure.
  Window plain = StartConsole({{"ZAVIX_SCALE", "1"}});
  ASSERT_NE(plain, 0u);
  auto plainGeometry = Session->Geometry(plain);
  ASSERT_TRUE(plainGeometry);
  auto plainPicture = SettledCapture(plain);
  ASSERT_TRUE(plainPicture);
  StopConsole();

  ASSERT_TRUE(Session->SetResources("Xft.antialias:\t1\nXft.dpi:\t192\n"));
  Window main = StartConsole();
  ASSERT_NE(main, 0u);
  auto geometry = Session->Geometry(main);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->Width, 2 * plainGeometry->Width);
  EXPECT_EQ(geometry->Height, 2 * plainGeometry->Height);
  auto picture = SettledCapture(main);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width, 2 * plainPicture->Width);
  const Surface doubled = Enlarged(*plainPicture, 2);
  for (const Box& b : {PortList, ConverterField}) {
    EXPECT_EQ(EdgeDifferences(*picture, doubled, b), 0)
        << "the sunken edge at " << b.X << ", " << b.Y << " is two device pixels per unit";
  }
  // The captions are drawn, in the same places, but not as enlarged copies of small glyphs.
  const Box caption = {10, MenuBar + 10, 120, 20};
  int ink = 0, unlike = 0;
  for (int y = 2 * caption.Y; y < 2 * (caption.Y + caption.H); ++y)
    for (int x = 2 * caption.X; x < 2 * (caption.X + caption.W); ++x) {
      ink += IsDark(picture->At(x, y));
      unlike += picture->At(x, y) != doubled.At(x, y);
    }
  EXPECT_GT(ink, 40) << "the caption left of the converter field";
  EXPECT_GT(unlike, 0) << "the caption is an enlarged copy of the small one";

  // The port list opens at the scaled place; its entry for the simulator is clicked.
  PortNameList names;
  int index = -1;
  for (int i = 0; i < names.GetCount(); ++i) {
    if (std::string(names.At(i)) == PortName) index = i;
  }
  ASSERT_GE(index, 0) << "the simulator's port is not in the device map";
  // Moved to a place between two units, as a window manager may put it: the list must still
  // drop from the box to the device pixel.
  ASSERT_EQ(Session->Run({"xdotool", "windowmove", std::to_string(main), "101", "83"}).ExitCode, 0);
  for (int tries = 0; tries < 50 && geometry->X != 101; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    geometry = Session->Geometry(main);
    ASSERT_TRUE(geometry);
  }
  ASSERT_EQ(geometry->X, 101);
  ASSERT_EQ(geometry->Y, 83);
  // The server tells the console of the move before the click that follows it.
  ASSERT_TRUE(
      Session->Click(main, 2 * (PortList.X + PortList.W / 2), 2 * (PortList.Y + PortList.H / 2)));
  auto popup = Session->FindPopup();
  ASSERT_TRUE(popup) << "the port list did not drop down";
  auto list = Session->Geometry(*popup);
  ASSERT_TRUE(list);
  // The list is as wide as its longest port entry: wider than the box, it ends under the box's
  // right edge, so that it stays over the window.
  EXPECT_EQ(list->X + list->Width, geometry->X + 2 * (PortList.X + PortList.W))
      << "the list drops from the box's right edge";
  EXPECT_GE(list->Width, 2 * PortList.W);
  EXPECT_GE(list->X, geometry->X);
  EXPECT_TRUE(
      Session->Screenshot(*popup, XvfbSession::ArtifactsDir() + "/console-port-list-192dpi.png"));
  const int rows = std::max(1, names.GetCount());
  const int rowHeight = std::max(2, (list->Height - 4) / rows);
  ASSERT_TRUE(Session->Click(*popup, list->Width / 2, 2 + rowHeight * index + rowHeight / 2));
  if (!Simulator.WaitForRequests(20, std::chrono::milliseconds(10000))) {
    Session->ScreenshotScreen(XvfbSession::ArtifactsDir() + "/console-192dpi-no-connection.png");
    FAIL() << "picking the port did not connect: " << Simulator.RequestCodes().size()
           << " requests; entry " << index << " of " << rows << " clicked at "
           << 2 + rowHeight * index + rowHeight / 2 << " in a list " << list->Height
           << " high; the screen is in console-192dpi-no-connection.png";
  }

  // The read check box, clicked on its square at the scaled place, starts the live values.
  Simulator.ClearLog();
  ASSERT_TRUE(Session->Click(main, 2 * (ReadBox.X + 6), 2 * (ReadBox.Y + ReadBox.H / 2)));
  ASSERT_TRUE(Simulator.WaitForRequests(4, std::chrono::milliseconds(6000)))
      << "a tick of the read timer";
  const std::vector<int> codes = Simulator.RequestCodes();
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 4), (std::vector<int>{36, 37, 38, 39}));

  // The fields have filled in; the picture is kept for a person to look at.
  SettledCapture(main);
  EXPECT_TRUE(Session->Screenshot(main, XvfbSession::ArtifactsDir() + "/console-main-192dpi.png"));

  // The dialog of the sensor choice, opened by its button at the scaled place, is scaled too.
  ASSERT_TRUE(Session->Click(main, 2 * (RangeButton.X + RangeButton.W / 2),
                             2 * (RangeButton.Y + RangeButton.H / 2)));
  auto dialog = Session->FindWindow("Teplota");
  ASSERT_TRUE(dialog) << "the temperature dialog did not open";
  auto dialogGeometry = Session->Geometry(*dialog);
  ASSERT_TRUE(dialogGeometry);
  EXPECT_EQ(dialogGeometry->Width % 2, 0);
  EXPECT_EQ(dialogGeometry->Height % 2, 0);
  SettledCapture(*dialog);
  EXPECT_TRUE(Session->Screenshot(
      *dialog, XvfbSession::ArtifactsDir() + "/console-temperature-dialog-192dpi.png"));
  ASSERT_TRUE(Session->Key("Escape"));
  EXPECT_TRUE(Session->WaitForNoWindow("Teplota"));
}

// A 1920 x 1200 screen at 144 dpi: the window at twice its size (1450 x 1148 units with its
// frame) fits the screen, but not the work area a window manager leaves below its panel, where
// it would hide the status bar. The factor is then the largest that fits: 1.
class WorkAreaE2E : public HiDpiE2E {
 protected:
  int ScreenWidth() const override { return 1920; }
  int ScreenHeight() const override { return 1200; }
};

TEST_F(WorkAreaE2E, TheWindowIsDrawnLargerOnlyAsFarAsItFitsTheWorkArea) {
  Window plain = StartConsole({{"ZAVIX_SCALE", "1"}});
  ASSERT_NE(plain, 0u);
  auto plainGeometry = Session->Geometry(plain);
  ASSERT_TRUE(plainGeometry);
  StopConsole();

  ASSERT_TRUE(Session->SetResources("Xft.dpi:\t144\n"));
  Window doubled = StartConsole();
  ASSERT_NE(doubled, 0u);
  auto doubledGeometry = Session->Geometry(doubled);
  ASSERT_TRUE(doubledGeometry);
  EXPECT_EQ(doubledGeometry->Height, 2 * plainGeometry->Height) << "the screen has room for two";
  StopConsole();

  ASSERT_TRUE(Session->SetWorkArea(0, 0, 1920, 1140));
  Window fitted = StartConsole();
  ASSERT_NE(fitted, 0u);
  auto fittedGeometry = Session->Geometry(fitted);
  ASSERT_TRUE(fittedGeometry);
  EXPECT_EQ(fittedGeometry->Width, plainGeometry->Width);
  EXPECT_EQ(fittedGeometry->Height, plainGeometry->Height);
  EXPECT_LE(fittedGeometry->Y + fittedGeometry->Height, 1140) << "the status bar is off the area";
}

}  // namespace
