// `zavix apply`, `journal`, `revert`, `set` and `range`: settings onto a converter, each written
// value read back, the converter read as found and as left, both kept in the journal.
#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Entries.h"
#include "cli/ExitStatus.h"
#include "cli/Journal.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "conversions/DisplayFormat.h"
#include "conversions/SensorCatalogue.h"
#include "link/SettingWrites.h"

namespace {

struct ApplyOptions {
  bool DryRun = false;
  bool AnyUnit = false;
  bool CheckUnit = true;     // apply and revert compare the document's unit with the converter
  ConverterSettings Forced;  // written even where the converter already holds the value
};

ConverterDocument ReadFound(Session& session) {
  ConverterDocument found = ReadDocument(session.Link, session.Port, session.Family);
  found.Time = IsoTime(std::chrono::system_clock::now());
  return found;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the as-found document; on failure nothing may be written.
std::optional<std::string> KeepFound(const Session& s, const ConverterDocument& found,
                                     std::string& unit) {
  unit = UnitFolder(found.Family, found.Reading.SerialNumber);
  std::string error;
  auto stamp = StartEntry(unit, DocumentText(found), error);
  if (!stamp) Say(s.Port, "cannot keep the as-found document (" + error + ")");
  return stamp;
}

// Writes each setting of `changes` in the shared order and reads it back; stops at the first
// write that fails or reads back different. Answers 0 or ExitWriteRefused, and how many went.
int WriteAndVerify(Session& s, const ConverterSettings& changes, int format, std::size_t& done) {
  done = 0;
  for (CommandCode code : SettingWriteOrder) {
    if (!HasSetting(changes, code)) continue;
    const std::string what = DocumentPath(code);
    ConverterSettings echo;
    if (!WriteSetting(s.Link, changes, code, &echo)) {
      Say(s.Port, "the converter refused the write of " + what + " (or did not answer it)");
      return ExitWriteRefused;
    }
    if ((code == CommandCode::Relay1 || code == CommandCode::Relay2) &&
        !SameSetting(echo, changes, code)) {
      Say(s.Port, what + ": the converter stored " + SettingText(echo, code, format) +
                      " in place of " + SettingText(changes, code, format));
      return ExitWriteRefused;
    }
    ConverterSettings back;
    if (!ReadSetting(s.Link, code, back)) {
      Say(s.Port, what + " was written but cannot be read back");
      return ExitWriteRefused;
    }
    if (!SameSetting(back, changes, code)) {
      Say(s.Port, what + " reads back " + SettingText(back, code, format) + " in place of " +
                      SettingText(changes, code, format));
      return ExitWriteRefused;
    }
    ++done;
  }
  return 0;
}

// Why the document may not go onto this converter, or empty: another unit (unless any unit
// will do), another input wiring, or locked parameters with more to write than the unlock.
std::string Refusal(const std::string& port, const ConverterDocument& found,
                    const ConverterDocument& wanted, const ApplyOptions& options,
                    const ConverterSettings& changes, std::size_t count) {
  const auto& fs = found.Reading.SerialNumber;
  const auto& ws = wanted.Reading.SerialNumber;
  if (options.CheckUnit && !options.AnyUnit && (!ws || *ws != *fs))
    return ws ? "the document was made from serial number " + std::to_string(*ws) +
                    ", this converter is " + std::to_string(*fs) + " (--any-unit applies it anyway)"
              : "the document names no serial number (--any-unit applies it anyway)";
  const auto& fw = found.Reading.InputWiring;
  const auto& ww = wanted.Reading.InputWiring;
  if (ww && *ww != *fw)
    return "the document is for input wiring " + std::to_string(*ww) + ", this converter has " +
           std::to_string(*fw);
  if (count > 0 && found.Reading.ParamLock.value_or(0) != 0 && !(count == 1 && changes.ParamLock))
    return "the converter's parameters are locked (settings.param_lock " +
           std::to_string(*found.Reading.ParamLock) + "); unlock them with: zavix set " + port +
           " param_lock=0";
  return {};
}

int ApplyFound(Session& s, const ConverterDocument& found, const ConverterDocument& wanted,
               const ApplyOptions& options) {
  if (!found.Reading.Failed.empty()) {
    std::string unit;
    if (!options.DryRun) KeepFound(s, found, unit);
    Say(s.Port, "the converter could not be read completely (" +
                    Plural(found.Reading.Failed.size(), "value", "values") + " missing, first " +
                    DocumentPath(found.Reading.Failed.front()) + "): nothing written");
    return ExitPartialRead;
  }
  const ConverterSettings have = SettingsOf(found);
  ConverterSettings changes = SettingsThatDiffer(have, SettingsOf(wanted));
  for (CommandCode code : SettingWriteOrder) {
    if (HasSetting(options.Forced, code)) CopySetting(changes, options.Forced, code);
    // A setting this converter does not have (a mode on a single input) is never written.
    if (!HasSetting(have, code)) ClearSetting(changes, code);
  }
  std::size_t count = 0;
  for (CommandCode code : SettingWriteOrder) count += HasSetting(changes, code) ? 1 : 0;
  const int format = changes.DisplayFormat.value_or(found.Reading.DisplayFormat.value_or(0));
  const std::string why = Refusal(s.Port, found, wanted, options, changes, count);
  const int refusal = why.empty() ? 0 : ExitWriteRefused;
  if (options.DryRun) {
    if (refusal != 0) {
      Say(s.Port, why);
      return refusal;
    }
    std::string out;
    for (CommandCode code : SettingWriteOrder)
      if (HasSetting(changes, code))
        out += s.Port + ": would write " + DocumentPath(code) + ": " +
               SettingText(have, code, format) + " -> " + SettingText(changes, code, format) + "\n";
    if (out.empty()) out = s.Port + ": nothing to write\n";
    Print(out);
    return 0;
  }
  if (count == 0 && refusal == 0) {
    Say(s.Port, "the converter already holds every setting of the document: nothing written");
    return 0;
  }
  std::string unit;
  const std::optional<std::string> stamp = KeepFound(s, found, unit);
  if (refusal != 0) {
    Say(s.Port, why + "; nothing written");
    return refusal;
  }
  if (!stamp) return ExitWriteRefused;
  std::size_t done = 0;
  int status = WriteAndVerify(s, changes, format, done);
  const ConverterDocument left = ReadFound(s);
  std::string error;
  if (!FinishEntry(unit, *stamp, DocumentText(left), error))
    Say(s.Port, "cannot keep the as-left document (" + error + ")");
  if (!left.Reading.Failed.empty()) status = WorstStatus(status, ExitPartialRead);
  if (status == ExitWriteRefused)
    Say(s.Port, "stopped after " + Plural(done, "write", "writes") + " of " +
                    std::to_string(count) + "; journal " + unit + "/" + *stamp + " (zavix revert " +
                    s.Port + " --to " + *stamp + " restores the as-found)");
  else
    Say(s.Port, "wrote " + Plural(done, "setting", "settings") +
                    ", each read back equal; journal " + unit + "/" + *stamp);
  return status;
}

int ApplyToPort(const std::string& port, const ConverterDocument& wanted,
                const ApplyOptions& options) {
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  return ApplyFound(s, ReadFound(s), wanted, options);
}

int LoadWanted(const std::string& path, ConverterDocument& document) {
  DocumentResult result = LoadDocument(path);
  if (!result.Document) {
    Say("", result.Error);
    return ExitUsage;
  }
  document = *result.Document;
  return 0;
}

}  // namespace

int RunApply(const std::vector<std::string>& ports, const std::string& file, bool dryRun,
             bool anyUnit) {
  ConverterDocument wanted;
  if (int status = LoadWanted(file, wanted); status != 0) return status;
  ApplyOptions options;
  options.DryRun = dryRun;
  options.AnyUnit = anyUnit;
  return ForEachPort(ports,
                     [&](const std::string& port) { return ApplyToPort(port, wanted, options); });
}

int RunJournal(const std::optional<std::string>& serial) {
  const std::vector<JournalEntry> entries = ListJournal(serial);
  if (entries.empty()) {
    Say("", "no journal entries" + (serial ? " for serial number " + *serial : std::string()) +
                " in " + JournalRoot());
    return 0;
  }
  std::string out;
  for (const JournalEntry& e : entries)
    out += e.Unit + "  " + e.Stamp + "  " +
           (e.LeftPath.empty() ? "as-found only (nothing written)" : "as-found, as-left") + "\n";
  Print(out);
  return 0;
}

int RunRevert(const std::string& port, const std::optional<std::string>& to) {
  if (to && !IsStamp(*to)) {
    Say("", "--to takes a journal time as `zavix journal` lists it (e.g. 20261221T023000.123Z)");
    return ExitUsage;
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  std::int32_t serial = 0;
  if (!s.Link.ReadSerialNumber(serial)) {
    Say(port, "the serial number cannot be read, so its journal cannot be found");
    return ExitLinkFailure;
  }
  const std::string unit = UnitFolder(s.Family, serial);
  const JournalEntry* chosen = nullptr;
  const std::vector<JournalEntry> entries = ListJournal(std::to_string(serial));
  for (const JournalEntry& e : entries) {
    if (e.Unit != unit) continue;
    // Without --to: the last entry that changed something (an entry whose apply was refused
    // holds the converter as it still is).
    if (to ? e.Stamp == *to : !e.LeftPath.empty()) chosen = &e;
  }
  if (chosen == nullptr) {
    Say(port, to ? "no journal entry " + *to + " for " + unit
                 : "no journal entry with a change for " + unit);
    return ExitUsage;
  }
  ConverterDocument wanted;
  if (int status = LoadWanted(chosen->FoundPath, wanted); status != 0) return status;
  Say(port, "reverting to the as-found document of " + chosen->Stamp);
  ApplyOptions options;
  return ApplyFound(s, ReadFound(s), wanted, options);
}

namespace {

std::optional<std::uint8_t> CodeEntry(const std::string& text, const char* const* names,
                                      std::size_t count, std::string& error) {
  for (std::size_t i = 0; i < count; ++i)
    if (text == names[i]) return static_cast<std::uint8_t>(i);
  return ByteValue(text, error);
}

constexpr const char* MeasureModes[] = {"Dif", "In1", "In2", "1A2"};
constexpr const char* DisplayModes[] = {"Dif", "In1", "In2"};
constexpr const char* Formats[] = {"000", "00.0", "0.00"};
constexpr const char* RelayModes[] = {"hysteresis", "window"};

// One NAME=VALUE onto the settings; `format` is the display format the counts are taken at.
bool Assign(const std::string& name, const std::string& value, ConverterSettings& s,
            const ConverterSettings& have, int format, std::string& error) {
  if (name == "filter") return (s.Filter = Unsigned16Value(value, error)).has_value();
  if (name == "measure_mode")
    return (s.MeasureMode = CodeEntry(value, MeasureModes, 4, error)).has_value();
  if (name == "display_mode")
    return (s.DisplayMode = CodeEntry(value, DisplayModes, 3, error)).has_value();
  if (name == "display_format")
    return (s.DisplayFormat = CodeEntry(value, Formats, 3, error)).has_value();
  if (name == "param_lock") return (s.ParamLock = ByteValue(value, error)).has_value();
  if (name == "measuring_range.low") return (s.MeasureLow = RealValue(value, error)).has_value();
  if (name == "measuring_range.high") return (s.MeasureHigh = RealValue(value, error)).has_value();
  if (name == "display_range.low")
    return (s.DisplayLow = CountsValue(value, format, error)).has_value();
  if (name == "display_range.high")
    return (s.DisplayHigh = CountsValue(value, format, error)).has_value();
  if (name == "linearization.degree") {
    // A table holds coefficients up to degree 9.
    s.LinDegree = ByteValue(value, error);
    if (s.LinDegree && *s.LinDegree > 9) error = value + " is beyond 0 to 9";
    return s.LinDegree && *s.LinDegree <= 9;
  }
  const std::string coefficient = "linearization.coefficients[";
  if (name.rfind(coefficient, 0) == 0 && name.size() == coefficient.size() + 2 &&
      name.back() == ']' && name[coefficient.size()] >= '0' && name[coefficient.size()] <= '9') {
    if (!s.LinTable) s.LinTable = have.LinTable;
    if (!s.LinTable) return error = "the converter's table was not read", false;
    auto v = RealValue(value, error);
    if (!v) return false;
    s.LinTable->K[name[coefficient.size()] - '0'] = *v;
    return true;
  }
  for (int relay = 1; relay <= 2; ++relay) {
    const std::string base = "relay" + std::to_string(relay) + ".";
    if (name.rfind(base, 0) != 0) continue;
    std::optional<RelaySettings>& r = relay == 1 ? s.Relay1 : s.Relay2;
    if (!r) r = relay == 1 ? have.Relay1 : have.Relay2;
    if (!r) return error = "the relay's settings were not read", false;
    const std::string field = name.substr(base.size());
    if (field == "mode") {
      auto v = CodeEntry(value, RelayModes, 2, error);
      return v ? (r->RelayMode = *v, true) : false;
    }
    if (field == "on_value" || field == "off_value") {
      auto v = CountsValue(value, format, error);
      if (!v) return false;
      (field == "on_value" ? r->OnValue : r->OffValue) = *v;
      return true;
    }
    if (field == "on_delay" || field == "off_delay") {
      auto v = Unsigned16Value(value, error);
      if (!v) return false;
      (field == "on_delay" ? r->OnDelay : r->OffDelay) = *v;
      return true;
    }
  }
  error = "unknown setting " + name + " (see zavix set --help)";
  return false;
}

// Writes `forced` onto the converter the session holds, through apply's checks and journal.
int ApplyForced(Session& s, const ConverterDocument& found, const ConverterSettings& forced) {
  ApplyOptions options;
  options.CheckUnit = false;
  options.Forced = forced;
  return ApplyFound(s, found, found, options);
}

}  // namespace

int RunSet(const std::string& port, const std::vector<std::string>& assignments) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& a : assignments) {
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      Say("", "\"" + a + "\" is not NAME=VALUE");
      return ExitUsage;
    }
    pairs.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  const ConverterDocument found = ReadFound(s);
  const ConverterSettings have = SettingsOf(found);
  ConverterSettings forced;
  // Counts are taken at the display format in force when they are written: the new one when
  // the same command sets it (it goes out first).
  std::string error;
  for (const auto& [name, value] : pairs)
    if (name == "display_format" && !Assign(name, value, forced, have, 0, error)) {
      Say("", name + ": " + error + "; nothing written");
      return ExitUsage;
    }
  const int format = forced.DisplayFormat.value_or(FormatOf(found));
  for (const auto& [name, value] : pairs) {
    if (name == "display_format") continue;
    if (!Assign(name, value, forced, have, format, error)) {
      Say("", name + ": " + error + "; nothing written");
      return ExitUsage;
    }
  }
  return ApplyForced(s, found, forced);
}

int RunRangeSensor(const std::string& port, const std::string& sensor, const std::string& min,
                   const std::string& max) {
  const SensorCatalogue catalogue;
  const SensorModel* model = nullptr;
  std::string names;
  for (const SensorModel* m : catalogue) {
    names += (names.empty() ? "" : ", ") + std::string("\"") + m->ModelName + "\"";
    if (sensor == m->ModelName) model = m;
  }
  if (model == nullptr) {
    Say("", "unknown sensor \"" + sensor + "\"; the models are " + names);
    return ExitUsage;
  }
  std::string error;
  auto low = WholeValue(min, error);
  auto high = low ? WholeValue(max, error) : std::nullopt;
  if (!low || !high) {
    Say("", "--min and --max take whole degrees: " + error);
    return ExitUsage;
  }
  const std::optional<ConverterSettings> upload =
      TemperatureUpload(*model, static_cast<std::int32_t>(*low), static_cast<std::int32_t>(*high));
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
  if (found.Reading.InputWiring && !IsResistanceWiring(*found.Reading.InputWiring)) {
    Say(port, "a sensor range needs a resistance input; this converter's wiring is " +
                  std::to_string(*found.Reading.InputWiring) + "; nothing written");
    return ExitWriteRefused;
  }
  return ApplyForced(s, found, *upload);
}

int RunRangeLinear(const std::string& port, const std::vector<std::string>& values) {
  if (values.size() != 4) {
    Say("", "--linear takes LOW HIGH DLOW DHIGH");
    return ExitUsage;
  }
  std::string error;
  ConverterSettings upload;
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
  return ApplyForced(s, found, upload);
}
