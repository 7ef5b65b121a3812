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

// The relay entries as a refusal names them.
struct RelayNames {
  const char* OnValue;
  const char* OnDelay;
  const char* OffValue;
  const char* OffDelay;
};
constexpr RelayNames RelayNamesOf[2] = {
    {"Hodnota sepnutí relé 1"_cp1250, "Zpoždění sepnutí relé 1"_cp1250,
     "Hodnota rozepnutí relé 1"_cp1250, "Zpoždění rozepnutí relé 1"_cp1250},
    {"Hodnota sepnutí relé 2"_cp1250, "Zpoždění sepnutí relé 2"_cp1250,
     "Hodnota rozepnutí relé 2"_cp1250, "Zpoždění rozepnutí relé 2"_cp1250},
};

}  // namespace

void MainWindow::ShowCounts(ValueField* field, int16_t counts) {
  field->SetScaled(0, CurrentFormat, static_cast<float>(counts));
}

void MainWindow::ReadMemory() {
  // Counts are shown in the display format: without it they would show on a wrong scale.
  if (!DisplayFormatReady()) return;
  ShowMemory(ReadMemoryValues(*Link));
}

void MainWindow::ShowMemory(const MemoryReading& reading, bool emptyFailed) {
  if (reading.Min) {
    ShowCounts(MinimumField, *reading.Min);
  } else if (emptyFailed) {
    MinimumField->Clear();
  }
  if (reading.Max) {
    ShowCounts(MaximumField, *reading.Max);
  } else if (emptyFailed) {
    MaximumField->Clear();
  }
}

void MainWindow::ResetMemory() {
  if (!DisplayFormatReady()) return;
  int16_t value = 0;
  const bool min = Link->ResetMemoryMin(value);
  if (min) ShowCounts(MinimumField, value);
  const LinkFailure minFailure = Link->LastFailure();
  const bool max = Link->ResetMemoryMax(value);
  if (max) ShowCounts(MaximumField, value);
  if (min && max) {
    ShowStatus(PortLabel + ": " + "paměť vynulována"_cp1250);
    return;
  }
  // The first reset that failed tells; a refusal of either is a refusal.
  if (!min && minFailure == LinkFailure::Negative) {
    ShowStatus(PortLabel + ": " + "převodník zápis odmítl: "_cp1250 + "Nulovat");
    return;
  }
  ReportWrite("Nulovat", false);
}

void MainWindow::ReadRelays(bool emptyFailed) {
  ShowRelays(ReadRelayValues(*Link), emptyFailed);
}

void MainWindow::ShowRelays(const RelayReading& reading, bool emptyFailed) {
  if (reading.Relay1) {
    ShowRelay(1, *reading.Relay1);
  } else if (emptyFailed) {
    ClearRelay(1);
  }
  if (reading.Relay2) {
    ShowRelay(2, *reading.Relay2);
  } else if (emptyFailed) {
    ClearRelay(2);
  }
}

void MainWindow::ClearRelay(int relay) {
  const RelayEdits edits = EditsOf(relay);
  for (NumericEdit* edit : {edits.OnValue, edits.OnDelay, edits.OffValue, edits.OffDelay}) {
    edit->Clear();
  }
  const UINT firstId = relay == 1 ? Relay1HysteresisId : Relay2HysteresisId;
  for (UINT id : {firstId, firstId + 1}) {
    SendMessageA(GetDlgItem(Handle, static_cast<int>(id)), BM_SETCHECK, BST_UNCHECKED, 0);
  }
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
  // The values are counts at the display format: without it they cannot be converted.
  if (!DisplayFormatReady()) return;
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
  const bool refused = !written && Link->LastFailure() == LinkFailure::Negative;
  if (written) ShowRelay(relay, settings);
  ReportWrite(relay == 1 ? "Relé 1"_cp1250 : "Relé 2"_cp1250, written);
  ConverterSettings wanted;
  (relay == 1 ? wanted.Relay1 : wanted.Relay2) = settings;
  JournalWrite(wanted, relay == 1 ? CommandCode::Relay1 : CommandCode::Relay2, written, refused);
}
