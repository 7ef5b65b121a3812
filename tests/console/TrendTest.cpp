// The trend window: its ring of readings, the lines it draws from them (at the rows of their
// scale, the latest at the right edge, gaps where a value was not read or was a fault) at display
// scale 1 and 2, the feed from the main window's live reading, and its CSV copy.
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/TimeTexts.h"
#include "configuration/WatchRows.h"
#include "console/TrendSamples.h"
#include "console/TrendWindow.h"
#include "framework/CheckBox.h"
#include "platform/gdi/Surface.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/FileDialog.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using Clock = std::chrono::system_clock;
using std::chrono::seconds;

constexpr std::uint32_t Marker = 0xFFFFFFFFu;

std::uint32_t W(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

// A fixed instant, so rows and columns do not depend on when the test runs.
const Clock::time_point T0 = Clock::time_point(seconds(1'800'000'000));

TrendSample Sample(int second, std::optional<std::uint32_t> in1, std::optional<std::uint32_t> in2,
                   std::optional<std::uint32_t> v1, std::optional<std::uint32_t> v2,
                   std::uint8_t format = 1) {
  TrendSample s;
  s.When = T0 + seconds(second);
  s.Port = "SIMT";
  s.Words[0] = in1;
  s.Words[1] = in2;
  s.Words[2] = v1;
  s.Words[3] = v2;
  s.Format = format;
  return s;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// ---- the ring and the plotted values, without a window ----

struct PlotCase {
  const char* Name;
  friend void PrintTo(const PlotCase& c, std::ostream* os) { *os << c.Name; }
  int Value;
  std::optional<std::uint32_t> Word;
  std::uint8_t Format;
  bool FormatKnown;
  std::optional<double> Plotted;
};

class PlottedValueTest : public ::testing::TestWithParam<PlotCase> {};

TEST_P(PlottedValueTest, GivesThePointOrAGap) {
  const PlotCase& c = GetParam();
  TrendSample s;
  s.Words[c.Value] = c.Word;
  s.Format = c.Format;
  s.FormatKnown = c.FormatKnown;
  const std::optional<double> got = PlottedValue(s, c.Value);
  ASSERT_EQ(got.has_value(), c.Plotted.has_value());
  if (got) {
    EXPECT_FLOAT_EQ(static_cast<float>(*got), static_cast<float>(*c.Plotted));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, PlottedValueTest,
    ::testing::Values(PlotCase{"InputAsRead", 0, W(100.25f), 1, true, 100.25},
                      PlotCase{"InputNotScaledByTheFormat", 1, W(100.25f), 2, true, 100.25},
                      PlotCase{"InputFaultMarker", 0, Marker, 1, true, std::nullopt},
                      PlotCase{"InputNoReply", 1, std::nullopt, 1, true, std::nullopt},
                      PlotCase{"InputNotANumber", 0, 0x7FC00000u, 1, true, std::nullopt},
                      PlotCase{"InputInfinite", 0, W(std::numeric_limits<float>::infinity()), 1,
                               true, std::nullopt},
                      PlotCase{"ComputedOnTheDisplayScale", 2, W(234.5f), 1, true, 23.45},
                      PlotCase{"ComputedFormat0", 3, W(234.5f), 0, true, 234.5},
                      PlotCase{"ComputedInvalidMarker", 2, Marker, 1, true, std::nullopt},
                      PlotCase{"ComputedOverRange", 3, W(999.6f), 1, true, std::nullopt},
                      PlotCase{"ComputedUnderRange", 2, W(-1000.0f), 1, true, std::nullopt},
                      PlotCase{"ComputedAtTheLimit", 2, W(999.5f), 1, true, 99.95},
                      PlotCase{"ComputedFormatUnknown", 2, W(234.5f), 1, false, std::nullopt}));

TEST(TrendSamplesTest, KeepsTheSpanBeforeTheLatestOldestFirst) {
  TrendSamples ring;
  for (int s = 0; s <= 400; ++s) ring.Add(Sample(s, W(float(s)), {}, {}, {}));
  // 300 s before the latest (second 400) is second 100: it stays, second 99 went.
  ASSERT_EQ(ring.Count(), 301u);
  EXPECT_EQ(ring.At(0).When, T0 + seconds(100));
  EXPECT_EQ(ring.Latest()->When, T0 + seconds(400));
  for (std::size_t i = 1; i < ring.Count(); ++i)
    ASSERT_LT(ring.At(i - 1).When, ring.At(i).When) << "at " << i;
}

TEST(TrendSamplesTest, HoldsAtMostItsCapacityAndStartsAnewWhenTimeRunsBackOrThePortChanges) {
  TrendSamples ring;
  // Ten readings a second: the capacity, not the span, bounds the ring.
  for (int i = 0; i < 1000; ++i) {
    TrendSample s = Sample(0, W(float(i)), {}, {}, {});
    s.When = T0 + std::chrono::milliseconds(100 * i);
    ring.Add(s);
  }
  ASSERT_EQ(ring.Count(), TrendSamples::Capacity);
  EXPECT_EQ(*ring.At(0).Words[0], W(400.0f));
  EXPECT_EQ(*ring.Latest()->Words[0], W(999.0f));
  ring.Add(Sample(-5, W(1.0f), {}, {}, {}));
  ASSERT_EQ(ring.Count(), 1u);
  EXPECT_EQ(ring.At(0).When, T0 - seconds(5));
  ring.Add(Sample(-4, W(2.0f), {}, {}, {}));
  TrendSample other = Sample(-3, W(3.0f), {}, {}, {});
  other.Port = "ttyUSB0";
  ring.Add(other);
  ASSERT_EQ(ring.Count(), 1u);
  EXPECT_EQ(ring.At(0).Port, "ttyUSB0");
}

// ---- the window in the real console ----

std::uint32_t SurfaceColour(COLORREF c) {
  return (static_cast<std::uint32_t>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class TrendWindowTest : public ConsoleTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    platform::StartHeadless(GetParam());
  }

  TrendWindow* OpenTrend() {
    SendMessageA(MainHandle(), WM_COMMAND, ShowTrendId, 0);
    platform::PumpPending();
    return Main().TrendView();
  }
  void Advance(std::uint64_t ms) {
    platform::AdvanceTestClock(ms);
    platform::PumpPending();
  }

  // The colour of a unit of the trend window's client area (its top-left device pixel), after
  // checking that every device pixel of the unit has it.
  std::uint32_t UnitColour(TrendWindow* trend, int x, int y) {
    const Surface* s = platform::WindowSurface(trend->Handle);
    const int scale = s->Scale;
    const std::uint32_t c = s->At(x * scale, y * scale) & 0xFFFFFF;
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx)
        EXPECT_EQ(s->At(x * scale + dx, y * scale + dy) & 0xFFFFFF, c)
            << "unit " << x << "," << y << " is not one colour";
    return c;
  }

  // For each row of the value's plot, the columns drawn in its colour.
  std::map<int, std::vector<int>> LineOf(TrendWindow* trend, int value) {
    platform::PaintAll();
    const RECT plot = TrendPlotRect(value);
    const std::uint32_t colour = SurfaceColour(TrendColour(value));
    std::map<int, std::vector<int>> rows;
    for (int y = plot.top; y < plot.bottom; ++y)
      for (int x = plot.left; x < plot.right; ++x)
        if (UnitColour(trend, x, y) == colour) rows[y].push_back(x);
    return rows;
  }
  std::vector<int> ColumnsOf(TrendWindow* trend, int value) {
    std::vector<int> columns;
    for (const auto& [row, xs] : LineOf(trend, value))
      columns.insert(columns.end(), xs.begin(), xs.end());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
  }
  // The column of a reading `ago` seconds before the latest: the latest at the plot's right
  // edge, the span's 300 seconds across its width.
  static int ColumnAgo(const RECT& plot, double ago) {
    const int width = plot.right - plot.left - 1;
    return plot.right - 1 - static_cast<int>(std::floor(ago / 300.0 * width + 0.5));
  }
  int LegendPixels(TrendWindow* trend, int value) {
    platform::PaintAll();
    const RECT r = TrendLegendRect(value);
    const std::uint32_t colour = SurfaceColour(TrendColour(value));
    int n = 0;
    const Surface* s = platform::WindowSurface(trend->Handle);
    for (int y = r.top * s->Scale; y < r.bottom * s->Scale; ++y)
      for (int x = r.left * s->Scale; x < r.right * s->Scale; ++x)
        n += (s->At(x, y) & 0xFFFFFF) == colour ? 1 : 0;
    return n;
  }
};

TEST_P(TrendWindowTest, DrawsAKnownSeriesAtTheRowsOfItsScaleWithTheLatestAtTheRightEdge) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TrendWindow* trend = OpenTrend();
  ASSERT_NE(trend, nullptr);
  const Surface* surface = platform::WindowSurface(trend->Handle);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Width, TrendClientWidth * GetParam());
  EXPECT_EQ(surface->Height, TrendClientHeight * GetParam());
  trend->SetUnits("ohm",
                  "\xB0"
                  "C");
  // Input 1 steps from 100 to 200 ohms after ten seconds; value 1 rises steadily.
  for (int s = 0; s < 20; ++s)
    trend->Add(Sample(s, W(s < 10 ? 100.0f : 200.0f), W(50.0f), W(float(s)), W(5.0f)));

  const std::optional<TrendWindow::ValueScale> scale = trend->ScaleOf(0);
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->Low, 100.0);
  EXPECT_EQ(scale->High, 200.0);
  const RECT plot = TrendPlotRect(0);
  const std::map<int, std::vector<int>> line = LineOf(trend, 0);
  // Two level runs: 200 on the top row from the step to the right edge, 100 on the bottom row
  // from the first reading to the step; only the step between their columns joins them.
  std::vector<int> levelRows;
  for (const auto& [row, xs] : line)
    if (xs.size() > 2) levelRows.push_back(row);
  ASSERT_EQ(levelRows, (std::vector<int>{plot.top, plot.bottom - 1}));
  const std::vector<int>& high = line.at(plot.top);
  const std::vector<int>& low = line.at(plot.bottom - 1);
  EXPECT_EQ(high.back(), plot.right - 1) << "the latest reading stands at the right edge";
  EXPECT_EQ(high.front(), ColumnAgo(plot, 9));
  EXPECT_EQ(low.front(), ColumnAgo(plot, 19));
  EXPECT_EQ(low.back(), ColumnAgo(plot, 10));
  for (const auto& [row, xs] : line) {
    if (row == plot.top || row == plot.bottom - 1) continue;
    for (int x : xs) {
      EXPECT_GE(x, ColumnAgo(plot, 10)) << "row " << row;
      EXPECT_LE(x, ColumnAgo(plot, 9)) << "row " << row;
    }
  }

  // A steady value lies across the middle of its strip.
  const RECT plot2 = TrendPlotRect(1);
  const std::map<int, std::vector<int>> steady = LineOf(trend, 1);
  ASSERT_EQ(steady.size(), 1u);
  EXPECT_NEAR(steady.begin()->first, (plot2.top + plot2.bottom - 1) / 2.0, 1.0);
  // A rising value (0 to 1.9 on a scale of 0 to 2) climbs from the bottom row at the first
  // reading, never down, to the right edge.
  const RECT plot3 = TrendPlotRect(2);
  std::map<int, int> topRowOfColumn;
  for (const auto& [row, xs] : LineOf(trend, 2))
    for (int x : xs)
      if (!topRowOfColumn.count(x) || row < topRowOfColumn[x]) topRowOfColumn[x] = row;
  ASSERT_FALSE(topRowOfColumn.empty());
  EXPECT_EQ(topRowOfColumn.begin()->first, ColumnAgo(plot3, 19));
  EXPECT_EQ(topRowOfColumn.begin()->second, plot3.bottom - 1);
  EXPECT_EQ(topRowOfColumn.rbegin()->first, plot3.right - 1);
  int previous = plot3.bottom;
  for (const auto& [x, row] : topRowOfColumn) {
    EXPECT_LE(row, previous) << "column " << x;
    previous = row;
  }
  EXPECT_LT(topRowOfColumn.rbegin()->second, plot3.top + (plot3.bottom - plot3.top) / 4);

  // The latest value's text, written in the value's colour beside the plot.
  EXPECT_EQ(trend->LatestText(0), "200.00 ohm");
  EXPECT_EQ(trend->LatestText(1), "50.00 ohm");
  EXPECT_EQ(trend->LatestText(2),
            "1.900 \xB0"
            "C");
  EXPECT_EQ(trend->LatestText(3),
            "0.500 \xB0"
            "C");
  for (int v = 0; v < TrendValueCount; ++v) EXPECT_GT(LegendPixels(trend, v), 0) << v;
}

TEST_P(TrendWindowTest, LeavesGapsForFaultsAndFailedReadsAndSaysSoAtTheEdge) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TrendWindow* trend = OpenTrend();
  ASSERT_NE(trend, nullptr);
  for (int s = 0; s < 20; ++s) {
    const float ramp = 100.0f + float(s);
    trend->Add(Sample(s, s >= 8 && s <= 11 ? std::optional<std::uint32_t>(Marker) : W(ramp),
                      s == 5 ? std::nullopt : std::optional<std::uint32_t>(W(ramp)),
                      s == 15 ? W(2000.0f) : W(ramp),
                      s == 19 ? std::nullopt : std::optional<std::uint32_t>(W(ramp))));
  }
  struct Gap {
    int Value, Before, After;  // the readings on either side of the gap
  };
  for (const Gap& g : {Gap{0, 7, 12}, Gap{1, 4, 6}, Gap{2, 14, 16}}) {
    SCOPED_TRACE("value " + std::to_string(g.Value));
    const RECT plot = TrendPlotRect(g.Value);
    const std::vector<int> columns = ColumnsOf(trend, g.Value);
    const int left = ColumnAgo(plot, 19 - g.Before);
    const int right = ColumnAgo(plot, 19 - g.After);
    ASSERT_LT(left + 1, right);
    EXPECT_TRUE(std::binary_search(columns.begin(), columns.end(), left));
    EXPECT_TRUE(std::binary_search(columns.begin(), columns.end(), right));
    for (int x = left + 1; x < right; ++x)
      EXPECT_FALSE(std::binary_search(columns.begin(), columns.end(), x)) << "column " << x;
  }
  // Value 2's last read failed: its line ends at the reading before, short of the edge.
  const RECT plot3 = TrendPlotRect(3);
  EXPECT_EQ(ColumnsOf(trend, 3).back(), ColumnAgo(plot3, 1));
  // The fault-free input has no gap at all.
  EXPECT_EQ(trend->LatestText(0), "119.00");
  EXPECT_EQ(trend->LatestText(3),
            "Nep\xF8"
            "e\xE8teno");
  trend->Add(Sample(20, Marker, {}, Marker, W(1.0f)));
  EXPECT_EQ(trend->LatestText(0), InputFault);
  EXPECT_EQ(trend->LatestText(2), InvalidValue);
}

TEST_P(TrendWindowTest, IsFedByLiveReadingAndSavesItAsTheWatchWritesIt) {
  sim::ConverterState state = sim::DefaultState();
  state.Input1.FixedWord = W(100.25f);
  state.Input2.FixedWord = W(50.5f);
  state.Value1Word = W(234.5f);
  state.Value2Word = W(-12.0f);
  state.DisplayFormat = 1;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  ASSERT_EQ(Main().ReadCheck->GetCheck(), 0);
  TrendWindow* trend = OpenTrend();
  ASSERT_NE(trend, nullptr);
  EXPECT_EQ(Main().ReadCheck->GetCheck(), 1) << "opening the trend switches live reading on";
  EXPECT_NE(Main().TimerActive, 0u);
  EXPECT_EQ(OpenTrend(), trend) << "a second open raises the same window";

  Advance(1000);
  Advance(1000);
  // Input 2 gets no answer once: the rest of that reading is left for the next one.
  Sim().SetFault(37, sim::Fault{sim::FaultKind::NoAnswer, {}}, 1);
  Advance(1000);
  Advance(1000);
  Advance(1000);
  const TrendSamples& held = trend->Samples();
  ASSERT_EQ(held.Count(), 5u);
  EXPECT_EQ(held.At(4).When - held.At(0).When, seconds(4)) << "readings on the tick clock";
  EXPECT_TRUE(held.At(2).Words[0]);
  EXPECT_FALSE(held.At(2).Words[1]);
  EXPECT_FALSE(held.At(2).Words[2]);
  EXPECT_FALSE(held.At(2).Words[3]);
  // The failed read is a gap in input 2's line: nothing between its neighbours' columns.
  const RECT plot = TrendPlotRect(1);
  const std::vector<int> columns = ColumnsOf(trend, 1);
  const int before = ColumnAgo(plot, 3), after = ColumnAgo(plot, 1);
  EXPECT_TRUE(std::binary_search(columns.begin(), columns.end(), before));
  EXPECT_TRUE(std::binary_search(columns.begin(), columns.end(), after));
  for (int x = before + 1; x < after; ++x)
    EXPECT_FALSE(std::binary_search(columns.begin(), columns.end(), x)) << "column " << x;
  EXPECT_EQ(trend->LatestText(0), "100.25 ohm");

  // The CSV: the watch's header with the inputs' unit, one row per reading.
  const std::string path = RuntimeDirectory + "/trend.csv";
  std::string error;
  ASSERT_TRUE(trend->SaveCsv(path, error)) << error;
  std::string expected =
      "time,port,status,input1_ohm,input1_fault,input2_ohm,input2_fault,value1,value1_fault,"
      "value2,value2_fault\n";
  for (std::size_t i = 0; i < held.Count(); ++i) {
    expected += LocalIsoTime(held.At(i).When) +
                (i == 2 ? ",SIMT,failed,100.25,,,no-reply,,no-reply,,no-reply\n"
                        : ",SIMT,ok,100.25,,50.50,,23.450,,-1.200,\n");
  }
  EXPECT_EQ(Contents(path), expected);

  // The window closed by its close box is gone; live reading goes on without it.
  platform::InjectClose(trend->Handle);
  platform::PumpPending();
  EXPECT_EQ(Main().TrendView(), nullptr);
  ClearLog();
  Advance(1000);
  EXPECT_EQ(Codes(), (std::vector<int>{36, 37, 38, 39}));
}

TEST_P(TrendWindowTest, WritesALostPortAsTheWatchDoesAndRefusesAFolderThatIsNotThere) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TrendWindow* trend = OpenTrend();
  ASSERT_NE(trend, nullptr);
  trend->SetUnits("mA", "");
  trend->Add(Sample(0, W(4.0f), Marker, W(999.6f), W(1.0f), 0));
  TrendSample lost;
  lost.When = T0 + seconds(1);
  lost.Port = "SIMT";
  lost.Lost = true;
  trend->Add(lost);
  trend->Add(Sample(7, W(20.0f), W(20.0f), W(1.0f), W(1.0f), 2));
  // The reading after the outage is not joined to the one before it.
  const RECT plot = TrendPlotRect(0);
  const std::vector<int> columns = ColumnsOf(trend, 0);
  EXPECT_EQ(columns, (std::vector<int>{ColumnAgo(plot, 7), plot.right - 1}));

  const std::string path = RuntimeDirectory + "/lost.csv";
  std::string error;
  ASSERT_TRUE(trend->SaveCsv(path, error)) << error;
  EXPECT_EQ(Contents(path),
            "time,port,status,input1_mA,input1_fault,input2_mA,input2_fault,value1,value1_fault,"
            "value2,value2_fault\n" +
                LocalIsoTime(T0) + ",SIMT,ok,4.00,,,fault,999.60,over-range,1.00,\n" +
                LocalIsoTime(T0 + seconds(1)) + ",SIMT,lost,,,,,,,,\n" +
                LocalIsoTime(T0 + seconds(7)) + ",SIMT,ok,20.00,,20.00,,0.0100,,0.0100,\n");

  EXPECT_FALSE(trend->SaveCsv(RuntimeDirectory + "/no-such-folder/t.csv", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(RuntimeDirectory + "/no-such-folder"));
}

TEST_P(TrendWindowTest, TheButtonAsksForAFileSavesTheCsvThereAndSaysWhere) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TrendWindow* trend = OpenTrend();
  ASSERT_NE(trend, nullptr);
  for (int s = 0; s < 3; ++s) trend->Add(Sample(s, W(100.0f), W(50.0f), W(1.0f), W(2.0f)));
  const HWND button = FindChildWithText(trend->Handle, "Uložit CSV…"_cp1250);
  ASSERT_NE(button, nullptr);
  const std::string path = RuntimeDirectory + "/bench-7.csv";
  const std::string saved = "Hodnoty jsou uloženy v souboru\n"_cp1250 + path;
  const std::string direct = RuntimeDirectory + "/direct.csv";
  std::string error;
  // The name typed without its extension: the dialog adds ".csv".
  std::string caption;
  WithModal([&] { Click(button); }, {[&](HWND dialog) {
                                       caption = Text(dialog);
                                       InjectTyping(Item(dialog, platform::filedialog::Name),
                                                    RuntimeDirectory + "/bench-7");
                                       InjectPress(VK_RETURN);
                                     },
                                     [&](HWND box) {
                                       EXPECT_NE(FindChildWithText(box, saved), nullptr)
                                           << "the box names the file";
                                       InjectPress(VK_RETURN);
                                     }});
  EXPECT_EQ(caption, "Uložit CSV"_cp1250);
  ASSERT_TRUE(trend->SaveCsv(direct, error)) << error;
  EXPECT_EQ(Contents(path), Contents(direct));

  // The same name again: the dialog asks before the file is replaced, and "Ano" replaces it.
  trend->Add(Sample(3, W(101.0f), W(50.0f), W(1.0f), W(2.0f)));
  bool asked = false;
  WithModal([&] { Click(button); }, {[&](HWND dialog) {
                                       InjectTyping(Item(dialog, platform::filedialog::Name), path);
                                       InjectPress(VK_RETURN);
                                     },
                                     [&](HWND question) {
                                       const HWND yes = FindChildWithText(question, "Ano");
                                       asked = yes != nullptr;
                                       if (yes != nullptr) InjectClick(question, yes);
                                     },
                                     [&](HWND box) {
                                       EXPECT_NE(FindChildWithText(box, saved), nullptr);
                                       InjectPress(VK_RETURN);
                                     }});
  EXPECT_TRUE(asked) << "no question before the file was replaced";
  ASSERT_TRUE(trend->SaveCsv(direct, error)) << error;
  EXPECT_EQ(Contents(path), Contents(direct));
  EXPECT_NE(Contents(path).find(",101.00,"), std::string::npos);

  // Storno writes nothing and says nothing.
  const std::string before = Contents(path);
  trend->Add(Sample(4, W(102.0f), W(50.0f), W(1.0f), W(2.0f)));
  WithModal([&] { Click(button); }, {[&](HWND) { InjectPress(VK_ESCAPE); }});
  EXPECT_EQ(Contents(path), before);
}

INSTANTIATE_TEST_SUITE_P(Scales, TrendWindowTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace consoletest
