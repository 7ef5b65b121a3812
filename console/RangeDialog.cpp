// The range dialog on template 4: shows the converter's range ends and display values, and on OK
// writes all four and degree 0.
#include "console/RangeDialog.h"

#include "conversions/DisplayFormat.h"
#include "framework/NumericEdit.h"
#include "link/DeviceLink.h"
#include "link/SettingWrites.h"
#include "resources/ConsoleResources.h"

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
  float measure = 0.0f;
  if (Link->ReadMeasureLow(measure)) MeasureLowEdit->SetFixed(2, measure);
  if (Link->ReadMeasureHigh(measure)) MeasureHighEdit->SetFixed(2, measure);
  int16_t counts = 0;
  if (Link->ReadDisplayLow(counts))
    DisplayLowEdit->SetScaled(0, Format, static_cast<float>(counts));
  if (Link->ReadDisplayHigh(counts))
    DisplayHighEdit->SetScaled(0, Format, static_cast<float>(counts));
}

void RangeDialog::Ok(WindowMessage& msg) {
  ConverterSettings upload;
  upload.MeasureLow = MeasureLowEdit->GetFloat();
  upload.MeasureHigh = MeasureHighEdit->GetFloat();
  upload.DisplayLow = RoundToInt16(DisplayLowEdit->GetScaled(Format));
  upload.DisplayHigh = RoundToInt16(DisplayHighEdit->GetScaled(Format));
  upload.LinDegree = 0;  // a plain range switches the linearization off
  WriteSettings(*Link, upload);
  GreyDialog::Ok(msg);
}
