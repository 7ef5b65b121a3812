// Benchmark: the range fits of sensor matching, each figure against its target.
// For each case: the worst error over the range (judged as the converter evaluates the float32
// table), the least-squares fit of the same degree for comparison, the catalogue table's error
// where one applies, and the time of one fit, median and slowest of the runs (target < 50 ms
// each; "(a)" marks the automatic degree, which tries the degrees from 1 up).
// Usage: bench_match [--runs N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversions/ProbeCurve.h"
#include "conversions/RangeFit.h"
#include "conversions/SensorCatalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  int Position;  // in the catalogue
  double T1, T2;
  int Degree;           // 0: automatic
  double Target;        // worst error wanted, C (0: report only)
  const char* Comment;  // what the figure is compared with
};

constexpr Case Cases[] = {
    {1, -50, 150, 0, 0.001, "<= 0.001 C at degree <= 7"},
    {1, -50, 150, 5, 0.001, "least squares reaches 0.0009"},
    {1, -50, 150, 6, 0.001, "least squares reaches 0.0002"},
    {1, -200, 850, 5, 0.185, "below the catalogue table's 0.185 C"},
    {1, -200, 850, 9, 0.01, "aim <= 0.01 C (least squares on 201 points: 0.0165)"},
    {3, -60, 250, 0, 0.001, "reported"},
    {3, -60, 250, 5, 0, "reported (degree of the catalogue table)"},
    {4, -50, 150, 0, 0.001, "reported"},
    {4, -200, 850, 5, 0.185, "reported"},
    {4, -200, 850, 9, 0.01, "reported"},
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  const SensorCatalogue catalogue;
  std::printf("%-16s %-12s %6s %12s %12s %10s  %s\n", "curve", "range C", "degree", "minimax C",
              "lsq C", "fit ms", "target");
  bool allTimes = true, allTargets = true;
  for (const Case& c : Cases) {
    const SensorModel& model = *catalogue.At(c.Position);
    const ProbeCurve curve = CatalogueCurve(model);
    RangeFitRequest request;
    request.T1 = c.T1;
    request.T2 = c.T2;
    request.Degree = c.Degree;
    RangeFit fit;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      fit = FitRange(curve, request);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], slowest = times.back();
    if (!fit.Ok()) {
      std::printf("%-16s refused: %s\n", model.ModelName, fit.Error.c_str());
      allTargets = false;
      continue;
    }
    request.Degree = fit.Degree;
    request.Norm = FitNorm::LeastSquares;
    const RangeFit lsq = FitRange(curve, request);
    char range[32];
    std::snprintf(range, sizeof range, "%g..%g", c.T1, c.T2);
    const bool met = c.Target == 0 || fit.Errors.Worst <= c.Target;
    std::printf("%-16s %-12s %3d%s %12.5f %12.5f %7.1f/%5.1f  %s: %s\n", model.ModelName, range,
                fit.Degree, c.Degree == 0 ? "(a)" : "   ", fit.Errors.Worst,
                lsq.Ok() ? lsq.Errors.Worst : NAN, median, slowest, c.Comment,
                c.Target == 0 ? "reported" : (met ? "met" : "NOT met"));
    allTimes = allTimes && median < 50;
    allTargets = allTargets && met;
  }
  for (int position : {1, 3, 4}) {
    const SensorModel& model = *catalogue.At(position);
    const ProbeCurve curve = CatalogueCurve(model);
    for (auto [t1, t2] : {std::pair{-50.0, 150.0},
                          std::pair<double, double>{model.MinTemperature, model.MaxTemperature}}) {
      const ErrorCurve e = JudgeTable(curve, *model.Coefficients, model.Degree, t1, t2);
      std::printf("catalogue table %-16s %g..%g: worst %.5f C at %.2f C\n", model.ModelName, t1, t2,
                  e.Worst, e.WorstAt);
    }
  }
  std::printf("every fit under 50 ms (median of %d runs): %s; every target met: %s\n", runs,
              allTimes ? "yes" : "NO", allTargets ? "yes" : "NO");
  return 0;
}
