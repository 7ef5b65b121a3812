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
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* NoLinearizationText = "Bez linearizace";
constexpr const char* UserLinearizationText = "Uživatelský"_cp1250;

}  // namespace

// The reads come from the shared read-all, in its order; the fields are filled from them as the
// console has always filled them, the display format first taking effect for the groups after it.
void MainWindow::ReadAll() {
  const ConverterReading reading = ReadConverter(*Link);
  if (reading.FirmwareVersion) FirmwareField->ShowVersion(*reading.FirmwareVersion);
  if (reading.SerialNumber) {
    SerialNumberField->SetInteger(*reading.SerialNumber);
    // Kept to know the converter again when its port comes back.
    ConnectedSerial = *reading.SerialNumber;
    HaveSerial = true;
  }
  if (reading.InputWiring) ApplyInputWiring(*reading.InputWiring, reading.Wiring);
  if (reading.OutputConfig) OutputsField->ShowOutputConfig(*reading.OutputConfig);
  // A value above 30 matches no item and leaves the box without a selection.
  if (reading.Filter) FilterBox->SetSelIndex(*reading.Filter <= 30 ? *reading.Filter : -1);
  if (reading.DisplayFormat) CurrentFormat = *reading.DisplayFormat;
  FormatBox->SetSelIndex(CurrentFormat <= 2 ? CurrentFormat : -1);
  if (reading.ParamLock) ParametersCheck->SetCheck(1 - *reading.ParamLock);
  ShowMemory(reading.Memory);
  ShowInternalValues(reading.Live);
  ShowRelays(reading.Relays);
}

void MainWindow::ApplyInputWiring(uint8_t code, const WiringReading& reading) {
  SingleInput = IsSingleInputWiring(code);
  InputsField->ShowInputWiring(code);
  SensorTypeBox->ClearList();
  SensorTypeBox->AddString(NoLinearizationText);
  if (IsResistanceWiring(code)) {
    for (const SensorModel* model : *Catalogue) SensorTypeBox->AddString(model->ModelName);
    SensorTypeBox->AddString(UserLinearizationText);
    if (reading.LinDegree) {
      const uint8_t degree = *reading.LinDegree;
      if (degree == 0) {
        SensorTypeBox->SetSelIndex(0);
      } else if (reading.LinTable) {
        const SensorModel* model = MatchSensorModel(*Catalogue, *reading.LinTable, degree);
        if (model != nullptr) {
          SensorTypeBox->SetText(model->ModelName);
        } else {
          SensorTypeBox->SetSelIndex(static_cast<int>(SensorTypeBox->GetCount()) - 1);
        }
      } else {
        // Without the converter's table there is nothing to recognise: the box then offers no
        // choice rather than claim a model or a user polynomial it cannot show.
        SensorTypeBox->SetSelIndex(-1);
      }
    }
  } else {
    SensorTypeBox->SetSelIndex(reading.LinDegree && *reading.LinDegree == 0 ? 0 : -1);
  }

  if (IsSingleInputWiring(code)) {
    // A single input: both modes can only be "In1", and they are not read.
    MeasureModeBox->SetSelIndex(1);
    MeasureModeBox->Disable();
    DisplayModeBox->SetSelIndex(1);
    DisplayModeBox->Disable();
  } else {
    MeasureModeBox->SetSelIndex(reading.MeasureMode ? *reading.MeasureMode : -1);
    MeasureModeBox->Enable();
    DisplayModeBox->SetSelIndex(reading.DisplayMode ? *reading.DisplayMode : -1);
    DisplayModeBox->Enable();
  }
}
