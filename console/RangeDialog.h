// The plain linear range: the measured quantity's two range ends and the display values at
// them, uploaded with the linearization switched off.
#pragma once

#include <cstdint>

#include "console/DialogWrites.h"
#include "framework/DialogObject.h"

class NumericEdit;
class DeviceLink;

class RangeDialog : public GreyDialog {
 public:
  NumericEdit* MeasureLowEdit = nullptr;
  NumericEdit* MeasureHighEdit = nullptr;
  NumericEdit* DisplayLowEdit = nullptr;
  NumericEdit* DisplayHighEdit = nullptr;
  DeviceLink* Link = nullptr;  // borrowed from the main window
  DialogWrites* Writes = nullptr;  // what it read and wrote, for the journal; may be null
  uint8_t Format = 0;          // the display format in force when the dialog was opened

  RangeDialog(WindowObject* parent, DeviceLink* link, uint8_t format);

  void Setup() override;
  void Ok(WindowMessage& msg) override;
};
