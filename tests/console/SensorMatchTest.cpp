// Sensor matching from the user linearization dialog, through the real console on the
// simulator: the entries, the fit shown with its figures and plot, "Použít" filling the user
// dialog's fields without a write, and its OK uploading exactly the fitted values; a wrong
// entry says so in a message box and fills nothing.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "conversions/RangeFit.h"
#include "framework/ComboBox.h"
#include "resources/ConsoleResources.h"
#include "tests/console/ConsoleFixture.h"
#include "text/Cp1250Literal.h"

namespace consoletest {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes FloatBytes(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

constexpr int UserSensorIndex = 7;  // "Uživatelský" in the sensor list
constexpr int ConstantsIndex = 6;   // the curve list's entry after the six models

class SensorMatchTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    sim::ConverterState state = sim::DefaultState();
    state.InputWiring = 2;
    state.LinDegree = 5;
    ASSERT_NO_FATAL_FAILURE(StartConnected(state));
    ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().SensorTypeBox, UserSensorIndex));
    ClearLog();
  }
  std::vector<int> Writes() const {
    std::vector<int> writes;
    for (const sim::LogEntry& e : Simulator.Log())
      if (e.Dir == sim::LogEntry::Direction::Received && e.Bytes.size() > 4)
        writes.push_back(e.Code);
    return writes;
  }
  // Picks item index of a drop-down list in a modal step: one arrow key from the item above, so
  // the list notifies the change as a user's choice does.
  static void Pick(HWND box, int index) {
    SetFocus(box);
    SendMessageA(box, CB_SETCURSEL, index - 1, 0);
    InjectPress(VK_DOWN);
  }
  int RedPixels(HWND dialog) const {
    RECT area = {SensorMatchPlotArea[0], SensorMatchPlotArea[1], SensorMatchPlotArea[2],
                 SensorMatchPlotArea[3]};
    MapDialogRect(dialog, &area);
    int red = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) red += PixelAt(dialog, x, y) == Red ? 1 : 0;
    return red;
  }
};

TEST_F(SensorMatchTest, ConstantsFitFillsTheFieldsAndOkUploadsExactlyThem) {
  std::string worst, caption;
  int redBefore = -1, redAfter = -1;
  std::vector<int> writesBeforeOk = {-1};
  std::vector<std::string> filled;
  WithModal(
      [&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); },
      {[](HWND d) { InjectClick(d, Item(d, SensorMatchButtonId)); },
       [&](HWND m) {
         caption = Text(m);
         Pick(Item(m, SensorMatchCurveBoxId), ConstantsIndex);
         InjectTyping(Item(m, SensorMatchR0EditId), "100.04");
         InjectTyping(Item(m, SensorMatchR0EditId + 1), "3.9083e-3");
         InjectTyping(Item(m, SensorMatchR0EditId + 2), "-5.775e-7");
         InjectTyping(Item(m, SensorMatchR0EditId + 3), "-4.183e-12");
         InjectTyping(Item(m, SensorMatchMinEditId), "-50");
         InjectTyping(Item(m, SensorMatchMaxEditId), "150");
       },
       [&](HWND m) {
         redBefore = RedPixels(m);
         InjectClick(m, Item(m, SensorMatchComputeButtonId));
       },
       [&](HWND m) {
         worst = Text(Item(m, SensorMatchWorstId));
         redAfter = RedPixels(m);
         InjectClick(m, Item(m, IDOK));
       },
       [&](HWND d) {
         writesBeforeOk = Writes();
         filled = {Text(Item(d, 101)), Text(Item(d, 102)), Text(Item(d, 104)), Text(Item(d, 103))};
         InjectClick(d, Item(d, IDOK));
       }});
  EXPECT_EQ(caption, "Přizpůsobení čidla"_cp1250);
  // The fit the dialog makes from the float32 entries, made here.
  const ProbeCurve probe = PlatinumCurve("", {100.04f, 3.9083e-3f, -5.775e-7f, -4.183e-12f});
  const RangeFit fit = FitRange(probe, {-50, 150, 0});
  ASSERT_TRUE(fit.Ok());
  char expectedWorst[32];
  std::snprintf(expectedWorst, sizeof expectedWorst, "%.5f", fit.Errors.Worst);
  EXPECT_EQ(worst.rfind(expectedWorst, 0), 0u) << worst;
  EXPECT_LE(fit.Errors.Worst, 0.001);
  EXPECT_EQ(redBefore, 0);
  EXPECT_GT(redAfter, 100);  // the error curve is drawn
  EXPECT_TRUE(writesBeforeOk.empty());
  EXPECT_EQ(filled[3], std::to_string(fit.Degree));
  EXPECT_EQ(Writes(), (std::vector<int>{49, 50, 52, 51}));
  EXPECT_EQ(FramesOf(49).back(), Frame(49, FloatBytes(fit.MeasureLow)));
  EXPECT_EQ(FramesOf(50).back(), Frame(50, FloatBytes(fit.MeasureHigh)));
  Bytes table;
  for (float k : fit.Table.K) {
    const Bytes b = FloatBytes(k);
    table.insert(table.end(), b.begin(), b.end());
  }
  EXPECT_EQ(FramesOf(52).back(), Frame(52, table));
  EXPECT_EQ(FramesOf(51).back(), Frame(51, {static_cast<uint8_t>(fit.Degree)}));
}

TEST_F(SensorMatchTest, AWrongEntryIsToldAndFillsNothing) {
  struct Row {
    const char* Name;
    std::string Min, Max;
    std::string Message;
  };
  for (const Row& row :
       {Row{"below the model", "-250", "100", "Hodnoty jsou mimo pracovní rozsah!"_cp1250},
        Row{"not a number", "abc", "100", "Min" + NotANumber}}) {
    std::string k0Before = "?", k0After = "!";
    bool told = false;
    ClearLog();
    WithModal([&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); },
              {[&](HWND d) {
                 k0Before = Text(Item(d, 104));
                 InjectClick(d, Item(d, SensorMatchButtonId));
               },
               [&](HWND m) {
                 InjectTyping(Item(m, SensorMatchMinEditId), row.Min);
                 InjectTyping(Item(m, SensorMatchMaxEditId), row.Max);
                 InjectClick(m, Item(m, IDOK));
               },
               [&](HWND box) {
                 told = FindChildWithText(box, row.Message) != nullptr;
                 InjectPress(VK_RETURN);
               },
               [](HWND) { InjectPress(VK_ESCAPE); },
               [&](HWND d) {
                 k0After = Text(Item(d, 104));
                 InjectPress(VK_ESCAPE);
               }});
    EXPECT_TRUE(told) << row.Name;
    EXPECT_EQ(k0After, k0Before) << row.Name;
    EXPECT_TRUE(Writes().empty()) << row.Name;
  }
}

}  // namespace
}  // namespace consoletest
