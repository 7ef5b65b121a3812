// zavix: the ZAVIX converters from the command line. Subcommands as verbs; documents on standard
// output or in files, messages on standard error; the exit statuses below.
#include <CLI/CLI.hpp>

#include <cstring>
#include <optional>

#include "ZavixVersion.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/MatchCommandLine.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"

namespace {

// The same statuses are worded again in StatusesOf for the help of single commands, so a change of
// meaning has to be made in both.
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

// The exit statuses one command can give, for its own --help.
std::string StatusesOf(std::initializer_list<int> statuses, bool severalPorts,
                       const char* differences = "the two configurations differ") {
  // The status is the index into this array, so the entries must stay in numeric order without
  // gaps, and callers may pass just 0 to 6.
  static const char* const Lines[] = {
      "  0  ok",
      "  1  the two configurations differ",
      "  2  usage: a bad command line, a bad value, or a document that is refused",
      "  3  the converter is of another family",
      "  4  port or link failure: the port would not open or nothing answered",
      "  5  partial read: some values could not be read",
      "  6  refused or unverified write: a write was refused or failed, read back different,\n"
      "     the converter is locked, or the document belongs to another unit",
  };
  std::string text = "Exit statuses:";
  // Status 1 takes its words from `differences` in place of the array's entry, since journal uses
  // it for a changed entry and diff for differing settings.
  for (int status : statuses)
    text += "\n" + (status == 1 ? "  1  " + std::string(differences) : std::string(Lines[status]));
  if (severalPorts) text += "\nWith several ports, the highest status of any port.";
  return text;
}

// The names users type for ports mapped to the port list's own; a name no listed port answers to
// stays as typed, and its open fails under it.
std::vector<std::string> ListedOrTyped(const std::vector<std::string>& typed) {
  // The answer runs parallel to `typed`, with an empty string where no listed port matched, so the
  // same index serves both.
  std::vector<std::string> names = ListedPortNames(typed);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].empty()) names[i] = typed[i];
  return names;
}

// The port named twice in a list, or empty: one converter is never driven by two workers.
std::string NamedTwice(const std::vector<std::string>& ports) {
  // This compares exact text, so it has to run on names already mapped by ListedOrTyped: two
  // spellings of one port are equal only after that.
  for (std::size_t i = 0; i < ports.size(); ++i)
    for (std::size_t j = i + 1; j < ports.size(); ++j)
      if (ports[i] == ports[j]) return ports[i];
  return {};
}

// The commands that open their ports soon after they start: their look at /proc for the ports'
// holders is taken while the command line is read and the ports named.
bool OpensPortsAtOnce(int argc, char** argv) {
  // Just the first argument is looked at, before any parsing, so a command that follows a global
  // option gets no early scan.
  if (argc < 2) return false;
  for (const char* command : {"read", "apply", "revert", "set", "watch", "doctor", "ports"})
    if (std::strcmp(argv[1], command) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared outside the `if` so that a scope, once made, lives until main returns and is still
  // there while the command runs.
  std::optional<HolderScanScope> scan;
  if (OpensPortsAtOnce(argc, argv)) {
    scan.emplace(HolderScanScope::Reach::EveryThread);
    scan->TakePassAhead();
  }
  CLI::App app{"zavix: read, compare, apply, journal, watch and diagnose ZAVIX converters"};
  app.footer(ExitStatusText);
  app.set_version_flag("--version", std::string("zavix ") + ZavixVersion);
  // Exactly one subcommand is required. Without one, parsing throws and the status is ExitUsage.
  app.require_subcommand(1);

  bool json = false;
  auto* ports = app.add_subcommand("ports", "the serial ports the console would list");
  ports->add_flag("--json", json, "a JSON document in place of one name a line");

  // The parser keeps references to these variables, so they must outlive app.parse. Several
  // subcommands can share `port` and `file` because one run parses only one of them.
  std::string port, file, other;
  // Optional strings keep an option that was left out apart from one given with an empty value.
  std::optional<std::string> output, serial, to, csv;
  auto* read = app.add_subcommand("read", "a converter's configuration document");
  read->add_option("PORT", port, "port name, or several separated by commas")->required();
  read->add_option("-o,--output", output,
                   "write the document to FILE (atomically; - is standard output); with several "
                   "ports FILE must hold {port}");
  read->footer(StatusesOf({0, 2, 3, 4, 5}, true));

  auto* diff = app.add_subcommand("diff", "compare the settings of two configurations");
  diff->add_option("A", file, "a document file, or a port (port:NAME forces a port)")->required();
  diff->add_option("B", other, "a document file, or a port")->required();
  diff->footer(StatusesOf({0, 1, 2, 3, 4, 5}, false));

  // Shared by revert, set and range; apply keeps its reason in the request instead.
  std::optional<std::string> reason;
  const char* reasonHelp = "why the change is made, kept in the journal with the user and host";
  ApplyRequest request;
  auto* apply = app.add_subcommand("apply", "write a document's settings onto a converter");
  apply->add_option("PORT", port, "port name, or several separated by commas")->required();
  apply->add_option("FILE", file, "the configuration document (a partial one is a template)")
      ->required();
  // The options of apply write straight into `request`, which goes whole to RunApply.
  apply->add_flag("--dry-run", request.DryRun, "print what would be written and write nothing");
  apply->add_flag("--any-unit", request.AnyUnit,
                  "apply a document made from another serial number");
  apply->add_option("--set", request.Sets, "NAME=VALUE over the document, for every unit");
  apply->add_option("--each", request.Each,
                    "a CSV of per-unit overrides: a serial_number (or port) column, then "
                    "setting names; a summary table follows");
  apply->add_option("--reason", request.Reason, reasonHelp);
  apply->footer(StatusesOf({0, 2, 3, 4, 5, 6}, true));

  bool verify = false;
  auto* journal = app.add_subcommand("journal", "list the journal of applied configurations");
  journal->add_option("SERIAL", serial, "only this serial number");
  journal->add_flag("--verify", verify,
                    "check each entry against the hash the next one keeps (exit 1 when one was "
                    "changed or removed)");
  journal->footer(StatusesOf({0, 1, 2}, false, "a journal entry was changed or removed (--verify)"));

  auto* revert = app.add_subcommand("revert", "apply the last (or the named) as-found document");
  revert->add_option("PORT", port, "port name")->required();
  revert->add_option("--to", to, "the journal time to go back to (as `zavix journal` lists it)");
  revert->add_option("--reason", reason, reasonHelp);
  revert->footer(StatusesOf({0, 2, 3, 4, 5, 6}, false));

  std::vector<std::string> assignments;
  auto* set = app.add_subcommand("set", "write single settings by their document names");
  // These names repeat what Assign in SettingNames.cpp accepts, so a setting added there needs its
  // entry here too.
  set->footer(
      "Names: filter, measure_mode, display_mode, display_format, param_lock,\n"
      "  measuring_range.low, measuring_range.high, display_range.low, display_range.high,\n"
      "  linearization.degree, linearization.coefficients[0..9],\n"
      "  relay1.mode, relay1.on_value, relay1.off_value, relay1.on_delay, relay1.off_delay,\n"
      "  and the same for relay2. Display values are taken as the converter shows them.\n" +
      StatusesOf({0, 2, 3, 4, 5, 6}, false));
  set->add_option("PORT", port, "port name")->required();
  // Takes from 1 to 64 assignments; more or none is a usage error from the parser.
  set->add_option("NAME=VALUE", assignments, "settings")->required()->expected(1, 64);
  set->add_option("--reason", reason, reasonHelp);

  std::string sensor, min, max;
  std::vector<std::string> linear;
  auto* range = app.add_subcommand("range", "set the measuring range as the range dialogs do");
  range->add_option("PORT", port, "port name")->required();
  auto* sensorOption =
      range->add_option("--sensor", sensor,
                        "a catalogue model, e.g. \"Pt 100 (3850)\" or pt100, ni1000-6180");
  // --min or --max without --sensor fails in the parser. The opposite case, a sensor without both
  // ends, is checked after parsing.
  range->add_option("--min", min, "lower end in whole degrees C")->needs(sensorOption);
  range->add_option("--max", max, "upper end in whole degrees C")->needs(sensorOption);
  // Exactly four values are taken in this order: --linear 4 20 0 100 sets the input range 4 to 20
  // and the display values 0 to 100.
  auto* linearOption =
      range->add_option("--linear", linear, "LOW HIGH DLOW DHIGH: input range and display values")
          ->expected(4)
          ->allow_extra_args(false);
  // The two ways of giving a range cannot be mixed; the parser refuses a line that has both.
  sensorOption->excludes(linearOption);
  range->add_option("--reason", reason, reasonHelp);
  range->footer(StatusesOf({0, 2, 3, 4, 5, 6}, false));

  double interval = 1.0;
  // Zero means no limit to WatchPort, so a typed 0 has to be told from the default; `countOption`
  // is kept for that.
  long count = 0;
  auto* watch = app.add_subcommand("watch", "the live values, one line a reading");
  watch->add_option("PORT", port, "port name, or several separated by commas")->required();
  watch->add_option("--interval", interval, "seconds between readings (default 1)");
  auto* countOption =
      watch->add_option("--count", count, "stop after N readings, N > 0 (default: until Ctrl-C)");
  watch->add_option("--csv", csv,
                    "also write the readings to FILE as CSV (- is standard output, which then "
                    "carries the CSV alone)");
  // Kept as text and resolved after parsing. The check there runs for every command, so this
  // default must itself be a known dialect name.
  std::string dialectName = "plain";
  watch->add_option("--csv-dialect", dialectName,
                    "plain (comma, decimal point; the default) or excel-cs (semicolon, decimal "
                    "comma, UTF-8 with BOM, what a Czech spreadsheet opens as it is)");
  watch->footer(StatusesOf({0, 2, 3, 4, 5}, true));

  auto* doctor = app.add_subcommand("doctor", "diagnose a port in plain words, with the remedy");
  doctor->add_option("PORT", port, "port name")->required();
  doctor->footer(StatusesOf({0, 2, 3, 4}, false));
  ports->footer(StatusesOf({0, 2}, false));

  MatchOptions matchOptions;
  // AddMatchCommand and AddAccuracyCommand bind their options to these structs, which therefore
  // stay in main's scope until the command has run.
  auto* match = AddMatchCommand(app, matchOptions);
  AccuracyOptions accuracyOptions;
  auto* accuracy = AddAccuracyCommand(app, accuracyOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive as exceptions, for which app.exit prints the text and gives
    // 0. The library's other codes are folded into ExitUsage, so they cannot be mistaken for
    // statuses such as 3 or 4.
    return app.exit(e) == 0 ? ExitOk : ExitUsage;
  }
  // Commands without a PORT leave `port` empty; the list is then empty too, and the checks below
  // let it pass.
  std::vector<std::string> list = ListedOrTyped(SplitPorts(port));
  // A PORT of "," satisfies the parser's required test, yet SplitPorts drops the empty names and
  // nothing is left to open.
  if ((read->parsed() || apply->parsed() || watch->parsed()) && list.empty()) {
    std::fputs("zavix: no port given\n", stderr);
    return ExitUsage;
  }
  // This must come before a command starts its workers. RunWatch, for one, finds a port's slot by
  // its name, so two equal names would share the first slot.
  if (const std::string twice = NamedTwice(list); !twice.empty()) {
    std::fprintf(stderr, "zavix: the port %s is named twice; name each port once\n",
                 Printable(twice).c_str());
    return ExitUsage;
  }
  // A name without a comma is the one name of the list, already mapped.
  if (!port.empty() && list.size() <= 1)
    port = list.size() == 1 && port.find(',') == std::string::npos ? list.front()
                                                                   : ListedOrTyped({port}).front();
  // Both ways of asking for standard output, leaving -o out and giving "-", reach RunRead as an
  // empty optional.
  if (output && *output == "-") output.reset();
  // The test asks whether the option was typed, since `count` alone is 0 in both cases: --count 0
  // is refused here instead of running without end.
  if (watch->parsed() && countOption->count() > 0 && count <= 0) {
    std::fputs("zavix: --count takes a number of readings above 0 (leave it out to watch until "
               "Ctrl-C)\n",
               stderr);
    return ExitUsage;
  }
  const std::optional<CsvDialect> dialect = CsvDialectNamed(dialectName);
  if (!dialect) {
    std::fprintf(stderr, "zavix: --csv-dialect takes %s\n", CsvDialectNames);
    return ExitUsage;
  }
  // Only one of these tests can hold, and the status the command returns becomes the exit status
  // of the process.
  if (ports->parsed()) return RunPorts(json);
  if (read->parsed()) return RunRead(list, output);
  if (diff->parsed()) return RunDiff(file, other);
  if (apply->parsed()) return RunApply(list, file, request);
  if (journal->parsed()) return RunJournal(serial, verify);
  if (revert->parsed()) return RunRevert(port, to, reason);
  if (set->parsed()) return RunSet(port, assignments, reason);
  if (range->parsed()) {
    // The ends travel on as the text typed, so a bad number is not caught here. An empty --sensor
    // counts as not given and falls through to the --linear test.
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
  // Dereferencing `dialect` is valid because an unknown name has already returned above.
  if (watch->parsed()) return RunWatch(list, interval, count, csv, *dialect);
  if (doctor->parsed()) return RunDoctor(port);
  if (match->parsed()) return RunMatch(matchOptions);
  if (accuracy->parsed()) return RunAccuracy(accuracyOptions);
  // Parsing guarantees a subcommand, so this is reached only by one that has no dispatch line
  // above, and it then ends with a failure status rather than success.
  return ExitUsage;
}
