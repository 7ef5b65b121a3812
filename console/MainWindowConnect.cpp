// Reading every parameter the window shows, in a fixed order, once a converter is connected;
// the sensor choice and the mode boxes follow the converter's input wiring.
#include <cstring>
#include <optional>
#include <string>

#include "console/MainWindow.h"
#include "conversions/Linearization.h"
#include "conversions/SensorCatalogue.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"

namespace {

constexpr const char* NoLinearizationText = "Bez linearizace";
constexpr const char* UserLinearizationText = "U\x9Eivatelsk\xFD";  // "Uživatelský"

}  // namespace

void MainWindow::ReadAll() {
  uint16_t version = 0;
  if (Link->ReadFirmwareVersion(version)) FirmwareField->ShowVersion(version);
  int32_t serial = 0;
  if (Link->ReadSerialNumber(serial)) {
    SerialNumberField->SetInteger(serial);
    // Kept to know the converter again when its port comes back.
    ConnectedSerial = serial;
    HaveSerial = true;
  }
  uint8_t wiring = 0;
  if (Link->ReadInputWiring(wiring)) ApplyInputWiring(wiring);
  uint8_t outputs = 0;
  if (Link->ReadOutputConfig(outputs)) OutputsField->ShowOutputConfig(outputs);
  uint16_t filter = 0;
  // A value above 30 matches no item and leaves the box without a selection.
  if (Link->ReadFilter(filter)) FilterBox->SetSelIndex(filter <= 30 ? filter : -1);
  uint8_t format = 0;
  if (Link->ReadDisplayFormat(format)) CurrentFormat = format;
  FormatBox->SetSelIndex(CurrentFormat <= 2 ? CurrentFormat : -1);
  uint8_t lock = 0;
  if (Link->ReadParamLock(lock)) ParametersCheck->SetCheck(1 - lock);
  ReadMemory();
  ReadInternalValues();
  ReadRelays();
}

void MainWindow::ApplyInputWiring(uint8_t code) {
  InputsField->ShowInputWiring(code);
  SensorTypeBox->ClearList();
  SensorTypeBox->AddString(NoLinearizationText);
  uint8_t degree = 0;
  if (code <= 3) {
    for (const SensorModel* model : *Catalogue) SensorTypeBox->AddString(model->ModelName);
    SensorTypeBox->AddString(UserLinearizationText);
    if (Link->ReadLinDegree(degree)) {
      if (degree == 0) {
        SensorTypeBox->SetSelIndex(0);
      } else {
        LinearizationTable table;
        // Without the converter's table there is nothing to recognise: the box then offers no
        // choice rather than claim a model or a user polynomial it cannot show.
        if (Link->ReadLinTable(table)) {
          const SensorModel* model = MatchSensorModel(*Catalogue, table, degree);
          if (model != nullptr) {
            SensorTypeBox->SetText(model->ModelName);
          } else {
            SensorTypeBox->SetSelIndex(static_cast<int>(SensorTypeBox->GetCount()) - 1);
          }
        } else {
          SensorTypeBox->SetSelIndex(-1);
        }
      }
    }
  } else {
    SensorTypeBox->SetSelIndex(Link->ReadLinDegree(degree) && degree == 0 ? 0 : -1);
  }

  if (code <= 1) {
    // A single input: both modes can only be "In1", and they are not read.
    MeasureModeBox->SetSelIndex(1);
    MeasureModeBox->Disable();
    DisplayModeBox->SetSelIndex(1);
    DisplayModeBox->Disable();
  } else {
    uint8_t mode = 0;
    MeasureModeBox->SetSelIndex(Link->ReadMeasureMode(mode) ? mode : -1);
    MeasureModeBox->Enable();
    DisplayModeBox->SetSelIndex(Link->ReadDisplayMode(mode) ? mode : -1);
    DisplayModeBox->Enable();
  }
}
