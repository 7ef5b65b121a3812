// Probe curves: evaluation and inverse in extended precision, catalogue equations, and the
// calibration fit of the platinum constants.
#include "conversions/ProbeCurve.h"

#include <Eigen/Dense>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "conversions/SensorConstants.h"
#include "conversions/SensorModel.h"

namespace {

// Resistance curves are R0 times a polynomial of up to sixth degree in temperature, one set of
// coefficients below 0 and one from 0 up, evaluated by Horner's scheme. Curves come from platinum
// constants or a sensor model, and the inverse is solved numerically on the same polynomials. The
// calibration fit solves linear least squares for the platinum constants, then builds a curve from
// them and inverts it at each measured resistance, so its residuals are in degrees.
long double Polynomial(const std::array<long double, 7>& c, long double t) {
  long double acc = c[6];
  for (int i = 5; i >= 0; --i) acc = acc * t + c[i];
  return acc;
}

// Horner's scheme on the coefficients i * c[i]; c[0] drops out, so {1, 2, 3, 0, 0, 0, 0} gives 2 +
// 6t.
long double Derivative(const std::array<long double, 7>& c, long double t) {
  long double acc = 6 * c[6];
  for (int i = 5; i >= 1; --i) acc = acc * t + i * c[i];
  return acc;
}

std::optional<double> Number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  // from_chars takes no leading plus and skips no blanks, so both are removed beforehand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12x"; the finite check is needed because
  // from_chars also reads "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

bool ParseCalibrationPoints(const std::string& text, std::vector<CalibrationPoint>& points,
                            int& badLine) {
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so badLine matches the line in the text.
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The first separator splits the line, so decimals need a point: "0,5;100.2" leaves "5;100.2"
    // as the resistance, which is refused.
    const std::size_t cut = line.find_first_of(",;\t");
    const std::string_view view(line);
    const auto t = cut == std::string::npos ? std::nullopt : Number(view.substr(0, cut));
    const auto r = cut == std::string::npos ? std::nullopt : Number(view.substr(cut + 1));
    if (!t || !r) {
      // An unreadable first line passes as a column heading, but only while points is empty. On a
      // later failure the points already read stay in the vector.
      if (number == 1 && points.empty()) continue;
      badLine = number;
      return false;
    }
    points.push_back({*t, *r});
  }
  return true;
}

long double ProbeCurve::ResistanceAt(long double t) const {
  return R0 * Polynomial(t < 0 ? Lower : Upper, t);
}

long double ProbeCurve::SlopeAt(long double t) const {
  return R0 * Derivative(t < 0 ? Lower : Upper, t);
}

// Inverts ResistanceAt for a rising curve. The result can lie slightly outside the temperature
// range when r falls within the slack.
std::optional<long double> ProbeCurve::TemperatureAt(long double r) const {
  if (!std::isfinite(r)) return std::nullopt;
  const long double low = ResistanceAt(MinTemperature);
  const long double high = ResistanceAt(MaxTemperature);
  // A little slack at the ends: a float32 end of the range may round just outside.
  const long double slack = (high - low) * 1e-6L;
  if (r < low - slack || r > high + slack) return std::nullopt;
  // Newton's method from the straight line through R0; the curves are smooth and monotonic
  // within their range, so it converges in a handful of steps (bisection guards the rest).
  long double a = MinTemperature - 1, b = MaxTemperature + 1;
  // Keeps only the linear term of the upper polynomial: with R0 100 and Upper[1] 0.004, 120 ohms
  // starts at 50 degrees. The bracket reaches one degree past each end, leaving room for a root
  // within the slack.
  long double t = (r / R0 - 1) / Upper[1];
  if (!(t > a && t < b)) t = (a + b) / 2;
  for (int step = 0; step < 100; ++step) {
    const long double f = ResistanceAt(t) - r;
    if (f == 0) return t;
    (f > 0 ? b : a) = t;
    // The bracket has just been narrowed by the sign of f: too high a resistance makes t the upper
    // bound, which holds only because resistance rises with temperature.
    const long double slope = SlopeAt(t);
    long double next = slope > 0 ? t - f / slope : (a + b) / 2;
    // A Newton step that leaves the bracket, or is NaN, is replaced by the midpoint.
    if (!(next > a && next < b)) next = (a + b) / 2;
    if (std::fabs(next - t) < 1e-12L) return next;
    t = next;
  }
  return t;
}

ProbeCurve PlatinumCurve(const std::string& name, const CallendarVanDusen& k) {
  ProbeCurve curve;
  curve.Name = name;
  curve.R0 = k.R0;
  curve.Upper = {1, k.A, k.B, 0, 0, 0, 0};
  // C(t - 100)t^3 = C·t^4 - 100C·t^3.
  curve.Lower = {1, k.A, k.B, -100 * k.C, k.C, 0, 0};
  curve.MinTemperature = PlatinumMinTemperature;
  curve.MaxTemperature = PlatinumMaxTemperature;
  return curve;
}

// The alpha, delta, beta form rewritten as A, B and C. Alpha 0.00385 with delta 1.5 gives A =
// 0.00390775 and B = -5.775e-7, so 100A + 10000B is 0.385, or 100 alpha.
CallendarVanDusen FromAlphaDeltaBeta(long double r0, long double alpha, long double delta,
                                     long double beta) {
  return {r0, alpha * (1 + delta / 100), -alpha * delta / 1e4L, -alpha * beta / 1e8L};
}

ProbeCurve CatalogueCurve(const SensorModel& model) {
  namespace k = sensorconstants;
  ProbeCurve curve;
  if (dynamic_cast<const Pt100Sensor*>(&model) != nullptr) {
    curve = PlatinumCurve(model.ModelName,
                          {model.NominalResistance, k::PlatinumA, k::PlatinumB, k::PlatinumC});
  } else {
    if (dynamic_cast<const Ni100Sensor6180*>(&model) != nullptr)
      curve.Upper = {1, k::Nickel6180A, k::Nickel6180B, 0, k::Nickel6180D, 0, k::Nickel6180F};
    else
      curve.Upper = {1, k::Nickel5000A, k::Nickel5000B, k::Nickel5000C, 0, 0, 0};
    // The nickel equations hold on both sides of 0 alike.
    curve.Lower = curve.Upper;
    curve.Name = model.ModelName;
    curve.R0 = model.NominalResistance;
  }
  // For platinum this replaces the equation's full range, set by PlatinumCurve, with the model's
  // own.
  curve.MinTemperature = model.MinTemperature;
  curve.MaxTemperature = model.MaxTemperature;
  return curve;
}

CalibrationFit FitCalibration(const std::vector<CalibrationPoint>& points) {
  CalibrationFit fit;
  std::set<double> above;
  bool below = false;
  for (const CalibrationPoint& p : points) {
    // Must come before the range test, whose comparisons are both false for NaN.
    if (!std::isfinite(p.Temperature) || !std::isfinite(p.Resistance) || p.Resistance <= 0) {
      fit.Error = "a point is not a finite temperature with a positive resistance";
      return fit;
    }
    if (p.Temperature < PlatinumMinTemperature || p.Temperature > PlatinumMaxTemperature) {
      fit.Error = "a point lies outside -200 to 850 degrees C, where the equation holds";
      return fit;
    }
    // Points at 0 or above alone must fix R0, A and B, so repeats of one temperature count once; a
    // single point below 0 is enough to bring in C.
    if (p.Temperature >= 0)
      above.insert(p.Temperature);
    else
      below = true;
  }
  if (above.size() < 3) {
    fit.Error = "R0, A and B need points at three different temperatures at or above 0 C";
    return fit;
  }
  // Unknowns R0, R0·A, R0·B (and R0·C), each column on the scaled temperature s = t/100 so the
  // columns are of one size.
  const int n = below ? 4 : 3;
  Eigen::MatrixXd m(points.size(), n);
  Eigen::VectorXd r(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double s = points[i].Temperature / 100;
    m(i, 0) = 1;
    m(i, 1) = s;
    m(i, 2) = s * s;
    // This is (t - 100)t^3 / 1e8: at -100 degrees s is -1 and the entry is 2. From 0 up C has no
    // part.
    if (below) m(i, 3) = points[i].Temperature < 0 ? (s - 1) * s * s * s : 0;
    r(i) = points[i].Resistance;
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(m);
  if (qr.rank() < n) {
    fit.Error = "the points do not determine the constants (too few different temperatures)";
    return fit;
  }
  const Eigen::VectorXd p = qr.solve(r);
  const long double r0 = p(0);
  // Undoes the column scaling and the factor R0: p(0) = 100 and p(1) = 39 give A = 39 / (100 *
  // 100) = 0.0039.
  fit.Constants = {r0, p(1) / (r0 * 1e2L), p(2) / (r0 * 1e4L), below ? p(3) / (r0 * 1e8L) : 0};
  fit.FittedC = below;
  const ProbeCurve curve = PlatinumCurve("", fit.Constants);
  for (const CalibrationPoint& point : points) {
    const auto t = curve.TemperatureAt(point.Resistance);
    // Positive when the fitted curve reads warmer than the point. NAN marks a resistance outside
    // the curve's range, keeping one entry per point in the given order.
    fit.Residuals.push_back(t ? static_cast<double>(*t - point.Temperature) : NAN);
  }
  return fit;
}
