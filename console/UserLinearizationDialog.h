// A user polynomial: the resistance range, the ten coefficients k[0] to k[9] and the degree 1 to
// 9, shown as the converter holds them and uploaded as a whole on OK.
#pragma once

#include "console/DialogWrites.h"
#include "framework/DialogObject.h"

class NumericEdit;
class ComboBox;
class DeviceLink;

inline constexpr int CoefficientCount = 10;

class UserLinearizationDialog : public GreyDialog {
 public:
  NumericEdit* MeasureLowEdit = nullptr;
  NumericEdit* MeasureHighEdit = nullptr;
  ComboBox* DegreeBox = nullptr;
  NumericEdit* CoefficientEdits[CoefficientCount] = {};
  DeviceLink* Link = nullptr;  // borrowed from the main window
  DialogWrites* Writes = nullptr;  // what it read and wrote, for the journal; may be null

  UserLinearizationDialog(WindowObject* parent, DeviceLink* link);

  void Setup() override;
  void Ok(WindowMessage& msg) override;
  // The button beside OK: sensor matching, whose fit fills the fields (nothing is written).
  void ChildNotify(WindowMessage& msg, UINT id) override;
};
