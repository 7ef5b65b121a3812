// The real zavix-config on a private Xvfb server, started with --port and --trend: the trend
// window opens beside the main window at the display scale, live reading starts, and the four
// lines grow in their colours while the simulated inputs move. Screenshots at scale 1 and 2 go
// to <build>/e2e-artifacts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "console/TrendLayout.h"
#include "simulator/Simulator.h"
#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

constexpr const char* PortName = "TREND1";
constexpr const char* TrendTitle = "Průběh hodnot";  // UTF-8, as the window manager reads it

std::uint32_t SurfaceColour(COLORREF c) {
  return (static_cast<std::uint32_t>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// How many device pixels of the value's plot have its colour.
int LinePixels(const Surface& s, int value, int scale) {
  const RECT plot = TrendPlotRect(value);
  const std::uint32_t colour = SurfaceColour(TrendColour(value));
  int n = 0;
  for (int y = plot.top * scale; y < plot.bottom * scale && y < s.Height; ++y)
    for (int x = plot.left * scale; x < plot.right * scale && x < s.Width; ++x)
      n += (s.At(x, y) & 0xFFFFFF) == colour ? 1 : 0;
  return n;
}

class TrendE2E : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-e2e-trend-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Runtime = pattern;
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    std::string error;
    Session = XvfbSession::Start(1920, 1440, &error);
    ASSERT_NE(Session, nullptr) << error;
    sim::SimulatorOptions options;
    options.Name = PortName;
    // Inputs that move within seconds, so a short run draws curves.
    options.State = sim::DefaultState();
    options.State.Input1.PeriodSeconds = 12.0;
    options.State.Input2.Low = 25.0;
    options.State.Input2.High = 45.0;
    options.State.Input2.PeriodSeconds = 20.0;
    ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
  }

  void TearDown() override {
    Session.reset();
    Simulator.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
  }

  std::string Runtime;
  std::unique_ptr<XvfbSession> Session;
  sim::Simulator Simulator;
};

TEST_P(TrendE2E, OpensAtTheDisplayScaleAndDrawsTheFourLinesAsLiveReadingRuns) {
  const int scale = GetParam();
  e2e::ChildProcess* console =
      Session->Launch({ZAVIX_CONFIG_PATH, "--port", PortName, "--trend"},
                      {{"XDG_RUNTIME_DIR", Runtime}, {"ZAVIX_SCALE", std::to_string(scale)}});
  ASSERT_NE(console, nullptr);
  auto trend = Session->FindWindow(TrendTitle);
  ASSERT_TRUE(trend) << "the trend window did not appear";
  // The read-all (20 requests), then ten ticks of the four live values.
  ASSERT_TRUE(Simulator.WaitForRequests(20 + 10 * 4, std::chrono::seconds(30)))
      << "live reading did not run: " << Simulator.RequestCodes().size() << " requests";
  // The tick's reading is drawn once its reply is in: wait until every line shows.
  std::optional<Surface> picture;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    picture = Session->Capture(*trend);
    ASSERT_TRUE(picture);
    bool all = true;
    for (int v = 0; v < TrendValueCount; ++v) all = all && LinePixels(*picture, v, scale) > 0;
    if (all || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(picture->Width, TrendClientWidth * scale);
  EXPECT_EQ(picture->Height, TrendClientHeight * scale);
  for (int v = 0; v < TrendValueCount; ++v) {
    // Ten readings a second or more apart: a line across several units, each scale x scale.
    EXPECT_GT(LinePixels(*picture, v, scale), 10 * scale * scale) << TrendValueName(v);
  }
  EXPECT_TRUE(Session->Screenshot(
      *trend, XvfbSession::ArtifactsDir() + "/trend-scale" + std::to_string(scale) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Scales, TrendE2E, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

}  // namespace
