// The user linearization dialog on template 6: shows the converter's range, coefficients and
// degree (a converter without linearization gets the degree its table suggests) and uploads the
// range, the table and the chosen degree on OK.
#include "console/UserLinearizationDialog.h"

#include <string>

#include "conversions/LinearizationTable.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "link/DeviceLink.h"
#include "link/SettingWrites.h"
#include "resources/ConsoleResources.h"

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
  float measure = 0.0f;
  if (Link->ReadMeasureLow(measure)) MeasureLowEdit->SetFixed(2, measure);
  if (Link->ReadMeasureHigh(measure)) MeasureHighEdit->SetFixed(2, measure);
  int suggested = 1;
  LinearizationTable table;
  if (Link->ReadLinTable(table)) {
    for (int i = 0; i < CoefficientCount; ++i) CoefficientEdits[i]->SetFloat(table.K[i]);
    for (int i = 1; i < CoefficientCount; ++i) {
      DegreeBox->AddString(std::to_string(i).c_str());
      // A not-a-number is not zero either.
      if (!(table.K[i] == 0.0f)) suggested = i;
    }
  }
  uint8_t degree = 0;
  if (Link->ReadLinDegree(degree)) {
    const int n = degree == 0 ? suggested : degree;
    DegreeBox->SetSelIndex(n - 1);
  }
}

void UserLinearizationDialog::Ok(WindowMessage& msg) {
  ConverterSettings upload;
  upload.MeasureLow = MeasureLowEdit->GetFloat();
  upload.MeasureHigh = MeasureHighEdit->GetFloat();
  LinearizationTable table;
  for (int i = 0; i < CoefficientCount; ++i) table.K[i] = CoefficientEdits[i]->GetFloat();
  upload.LinTable = table;
  // No selection (-1) sends 0.
  upload.LinDegree = static_cast<uint8_t>(DegreeBox->GetSelIndex() + 1);
  WriteSettings(*Link, upload);
  GreyDialog::Ok(msg);
}
