// The shared apply path: refusals first, the journal before the first write, each write read
// back, the as-left kept before the status is given.
#include "cli/ApplyPath.h"

#include <chrono>

#include "cli/ExitStatus.h"
#include "cli/Output.h"

namespace {

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the as-found document and the record of what is about to happen; on failure nothing
// may be written.
std::optional<std::string> KeepFound(const Session& s, const ConverterDocument& found,
                                     const ApplyOptions& options, std::size_t writes,
                                     const std::string& refused, std::string& unit) {
  unit = UnitFolder(found.Family, found.Reading.SerialNumber);
  EntryNote note;
  note.Command = options.Command;
  note.Port = s.Port;
  note.Reason = options.Reason;
  note.Writes = writes;
  note.Refused = refused;
  note.Reverts = options.Reverts;
  std::string error;
  auto stamp = StartEntry(unit, DocumentText(found), note, error);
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

}  // namespace

ConverterDocument ReadFound(Session& session) {
  ConverterDocument found = ReadDocument(session.Link, session.Port, session.Family);
  found.Time = IsoTime(std::chrono::system_clock::now());
  return found;
}

ApplyOutcome ApplyFound(Session& s, const ConverterDocument& found,
                        const ConverterDocument& document, const ApplyOptions& options) {
  ApplyOutcome outcome;
  outcome.Serial = found.Reading.SerialNumber;
  if (!found.Reading.Failed.empty()) {
    const std::string why = "the converter could not be read completely (" +
                            Plural(found.Reading.Failed.size(), "value", "values") +
                            " missing, first " + DocumentPath(found.Reading.Failed.front()) + ")";
    std::string unit;
    if (!options.DryRun) KeepFound(s, found, options, 0, why, unit);
    Say(s.Port, why + ": nothing written");
    outcome.Status = ExitPartialRead;
    return outcome;
  }
  // Display values the document gives in display units, without a format of its own, are
  // counted at the converter's format.
  ConverterDocument wanted = document;
  std::string invalid;
  if (!ResolveDisplayValues(wanted, FormatOf(found), invalid)) {
    Say(s.Port, invalid + "; nothing written");
    outcome.Status = ExitUsage;
    return outcome;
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
      outcome.Status = refusal;
      return outcome;
    }
    std::string out;
    for (CommandCode code : SettingWriteOrder)
      if (HasSetting(changes, code))
        out += s.Port + ": would write " + DocumentPath(code) + ": " +
               SettingText(have, code, format) + " -> " + SettingText(changes, code, format) + "\n";
    if (out.empty()) out = s.Port + ": nothing to write\n";
    Print(out);
    outcome.Written = count;
    return outcome;
  }
  if (count == 0 && refusal == 0) {
    Say(s.Port, "the converter already holds every setting of the document: nothing written");
    // A revert with nothing left to write has still undone its entry: the journal says so.
    std::string unit;
    if (!options.Reverts.empty() && !KeepFound(s, found, options, 0, "", unit))
      outcome.Status = ExitWriteRefused;
    return outcome;
  }
  std::string unit;
  const std::optional<std::string> stamp =
      KeepFound(s, found, options, refusal == 0 ? count : 0, why, unit);
  if (refusal != 0) {
    Say(s.Port, why + "; nothing written");
    outcome.Status = refusal;
    return outcome;
  }
  if (!stamp) {
    outcome.Status = ExitWriteRefused;
    return outcome;
  }
  std::size_t done = 0;
  int status = WriteAndVerify(s, changes, format, done);
  outcome.Written = done;
  const ConverterDocument left = ReadFound(s);
  std::string error;
  if (!FinishEntry(unit, *stamp, DocumentText(left), error)) {
    // The change stands on the converter, but the journal cannot show it: not a success.
    Say(s.Port, "cannot keep the as-left document (" + error + "); zavix revert " + s.Port +
                    " still restores the as-found of " + *stamp);
    status = WorstStatus(status, ExitWriteRefused);
  }
  if (!left.Reading.Failed.empty()) status = WorstStatus(status, ExitPartialRead);
  if (status == ExitWriteRefused && done < count)
    Say(s.Port, "stopped after " + Plural(done, "write", "writes") + " of " +
                    std::to_string(count) + "; journal " + unit + "/" + *stamp + " (zavix revert " +
                    s.Port + " --to " + *stamp + " restores the as-found)");
  else
    Say(s.Port, "wrote " + Plural(done, "setting", "settings") +
                    ", each read back equal; journal " + unit + "/" + *stamp);
  outcome.Status = status;
  return outcome;
}

ApplyOutcome ApplyForced(Session& s, const ConverterDocument& found, ApplyOptions options) {
  options.CheckUnit = false;
  return ApplyFound(s, found, found, options);
}
