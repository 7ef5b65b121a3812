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
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"

namespace {

// The family name the console accepts, compared with its terminating zero.
constexpr char CompatibleFamily[] = "ZAVIX";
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
      if (std::memcmp(text.c_str(), CompatibleFamily, sizeof CompatibleFamily) == 0) {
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

void MainWindow::ReadAll() {
  uint16_t version = 0;
  if (Link->ReadFirmwareVersion(version)) FirmwareField->ShowVersion(version);
  int32_t serial = 0;
  if (Link->ReadSerialNumber(serial)) SerialNumberField->SetInteger(serial);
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
