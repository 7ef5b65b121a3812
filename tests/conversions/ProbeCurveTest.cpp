// Probe curves against the published constants and values and an independent 50-digit
// reference: the equations, their inverse, the alpha-delta-beta conversion, the calibration fit
// and the tolerance classes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "conversions/ProbeCurve.h"
#include "conversions/SensorCatalogue.h"
#include "conversions/ToleranceClass.h"
#include "tests/conversions/MatchReference.h"

namespace {

using reference::Real;

TEST(ProbeCurve, AlphaDeltaBetaGiveThePublishedConstants) {
  // The standard's alpha 0.00385055, delta 1.4999, beta 0.10863 are its A, B, C.
  const CallendarVanDusen k = FromAlphaDeltaBeta(100, 0.00385055L, 1.4999L, 0.10863L);
  // The inputs are rounded, so the match is close but not exact. A is alpha * (1 + delta / 100) =
  // 0.00385055 * 1.014999 = 0.0039083044, which is 4.4e-9 from the published figure and just
  // inside the tolerance.
  EXPECT_NEAR(static_cast<double>(k.A), 3.9083e-3, 5e-9);
  EXPECT_NEAR(static_cast<double>(k.B), -5.775e-7, 5e-11);
  EXPECT_NEAR(static_cast<double>(k.C), -4.183e-12, 5e-16);
}

TEST(ProbeCurve, CatalogueCurvesGiveThePublishedResistances) {
  const SensorCatalogue catalogue;
  struct Row {
    int Position;
    double T, R;
  };
  // The standard's table for Pt 100 and the nickel values of the catalogue, to four decimals.
  for (const Row& row : {Row{1, -200, 18.5201}, Row{1, 100, 138.5055}, Row{1, 850, 390.4811},
                         Row{1, 0, 100}, Row{4, 100, 1385.055}, Row{2, -60, 75.1793},
                         Row{2, 250, 251.7266}, Row{3, -60, 69.5203}, Row{3, 250, 289.1562}}) {
    const ProbeCurve curve = CatalogueCurve(*catalogue.At(row.Position));
    // The tolerance grows with R0: 5e-5 ohm for a 100 ohm probe, half of the fourth decimal, and
    // 5e-4 for a 1000 ohm one, half of the third.
    EXPECT_NEAR(static_cast<double>(curve.ResistanceAt(row.T)), row.R, curve.R0 * 5e-7L)
        << curve.Name << " at " << row.T;
  }
  // Every model's own equation, to the float32 it rounds to, over its whole range.
  for (const SensorModel* model : catalogue) {
    const ProbeCurve curve = CatalogueCurve(*model);
    for (int t = model->MinTemperature; t <= model->MaxTemperature; ++t) {
      const float mine = static_cast<float>(curve.ResistanceAt(t));
      // Allows one float32 step at this size, because the two sides may round the same true value
      // to neighbouring floats.
      ASSERT_LE(std::fabs(mine - model->ResistanceAt(static_cast<float>(t))),
                std::nextafter(mine, INFINITY) - mine)
          << model->ModelName << " at " << t;
    }
  }
}

TEST(ProbeCurve, InverseIsWithinAMicrokelvinOfTheReference) {
  const SensorCatalogue catalogue;
  struct Row {
    int Position;
    reference::Equation Equation;
  };
  // The flags pick the reference equation: platinum, the 6180 nickel one, or, with both false, the
  // cubic nickel one. They must agree with the catalogue position beside them, or the two sides
  // describe different sensors.
  for (const Row& row :
       {Row{1, {100, true, false}}, Row{3, {100, false, true}}, Row{5, {1000, false, false}}}) {
    const ProbeCurve curve = CatalogueCurve(*catalogue.At(row.Position));
    // The uneven step and the added fraction keep the test temperatures off whole degrees, where
    // an inverse built on a table or a rounded guess could look exact.
    for (double t = curve.MinTemperature; t <= curve.MaxTemperature; t += 7.31) {
      const Real r = reference::Resistance(row.Equation, Real(t) + Real("0.123456789"));
      const auto mine = curve.TemperatureAt(static_cast<long double>(r));
      ASSERT_TRUE(mine.has_value()) << curve.Name << " at " << t;
      const Real truth = reference::Temperature(row.Equation, r);
      // The subtraction is done in 50 digits and only the small difference is narrowed to double,
      // so the check adds no rounding error of its own.
      EXPECT_LT(std::fabs(static_cast<double>(Real(*mine) - truth)), 1e-6)
          << curve.Name << " at " << t;
    }
    // A resistance one percent above the top of the range gives no temperature instead of an
    // extrapolated one, and NaN gives none either.
    EXPECT_FALSE(curve.TemperatureAt(curve.ResistanceAt(curve.MaxTemperature) * 1.01L));
    EXPECT_FALSE(curve.TemperatureAt(NAN));
  }
}

TEST(CalibrationFit, RecoversTheConstantsOfACertificate) {
  // A probe a little off the standard: its resistances at the points, written to 0.1 milliohm as
  // a certificate gives them.
  const long double r0 = 100.0213L, a = 3.9091e-3L, b = -5.791e-7L, c = -4.2e-12L;
  const ProbeCurve probe = PlatinumCurve("probe", {r0, a, b, c});
  struct Row {
    const char* Name;
    std::vector<double> Temperatures;
    bool FitsC;
  };
  // C acts only below 0 °C, so the first set holds no information about it and the fit must report
  // that it did not fit C. The second set has three points below zero and must recover it.
  for (const Row& row : {Row{"above 0", {0, 100, 200, 300, 420}, false},
                         Row{"both sides", {-196, -80, -40, 0, 100, 231.928, 419.527}, true}}) {
    std::vector<CalibrationPoint> points;
    for (double t : row.Temperatures) {
      const double rounded = std::round(static_cast<double>(probe.ResistanceAt(t)) * 1e4) / 1e4;
      points.push_back({t, rounded});
    }
    const CalibrationFit fit = FitCalibration(points);
    ASSERT_TRUE(fit.Ok()) << row.Name << ": " << fit.Error;
    EXPECT_EQ(fit.FittedC, row.FitsC) << row.Name;
    EXPECT_NEAR(static_cast<double>(fit.Constants.R0), static_cast<double>(r0), 1e-4) << row.Name;
    EXPECT_NEAR(static_cast<double>(fit.Constants.A), static_cast<double>(a), 2e-8) << row.Name;
    EXPECT_NEAR(static_cast<double>(fit.Constants.B), static_cast<double>(b), 2e-10) << row.Name;
    if (row.FitsC) {
      EXPECT_NEAR(static_cast<double>(fit.Constants.C), static_cast<double>(c), 2e-13);
    }
    // Residuals are matched to the points by index, in the order the points were given.
    ASSERT_EQ(fit.Residuals.size(), points.size());
    // 0.1 milliohm is about 0.26 millikelvin.
    for (double residual : fit.Residuals) EXPECT_LT(std::fabs(residual), 3e-4) << row.Name;
  }
}

TEST(CalibrationFit, ResidualsShowAPointOffTheCurve) {
  // Points from the standard curve, one of them read 0.01 ohm high: its residual says about
  // +0.026 C less what the fit spreads onto the others.
  const ProbeCurve standard = PlatinumCurve("iec", {100, 3.9083e-3L, -5.775e-7L, -4.183e-12L});
  std::vector<CalibrationPoint> points;
  for (double t : {0.0, 50.0, 100.0, 150.0, 200.0, 250.0})
    points.push_back({t, static_cast<double>(standard.ResistanceAt(t))});
  // Index 3 is the 150 °C point, in the middle of the set. Six points against three unknowns leave
  // the fit room to show the error instead of bending through it.
  points[3].Resistance += 0.01;
  const CalibrationFit fit = FitCalibration(points);
  ASSERT_TRUE(fit.Ok());
  // Residuals are in degrees and positive when the reading lies above the curve. The limit is well
  // under the full 0.026 because the fit moves part of the way towards the bad point.
  EXPECT_GT(fit.Residuals[3], 0.01);
  for (std::size_t i = 0; i < fit.Residuals.size(); ++i)
    if (i != 3) {
      EXPECT_LT(std::fabs(fit.Residuals[i]), std::fabs(fit.Residuals[3])) << i;
    }
}

// R0, A and B need three different temperatures at or above 0 °C. The first row has only 0 and 100
// there: the repeated 100 adds nothing, and neither does -50. In the next two rows a single bad
// point refuses the whole set, even when the others would do.
TEST(CalibrationFit, RefusesPointsThatCannotDetermineTheConstants) {
  struct Row {
    const char* Name;
    std::vector<CalibrationPoint> Points;
  };
  for (const Row& row :
       {Row{"two temperatures above 0", {{0, 100}, {100, 138.5}, {100, 138.51}, {-50, 80.3}}},
        Row{"outside the range", {{0, 100}, {100, 138.5}, {200, 175.9}, {900, 400}}},
        Row{"not a number", {{0, 100}, {100, NAN}, {200, 175.9}}}, Row{"no points", {}}}) {
    EXPECT_FALSE(FitCalibration(row.Points).Ok()) << row.Name;
  }
}

// Each tolerance is a constant plus a slope times the temperature without its sign: class B at
// -200 is 0.30 + 0.005 * 200 = 1.30, and class AA at 150 is 0.10 + 0.0017 * 150 = 0.355. The
// negative rows would fail if the sign were kept.
TEST(ToleranceClass, TheStandardsFormulas) {
  struct Row {
    ToleranceClass Class;
    double T, Tolerance;
  };
  for (const Row& row : {Row{ToleranceClass::AA, 0, 0.10}, Row{ToleranceClass::AA, 150, 0.355},
                         Row{ToleranceClass::A, -100, 0.35}, Row{ToleranceClass::A, 450, 1.05},
                         Row{ToleranceClass::B, -200, 1.30}, Row{ToleranceClass::B, 850, 4.55},
                         Row{ToleranceClass::C, 600, 6.60}}) {
    EXPECT_NEAR(ToleranceAt(row.Class, row.T), row.Tolerance, 1e-12)
        << ToleranceClassName(row.Class) << " at " << row.T;
  }
}

}  // namespace
