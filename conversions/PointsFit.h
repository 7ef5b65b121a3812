// A polynomial through measured (x, y) points, for the current and voltage inputs and any user
// curve: the table the converter holds, with what it leaves of each point.
#pragma once

#include <string>
#include <vector>

#include "conversions/LinearizationTable.h"

struct TransferPoint {
  double X = 0;  // the input quantity as the converter measures it
  double Y = 0;  // the value it should show
};

struct PointsFit {
  LinearizationTable Table;
  int Degree = 0;
  std::vector<double> Residuals;  // per point as given: shown minus wanted
  double MaxResidual = 0;
  double RmsResidual = 0;
  bool NotMonotonic = false;   // the polynomial turns back within the points' range
  bool DegreeTooHigh = false;  // no more points than coefficients: it passes through each one
  std::string Error;           // why there is no fit
  bool Ok() const { return Error.empty(); }
};

// Least squares with float32 coefficients, judged through the converter's evaluation. Refused
// with fewer distinct x than coefficients, points that are not finite, or a degree beyond 1 to 9.
PointsFit FitPoints(const std::vector<TransferPoint>& points, int degree);
