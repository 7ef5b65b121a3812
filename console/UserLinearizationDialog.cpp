// The user linearization dialog on template 6: shows the converter's range, coefficients and
// degree (a converter without linearization gets the degree its table suggests) and uploads the
// range, the table and the chosen degree on OK.
#include "console/UserLinearizationDialog.h"

#include <string>

#include "console/EntryFields.h"
#include "console/SensorMatchDialog.h"
#include "conversions/LinearizationTable.h"
#include "framework/Application.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "link/DeviceLink.h"
#include "link/SettingWrites.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

UserLinearizationDialog::UserLinearizationDialog(WindowObject* parent, DeviceLink* link)
    : GreyDialog(parent, MAKEINTRESOURCEA(UserLinearizationDialogTemplateId)) {
  MeasureLowEdit = new NumericEdit(this, 101);
  MeasureHighEdit = new NumericEdit(this, 102);
  DegreeBox = new ComboBox(this, 103, 0);
  for (int i = 0; i < CoefficientCount; ++i) CoefficientEdits[i] = new NumericEdit(this, 104 + i);
  Link = link;
}

void UserLinearizationDialog::Setup() {
  GreyDialog::Setup();
  DialogWrites unused;
  ConverterSettings& found = (Writes != nullptr ? *Writes : unused).Found;
  float measure = 0.0f;
  if (Link->ReadMeasureLow(measure)) MeasureLowEdit->SetFixed(2, *(found.MeasureLow = measure));
  if (Link->ReadMeasureHigh(measure)) MeasureHighEdit->SetFixed(2, *(found.MeasureHigh = measure));
  int suggested = 1;
  LinearizationTable table;
  if (Link->ReadLinTable(table)) {
    found.LinTable = table;
    for (int i = 0; i < CoefficientCount; ++i) CoefficientEdits[i]->SetFloat(table.K[i]);
    for (int i = 1; i < CoefficientCount; ++i) {
      DegreeBox->AddString(std::to_string(i).c_str());
      // A not-a-number is not zero either.
      if (!(table.K[i] == 0.0f)) suggested = i;
    }
  }
  uint8_t degree = 0;
  if (Link->ReadLinDegree(degree)) {
    found.LinDegree = degree;
    const int n = degree == 0 ? suggested : degree;
    DegreeBox->SetSelIndex(n - 1);
  }
}

void UserLinearizationDialog::Ok(WindowMessage& msg) {
  // A field the dialog could not fill at opening is empty; like any entry that cannot be sent it
  // keeps the dialog open, so a failed read never uploads a zero table or degree.
  ConverterSettings upload;
  float measureLow = 0.0f;
  float measureHigh = 0.0f;
  if (!ReadFloatField(Handle, MeasureLowEdit, "Min odpor", measureLow) ||
      !ReadFloatField(Handle, MeasureHighEdit, "Max odpor", measureHigh))
    return;
  int degreeIndex = 0;
  if (!ReadSelection(Handle, DegreeBox, "stupeň polynomu n"_cp1250, degreeIndex)) return;
  LinearizationTable table;
  for (int i = 0; i < CoefficientCount; ++i) {
    const std::string name = "Koeficient k[" + std::to_string(i) + "]";
    if (!ReadFloatField(Handle, CoefficientEdits[i], name.c_str(), table.K[i])) return;
  }
  upload.MeasureLow = measureLow;
  upload.MeasureHigh = measureHigh;
  upload.LinTable = table;
  upload.LinDegree = static_cast<uint8_t>(degreeIndex + 1);
  const ConverterSettings taken = WriteSettings(*Link, upload);
  if (Writes != nullptr) {
    Writes->Taken = taken;
    Writes->Written = true;
  }
  GreyDialog::Ok(msg);
}

void UserLinearizationDialog::ChildNotify(WindowMessage& msg, UINT id) {
  if (id != SensorMatchButtonId) {
    GreyDialog::ChildNotify(msg, id);
    return;
  }
  std::optional<RangeFit> fit;
  if (TheApplication->RunDialog(new SensorMatchDialog(this, &fit)) != IDOK || !fit) return;
  // Exact float32 texts, so OK uploads the fitted values bit for bit.
  MeasureLowEdit->SetFloat(fit->MeasureLow);
  MeasureHighEdit->SetFloat(fit->MeasureHigh);
  for (int i = 0; i < CoefficientCount; ++i) CoefficientEdits[i]->SetFloat(fit->Table.K[i]);
  // A table that could not be read left the degree list empty.
  if (DegreeBox->GetCount() == 0)
    for (int i = 1; i < CoefficientCount; ++i) DegreeBox->AddString(std::to_string(i).c_str());
  DegreeBox->SetSelIndex(fit->Degree - 1);
}
