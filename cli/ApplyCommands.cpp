// `zavix apply`, `revert`, `set` and `range`: settings onto converters through the shared apply
// path, and the batch of `apply --each` with its summary table.
#include <algorithm>
#include <mutex>

#include "cli/ApplyReport.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/SettingNames.h"
#include "cli/UnitTable.h"
#include "configuration/Entries.h"
#include "configuration/Files.h"
#include "conversions/NumberText.h"
#include "conversions/SensorCatalogue.h"
#include "link/ConverterReading.h"
#include "link/SettingWrites.h"

namespace {

// Turns command arguments into converter settings and returns an exit status. Whatever can be
// judged without the converter is checked before a port is opened; display formats and input
// wiring have to wait until the session is open and the as-found document is read. Template
// documents then go through ApplyFound, which writes the settings that differ, while single
// settings and ranges go through ApplyForced, which writes exactly the settings named. A batch
// runs one callback per port, and the callbacks share the summary rows and the record of which
// unit rows were matched.
int LoadWanted(const std::string& path, ConverterDocument& document) {
  DocumentResult result = LoadDocument(path);
  if (!result.Document) {
    Say("", result.Error);
    return ExitUsage;
  }
  document = *result.Document;
  return 0;
}

// The template with this unit's overrides: the --set ones, then its row's.
bool UnitWanted(const ConverterDocument& found, const ConverterDocument& base,
                const std::vector<Assignment>& overrides, ConverterDocument& wanted,
                std::string& error) {
  wanted = base;
  // With nothing to override, the template goes on with its display values unresolved; ApplyFound
  // resolves them itself against the same as-found format.
  if (overrides.empty()) return true;
  // Display values in display units must be resolved before SettingsOf takes the settings out of
  // the document, since the overrides are laid over those settings and put back.
  if (!ResolveDisplayValues(wanted, FormatOf(found), error)) return false;
  ConverterSettings settings = SettingsOf(wanted);
  // A display format set by the template wins; the converter's own is used only when the template
  // leaves it open.
  const int format = settings.DisplayFormat.value_or(FormatOf(found));
  if (!AssignSettings(overrides, settings, SettingsOf(found), format, error)) return false;
  PutSettings(wanted, settings);
  return true;
}

// Words for the status column of the batch table. ExitUsage reads as a refused document because,
// once a port is open, it comes from a template or override that could not be resolved for that
// unit. The number is printed beside the word, so a status that falls to the default can still be
// told apart.
const char* StatusWord(int status) {
  switch (status) {
    case ExitOk:
      return "ok";
    case ExitUsage:
      return "refused document";
    case ExitOtherFamily:
      return "another family";
    case ExitLinkFailure:
      return "no link";
    case ExitPartialRead:
      return "partial read";
    case ExitWriteRefused:
      return "refused write";
    default:
      return "failed";
  }
}

// One line of the summary, filled in by the callback of its port. A port that could not be opened
// keeps an empty Serial, shown as "-", and zero Written. In a dry run Written counts the settings
// that would have been written.
struct SummaryRow {
  std::string Port;
  std::optional<std::int32_t> Serial;
  std::size_t Written = 0;
  int Status = 0;
};

void PrintSummary(const std::vector<SummaryRow>& rows, bool dryRun) {
  // The header is an ordinary first row, so its words count towards the column widths too.
  std::vector<std::vector<std::string>> cells = {
      {"port", "serial", dryRun ? "would write" : "written", "status"}};
  for (const SummaryRow& r : rows)
    cells.push_back({r.Port, r.Serial ? std::to_string(*r.Serial) : "-",
                     std::to_string(r.Written),
                     std::string(StatusWord(r.Status)) + " (" + std::to_string(r.Status) + ")"});
  // The four widths match the four cells of each row; a column added to the cells needs a width
  // here as well, or the loop below indexes past the end.
  std::vector<std::size_t> widths(4, 0);
  for (const auto& row : cells)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    // Each cell is padded to its column's width plus two spaces, except the last, which gets no
    // trailing blanks. With "COM12" as the longest port, "port" is followed by 5 - 4 + 2 = 3
    // spaces.
    for (std::size_t i = 0; i < row.size(); ++i)
      line += row[i] + (i + 1 < row.size() ? std::string(widths[i] - row[i].size() + 2, ' ') : "");
    out += line + "\n";
  }
  Print(out);
}

}  // namespace

int RunApply(const std::vector<std::string>& ports, const std::string& file,
             const ApplyRequest& request) {
  ConverterDocument base;
  if (int status = LoadWanted(file, base); status != 0) return status;
  std::vector<Assignment> sets;
  std::string error;
  // The --set texts are split before any port is opened, so a malformed one stops the whole batch
  // with nothing written.
  for (const std::string& text : request.Sets) {
    Assignment a;
    if (!SplitAssignment(text, a, error)) {
      Say("", "--set: " + error);
      return ExitUsage;
    }
    sets.push_back(a);
  }
  UnitTable units;
  if (request.Each && !LoadUnitTable(*request.Each, units, error)) {
    Say("", error);
    return ExitUsage;
  }
  ApplyOptions options;
  options.DryRun = request.DryRun;
  options.AnyUnit = request.AnyUnit;
  options.Reason = request.Reason;
  // Sized once before the ports run and not resized afterwards, because the callbacks hold
  // references into it.
  std::vector<SummaryRow> rows(ports.size());
  std::vector<bool> rowUsed(units.Rows.size(), false);
  // vector<bool> packs its elements into shared words, so two callbacks marking different rows at
  // once would still race. Callbacks of distinct ports write to distinct SummaryRow objects, which
  // need no lock.
  std::mutex usedLock;
  for (std::size_t i = 0; i < ports.size(); ++i) rows[i].Port = ports[i];
  const int status = ForEachPort(ports, [&](const std::string& port) {
    SummaryRow& row = *std::find_if(rows.begin(), rows.end(),
                                    [&](const SummaryRow& r) { return r.Port == port; });
    Session s;
    s.Port = port;
    // Assigning inside the return keeps the table's status and the one given to ForEachPort the
    // same; the other exits of this callback do likewise.
    if (int opened = OpenSession(s); opened != 0) return row.Status = opened;
    const ConverterDocument found = ReadFound(s);
    row.Serial = found.Reading.SerialNumber;
    std::vector<Assignment> overrides = sets;
    ApplyOptions unitOptions = options;
    // The lookup comes after the reading because it takes the serial number as well as the port. A
    // negative index means no row: the port then gets the template with the --set overrides alone,
    // and AnyUnit stays as requested.
    const int at = FindUnitRow(units, port, found.Reading.SerialNumber);
    if (at >= 0) {
      {
        std::lock_guard<std::mutex> guard(usedLock);
        rowUsed[static_cast<std::size_t>(at)] = true;
      }
      const UnitRow& unitRow = units.Rows[static_cast<std::size_t>(at)];
      overrides.insert(overrides.end(), unitRow.Settings.begin(), unitRow.Settings.end());
      // The row names this unit: the template is meant for it.
      unitOptions.AnyUnit = true;
    }
    ConverterDocument wanted;
    std::string why;
    if (!UnitWanted(found, base, overrides, wanted, why)) {
      Say(port, why + "; nothing written");
      // Ends this port only; what is wrong for one converter's format or settings may be right for
      // the next.
      return row.Status = ExitUsage;
    }
    const ApplyOutcome outcome = ApplyFound(s, found, wanted, unitOptions);
    row.Written = outcome.Written;
    return row.Status = outcome.Status;
  });
  int worst = status;
  for (std::size_t i = 0; i < units.Rows.size(); ++i)
    if (!rowUsed[i]) {
      // Rows exist only when --each was given and its table loaded, so request.Each can be
      // dereferenced here.
      Say("", *request.Each + " line " + std::to_string(units.Rows[i].Line) + ": " +
                  units.Rows[i].Key + " " + Printable(units.Rows[i].Value) +
                  " matches none of the ports given; not applied");
      worst = WorstStatus(worst, ExitUsage);
    }
  // A table is printed for --each even with a single port; without it, one port gets only its own
  // messages.
  if (request.Each || ports.size() > 1) PrintSummary(rows, request.DryRun);
  return worst;
}

int RunRevert(const std::string& port, const std::optional<std::string>& to,
              const std::optional<std::string>& reason) {
  // A malformed time is refused before the port is opened.
  if (to && !IsStamp(*to)) {
    Say("", "--to takes a journal time as `zavix journal` lists it (e.g. 20261221T023000.123Z)");
    return ExitUsage;
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  const RevertResult r = RevertEntry(s.Link, port, s.Family, to, reason);
  // Every stop but None returns, so the stamp and the apply outcome are used below only when an
  // entry was found and applied.
  switch (r.Stop) {
    case RevertStop::NoSerial:
      Say(port, "the serial number cannot be read, so its journal cannot be found");
      return ExitLinkFailure;
    case RevertStop::NoEntry:
      Say(port, to ? "no journal entry " + *to + " for " + r.Unit
                   : "no change left to undo in the journal of " + r.Unit);
      return ExitUsage;
    case RevertStop::Unreadable:
      Say("", r.Error);
      return ExitUsage;
    case RevertStop::None:
      break;
  }
  // RevertEntry has already done its work by now; this line names the entry ahead of the outcome
  // reported by SayApplied.
  Say(port, "reverting to the as-found document of " + r.Stamp +
                (r.Interrupted ? " (an interrupted apply)" : ""));
  return SayApplied(port, r.Apply, false).Status;
}

int RunSet(const std::string& port, const std::vector<std::string>& texts,
           const std::optional<std::string>& reason) {
  std::vector<Assignment> assignments;
  std::string error;
  for (const std::string& text : texts) {
    Assignment a;
    if (!SplitAssignment(text, a, error)) {
      Say("", error);
      return ExitUsage;
    }
    assignments.push_back(a);
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  ApplyOptions options;
  options.Command = "set";
  options.Reason = reason;
  // The assignments land directly in Forced. ApplyForced passes the as-found document as the
  // wanted one, so nothing differs and Forced alone decides the writes, even for a value the
  // converter already holds. On a locked converter, param_lock=0 passes by itself, but together
  // with a second setting it is refused.
  if (!AssignSettings(assignments, options.Forced, SettingsOf(found), FormatOf(found), error)) {
    Say("", error + "; nothing written");
    return ExitUsage;
  }
  return ApplyForced(s, found, options).Status;
}

int RunRangeSensor(const std::string& port, const std::string& sensor, const std::string& min,
                   const std::string& max, const std::optional<std::string>& reason) {
  const SensorCatalogue catalogue;
  const SensorModel* model = SensorModelEntry(catalogue, sensor);
  if (model == nullptr) {
    std::string names;
    for (const SensorModel* m : catalogue)
      names += (names.empty() ? "" : ", ") + SensorShortName(*m) + " (\"" + m->ModelName + "\")";
    Say("", "unknown sensor \"" + Printable(sensor) + "\"; the models are " + names);
    return ExitUsage;
  }
  std::string error;
  auto low = WholeValue(min, error);
  // The maximum is parsed only if the minimum was accepted, so the error text belongs to the first
  // bad value.
  auto high = low ? WholeValue(max, error) : std::nullopt;
  if (!low || !high) {
    Say("", "--min and --max take whole degrees: " + error);
    return ExitUsage;
  }
  // No upload comes back when the limits do not suit the model, which is settled here without
  // touching the converter.
  const std::optional<ConverterSettings> upload = TemperatureUpload(*model, *low, *high);
  if (!upload) {
    Say("", std::string(model->ModelName) + " takes " + std::to_string(model->MinTemperature) +
                " to " + std::to_string(model->MaxTemperature) +
                " degrees C, with --min below --max; nothing written");
    return ExitUsage;
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  // A wiring that was not read skips both wiring checks; ApplyFound still writes nothing if the
  // reading lists any failed value.
  if (found.Reading.InputWiring && !IsResistanceWiring(*found.Reading.InputWiring)) {
    Say(port, "a sensor range needs a resistance input; this converter's wiring is " +
                  std::to_string(*found.Reading.InputWiring) + "; nothing written");
    // Returning here comes before ApplyForced, so unlike a refusal inside ApplyFound this one
    // leaves no journal entry.
    return ExitWriteRefused;
  }
  if (found.Reading.InputWiring && !FitsInputWiring(*upload, *found.Reading.InputWiring)) {
    const std::uint8_t wiring = *found.Reading.InputWiring;
    Say(port, std::string(model->ModelName) + " from " + std::to_string(*low) + " to " +
                  std::to_string(*high) + " degrees C needs " + FixedText(2, *upload->MeasureLow) +
                  " to " + FixedText(2, *upload->MeasureHigh) + " ohms; this converter's input (" +
                  FixedText(0, InputResistanceLimit(wiring).value_or(0.0f)) + " ohms, wiring " +
                  std::to_string(wiring) + ") cannot measure them; nothing written");
    return ExitWriteRefused;
  }
  ApplyOptions options;
  options.Command = "range";
  options.Reason = reason;
  options.Forced = *upload;
  return ApplyForced(s, found, options).Status;
}

int RunRangeLinear(const std::string& port, const std::vector<std::string>& values,
                   const std::optional<std::string>& reason) {
  if (values.size() != 4) {
    Say("", "--linear takes LOW HIGH DLOW DHIGH");
    return ExitUsage;
  }
  std::string error;
  ConverterSettings upload;
  // The measured limits need no display format, so they are parsed before the port is opened; the
  // display limits are parsed after the reading.
  upload.MeasureLow = RealValue(values[0], error);
  if (upload.MeasureLow) upload.MeasureHigh = RealValue(values[1], error);
  if (!upload.MeasureLow || !upload.MeasureHigh) {
    Say("", "--linear: " + error + "; nothing written");
    return ExitUsage;
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  // The display values are taken at the converter's display format, as the range dialog takes
  // them at the main window's.
  const int format = FormatOf(found);
  upload.DisplayLow = CountsValue(values[2], format, error);
  if (upload.DisplayLow) upload.DisplayHigh = CountsValue(values[3], format, error);
  if (!upload.DisplayLow || !upload.DisplayHigh) {
    Say(port, "--linear: " + error + "; nothing written");
    return ExitUsage;
  }
  upload.LinDegree = 0;  // a plain range switches the linearization off
  ApplyOptions options;
  options.Command = "range";
  options.Reason = reason;
  // Forced carries five settings: both measured limits, both display limits and the linearization
  // degree. The zero degree counts as a setting to write, whereas a field left empty would leave
  // the converter's value alone.
  options.Forced = upload;
  return ApplyForced(s, found, options).Status;
}
