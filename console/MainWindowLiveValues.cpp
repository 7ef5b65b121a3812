// The internal values (read on demand or once a second), their fault and over-range marks and
// the colours those marks give the value fields, and the display format change that rescales
// the held values.
#include <bit>
#include <cmath>
#include <optional>

#include "console/MainWindow.h"
#include "conversions/DisplayFormat.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* InputFaultText = "Porucha";
constexpr const char* InvalidValueText = "Neplatná"_cp1250;
constexpr const char* InvalidDifferenceText = "Neplatný"_cp1250;

bool IsMarker(float value) {
  return std::bit_cast<uint32_t>(value) == FaultMarker;
}

}  // namespace

LiveRound MainWindow::ReadInternalValues() {
  const LiveRound reading = ReadLiveValues(*Link, nullptr, LiveFirst);
  LiveFirst = reading.NextFirst;
  ShowInternalValues(reading);
  FeedTrend(reading);
  return reading;
}

void MainWindow::ShowInternalValues(const LiveRound& reading, bool emptyFailed) {
  struct Value {
    const std::optional<uint32_t>& Word;
    uint32_t Bit;
    ValueField* Field;
  };
  const Value values[LiveValueCount] = {{reading.Input1Raw, Input1Fault, Input1Field},
                                        {reading.Input2Raw, Input2Fault, Input2Field},
                                        {reading.Value1, Value1Fault, Value1Field},
                                        {reading.Value2, Value2Fault, Value2Field}};
  const uint32_t staleBefore = StaleBits;
  for (int i = 0; i < LiveValueCount; ++i) {
    const Value& v = values[i];
    if (v.Word) {
      StaleBits &= ~v.Bit;
      if (i == 2) HeldValue1 = std::bit_cast<float>(*v.Word);
      if (i == 3) HeldValue2 = std::bit_cast<float>(*v.Word);
      if (i < 2) {
        ShowInputValue(v.Bit, v.Field, *v.Word);
      } else {
        ShowComputedValue(v.Bit, v.Field, *v.Word);
      }
    } else if (reading.Outcome[i] || emptyFailed) {
      StaleBits |= v.Bit;
      if (emptyFailed) {
        // Nothing of this converter to show: not a value another one left, nor its marks.
        FaultBits &= ~v.Bit;
        v.Field->Clear();
      }
    }
  }
  // The difference is as old as the older of the two values it is made of.
  if ((StaleBits & (Value1Fault | Value2Fault)) != 0) {
    StaleBits |= DifferenceFault;
  } else {
    StaleBits &= ~DifferenceFault;
  }
  for (const Value& v : values) {
    if (((staleBefore ^ StaleBits) & v.Bit) != 0) InvalidateRect(v.Field->Handle, nullptr, TRUE);
  }
  if (((staleBefore ^ StaleBits) & DifferenceFault) != 0)
    InvalidateRect(DifferenceField->Handle, nullptr, TRUE);
  if (emptyFailed && (!reading.Value1 || !reading.Value2)) {
    DifferenceField->Clear();
    return;
  }
  if ((FaultBits & (Input1Fault | Input2Fault)) != 0) {
    DifferenceField->SetText(InvalidDifferenceText);
    return;
  }
  const float difference = HeldValue1 - HeldValue2;
  const uint32_t word = IsMarker(HeldValue1) || IsMarker(HeldValue2)
                            ? FaultMarker
                            : std::bit_cast<uint32_t>(difference);
  ShowComputedValue(DifferenceFault, DifferenceField, word);
}

void MainWindow::ShowInputValue(uint32_t bit, ValueField* field, uint32_t raw) {
  if (raw == FaultMarker) {
    FaultBits |= bit;
    field->SetText(InputFaultText);
    return;
  }
  FaultBits &= ~bit;
  field->SetFixed(2, std::bit_cast<float>(raw));
}

void MainWindow::ShowComputedValue(uint32_t bit, ValueField* field, uint32_t raw) {
  // Computed values are on the display format's scale: none is shown while it is not known.
  if (!FormatKnown) {
    field->Clear();
    return;
  }
  if (raw == FaultMarker) {
    FaultBits |= bit;
    field->SetText(InvalidValueText);
    return;
  }
  const float value = std::bit_cast<float>(raw);
  // A comparison with a not-a-number is false both ways, so such a value is not marked.
  if (IsOverRange(value)) {
    FaultBits |= bit;
  } else {
    FaultBits &= ~bit;
  }
  field->SetScaled(2, CurrentFormat, value);
}

uint32_t MainWindow::FieldBitOf(HWND control) const {
  const uint32_t mask = FaultMaskOf(control);
  // The difference reacts to three fault bits; its own is the highest.
  return (mask & DifferenceFault) != 0 ? DifferenceFault : mask;
}

uint32_t MainWindow::FaultMaskOf(HWND control) const {
  if (control == nullptr) return 0;
  if (Input1Field != nullptr && control == Input1Field->Handle) return Input1Fault;
  if (Input2Field != nullptr && control == Input2Field->Handle) return Input2Fault;
  if (Value1Field != nullptr && control == Value1Field->Handle) return Value1Fault;
  if (Value2Field != nullptr && control == Value2Field->Handle) return Value2Fault;
  if (DifferenceField != nullptr && control == DifferenceField->Handle)
    return Value1Fault | Value2Fault | DifferenceFault;
  return 0;
}

void MainWindow::ColourValueField(WindowMessage& msg) {
  HDC dc = reinterpret_cast<HDC>(msg.WParam);
  const HWND control = reinterpret_cast<HWND>(msg.LParam);
  const uint32_t mask = FaultMaskOf(control);
  // Values that could not be read again are old: grey, which is not a converter's fault mark.
  if (mask != 0 && (LiveFailing || (StaleBits & FieldBitOf(control)) != 0)) {
    SetBkColor(dc, RGB(192, 192, 192));
    SetTextColor(dc, RGB(128, 128, 128));
    msg.Result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    return;
  }
  if ((FaultBits & mask) != 0) {
    SetBkColor(dc, RGB(255, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    msg.Result = reinterpret_cast<LRESULT>(FaultBrush);
    return;
  }
  SetBkColor(dc, RGB(192, 192, 192));
  msg.Result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}

void MainWindow::SwitchReadTimer() {
  const bool checked = ReadCheck->GetCheck() != 0;
  if (checked && TimerActive == 0) {
    TimerActive = static_cast<uint32_t>(SetTimer(Handle, ReadTimerId, ReadTimerPeriodMs, nullptr));
  } else if (!checked && TimerActive != 0) {
    KillTimer(Handle, ReadTimerId);
    TimerActive = 0;
  }
}

void MainWindow::ChangeDisplayFormat() {
  const uint8_t newFormat = static_cast<uint8_t>(FormatBox->GetSelIndex());
  const char* name = "Formát"_cp1250;
  if (Link->WriteDisplayFormat(newFormat)) {
    ApplyDisplayFormat(newFormat);
    FormatKnown = true;
    ReportWrite(name, true);
    KeepFormat(newFormat);
    return;
  }
  if (Link->LastFailure() == LinkFailure::Negative) {
    // Refused: the converter keeps its format, and the box shows it again.
    FormatBox->SetSelIndex(FormatKnown && CurrentFormat <= 2 ? CurrentFormat : -1);
    ReportWrite(name, false);
    return;
  }
  // No answer, or a broken one: the converter may have taken the format (a reply that came
  // late) or not. Only what it reports now tells.
  uint8_t reported = 0;
  if (!Link->ReadDisplayFormat(reported)) {
    LoseDisplayFormat();
    return;
  }
  FormatBox->SetSelIndex(reported <= 2 ? reported : -1);
  if (!FormatKnown || reported != CurrentFormat) ApplyDisplayFormat(reported);
  FormatKnown = true;
  ReportWrite(name, reported == newFormat);
  KeepFormat(reported);
}

void MainWindow::ApplyDisplayFormat(uint8_t format) {
  // The factor function stays inside the factor table for changes of -2..+2 and computes the
  // power of ten beyond it, which only a converter that reported a code above 2 can cause.
  const float factor = FormatScaleFactor(CurrentFormat, format);
  const bool rescale = FormatKnown;
  CurrentFormat = format;
  uint8_t degree = 0;
  // Held values of an unknown scale are not rescaled: the next reading shows them anew.
  if (rescale && Link->ReadLinDegree(degree) && degree != 0) {
    HeldValue1 *= factor;
    Value1Field->SetScaled(2, CurrentFormat, HeldValue1);
    HeldValue2 *= factor;
    Value2Field->SetScaled(2, CurrentFormat, HeldValue2);
    DifferenceField->SetScaled(2, CurrentFormat, HeldValue1 - HeldValue2);
    if (TimerActive != 0) SetTimer(Handle, ReadTimerId, ReadTimerPeriodMs, nullptr);
  }
  // Counts shown in the old format would be taken in the new one by the next write: what
  // cannot be read again now is emptied.
  MemoryReading memory = ReadMemoryValues(*Link);
  ShowMemory(memory, true);
  ReadRelays(true);
}
