// "Průběh hodnot": a window of its own beside the main window that plots input 1, input 2,
// value 1 and value 2 against the clock over the last minutes, each in its own strip with its
// own scale, and writes what it holds as the watch's CSV table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/TrendLayout.h"
#include "console/TrendSamples.h"
#include "framework/Window.h"

class Button;

inline constexpr UINT TrendSaveCsvId = 201;

class TrendWindow : public Window {
 public:
  // A window owned by `owner` (the main window), shown on Create.
  explicit TrendWindow(WindowObject* owner);

  // ---- what the window holds ----
  // A reading joins the plot (which is redrawn); a sample with no value read is a gap.
  void Add(const TrendSample& sample);
  const TrendSamples& Samples() const { return Held; }
  // The time of a reading made now: the wall clock when the window opened, carried on by the
  // tick count, so the readings run forward even when the wall clock is set.
  std::chrono::system_clock::time_point Now() const;
  // What the inputs and the computed values are measured in ("ohm", "°C" in Windows-1250, or
  // empty); the inputs' unit also names the CSV's input columns.
  void SetUnits(const std::string& inputUnit, const std::string& valueUnit);
  // Writes what the window holds as `zavix watch --csv` writes it (plain dialect), the file
  // made whole beside the path and then put in its place. False with an English reason.
  bool SaveCsv(const std::string& path, std::string& error) const;
  // The button: asks for a file in the save dialog, writes it and says in a message box where,
  // or that it could not.
  void ChooseAndSaveCsv();

  // ---- the picture (its layout in TrendLayout.h) ----
  struct ValueScale {
    double Low = 0.0;   // the value at the plot's bottom row
    double High = 1.0;  // the value at its top row
    std::vector<double> Ticks;
    int Decimals = 0;  // of the tick labels
  };
  // The scale over the values held; none while the window holds no value to plot.
  std::optional<ValueScale> ScaleOf(int value) const;
  // The latest reading's text of a value with its unit ("102.35 ohm", "Porucha"); empty with
  // no reading.
  std::string LatestText(int value) const;

  // ---- Window's operations that the trend window changes ----
  void Done() override;
  const char* GetClassName() override;
  void FillWindowClass(WNDCLASSA& windowClass) override;
  void Paint(PAINTSTRUCT& paint) override;
  void ChildNotify(WindowMessage& msg, UINT id) override;

 private:
  void PaintStrip(HDC dc, int value, std::chrono::system_clock::time_point right);
  void PaintLine(HDC dc, int value, const ValueScale& scale,
                 std::chrono::system_clock::time_point right);
  void PaintTimeAxis(HDC dc, std::chrono::system_clock::time_point right);
  int ColumnOf(std::chrono::system_clock::time_point when,
               std::chrono::system_clock::time_point right) const;
  // The file to write, from the save dialog; none when the user cancels it (a dialog that
  // could not open says so).
  std::optional<std::string> AskCsvPath();

  std::chrono::system_clock::time_point OpenedAt = std::chrono::system_clock::now();
  DWORD OpenedTick = GetTickCount();
  TrendSamples Held;
  std::string Units[TrendValueCount];
  Button* SaveButton = nullptr;
  HPEN Pens[TrendValueCount] = {};
  HPEN GridPen = nullptr;
};
