// `zavix match` and `zavix accuracy`: a probe's own curve fitted to the range in use and uploaded
// through the apply path, and the converter's present table judged against a curve.
#pragma once

#include <optional>
#include <string>

// The probe: a catalogue model, its constants (R0 with A, B, C or alpha, delta, beta), or its
// calibration points in a CSV file of temperature, resistance lines.
struct CurveOptions {
  std::optional<std::string> Sensor;
  std::optional<double> R0, A, B, C, Alpha, Delta, Beta;
  std::optional<std::string> Points;
  bool Given() const { return Sensor || R0 || A || B || C || Alpha || Delta || Beta || Points; }
};

struct MatchOptions {
  std::string Port;
  CurveOptions Curve;
  std::optional<double> Min, Max;  // degrees C
  std::string Degree = "auto";
  double Target = 0.001;
  bool DryRun = false;
  std::optional<std::string> Reason;  // --reason, kept in the journal
  std::optional<std::string> Plot;
};

struct AccuracyOptions {
  std::string Port;
  CurveOptions Curve;
  std::optional<std::string> Plot;
};

int RunMatch(const MatchOptions& options);
int RunAccuracy(const AccuracyOptions& options);
