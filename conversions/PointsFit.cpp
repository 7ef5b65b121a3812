// Points fits: the samples sorted by x, fitted in least squares, residuals as the converter
// evaluates the table.
#include "conversions/PointsFit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "conversions/Linearization.h"
#include "conversions/PolynomialFit.h"

// Refuses a bad degree or unusable points first, then hands float32 x in rising order to the
// least-squares fit and measures what the returned table leaves at each point. Residuals follow
// the caller's order of points, since the sorted copy serves only the fit and the slope scan. A
// refusal returns early with Error set and Residuals still empty.
PointsFit FitPoints(const std::vector<TransferPoint>& points, int degree) {
  PointsFit fit;
  fit.Degree = degree;
  if (degree < 1 || degree > 9) {
    fit.Error = "the degree must be 1 to 9 (a table carries no more)";
    return fit;
  }
  std::vector<TransferPoint> sorted = points;
  std::set<float> distinct;
  for (const TransferPoint& p : sorted) {
    // The negated comparison also catches NaN, and the limit keeps the casts to float in range.
    if (!(std::fabs(p.X) <= FLT_MAX) || !std::isfinite(p.Y)) {
      fit.Error = "a point is not a pair of finite numbers";
      return fit;
    }
    // Counted as float32, because two doubles that round to one float give the fit a single x.
    distinct.insert(static_cast<float>(p.X));
  }
  if (distinct.size() < static_cast<std::size_t>(degree) + 1) {
    fit.Error = "degree " + std::to_string(degree) + " needs points at " +
                std::to_string(degree + 1) + " different x at least; there are " +
                std::to_string(distinct.size());
    return fit;
  }
  fit.DegreeTooHigh = distinct.size() == static_cast<std::size_t>(degree) + 1;
  // FitTable takes the range from the first and last sample, so they must be the extremes.
  std::sort(sorted.begin(), sorted.end(),
            [](const TransferPoint& a, const TransferPoint& b) { return a.X < b.X; });
  FitSamples samples;
  for (const TransferPoint& p : sorted) {
    samples.X.push_back(static_cast<float>(p.X));
    samples.Y.push_back(p.Y);
  }
  std::string error;
  const auto table = FitTable(samples, degree, FitNorm::LeastSquares, error);
  if (!table) {
    fit.Error = error;
    return fit;
  }
  fit.Table = *table;
  double squares = 0;
  for (const TransferPoint& p : points) {
    const double shown =
        EvaluateLinearization(fit.Table, static_cast<uint8_t>(degree), static_cast<float>(p.X));
    const double r = shown - p.Y;
    fit.Residuals.push_back(r);
    fit.MaxResidual = std::max(fit.MaxResidual, std::fabs(r));
    squares += r * r;
  }
  fit.RmsResidual = std::sqrt(squares / static_cast<double>(points.size()));
  // The slope keeps one sign between the first and the last point, or the curve turns back.
  const long double lo = samples.X.front(), hi = samples.X.back();
  int sign = 0;
  for (int i = 0; i <= 1000; ++i) {
    const long double s = PolynomialSlopeAt(fit.Table, degree, lo + (hi - lo) * i / 1000);
    // A zero slope has no sign here, so a flat spot between two rising stretches is not a turn.
    const int here = s > 0 ? 1 : (s < 0 ? -1 : 0);
    if (here != 0 && sign != 0 && here != sign) fit.NotMonotonic = true;
    if (here != 0) sign = here;
  }
  return fit;
}
