// Round tick steps.
#include "conversions/ScaleTicks.h"

#include <cmath>

double RoundStepAbove(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 1;
  const double power = std::pow(10, std::floor(std::log10(value)));
  // The margin of 1e-12 keeps a quotient that rounding left just above 2 at 2 instead of jumping
  // to 5.
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= value * (1 - 1e-12)) return m * power;
  return 10 * power;
}

std::vector<double> RoundTicks(double low, double high, int count) {
  std::vector<double> ticks;
  if (!(high > low) || count < 1) return {low};
  const double step = RoundStepAbove((high - low) / count);
  for (double v = std::floor(low / step) * step; v <= high + step * 1e-9; v += step)
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
  // From 0 to 7 with count 5 the step is 2 and the loop ends at 6, so 8 is added.
  if (ticks.back() < high) ticks.push_back(ticks.back() + step);
  return ticks;
}
