// Sensor matching: a probe's curve (a catalogue model, its constants R0, A, B, C, or its
// calibration points from a CSV file) fitted to a temperature range, with the worst error, the
// errors at both ends beside the tolerance classes, and the error plotted against temperature.
// "Použít" hands the fit to the user linearization dialog; nothing is written here.
#pragma once

#include <optional>

#include "conversions/ProbeCurve.h"
#include "conversions/RangeFit.h"
#include "conversions/SensorCatalogue.h"
#include "framework/DialogObject.h"

class NumericEdit;
class ComboBox;

class SensorMatchDialog : public GreyDialog {
 public:
  ComboBox* CurveBox = nullptr;
  NumericEdit* ConstantEdits[4] = {};  // R0, A, B, C
  NumericEdit* MinEdit = nullptr;
  NumericEdit* MaxEdit = nullptr;
  ComboBox* DegreeBox = nullptr;
  // The fit that "Použít" hands over; the caller owns it and reads it after an OK result.
  std::optional<RangeFit>* Result = nullptr;

  SensorMatchDialog(WindowObject* parent, std::optional<RangeFit>* result);

  void Dispatch(WindowMessage& msg) override;
  void ChildNotify(WindowMessage& msg, UINT id) override;
  void Setup() override;
  void Ok(WindowMessage& msg) override;

 private:
  // Reads the entries and fits; a wrong entry or a refused fit is said in a message box and
  // answers false with nothing shown changed.
  bool Compute();
  std::optional<ProbeCurve> EnteredCurve();
  void ShowModel();
  void ShowFit();
  void OnPaint();

  SensorCatalogue Catalogue;
  std::optional<RangeFit> Fit;
};
