// The internal values (read on demand or once a second), their fault and over-range marks and
// the colours those marks give the value fields, and the display format change that rescales
// the held values.
#include <bit>
#include <cmath>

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

bool MainWindow::ReadInternalValues() {
  const LiveReading reading = ReadLiveValues(*Link);
  ShowInternalValues(reading);
  return reading.Input1Raw && reading.Input2Raw && reading.Value1 && reading.Value2;
}

void MainWindow::ShowInternalValues(const LiveReading& reading) {
  if (reading.Input1Raw) ShowInputValue(Input1Fault, Input1Field, *reading.Input1Raw);
  if (reading.Input2Raw) ShowInputValue(Input2Fault, Input2Field, *reading.Input2Raw);
  if (reading.Value1) {
    HeldValue1 = std::bit_cast<float>(*reading.Value1);
    ShowComputedValue(Value1Fault, Value1Field, *reading.Value1);
  }
  if (reading.Value2) {
    HeldValue2 = std::bit_cast<float>(*reading.Value2);
    ShowComputedValue(Value2Fault, Value2Field, *reading.Value2);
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
  const uint32_t mask = FaultMaskOf(reinterpret_cast<HWND>(msg.LParam));
  // Values that could not be read again are old: grey, which is not a converter's fault mark.
  if (LiveFailing && mask != 0) {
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
  // A format the converter did not take is not applied: the values keep the converter's scale,
  // and the box shows that scale again.
  if (!Link->WriteDisplayFormat(newFormat)) {
    FormatBox->SetSelIndex(CurrentFormat);
    return;
  }
  // The factor function stays inside the factor table for changes of -2..+2 and computes the
  // power of ten beyond it, which only a converter that reported a code above 2 can cause.
  const float factor = FormatScaleFactor(CurrentFormat, newFormat);
  CurrentFormat = newFormat;
  uint8_t degree = 0;
  if (Link->ReadLinDegree(degree) && degree != 0) {
    HeldValue1 *= factor;
    Value1Field->SetScaled(2, CurrentFormat, HeldValue1);
    HeldValue2 *= factor;
    Value2Field->SetScaled(2, CurrentFormat, HeldValue2);
    DifferenceField->SetScaled(2, CurrentFormat, HeldValue1 - HeldValue2);
    if (TimerActive != 0) SetTimer(Handle, ReadTimerId, ReadTimerPeriodMs, nullptr);
  }
  ReadMemory();
  ReadRelays();
}
