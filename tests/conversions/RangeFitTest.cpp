// Range fits and points fits judged against an independent 50-digit reference: the true
// temperature at each resistance the converter measures, against what it shows from the fitted
// float32 table through its own evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "conversions/Linearization.h"
#include "conversions/PointsFit.h"
#include "conversions/RangeFit.h"
#include "conversions/SensorCatalogue.h"
#include "tests/conversions/MatchReference.h"

namespace {

using reference::Real;

// The worst |shown - true| over [t1, t2] on a grid of `step`, the truth from the reference.
double ReferenceWorst(const reference::Equation& e, const LinearizationTable& table, int degree,
                      double t1, double t2, double step) {
  double worst = 0;
  for (double t = t1;; t += step) {
    if (t > t2) t = t2;
    const float x = static_cast<float>(reference::Resistance(e, Real(t)));
    const Real truth = reference::Temperature(e, Real(x), Real(t) - 1, Real(t) + 1);
    const float shown = EvaluateLinearization(table, static_cast<uint8_t>(degree), x);
    worst = std::max(worst, std::fabs(static_cast<double>(Real(shown) - truth)));
    if (t == t2) break;
  }
  return worst;
}

TEST(RangeFit, MeetsItsFiguresAgainstTheReference) {
  const SensorCatalogue catalogue;
  struct Row {
    int Position;
    reference::Equation Equation;
    double T1, T2;
    int Degree;     // 0: automatic
    int MaxDegree;  // what the automatic choice may use
    double Bound;   // the worst error the reference must see
  };
  for (const Row& row : {
           Row{1, {100, true, false}, -50, 150, 0, 7, 0.001},
           Row{1, {100, true, false}, -200, 850, 5, 5, 0.185},
           Row{1, {100, true, false}, -200, 850, 9, 9, 0.01},
           Row{3, {100, false, true}, -60, 250, 5, 5, 0.069},
           Row{4, {1000, true, false}, 0, 400, 0, 9, 0.001},
           Row{5, {1000, false, false}, -60, 250, 4, 4, 0.05},
       }) {
    const ProbeCurve curve = CatalogueCurve(*catalogue.At(row.Position));
    RangeFitRequest request;
    request.T1 = row.T1;
    request.T2 = row.T2;
    request.Degree = row.Degree;
    const RangeFit fit = FitRange(curve, request);
    const std::string name = curve.Name + " " + std::to_string(row.T1) + ".." +
                             std::to_string(row.T2) + " degree " + std::to_string(row.Degree);
    ASSERT_TRUE(fit.Ok()) << name << ": " << fit.Error;
    EXPECT_LE(fit.Degree, row.MaxDegree) << name;
    const double truth = ReferenceWorst(row.Equation, fit.Table, fit.Degree, row.T1, row.T2, 0.25);
    EXPECT_LE(truth, row.Bound) << name;
    // The fit's own judgement agrees with the reference (its grid is denser, so never below).
    EXPECT_NEAR(fit.Errors.Worst, truth, 2e-5 + 0.05 * truth) << name;
    EXPECT_GE(fit.Errors.Worst, truth - 1e-6) << name;
    // The range ends are the probe's resistances at the ends.
    EXPECT_EQ(fit.MeasureLow, static_cast<float>(reference::Resistance(row.Equation, row.T1)))
        << name;
    EXPECT_EQ(fit.MeasureHigh, static_cast<float>(reference::Resistance(row.Equation, row.T2)))
        << name;
    EXPECT_EQ(fit.Errors.AtLow, fit.Errors.Error.front());
    for (int k = fit.Degree + 1; k < 10; ++k) EXPECT_EQ(fit.Table.K[k], 0.0f) << name;
  }
}

TEST(RangeFit, MinimaxBeatsLeastSquaresAndTheCatalogueTable) {
  const SensorCatalogue catalogue;
  const ProbeCurve curve = CatalogueCurve(*catalogue.At(1));
  const reference::Equation pt100{100, true, false};
  RangeFitRequest request{-200, 850, 5};
  const RangeFit minimax = FitRange(curve, request);
  request.Norm = FitNorm::LeastSquares;
  const RangeFit squares = FitRange(curve, request);
  ASSERT_TRUE(minimax.Ok() && squares.Ok());
  const double catalogueWorst = ReferenceWorst(pt100, Pt100Table, 5, -200, 850, 0.25);
  EXPECT_NEAR(catalogueWorst, 0.185, 0.001);  // the catalogue table's known error
  EXPECT_LT(ReferenceWorst(pt100, minimax.Table, 5, -200, 850, 0.25),
            0.8 * ReferenceWorst(pt100, squares.Table, 5, -200, 850, 0.25));
  EXPECT_LT(minimax.Errors.Worst, 0.6 * catalogueWorst);
}

TEST(RangeFit, RefusesWithTheReason) {
  const SensorCatalogue catalogue;
  const ProbeCurve pt100 = CatalogueCurve(*catalogue.At(1));
  const ProbeCurve ni100 = CatalogueCurve(*catalogue.At(2));
  // B so large that the resistance turns back at 19.5 C.
  const ProbeCurve bent = PlatinumCurve("bent", {100, 3.9e-3L, -1e-4L, 0});
  struct Row {
    const char* Name;
    const ProbeCurve* Curve;
    RangeFitRequest Request;
    const char* Reason;  // a part of the message
  };
  for (const Row& row : {
           Row{"below the curve", &pt100, {-250, 100, 5}, "holds from -200 to 850"},
           Row{"above the nickel curve", &ni100, {0, 300, 4}, "holds from -60 to 250"},
           Row{"upside down", &pt100, {100, 0, 5}, "lower end below the upper"},
           Row{"no width", &pt100, {50, 50, 5}, "lower end below the upper"},
           Row{"not a number", &pt100, {NAN, 50, 5}, "lower end below the upper"},
           Row{"degree 10", &pt100, {0, 100, 10}, "1 to 9"},
           Row{"negative degree", &pt100, {0, 100, -1}, "1 to 9"},
           Row{"beyond float32", &pt100, {0, 0.001, 9}, "cannot be carried"},
           Row{"a curve that turns back", &bent, {0, 100, 5}, "does not rise"},
       }) {
    const RangeFit fit = FitRange(*row.Curve, row.Request);
    EXPECT_FALSE(fit.Ok()) << row.Name;
    EXPECT_NE(fit.Error.find(row.Reason), std::string::npos) << row.Name << ": " << fit.Error;
  }
}

TEST(RangeFit, AutomaticDegreeTakesTheSmallestWithinTheTarget) {
  const SensorCatalogue catalogue;
  const ProbeCurve curve = CatalogueCurve(*catalogue.At(1));
  RangeFitRequest request{-50, 150, 0, 0.01};
  const RangeFit loose = FitRange(curve, request);
  request.Target = 0.0002;
  const RangeFit tight = FitRange(curve, request);
  ASSERT_TRUE(loose.Ok() && tight.Ok());
  EXPECT_TRUE(loose.MeetsTarget && tight.MeetsTarget);
  EXPECT_LT(loose.Degree, tight.Degree);
  // One degree lower misses the target.
  request.Degree = tight.Degree - 1;
  EXPECT_GT(FitRange(curve, request).Errors.Worst, 0.0002);
  // A target no degree reaches: the best there is, said to miss it.
  request = {-200, 850, 0, 1e-6};
  const RangeFit none = FitRange(curve, request);
  ASSERT_TRUE(none.Ok());
  EXPECT_FALSE(none.MeetsTarget);
  EXPECT_GT(none.Errors.Worst, 1e-6);
}

TEST(PointsFit, RecoversAPolynomialAndMatchesAReferenceLeastSquares) {
  // A transfer curve measured on the current input, 4 to 20 mA, with its readings off by up to
  // a few hundredths: the residuals equal those of the least-squares solution worked out in 50
  // digits (normal equations are safe at that precision).
  std::vector<TransferPoint> points;
  const double noise[] = {0.01, -0.02, 0.015, 0.0, -0.01, 0.02, -0.015, 0.005, 0.0, -0.005, 0.01};
  for (int i = 0; i <= 10; ++i) {
    const double x = 4 + 1.6 * i;
    points.push_back({x, -25 + 6.25 * x + 0.01 * x * x - 0.0004 * x * x * x + noise[i]});
  }
  const PointsFit fit = FitPoints(points, 3);
  ASSERT_TRUE(fit.Ok()) << fit.Error;
  Real ata[4][4] = {}, aty[4] = {};
  for (const TransferPoint& p : points) {
    const Real x = static_cast<float>(p.X);
    Real powers[7] = {1};
    for (int i = 1; i < 7; ++i) powers[i] = powers[i - 1] * x;
    for (int i = 0; i < 4; ++i) {
      aty[i] += powers[i] * Real(p.Y);
      for (int j = 0; j < 4; ++j) ata[i][j] += powers[i + j];
    }
  }
  for (int col = 0; col < 4; ++col)  // Gauss-Jordan
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const Real f = ata[r][col] / ata[col][col];
      for (int j = 0; j < 4; ++j) ata[r][j] -= f * ata[col][j];
      aty[r] -= f * aty[col];
    }
  Real squares = 0;
  double worst = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Real x = static_cast<float>(points[i].X);
    Real y = 0;
    for (int k = 3; k >= 0; --k) y = y * x + aty[k] / ata[k][k];
    const Real r = y - Real(points[i].Y);
    squares += r * r;
    worst = std::max(worst, std::fabs(static_cast<double>(r)));
    EXPECT_NEAR(fit.Residuals[i], static_cast<double>(r), 2e-5) << "point " << i;
  }
  EXPECT_NEAR(fit.MaxResidual, worst, 2e-5);
  EXPECT_NEAR(fit.RmsResidual, static_cast<double>(sqrt(squares / points.size())), 2e-5);
  EXPECT_FALSE(fit.NotMonotonic);
  EXPECT_FALSE(fit.DegreeTooHigh);
}

TEST(PointsFit, WarnsAndRefuses) {
  const std::vector<TransferPoint> rising = {{0, 0}, {1, 1.2}, {2, 1.9}, {3, 3.1}, {4, 4}};
  const PointsFit exact = FitPoints(rising, 4);
  ASSERT_TRUE(exact.Ok()) << exact.Error;
  EXPECT_TRUE(exact.DegreeTooHigh);
  EXPECT_LT(exact.MaxResidual, 1e-4);  // through every point
  const PointsFit turning = FitPoints({{0, 0}, {1, 2}, {2, 3}, {3, 2.5}, {4, 1}}, 2);
  ASSERT_TRUE(turning.Ok());
  EXPECT_TRUE(turning.NotMonotonic);
  EXPECT_FALSE(FitPoints(rising, 5).Ok());            // six coefficients from five points
  EXPECT_FALSE(FitPoints({{0, 0}, {0, 1}}, 1).Ok());  // one x
  EXPECT_FALSE(FitPoints({{0, 0}, {1, NAN}, {2, 1}}, 1).Ok());
  EXPECT_FALSE(FitPoints(rising, 10).Ok());
}

}  // namespace
