// `zavix match` and `zavix accuracy`: the probe's curve from the options, the fit or the
// judgement, the error table on standard output, the plot, and the upload through apply's path.
#include "cli/MatchCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/ApplyReport.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "conversions/Linearization.h"
#include "conversions/RangeFit.h"
#include "conversions/ScaleTicks.h"
#include "conversions/SensorCatalogue.h"
#include "conversions/ToleranceClass.h"
#include "plots/ErrorPlot.h"

namespace {

// Turns probe options into a resistance curve, then either fits a linearization table to it and
// hands that to ApplyForced, or judges the table a converter already holds against it. Both
// commands go through CurveFrom, ErrorTable and Plot, so a fit and a judgement read alike.
// RunMatch calculates, prints and plots before it opens the port, so a bad option or a failed fit
// never reaches the converter. RunAccuracy has to open first, because the range and the table come
// from the converter.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The whole text must be a number: from_chars stops at the first character it cannot use, so "5x"
// leaves `end` short of the end and gives nullopt. The parse ignores the locale, so the decimal
// sign is a point everywhere.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ReadPoints(const std::string& path, std::vector<CalibrationPoint>& points,
                std::string& error) {
  std::ifstream in(path);
  // The comma operator sets the message first and then yields the false that is returned.
  if (!in) return error = "cannot read " + path, false;
  std::stringstream text;
  text << in.rdbuf();
  int bad = 0;
  if (ParseCalibrationPoints(text.str(), points, bad)) return true;
  error = path + ":" + std::to_string(bad) + ": not a temperature and a resistance (\"T,R\")";
  return false;
}

// The probe's curve from the options; `said` receives what was derived (the fitted constants
// and each point's residual) for standard output.
std::optional<ProbeCurve> CurveFrom(const CurveOptions& o, std::string& error, std::string& said) {
  // Counts the ways of naming a probe, not the options: --a with --b is one kind, --a with --alpha
  // is two and is refused. R0 is left out because both forms of constants need it.
  const int kinds = (o.Sensor ? 1 : 0) + (o.Points ? 1 : 0) + (o.A || o.B || o.C ? 1 : 0) +
                    (o.Alpha || o.Delta || o.Beta ? 1 : 0);
  if (kinds > 1) {
    error = "give one of --sensor, --points, --a/--b/--c, --alpha/--delta/--beta";
    return std::nullopt;
  }
  if (o.Sensor) {
    const SensorCatalogue catalogue;
    std::string names;
    // The list of names grows while the search runs. It is complete only when no model matched,
    // which is the one case that prints it.
    for (const SensorModel* m : catalogue) {
      if (*o.Sensor == m->ModelName) return CatalogueCurve(*m);
      names += (names.empty() ? "\"" : ", \"") + std::string(m->ModelName) + "\"";
    }
    error = "unknown sensor \"" + *o.Sensor + "\"; the models are " + names;
    return std::nullopt;
  }
  if (o.Points) {
    std::vector<CalibrationPoint> points;
    if (!ReadPoints(*o.Points, points, error)) return std::nullopt;
    const CalibrationFit fit = FitCalibration(points);
    if (!fit.Ok()) {
      error = *o.Points + ": " + fit.Error;
      return std::nullopt;
    }
    const CallendarVanDusen& k = fit.Constants;
    // Format takes at most three numbers and a 128-byte buffer, so the line is joined from several
    // short calls.
    said += Format("probe fitted from %g points: R0 %.6f ohm", static_cast<double>(points.size()),
                   static_cast<double>(k.R0)) +
            Format(", A %.6e, B %.6e", static_cast<double>(k.A), static_cast<double>(k.B)) +
            (fit.FittedC ? Format(", C %.6e", static_cast<double>(k.C))
                         : std::string(" (no point below 0 C: C = 0)")) +
            "\n";
    for (std::size_t i = 0; i < points.size(); ++i)
      said += Format("  point %8.3f C %10.4f ohm: residual %+.5f C\n", points[i].Temperature,
                     points[i].Resistance, fit.Residuals[i]);
    return PlatinumCurve("probe (" + *o.Points + ")", k);
  }
  // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
  if (!o.R0 || !(*o.R0 > 0)) {
    error =
        "a probe needs --sensor NAME, --points FILE, or --r0 R0 with --a/--b or --alpha/--delta";
    return std::nullopt;
  }
  // A lone --beta does not enter this branch. The kinds check has already ruled out --a and --b
  // beside it, so it ends in the refusal below.
  if (o.Alpha || o.Delta) {
    if (!o.Alpha || !o.Delta) {
      error = "--alpha needs --delta (and --beta below 0 C)";
      return std::nullopt;
    }
    return PlatinumCurve("probe",
                         FromAlphaDeltaBeta(*o.R0, *o.Alpha, *o.Delta, o.Beta.value_or(0)));
  }
  if (!o.A || !o.B) {
    error = "--r0 needs --a and --b (and --c below 0 C), or --alpha and --delta";
    return std::nullopt;
  }
  return PlatinumCurve("probe", {*o.R0, *o.A, *o.B, o.C.value_or(0)});
}

// The error every few degrees (round steps), then the worst and both ends beside the
// tolerance classes.
std::string ErrorTable(const ProbeCurve& curve, const ErrorCurve& e) {
  // The curve must hold at least one sample, with temperatures ascending: front and back are taken
  // as the low and high end, and the binary search below relies on the order.
  const double t1 = e.Temperature.front(), t2 = e.Temperature.back();
  std::vector<double> rows = RoundTicks(t1, t2, 20);
  rows.push_back(t1);
  rows.push_back(t2);
  std::sort(rows.begin(), rows.end());
  std::string out = "  temperature C   resistance ohm      error C\n";
  // NaN equals nothing, so the first row can never be mistaken for a repeat. Later rows are
  // skipped when an end of the range is itself a round tick.
  double last = NAN;
  for (double t : rows) {
    if (t < t1 || t > t2 || t == last) continue;
    last = t;
    // Picks the first sample at or above the tick, with 1e-9 of slack for rounding: for a tick of
    // 50, a sample stored as 49.9999999999 is still taken instead of the next one. The min keeps
    // the index on the last sample when the search runs off the end. The row prints the sample's
    // own temperature, so its resistance and error belong together.
    const auto at = std::lower_bound(e.Temperature.begin(), e.Temperature.end(), t - 1e-9);
    const std::size_t i = std::min<std::size_t>(at - e.Temperature.begin(), e.Error.size() - 1);
    out += Format("  %13.2f %16.4f %+12.5f\n", e.Temperature[i],
                  static_cast<double>(curve.ResistanceAt(e.Temperature[i])), e.Error[i]);
  }
  out += Format("worst error %+.5f C at %.2f C\n", e.WorstError, e.WorstAt);
  for (auto [name, t, err] :
       {std::tuple{"low end ", t1, e.AtLow}, std::tuple{"high end", t2, e.AtHigh}}) {
    out += std::string(name) + Format(" %8.2f C: error %+.5f C; tolerance", t, err);
    for (ToleranceClass c : ToleranceClasses)
      out += std::string(" ") + ToleranceClassName(c) + Format(" %.3f", ToleranceAt(c, t));
    out += "\n";
  }
  return out;
}

// No path counts as success, so callers need not test whether a plot was asked for.
bool Plot(const std::optional<std::string>& path, const std::string& title, const ErrorCurve& e) {
  if (!path) return true;
  const std::string error = WriteErrorPlot({title, e.Temperature, e.Error}, *path);
  // The command draws nothing else: the fonts go now, not with the process.
  ReleasePlotFonts();
  if (!error.empty()) Say("", error);
  return error.empty();
}

std::string Title(const ProbeCurve& curve, double t1, double t2, int degree) {
  // The two escapes are the UTF-8 bytes of the degree sign. The literal is split before the C
  // because a hex escape takes in every hex digit that follows, and C is one.
  return curve.Name + Format(
                          ", %g to %g \xC2\xB0"
                          "C, degree %g",
                          t1, t2, degree);
}

}  // namespace

int RunMatch(const MatchOptions& o) {
  std::string error, said;
  const std::optional<ProbeCurve> curve = CurveFrom(o.Curve, error, said);
  if (!curve) {
    Say("", error);
    return ExitUsage;
  }
  RangeFitRequest request;
  // An absent bound travels on as NaN. Nothing is checked here; fit.Ok() below is the gate before
  // any result is used.
  request.T1 = o.Min.value_or(NAN);
  request.T2 = o.Max.value_or(NAN);
  request.Target = o.Target;
  // The tests further down read a request.Degree of 0 as "auto". An explicit degree cannot collide
  // with that, since 1 is the lowest accepted.
  if (o.Degree != "auto") {
    const auto degree = Number(o.Degree);
    // "2.5" fails the floor comparison, and so does "nan", which differs even from itself; "inf"
    // passes it but fails the upper bound.
    if (!degree || *degree != std::floor(*degree) || *degree < 1 || *degree > 9) {
      Say("", "--degree takes 1 to 9 or auto");
      return ExitUsage;
    }
    request.Degree = static_cast<int>(*degree);
  }
  if (!(o.Target > 0)) {
    Say("", "--target takes a worst error above 0 C");
    return ExitUsage;
  }
  const RangeFit fit = FitRange(*curve, request);
  if (!fit.Ok()) {
    Say("", fit.Error + "; nothing written");
    return ExitUsage;
  }
  std::string out = said;
  out += "curve " + curve->Name +
         Format(", %g to %g C, degree %g", request.T1, request.T2, fit.Degree) +
         (request.Degree == 0 ? " (the smallest within " + Format("%g C)", o.Target) : "") + "\n";
  out +=
      "range " + ShortestText(fit.MeasureLow) + " to " + ShortestText(fit.MeasureHigh) + " ohm\n";
  for (int k = 0; k < 10; ++k)
    out += "k[" + std::to_string(k) + "] " + ShortestText(fit.Table.K[k]) + "\n";
  out += ErrorTable(*curve, fit.Errors);
  Print(out);
  // Missing the target is only a message: the best degree found is still plotted and goes on to
  // the upload.
  if (request.Degree == 0 && !fit.MeetsTarget)
    Say("", Format("no degree reaches %g C over the range; degree %g is the best", o.Target,
                   fit.Degree));
  // A plot that cannot be written ends the command here, before the port is opened, so nothing is
  // uploaded.
  if (!Plot(o.Plot, Title(*curve, request.T1, request.T2, fit.Degree), fit.Errors))
    return ExitUsage;

  Session s;
  s.Port = o.Port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  // Refuses only a wiring that was read and is not a resistance input; an unread wiring passes on.
  if (found.Reading.InputWiring && !IsResistanceWiring(*found.Reading.InputWiring)) {
    Say(o.Port, "a probe's curve needs a resistance input; this converter's wiring is " +
                    std::to_string(*found.Reading.InputWiring) + "; nothing written");
    return ExitWriteRefused;
  }
  // The range, the table and the degree belong to one fit and are sent together. No other setting
  // is filled in here.
  ConverterSettings upload;
  upload.MeasureLow = fit.MeasureLow;
  upload.MeasureHigh = fit.MeasureHigh;
  upload.LinTable = fit.Table;
  upload.LinDegree = static_cast<std::uint8_t>(fit.Degree);
  ApplyOptions options;
  // A dry run takes the same path as a real one up to ApplyForced, which receives the flag; the
  // port is opened and read either way.
  options.DryRun = o.DryRun;
  options.Command = "match";
  options.Reason = o.Reason;
  options.Forced = upload;
  return ApplyForced(s, found, options).Status;
}

int RunAccuracy(const AccuracyOptions& o) {
  std::string error, said;
  std::optional<ProbeCurve> curve;
  // Without any probe option the curve stays empty and is looked up later from the converter's own
  // table.
  if (o.Curve.Given()) {
    curve = CurveFrom(o.Curve, error, said);
    if (!curve) {
      Say("", error);
      return ExitUsage;
    }
  }
  Session s;
  s.Port = o.Port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  const auto& degree = found.Reading.Wiring.LinDegree;
  const auto& table = found.Reading.Wiring.LinTable;
  // The table is required only for a nonzero degree, so a converter with degree 0 and no table
  // gets the more exact message below.
  if (!found.MeasureLow || !found.MeasureHigh || !degree || (*degree != 0 && !table)) {
    Say(o.Port, "the range, the degree or the table could not be read");
    return ExitPartialRead;
  }
  // The table has ten coefficients, K[0] to K[9], so 9 is the highest degree it can carry.
  if (*degree == 0 || *degree > 9) {
    Say(o.Port, "the converter runs no linearization (degree " + std::to_string(*degree) +
                    "): nothing to judge");
    return ExitUsage;
  }
  if (!curve) {
    const SensorCatalogue catalogue;
    const SensorModel* model = MatchSensorModel(catalogue, *table, *degree);
    if (model == nullptr) {
      Say(o.Port,
          "the table is none of the catalogue's; name the probe (--sensor, --r0 ..., "
          "--points)");
      return ExitUsage;
    }
    curve = CatalogueCurve(*model);
  }
  const auto t1 = curve->TemperatureAt(*found.MeasureLow);
  const auto t2 = curve->TemperatureAt(*found.MeasureHigh);
  // The negated comparison refuses a reversed range, an empty one and NaN alike; ErrorTable needs
  // the low end first.
  if (!t1 || !t2 || !(*t1 < *t2)) {
    Say(o.Port, "the range " + ShortestText(*found.MeasureLow) + " to " +
                    ShortestText(*found.MeasureHigh) + " ohm is not within " + curve->Name);
    return ExitUsage;
  }
  const ErrorCurve e =
      JudgeTable(*curve, *table, *degree, static_cast<double>(*t1), static_cast<double>(*t2));
  std::string out = said;
  out += o.Port + ": range " + ShortestText(*found.MeasureLow) + " to " +
         ShortestText(*found.MeasureHigh) + " ohm" +
         Format(" (%.2f to %.2f C), degree %g", static_cast<double>(*t1), static_cast<double>(*t2),
                *degree) +
         ", against " + curve->Name + "\n";
  out += ErrorTable(*curve, e);
  Print(out);
  // The table is already printed, so a failed plot changes only the exit status.
  return Plot(o.Plot, Title(*curve, static_cast<double>(*t1), static_cast<double>(*t2), *degree), e)
             ? ExitOk
             : ExitUsage;
}
