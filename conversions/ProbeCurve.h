// A resistance thermometer's own curve: R(t) = R0 times a polynomial in t, one above and one
// below 0 degrees Celsius (the Callendar-Van Dusen equation for platinum, the nickel equations of
// the catalogue), its inverse t(R), and the constants fitted from a calibration certificate's
// points.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

class SensorModel;

struct ProbeCurve {
  std::string Name;  // what messages and plots call it
  long double R0 = 0;
  // R(t)/R0 = sum of Upper[i]·t^i for t >= 0 (and for a NaN), of Lower[i]·t^i below 0.
  std::array<long double, 7> Upper{};
  std::array<long double, 7> Lower{};
  double MinTemperature = 0;  // where the equation holds, degrees C
  double MaxTemperature = 0;

  long double ResistanceAt(long double t) const;
  long double SlopeAt(long double t) const;  // dR/dt, ohms per degree
  // The temperature at which the curve has resistance r, to better than 1 microkelvin; none
  // outside the curve's validity range.
  std::optional<long double> TemperatureAt(long double r) const;
};

// Platinum constants: R(t) = R0(1 + At + Bt^2) at and above 0, + R0·C(t - 100)t^3 below.
struct CallendarVanDusen {
  long double R0 = 0, A = 0, B = 0, C = 0;
};

// The resistance thermometer standard's range for the platinum equation.
inline constexpr double PlatinumMinTemperature = -200;
inline constexpr double PlatinumMaxTemperature = 850;

ProbeCurve PlatinumCurve(const std::string& name, const CallendarVanDusen& constants);
// alpha, delta, beta as older certificates give them, into A, B, C:
// A = alpha(1 + delta/100), B = -alpha·delta/10^4, C = -alpha·beta/10^8.
CallendarVanDusen FromAlphaDeltaBeta(long double r0, long double alpha, long double delta,
                                     long double beta);
// A catalogue model's equation with its own constants and limits.
ProbeCurve CatalogueCurve(const SensorModel& model);

struct CalibrationPoint {
  double Temperature = 0;  // degrees C
  double Resistance = 0;   // ohms
};

struct CalibrationFit {
  CallendarVanDusen Constants;
  bool FittedC = false;           // only when a point lies below 0 degrees
  std::vector<double> Residuals;  // per point: the fitted curve's t(R) minus the point's t, C
  std::string Error;              // why no fit was made (empty when Constants hold)
  bool Ok() const { return Error.empty(); }
};

// Calibration points as text: one "temperature,resistance" a line (a ';' or a tab also
// separates), '#' starting a comment, a first line that is not numbers taken as a heading.
// False, with the number of the line that is neither in badLine, for any other line.
bool ParseCalibrationPoints(const std::string& text, std::vector<CalibrationPoint>& points,
                            int& badLine);

// R0, A and B from the points (at least three distinct temperatures at or above 0 degrees), and
// C with them when a point lies below 0: least squares on the resistances, by an orthogonal
// factorisation on a scaled temperature.
CalibrationFit FitCalibration(const std::vector<CalibrationPoint>& points);
