// The range dialog on template 4: shows the converter's range ends and display values, and on OK
// writes all four and degree 0 once every entry can be sent.
#include "console/RangeDialog.h"

#include "console/EntryFields.h"
#include "framework/NumericEdit.h"
#include "link/DeviceLink.h"
#include "link/SettingWrites.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

RangeDialog::RangeDialog(WindowObject* parent, DeviceLink* link, uint8_t format)
    : GreyDialog(parent, MAKEINTRESOURCEA(RangeDialogTemplateId)) {
  MeasureLowEdit = new NumericEdit(this, 101);
  MeasureHighEdit = new NumericEdit(this, 102);
  DisplayLowEdit = new NumericEdit(this, 103);
  DisplayHighEdit = new NumericEdit(this, 104);
  Link = link;
  Format = format;
}

void RangeDialog::Setup() {
  GreyDialog::Setup();
  DialogWrites unused;
  ConverterSettings& found = (Writes != nullptr ? *Writes : unused).Found;
  float measure = 0.0f;
  if (Link->ReadMeasureLow(measure)) MeasureLowEdit->SetFixed(2, *(found.MeasureLow = measure));
  if (Link->ReadMeasureHigh(measure)) MeasureHighEdit->SetFixed(2, *(found.MeasureHigh = measure));
  int16_t counts = 0;
  if (Link->ReadDisplayLow(counts))
    DisplayLowEdit->SetScaled(0, Format, static_cast<float>(*(found.DisplayLow = counts)));
  if (Link->ReadDisplayHigh(counts))
    DisplayHighEdit->SetScaled(0, Format, static_cast<float>(*(found.DisplayHigh = counts)));
}

void RangeDialog::Ok(WindowMessage& msg) {
  // Every entry is judged before anything is written; a refused one keeps the dialog open.
  ConverterSettings upload;
  float measureLow = 0.0f;
  float measureHigh = 0.0f;
  int16_t displayLow = 0;
  int16_t displayHigh = 0;
  if (!ReadFloatField(Handle, MeasureLowEdit, "Měření Min"_cp1250, measureLow) ||
      !ReadFloatField(Handle, MeasureHighEdit, "Měření Max"_cp1250, measureHigh) ||
      !ReadCountsField(Handle, DisplayLowEdit, "Zobrazení Min"_cp1250, Format, displayLow) ||
      !ReadCountsField(Handle, DisplayHighEdit, "Zobrazení Max"_cp1250, Format, displayHigh))
    return;
  upload.MeasureLow = measureLow;
  upload.MeasureHigh = measureHigh;
  upload.DisplayLow = displayLow;
  upload.DisplayHigh = displayHigh;
  upload.LinDegree = 0;  // a plain range switches the linearization off
  const ConverterSettings taken = WriteSettings(*Link, upload);
  if (Writes != nullptr) {
    Writes->Taken = taken;
    Writes->Written = true;
  }
  GreyDialog::Ok(msg);
}
