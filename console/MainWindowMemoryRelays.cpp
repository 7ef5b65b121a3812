// The min/max memory (read and reset) and the two relays' settings (read, shown, written back
// and shown as the converter echoes them).
#include "console/MainWindow.h"
#include "conversions/DisplayFormat.h"
#include "framework/NumericEdit.h"
#include "framework/RadioButton.h"
#include "framework/ValueField.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "link/RelaySettings.h"

void MainWindow::ShowCounts(ValueField* field, int16_t counts) {
  field->SetScaled(0, CurrentFormat, static_cast<float>(counts));
}

void MainWindow::ReadMemory() { ShowMemory(ReadMemoryValues(*Link)); }

void MainWindow::ShowMemory(const MemoryReading& reading) {
  if (reading.Min) ShowCounts(MinimumField, *reading.Min);
  if (reading.Max) ShowCounts(MaximumField, *reading.Max);
}

void MainWindow::ResetMemory() {
  int16_t value = 0;
  if (Link->ResetMemoryMin(value)) ShowCounts(MinimumField, value);
  if (Link->ResetMemoryMax(value)) ShowCounts(MaximumField, value);
}

void MainWindow::ReadRelays() { ShowRelays(ReadRelayValues(*Link)); }

void MainWindow::ShowRelays(const RelayReading& reading) {
  if (reading.Relay1) ShowRelay(1, *reading.Relay1);
  if (reading.Relay2) ShowRelay(2, *reading.Relay2);
}

MainWindow::RelayEdits MainWindow::EditsOf(int relay) const {
  if (relay == 1)
    return {Relay1OnValueEdit, Relay1OnDelayEdit, Relay1OffValueEdit, Relay1OffDelayEdit};
  return {Relay2OnValueEdit, Relay2OnDelayEdit, Relay2OffValueEdit, Relay2OffDelayEdit};
}

void MainWindow::ShowRelay(int relay, const RelaySettings& settings) {
  (relay == 1 ? Relay1Mode : Relay2Mode) = settings.RelayMode;
  const UINT firstId = relay == 1 ? Relay1HysteresisId : Relay2HysteresisId;
  // The button at the first id plus the mode is checked; a mode of 2 or more clears both.
  for (UINT offset = 0; offset < 2; ++offset) {
    HWND button = GetDlgItem(Handle, static_cast<int>(firstId + offset));
    SendMessageA(button, BM_SETCHECK, settings.RelayMode == offset ? BST_CHECKED : BST_UNCHECKED,
                 0);
  }
  const RelayEdits edits = EditsOf(relay);
  edits.OnValue->SetScaled(0, CurrentFormat, static_cast<float>(settings.OnValue));
  edits.OnDelay->SetInteger(settings.OnDelay);
  edits.OffValue->SetScaled(0, CurrentFormat, static_cast<float>(settings.OffValue));
  edits.OffDelay->SetInteger(settings.OffDelay);
}

void MainWindow::WriteRelaySettings(int relay) {
  const RelayEdits edits = EditsOf(relay);
  RelaySettings settings;
  settings.RelayMode = relay == 1 ? Relay1Mode : Relay2Mode;
  settings.OnValue = RoundToInt16(edits.OnValue->GetScaled(CurrentFormat));
  settings.OnDelay = static_cast<uint16_t>(edits.OnDelay->GetInteger());
  settings.OffValue = RoundToInt16(edits.OffValue->GetScaled(CurrentFormat));
  settings.OffDelay = static_cast<uint16_t>(edits.OffDelay->GetInteger());
  const bool written = relay == 1 ? Link->WriteRelay1(settings) : Link->WriteRelay2(settings);
  if (written) ShowRelay(relay, settings);
}
