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
// A field whose read failed is emptied: what it showed came from before, maybe from another
// converter.
void MainWindow::ReadAll() {
  ConverterReading reading = ReadConverter(*Link);
  if (reading.FirmwareVersion) {
    FirmwareField->ShowVersion(*reading.FirmwareVersion);
  } else {
    FirmwareField->Clear();
  }
  if (reading.SerialNumber) {
    SerialNumberField->SetInteger(*reading.SerialNumber);
    // Kept to know the converter again when its port comes back.
    ConnectedSerial = *reading.SerialNumber;
    HaveSerial = true;
  } else {
    SerialNumberField->Clear();
  }
  if (reading.InputWiring) {
    ApplyInputWiring(*reading.InputWiring, reading.Wiring);
  } else {
    InputsField->Clear();
    SensorTypeBox->ClearList();
    MeasureModeBox->SetSelIndex(-1);
    DisplayModeBox->SetSelIndex(-1);
  }
  if (reading.OutputConfig) {
    OutputsField->ShowOutputConfig(*reading.OutputConfig);
  } else {
    OutputsField->Clear();
  }
  // A value above 30 matches no item and leaves the box without a selection.
  FilterBox->SetSelIndex(reading.Filter && *reading.Filter <= 30 ? *reading.Filter : -1);
  // The counts of the groups below are shown in the format: without it, it is asked once more
  // (the reply of the first request, were it late, is gone by then).
  std::uint8_t format = 0;
  if (!reading.DisplayFormat && Link->ReadDisplayFormat(format)) reading.DisplayFormat = format;
  FormatKnown = reading.DisplayFormat.has_value();
  if (reading.DisplayFormat) CurrentFormat = *reading.DisplayFormat;
  FormatBox->SetSelIndex(FormatKnown && CurrentFormat <= 2 ? CurrentFormat : -1);
  if (reading.ParamLock) {
    ParametersCheck->SetCheck(1 - *reading.ParamLock);
  } else {
    ParametersCheck->SetCheck(0);
  }
  if (FormatKnown) {
    ShowMemory(reading.Memory, true);
    ShowRelays(reading.Relays, true);
  } else {
    // Counts on an unknown scale would be taken for values they are not.
    ShowMemory({}, true);
    ShowRelays({}, true);
  }
  LiveFirst = 0;
  LiveRound live;
  static_cast<LiveReading&>(live) = reading.Live;
  ShowInternalValues(live, true);
  KeepDocument(reading);
}

void MainWindow::ApplyInputWiring(uint8_t code, const WiringReading& reading) {
  InputWiring = code;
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
