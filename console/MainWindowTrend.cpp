// The main window's side of the trend window: opening or raising it, and the readings of the
// live values it is fed, each tick's words as read (a failed read a gap) with the port and the
// display format they were read under.
#include "configuration/WatchRows.h"
#include "console/MainWindow.h"
#include "console/TrendWindow.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "link/ConverterReading.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* TrendFailedText = "Okno průběhu hodnot se nepodařilo otevřít"_cp1250;
constexpr const char* DegreesText = "°C"_cp1250;

}  // namespace

TrendWindow* MainWindow::TrendView() {
  return static_cast<TrendWindow*>(FirstChildThat(
      [](WindowObject* child) { return dynamic_cast<TrendWindow*>(child) != nullptr; }));
}

void MainWindow::ShowTrend() {
  TrendWindow* trend = TrendView();
  if (trend == nullptr) {
    trend = new TrendWindow(this);
    if (!trend->Create()) {
      trend->Free();
      ShowStatus(TrendFailedText);
      return;
    }
  }
  // The computed values are temperatures where a catalogue sensor's linearization is in force
  // (the items between "Bez linearizace" and "Uživatelský"); a user polynomial's unit is its own.
  const int sensor = SensorTypeBox->GetSelIndex();
  const bool degrees = InputWiring && IsResistanceWiring(*InputWiring) && sensor > 0 &&
                       sensor < static_cast<int>(SensorTypeBox->GetCount()) - 1;
  trend->SetUnits(InputUnitOf(InputWiring), degrees ? DegreesText : "");
  ShowWindow(trend->Handle, SW_SHOW);
  SetActiveWindow(trend->Handle);
  // A trend is drawn from live readings: the window would stay empty without them.
  if (State == LinkState::Connected && ReadCheck->GetCheck() == 0) {
    ReadCheck->SetCheck(1);
    SwitchReadTimer();
  }
}

void MainWindow::FeedTrend(const LiveRound& reading) {
  TrendWindow* trend = TrendView();
  if (trend == nullptr) return;
  TrendSample sample;
  sample.When = trend->Now();
  sample.Port = ConnectedPort;
  sample.Words[0] = reading.Input1Raw;
  sample.Words[1] = reading.Input2Raw;
  sample.Words[2] = reading.Value1;
  sample.Words[3] = reading.Value2;
  sample.Format = CurrentFormat;
  sample.FormatKnown = FormatKnown;
  trend->Add(sample);
}

void MainWindow::FeedTrendLost() {
  TrendWindow* trend = TrendView();
  if (trend == nullptr) return;
  TrendSample sample;
  sample.When = trend->Now();
  sample.Port = ConnectedPort;
  sample.Lost = true;
  trend->Add(sample);
}
