// Range fits: samples of the curve's inverse at the resistances the converter measures, the
// table fitted to them, judged on a dense grid through the converter's own evaluation.
#include "conversions/RangeFit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>

#include "conversions/Linearization.h"

namespace {

// Whole degrees and tenths as a person writes them: "-50", "0.5".
std::string Degrees(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

FitSamples SamplesOf(const ProbeCurve& curve, double t1, double t2) {
  constexpr int count = 2001;
  FitSamples samples;
  for (int i = 0; i < count; ++i) {
    const long double t = t1 + (t2 - t1) * static_cast<long double>(i) / (count - 1);
    const float x = static_cast<float>(curve.ResistanceAt(t));
    if (!samples.X.empty() && x <= samples.X.back()) continue;
    const auto exact = curve.TemperatureAt(x);
    samples.X.push_back(x);
    samples.Y.push_back(exact ? *exact : t);
  }
  return samples;
}

// The dense grid a table is judged on: each temperature, the float32 resistance the converter
// measures there, and the temperature at which the probe has exactly that resistance (t moved
// along the curve by the rounding, a step of micro-ohms where the curve is straight to far
// below a microkelvin).
struct Grid {
  std::vector<double> T;
  std::vector<float> X;
  std::vector<long double> Truth;
};

Grid GridOf(const ProbeCurve& curve, double t1, double t2, double step) {
  Grid grid;
  if (!(t2 > t1) || !(step > 0)) return grid;
  const long double span = t2 - t1;
  const long double intervals = std::ceil(std::min<long double>(span / step, 200000));
  const int count = static_cast<int>(intervals) + 1;
  grid.T.reserve(count);
  grid.X.reserve(count);
  grid.Truth.reserve(count);
  for (int i = 0; i < count; ++i) {
    const long double t = i + 1 == count ? t2 : t1 + span * i / intervals;
    const long double r = curve.ResistanceAt(t);
    const float x = static_cast<float>(r);
    grid.T.push_back(static_cast<double>(t));
    grid.X.push_back(x);
    grid.Truth.push_back(t + (x - r) / curve.SlopeAt(t));
  }
  return grid;
}

ErrorCurve Judge(const Grid& grid, const LinearizationTable& table, int degree) {
  ErrorCurve out;
  if (grid.T.empty()) return out;
  out.Temperature = grid.T;
  out.Error.reserve(grid.T.size());
  for (std::size_t i = 0; i < grid.T.size(); ++i) {
    const long double shown = EvaluateLinearization(table, static_cast<uint8_t>(degree), grid.X[i]);
    const double e = static_cast<double>(shown - grid.Truth[i]);
    out.Error.push_back(e);
    if (!(std::fabs(e) <= out.Worst)) {
      out.Worst = std::fabs(e);
      out.WorstAt = grid.T[i];
      out.WorstError = e;
    }
  }
  out.AtLow = out.Error.front();
  out.AtHigh = out.Error.back();
  return out;
}

// The table's slope keeps the curve's sign (rising) at every grid resistance.
bool Monotonic(const LinearizationTable& table, int degree, const Grid& grid) {
  for (float x : grid.X)
    if (!(PolynomialSlopeAt(table, degree, x) > 0)) return false;
  return true;
}

// The worst error at the fitting samples: never above the dense grid's, so a degree that misses
// the target here misses it there too.
double SamplesWorst(const FitSamples& samples, const LinearizationTable& table, int degree) {
  double worst = 0;
  for (std::size_t j = 0; j < samples.X.size(); ++j) {
    const long double shown =
        EvaluateLinearization(table, static_cast<uint8_t>(degree), samples.X[j]);
    worst = std::max(worst, static_cast<double>(std::fabs(shown - samples.Y[j])));
  }
  return worst;
}

// One degree; Error set when it is refused. With `screen`, a fit that misses the target at the
// samples is not judged on the dense grid: its Errors hold only Worst, from the samples.
RangeFit FitDegree(const ProbeCurve& curve, const RangeFitRequest& request,
                   const FitSamples& samples, const Grid& grid, int degree, bool screen) {
  RangeFit fit;
  fit.Degree = degree;
  fit.MeasureLow = static_cast<float>(curve.ResistanceAt(request.T1));
  fit.MeasureHigh = static_cast<float>(curve.ResistanceAt(request.T2));
  std::string error;
  const auto table = FitTable(samples, degree, request.Norm, error);
  if (!table) {
    fit.Error = "degree " + std::to_string(degree) + " cannot be carried: " + error;
    fit.Refusal = FitRefusal::NotCarried;
    return fit;
  }
  fit.Table = *table;
  if (!Monotonic(fit.Table, degree, grid)) {
    fit.Error = "the fit of degree " + std::to_string(degree) + " is not monotonic over " +
                Degrees(request.T1) + " to " + Degrees(request.T2) + " C";
    fit.Refusal = FitRefusal::NotMonotonic;
    return fit;
  }
  if (screen) {
    const double worst = SamplesWorst(samples, fit.Table, degree);
    if (worst > request.Target) {
      fit.Errors.Worst = worst;
      return fit;
    }
  }
  fit.Errors = Judge(grid, fit.Table, degree);
  fit.MeetsTarget = fit.Errors.Worst <= request.Target;
  return fit;
}

}  // namespace

ErrorCurve JudgeTable(const ProbeCurve& curve, const LinearizationTable& table, int degree,
                      double t1, double t2, double step) {
  return Judge(GridOf(curve, t1, t2, step), table, degree);
}

RangeFit FitRange(const ProbeCurve& curve, const RangeFitRequest& request) {
  RangeFit refused;
  if (!std::isfinite(request.T1) || !std::isfinite(request.T2) || !(request.T1 < request.T2)) {
    refused.Error = "the range needs a lower end below the upper end";
    refused.Refusal = FitRefusal::Range;
    return refused;
  }
  if (request.T1 < curve.MinTemperature || request.T2 > curve.MaxTemperature) {
    refused.Error = curve.Name + " holds from " + Degrees(curve.MinTemperature) + " to " +
                    Degrees(curve.MaxTemperature) + " C";
    refused.Refusal = FitRefusal::Range;
    return refused;
  }
  if (request.Degree < 0 || request.Degree > 9) {
    refused.Error = "the degree must be 1 to 9 (a table carries no more)";
    refused.Refusal = FitRefusal::Degree;
    return refused;
  }
  // The inverse and the float32 range ends need a curve that rises over the whole range and
  // stays within what float32 carries.
  for (int i = 0; i <= 2000; ++i) {
    const long double t =
        request.T1 + (request.T2 - request.T1) * static_cast<long double>(i) / 2000;
    const long double r = curve.ResistanceAt(t);
    if (!(curve.SlopeAt(t) > 0) || !(r > 0) || !(r <= FLT_MAX)) {
      refused.Error = "the curve's resistance does not rise over the range (check its constants)";
      refused.Refusal = FitRefusal::Range;
      return refused;
    }
  }
  const FitSamples samples = SamplesOf(curve, request.T1, request.T2);
  // 0.02 C: the error curve bends over tens of degrees; the grid finds its extremes to well
  // below a microkelvin of error.
  const Grid grid = GridOf(curve, request.T1, request.T2, 0.02);
  if (request.Degree != 0) return FitDegree(curve, request, samples, grid, request.Degree, false);
  std::optional<RangeFit> best;
  RangeFit last;
  for (int degree = 1; degree <= 9; ++degree) {
    RangeFit fit = FitDegree(curve, request, samples, grid, degree, true);
    if (fit.Ok() && fit.MeetsTarget) return fit;
    if (!fit.Ok())
      last = std::move(fit);
    else if (!best || fit.Errors.Worst < best->Errors.Worst)
      best = std::move(fit);
  }
  if (!best) return last;
  if (best->Errors.Temperature.empty()) best->Errors = Judge(grid, best->Table, best->Degree);
  return *best;
}
