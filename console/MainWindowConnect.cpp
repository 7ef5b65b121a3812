// Choosing a port: open it, identify the converter, refuse another family, and read every
// parameter the window shows in a fixed order; the sensor choice and the mode boxes follow the
// converter's input wiring.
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

namespace {

constexpr const char* IncompatibleText =
    "P\xF8"
    "evodn\xEDk nen\xED kompatibiln\xED s t\xEDmto n\xE1stroj"
    "em.";
constexpr const char* NoLinearizationText = "Bez linearizace";
constexpr const char* UserLinearizationText = "U\x9Eivatelsk\xFD";  // "Uživatelský"

// The selected port's whole name: the buffer is sized from the item itself, so a name of any
// length reaches Open uncut (a cut name could open another port: ttyUSB10 is not ttyUSB1).
std::string SelectedPortName(PortComboBox* selector) {
  const LRESULT index = selector->GetSelIndex();
  if (index < 0) return {};
  const LRESULT length = selector->GetStringLen(static_cast<int>(index));
  if (length <= 0) return {};
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = selector->GetSelString(name.data(), static_cast<int>(length));
  if (copied < 0) return {};
  name.resize(std::strlen(name.c_str()));
  return name;
}

}  // namespace

void MainWindow::Connect() {
  const std::string port = SelectedPortName(PortSelector);
  if (Link->Open(port.c_str())) {
    const char* identity = Link->Identify();
    if (identity == nullptr) {
      Link->Close();
    } else {
      // The text lives in the link's frame buffer until the next transfer: keep a copy.
      const std::string text = identity;
      if (IsCompatibleFamily(text.c_str())) {
        ConverterField->SetText(text.c_str());
        ReadAll();
        return;
      }
      MessageBoxA(Handle, IncompatibleText, text.c_str(), MB_OK | MB_ICONERROR);
      Link->Close();
    }
  }
  ConverterField->Clear();
  FirmwareField->Clear();
  SerialNumberField->Clear();
}

// The reads come from the shared read-all, in its order; the fields are filled from them as the
// console has always filled them, the display format first taking effect for the groups after it.
void MainWindow::ReadAll() {
  const ConverterReading reading = ReadConverter(*Link);
  if (reading.FirmwareVersion) FirmwareField->ShowVersion(*reading.FirmwareVersion);
  if (reading.SerialNumber) SerialNumberField->SetInteger(*reading.SerialNumber);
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
