// The temperature range of one catalogue sensor: entered in whole degrees within the model's
// limits and uploaded as resistances together with the model's table and degree.
#pragma once

#include <cstdint>
#include <optional>

#include "console/DialogWrites.h"
#include "framework/DialogObject.h"

class ValueField;
class NumericEdit;
class DeviceLink;
class SensorModel;

inline constexpr UINT MinResetButtonId = 105;
inline constexpr UINT MaxResetButtonId = 106;

class TemperatureDialog : public GreyDialog {
 public:
  ValueField* SensorNameField = nullptr;
  ValueField* SensorRangeField = nullptr;
  NumericEdit* MinTemperatureEdit = nullptr;
  NumericEdit* MaxTemperatureEdit = nullptr;
  DeviceLink* Link = nullptr;           // borrowed from the main window
  DialogWrites* Writes = nullptr;  // what it read and wrote, for the journal; may be null
  const SensorModel* Sensor = nullptr;  // borrowed from the main window's catalogue
  std::optional<uint8_t> InputWiring;   // the converter's, which bounds the range in ohms

  TemperatureDialog(WindowObject* parent, DeviceLink* link, const SensorModel* sensor,
                    std::optional<uint8_t> inputWiring = std::nullopt);

  void ChildNotify(WindowMessage& msg, UINT id) override;
  void Setup() override;
  void Ok(WindowMessage& msg) override;

 private:
  void ShowModelLimits();
};
