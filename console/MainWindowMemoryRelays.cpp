// The min/max memory (read and reset) and the two relays' settings (read, shown, written back
// and shown as the converter echoes them).
#include "console/EntryFields.h"
#include "console/MainWindow.h"
#include "framework/NumericEdit.h"
#include "framework/RadioButton.h"
#include "framework/ValueField.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "link/RelaySettings.h"
#include "text/Cp1250Literal.h"

namespace {

// The relay entries as a refusal names them (Windows-1250): "Relé 1, hodnota sepnutí", "Relé 1,
// zpoždění sepnutí", "... rozepnutí".
struct RelayNames {
  const char* OnValue;
  const char* OnDelay;
  const char* OffValue;
  const char* OffDelay;
};
constexpr RelayNames RelayNamesOf[2] = {
    {"Relé 1, hodnota sepnutí"_cp1250, "Relé 1, zpoždění sepnutí"_cp1250,
     "Relé 1, hodnota rozepnutí"_cp1250, "Relé 1, zpoždění rozepnutí"_cp1250},
    {"Relé 2, hodnota sepnutí"_cp1250, "Relé 2, zpoždění sepnutí"_cp1250,
     "Relé 2, hodnota rozepnutí"_cp1250, "Relé 2, zpoždění rozepnutí"_cp1250},
};

}  // namespace

void MainWindow::ShowCounts(ValueField* field, int16_t counts) {
  field->SetScaled(0, CurrentFormat, static_cast<float>(counts));
}

void MainWindow::ReadMemory() {
  ShowMemory(ReadMemoryValues(*Link));
}

void MainWindow::ShowMemory(const MemoryReading& reading) {
  if (reading.Min) ShowCounts(MinimumField, *reading.Min);
  if (reading.Max) ShowCounts(MaximumField, *reading.Max);
}

void MainWindow::ResetMemory() {
  int16_t value = 0;
  if (Link->ResetMemoryMin(value)) ShowCounts(MinimumField, value);
  if (Link->ResetMemoryMax(value)) ShowCounts(MaximumField, value);
}

void MainWindow::ReadRelays() {
  ShowRelays(ReadRelayValues(*Link));
}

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
  const RelayNames& names = RelayNamesOf[relay == 1 ? 0 : 1];
  RelaySettings settings;
  settings.RelayMode = relay == 1 ? Relay1Mode : Relay2Mode;
  // The first entry that cannot be sent stops the write, so the record never goes out half
  // made up.
  if (!ReadCountsField(Handle, edits.OnValue, names.OnValue, CurrentFormat, settings.OnValue) ||
      !ReadUnsigned16Field(Handle, edits.OnDelay, names.OnDelay, settings.OnDelay) ||
      !ReadCountsField(Handle, edits.OffValue, names.OffValue, CurrentFormat, settings.OffValue) ||
      !ReadUnsigned16Field(Handle, edits.OffDelay, names.OffDelay, settings.OffDelay))
    return;
  const bool written = relay == 1 ? Link->WriteRelay1(settings) : Link->WriteRelay2(settings);
  if (written) ShowRelay(relay, settings);
}
