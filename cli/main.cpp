// zavix: the ZAVIX converters from the command line. Subcommands as verbs; documents on standard
// output or in files, messages on standard error; the exit statuses below.
#include <CLI/CLI.hpp>

#include "ZavixVersion.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/MatchCommandLine.h"
#include "cli/Session.h"

namespace {

constexpr const char* ExitStatusText =
    "Exit statuses:\n"
    "  0  ok\n"
    "  1  differences (diff), or a journal entry changed or removed (journal --verify)\n"
    "  2  usage: a bad command line, a bad value, or a document that is refused\n"
    "  3  the converter is of another family\n"
    "  4  port or link failure: the port would not open or nothing answered\n"
    "  5  partial read: some values could not be read\n"
    "  6  refused or unverified write: a write was refused or failed, read back different,\n"
    "     the converter is locked, or the document belongs to another unit\n"
    "With several ports (a comma-separated list), the highest status of any port.";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"zavix: read, compare, apply, journal, watch and diagnose ZAVIX converters"};
  app.footer(ExitStatusText);
  app.set_version_flag("--version", std::string("zavix ") + ZavixVersion);
  app.require_subcommand(1);

  bool json = false;
  auto* ports = app.add_subcommand("ports", "the serial ports the console would list");
  ports->add_flag("--json", json, "a JSON document in place of one name a line");

  std::string port, file, other;
  std::optional<std::string> output, serial, to, csv;
  auto* read = app.add_subcommand("read", "a converter's configuration document");
  read->add_option("PORT", port, "port name, or several separated by commas")->required();
  read->add_option("-o,--output", output,
                   "write the document to FILE (atomically); with several ports FILE must hold "
                   "{port}");

  auto* diff = app.add_subcommand("diff", "compare the settings of two configurations");
  diff->add_option("A", file, "a document file, or a port (port:NAME forces a port)")->required();
  diff->add_option("B", other, "a document file, or a port")->required();

  std::optional<std::string> reason;
  const char* reasonHelp = "why the change is made, kept in the journal with the user and host";
  ApplyRequest request;
  auto* apply = app.add_subcommand("apply", "write a document's settings onto a converter");
  apply->add_option("PORT", port, "port name, or several separated by commas")->required();
  apply->add_option("FILE", file, "the configuration document (a partial one is a template)")
      ->required();
  apply->add_flag("--dry-run", request.DryRun, "print what would be written and write nothing");
  apply->add_flag("--any-unit", request.AnyUnit,
                  "apply a document made from another serial number");
  apply->add_option("--set", request.Sets, "NAME=VALUE over the document, for every unit");
  apply->add_option("--each", request.Each,
                    "a CSV of per-unit overrides: a serial_number (or port) column, then "
                    "setting names; a summary table follows");
  apply->add_option("--reason", request.Reason, reasonHelp);

  bool verify = false;
  auto* journal = app.add_subcommand("journal", "list the journal of applied configurations");
  journal->add_option("SERIAL", serial, "only this serial number");
  journal->add_flag("--verify", verify,
                    "check each entry against the hash the next one keeps (exit 1 when one was "
                    "changed or removed)");

  auto* revert = app.add_subcommand("revert", "apply the last (or the named) as-found document");
  revert->add_option("PORT", port, "port name")->required();
  revert->add_option("--to", to, "the journal time to go back to (as `zavix journal` lists it)");
  revert->add_option("--reason", reason, reasonHelp);

  std::vector<std::string> assignments;
  auto* set = app.add_subcommand("set", "write single settings by their document names");
  set->footer(
      "Names: filter, measure_mode, display_mode, display_format, param_lock,\n"
      "  measuring_range.low, measuring_range.high, display_range.low, display_range.high,\n"
      "  linearization.degree, linearization.coefficients[0..9],\n"
      "  relay1.mode, relay1.on_value, relay1.off_value, relay1.on_delay, relay1.off_delay,\n"
      "  and the same for relay2. Display values are taken as the converter shows them.");
  set->add_option("PORT", port, "port name")->required();
  set->add_option("NAME=VALUE", assignments, "settings")->required()->expected(1, 64);
  set->add_option("--reason", reason, reasonHelp);

  std::string sensor, min, max;
  std::vector<std::string> linear;
  auto* range = app.add_subcommand("range", "set the measuring range as the range dialogs do");
  range->add_option("PORT", port, "port name")->required();
  auto* sensorOption =
      range->add_option("--sensor", sensor,
                        "a catalogue model, e.g. \"Pt 100 (3850)\" or pt100, ni1000-6180");
  range->add_option("--min", min, "lower end in whole degrees C")->needs(sensorOption);
  range->add_option("--max", max, "upper end in whole degrees C")->needs(sensorOption);
  auto* linearOption =
      range->add_option("--linear", linear, "LOW HIGH DLOW DHIGH: input range and display values")
          ->expected(4)
          ->allow_extra_args(false);
  sensorOption->excludes(linearOption);
  range->add_option("--reason", reason, reasonHelp);

  double interval = 1.0;
  long count = 0;
  auto* watch = app.add_subcommand("watch", "the live values, one line a reading");
  watch->add_option("PORT", port, "port name, or several separated by commas")->required();
  watch->add_option("--interval", interval, "seconds between readings (default 1)");
  watch->add_option("--count", count, "stop after N readings (default: until Ctrl-C)");
  watch->add_option("--csv", csv, "also write the readings to FILE as CSV");

  auto* doctor = app.add_subcommand("doctor", "diagnose a port in plain words, with the remedy");
  doctor->add_option("PORT", port, "port name")->required();

  MatchOptions matchOptions;
  auto* match = AddMatchCommand(app, matchOptions);
  AccuracyOptions accuracyOptions;
  auto* accuracy = AddAccuracyCommand(app, accuracyOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? ExitOk : ExitUsage;
  }
  const std::vector<std::string> list = SplitPorts(port);
  if ((read->parsed() || apply->parsed() || watch->parsed()) && list.empty()) {
    std::fputs("zavix: no port given\n", stderr);
    return ExitUsage;
  }
  if (ports->parsed()) return RunPorts(json);
  if (read->parsed()) return RunRead(list, output);
  if (diff->parsed()) return RunDiff(file, other);
  if (apply->parsed()) return RunApply(list, file, request);
  if (journal->parsed()) return RunJournal(serial, verify);
  if (revert->parsed()) return RunRevert(port, to, reason);
  if (set->parsed()) return RunSet(port, assignments, reason);
  if (range->parsed()) {
    if (!sensor.empty()) {
      if (min.empty() || max.empty()) {
        std::fputs("zavix: range --sensor needs --min and --max\n", stderr);
        return ExitUsage;
      }
      return RunRangeSensor(port, sensor, min, max, reason);
    }
    if (linear.empty()) {
      std::fputs(
          "zavix: range needs --sensor NAME --min T --max T, or --linear LOW HIGH DLOW DHIGH\n",
          stderr);
      return ExitUsage;
    }
    return RunRangeLinear(port, linear, reason);
  }
  if (watch->parsed()) return RunWatch(list, interval, count, csv);
  if (doctor->parsed()) return RunDoctor(port);
  if (match->parsed()) return RunMatch(matchOptions);
  if (accuracy->parsed()) return RunAccuracy(accuracyOptions);
  return ExitUsage;
}
