// Matching a probe to the converter: the table fitted to the temperature range actually used,
// and any table judged against a curve exactly as the converter evaluates it.
#pragma once

#include <string>
#include <vector>

#include "conversions/LinearizationTable.h"
#include "conversions/PolynomialFit.h"
#include "conversions/ProbeCurve.h"

// What the converter shows against the true temperature, over a range: at each grid
// temperature t the probe has resistance R(t), the converter measures it as a float32 x and
// shows EvaluateLinearization(table, degree, x); the error is that minus the temperature at
// which the probe has resistance x.
struct ErrorCurve {
  std::vector<double> Temperature;  // the grid, rising, both ends included
  std::vector<double> Error;        // degrees C
  double Worst = 0;                 // the largest |error|
  double WorstAt = 0;               // where it is
  double WorstError = 0;            // its sign kept
  double AtLow = 0;                 // the error at the range's ends
  double AtHigh = 0;
};

// The grid step is `step` (at most 200001 points over the range).
ErrorCurve JudgeTable(const ProbeCurve& curve, const LinearizationTable& table, int degree,
                      double t1, double t2, double step = 0.01);

inline constexpr double DefaultTargetError = 0.001;  // degrees C, for the automatic degree

struct RangeFitRequest {
  double T1 = 0, T2 = 0;  // degrees C
  int Degree = 0;         // 1 to 9, or 0: the smallest that meets Target
  double Target = DefaultTargetError;
  FitNorm Norm = FitNorm::Minimax;
};

// Why a fit is refused, for a front end that says it in its own words.
enum class FitRefusal { None, Range, Degree, NotCarried, NotMonotonic };

struct RangeFit {
  LinearizationTable Table;
  int Degree = 0;
  float MeasureLow = 0;  // R(T1), R(T2) as the converter's range ends
  float MeasureHigh = 0;
  ErrorCurve Errors;
  bool MeetsTarget = false;  // the automatic degree found one within the target
  std::string Error;         // why there is no fit; empty when there is one
  FitRefusal Refusal = FitRefusal::None;
  bool Ok() const { return Error.empty(); }
};

// Refused, with the reason: a range outside the curve's validity (or Min not below Max, or a
// curve whose resistance does not rise over it), a
// degree beyond 1 to 9 or whose coefficients float32 cannot carry, a fit that is not monotonic
// over the range. With the automatic degree and none within the target, the best of 1 to 9 with
// MeetsTarget false.
RangeFit FitRange(const ProbeCurve& curve, const RangeFitRequest& request);
