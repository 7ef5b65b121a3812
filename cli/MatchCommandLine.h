// The options of `zavix match` and `zavix accuracy` on the command line parser.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/MatchCommands.h"

inline void AddCurveOptions(CLI::App* command, CurveOptions& curve) {
  command->add_option("--sensor", curve.Sensor, "a catalogue model, e.g. \"Pt 100 (3850)\"");
  command->add_option("--r0", curve.R0, "the probe's resistance at 0 C, ohms");
  command->add_option("--a", curve.A, "Callendar-Van Dusen A (e.g. 3.9083e-3)");
  command->add_option("--b", curve.B, "Callendar-Van Dusen B (e.g. -5.775e-7)");
  command->add_option("--c", curve.C, "Callendar-Van Dusen C, below 0 C (default 0)");
  command->add_option("--alpha", curve.Alpha, "alpha, with --delta and --beta in place of A, B, C");
  command->add_option("--delta", curve.Delta, "delta");
  command->add_option("--beta", curve.Beta, "beta (default 0)");
  command->add_option("--points", curve.Points,
                      "calibration points: a CSV file of temperature C, resistance ohms lines");
}

inline CLI::App* AddMatchCommand(CLI::App& app, MatchOptions& o) {
  auto* match = app.add_subcommand(
      "match", "fit a probe's own curve to a temperature range and upload the table");
  match->add_option("PORT", o.Port, "port name")->required();
  AddCurveOptions(match, o.Curve);
  match->add_option("--min", o.Min, "lower end of the range, C")->required();
  match->add_option("--max", o.Max, "upper end of the range, C")->required();
  match->add_option("--degree", o.Degree,
                    "1 to 9, or auto (default): the smallest within --target");
  match->add_option("--target", o.Target, "worst error the automatic degree must meet, C (0.001)");
  match->add_flag("--dry-run", o.DryRun, "print the fit and what would be written; write nothing");
  match->add_option("--reason", o.Reason,
                    "why the change is made, kept in the journal with the user and host");
  match->add_option("--plot", o.Plot,
                    "draw the error against temperature to FILE (.svg, .png, .pdf)");
  return match;
}

inline CLI::App* AddAccuracyCommand(CLI::App& app, AccuracyOptions& o) {
  auto* accuracy = app.add_subcommand(
      "accuracy", "the converter's present range and table against a probe's curve");
  accuracy->add_option("PORT", o.Port, "port name")->required();
  AddCurveOptions(accuracy, o.Curve);
  accuracy->add_option("--plot", o.Plot,
                       "draw the error against temperature to FILE (.svg, .png, .pdf)");
  return accuracy;
}
