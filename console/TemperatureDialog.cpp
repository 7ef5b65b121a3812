// The temperature dialog on template 5: shows the converter's present range in degrees through
// the converter's own polynomial, checks an entered range against the model's limits and uploads
// it as the model's resistances, table and degree.
#include "console/TemperatureDialog.h"

#include "console/EntryFields.h"
#include "conversions/DisplayFormat.h"
#include "conversions/Linearization.h"
#include "conversions/NumberText.h"
#include "conversions/SensorModel.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "link/DeviceLink.h"
#include "link/SettingWrites.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* OutOfRangeText = "Hodnoty jsou mimo pracovní rozsah!"_cp1250;

// "Odpory 185.20 až 3904.80 Ohm jsou mimo rozsah vstupu 2x 400 Ohmů!"
std::string BeyondInputText(const ConverterSettings& upload, uint8_t wiring) {
  return "Odpory " + FixedText(2, *upload.MeasureLow) + " až "_cp1250 +
         FixedText(2, *upload.MeasureHigh) + " Ohm jsou mimo rozsah vstupu " +
         InputWiringName(wiring) + "!";
}

}  // namespace

TemperatureDialog::TemperatureDialog(WindowObject* parent, DeviceLink* link,
                                     const SensorModel* sensor, std::optional<uint8_t> inputWiring)
    : GreyDialog(parent, MAKEINTRESOURCEA(TemperatureDialogTemplateId)) {
  SensorNameField = new ValueField(this, 101);
  SensorRangeField = new ValueField(this, 102);
  MinTemperatureEdit = new NumericEdit(this, 103);
  MaxTemperatureEdit = new NumericEdit(this, 104);
  Link = link;
  Sensor = sensor;
  InputWiring = inputWiring;
}

void TemperatureDialog::ShowModelLimits() {
  MinTemperatureEdit->SetInteger(Sensor->MinTemperature);
  MaxTemperatureEdit->SetInteger(Sensor->MaxTemperature);
}

void TemperatureDialog::Setup() {
  GreyDialog::Setup();
  SensorNameField->SetText(Sensor->ModelName);
  SensorRangeField->ShowRange(Sensor->MinTemperature, Sensor->MaxTemperature);
  DialogWrites unused;
  ConverterSettings& found = (Writes != nullptr ? *Writes : unused).Found;
  uint8_t degree = 0;
  const bool degreeRead = Link->ReadLinDegree(degree);
  if (degreeRead) found.LinDegree = degree;
  if (!degreeRead || degree == 0) {
    ShowModelLimits();
    return;
  }
  // The converter's range in degrees needs its table and both range ends. When any of them
  // cannot be read, both edits show the model's limits, as with no linearization: a range half
  // converted and half made up would look like the converter's own.
  LinearizationTable table;
  float low = 0.0f;
  float high = 0.0f;
  if (!Link->ReadLinTable(table) || !Link->ReadMeasureLow(low) || !Link->ReadMeasureHigh(high)) {
    ShowModelLimits();
    return;
  }
  found.LinTable = table;
  found.MeasureLow = low;
  found.MeasureHigh = high;
  MinTemperatureEdit->SetInteger(RoundToNearestEven(EvaluateLinearization(table, degree, low)));
  MaxTemperatureEdit->SetInteger(RoundToNearestEven(EvaluateLinearization(table, degree, high)));
}

void TemperatureDialog::ChildNotify(WindowMessage& msg, UINT id) {
  switch (id) {
    case MinResetButtonId:
      MinTemperatureEdit->SetInteger(Sensor->MinTemperature);
      break;
    case MaxResetButtonId:
      MaxTemperatureEdit->SetInteger(Sensor->MaxTemperature);
      break;
    default:
      GreyDialog::ChildNotify(msg, id);
  }
}

void TemperatureDialog::Ok(WindowMessage& msg) {
  int64_t min = 0;
  int64_t max = 0;
  if (!ReadWholeNumberField(Handle, MinTemperatureEdit, "Teplota Min", min) ||
      !ReadWholeNumberField(Handle, MaxTemperatureEdit, "Teplota Max", max))
    return;
  // Whole degrees beyond 32 bits lie outside every model's limits.
  const auto fits = [](int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; };
  const std::optional<ConverterSettings> upload =
      fits(min) && fits(max)
          ? TemperatureUpload(*Sensor, static_cast<int32_t>(min), static_cast<int32_t>(max))
          : std::nullopt;
  if (!upload) {
    MessageBoxA(Handle, OutOfRangeText, Sensor->ModelName, MB_OK | MB_ICONERROR);
    return;
  }
  // Within the model's limits, but resistances the converter's input cannot measure.
  if (InputWiring && !FitsInputWiring(*upload, *InputWiring)) {
    MessageBoxA(Handle, BeyondInputText(*upload, *InputWiring).c_str(), Sensor->ModelName,
                MB_OK | MB_ICONERROR);
    return;
  }
  const ConverterSettings taken = WriteSettings(*Link, *upload);
  if (Writes != nullptr) {
    Writes->Taken = taken;
    Writes->Written = true;
  }
  GreyDialog::Ok(msg);
}
