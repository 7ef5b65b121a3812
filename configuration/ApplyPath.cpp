// The shared apply path: refusals first, the journal before the first write, each write read
// back, the as-left kept before the result is given.
#include "configuration/ApplyPath.h"

#include <algorithm>
#include <chrono>

#include "configuration/TimeTexts.h"
#include "link/DeviceLink.h"

namespace {

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the as-found document and the record of what is about to happen; on failure nothing
// may be written (result.JournalError says why).
bool KeepFound(const ConverterDocument& found, const ApplyOptions& options, std::size_t writes,
               const std::string& refused, ApplyResult& result) {
  result.Unit = UnitFolder(found.Family, found.Reading.SerialNumber);
  EntryNote note;
  note.Command = options.Command;
  note.Port = found.Port;
  note.Reason = options.Reason;
  note.Writes = writes;
  note.Refused = refused;
  note.Reverts = options.Reverts;
  std::string error;
  const std::optional<std::string> stamp = StartEntry(result.Unit, DocumentText(found), note, error);
  if (!stamp) {
    result.JournalError = error;
    return false;
  }
  result.Stamp = *stamp;
  return true;
}

// Writes each changed setting in the shared order and reads it back; stops at the first write
// that fails or reads back different, with the fault in `result`.
void WriteAndVerify(DeviceLink& link, ApplyResult& result) {
  const ConverterSettings& changes = result.After;
  auto fault = [&](ApplyStop stop, CommandCode code, const ConverterSettings& held) {
    result.Stop = stop;
    result.Setting = code;
    result.Held = held;
  };
  for (CommandCode code : SettingWriteOrder) {
    if (!HasSetting(changes, code)) continue;
    ConverterSettings echo;
    if (!WriteSetting(link, changes, code, &echo)) {
      if (link.LastFailure() == LinkFailure::Negative) return fault(ApplyStop::WriteNegative, code, {});
      // No answer, or a broken one: the converter may have taken the value (its reply came
      // late) or not. What it holds now tells; the values after it (counts taken at a new
      // display format) go out only when it holds what was written.
      ConverterSettings back;
      if (!ReadSetting(link, code, back)) return fault(ApplyStop::WriteUnanswered, code, {});
      if (!SameSetting(back, changes, code)) return fault(ApplyStop::WriteNotTaken, code, back);
      ++result.Written;
      continue;
    }
    if ((code == CommandCode::Relay1 || code == CommandCode::Relay2) &&
        !SameSetting(echo, changes, code))
      return fault(ApplyStop::RelayStoredOther, code, echo);
    ConverterSettings back;
    if (!ReadSetting(link, code, back)) return fault(ApplyStop::NotReadBack, code, {});
    if (!SameSetting(back, changes, code)) return fault(ApplyStop::ReadBackDiffers, code, back);
    ++result.Written;
  }
}

bool SameChanges(const std::vector<SettingChange>& a, const std::vector<SettingChange>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SettingChange& x, const SettingChange& y) {
                      return x.Code == y.Code && x.Before == y.Before && x.After == y.After;
                    });
}

}  // namespace

ConverterDocument ReadWhole(DeviceLink& link, const std::string& port, const std::string& family) {
  ConverterDocument found = ReadDocument(link, port, family);
  found.Time = IsoTime(std::chrono::system_clock::now());
  return found;
}

ApplyResult CheckFound(const ConverterDocument& found, const ConverterDocument& document,
                       const ApplyOptions& options) {
  ApplyResult r;
  r.Serial = found.Reading.SerialNumber;
  if (!found.Reading.Failed.empty()) {
    r.Stop = ApplyStop::IncompleteFound;
    r.Missing = found.Reading.Failed.size();
    r.FirstMissing = found.Reading.Failed.front();
    return r;
  }
  // Display values the document gives in display units, without a format of its own, are
  // counted at the converter's format.
  ConverterDocument wanted = document;
  if (!ResolveDisplayValues(wanted, FormatOf(found), r.Detail)) {
    r.Stop = ApplyStop::DisplayValue;
    return r;
  }
  r.Before = SettingsOf(found);
  r.After = SettingsThatDiffer(r.Before, SettingsOf(wanted));
  for (CommandCode code : SettingWriteOrder) {
    if (HasSetting(options.Forced, code)) CopySetting(r.After, options.Forced, code);
    // A setting this converter does not have (a mode on a single input) is never written.
    if (!HasSetting(r.Before, code)) ClearSetting(r.After, code);
  }
  r.Format = r.After.DisplayFormat.value_or(found.Reading.DisplayFormat.value_or(0));
  for (CommandCode code : SettingWriteOrder)
    if (HasSetting(r.After, code))
      r.Changes.push_back({code, DocumentPath(code), SettingText(r.Before, code, r.Format),
                           SettingText(r.After, code, r.Format)});
  const std::size_t count = r.Changes.size();
  // Another unit (unless any unit will do), another input wiring, or locked parameters with
  // more to write than the unlock.
  const auto& fs = found.Reading.SerialNumber;
  const auto& ws = wanted.Reading.SerialNumber;
  const auto& fw = found.Reading.InputWiring;
  const auto& ww = wanted.Reading.InputWiring;
  if (options.CheckUnit && !options.AnyUnit && (!ws || *ws != *fs)) {
    r.Stop = ApplyStop::OtherUnit;
    r.DocumentSerial = ws;
  } else if (ww && *ww != *fw) {
    r.Stop = ApplyStop::OtherWiring;
    r.DocumentWiring = ww;
    r.ConverterWiring = fw;
  } else if (count > 0 && found.Reading.ParamLock.value_or(0) != 0 &&
             !(count == 1 && r.After.ParamLock)) {
    r.Stop = ApplyStop::Locked;
    r.Lock = *found.Reading.ParamLock;
  } else if (options.Shown && !SameChanges(*options.Shown, r.Changes)) {
    r.Stop = ApplyStop::ChangedSinceShown;
  }
  return r;
}

std::string RefusalText(const ApplyResult& r, const std::string& port) {
  switch (r.Stop) {
    case ApplyStop::IncompleteFound:
      return "the converter could not be read completely (" +
             Plural(r.Missing, "value", "values") + " missing, first " +
             DocumentPath(r.FirstMissing) + ")";
    case ApplyStop::DisplayValue:
      return r.Detail;
    case ApplyStop::OtherUnit:
      return r.DocumentSerial
                 ? "the document was made from serial number " + std::to_string(*r.DocumentSerial) +
                       ", this converter is " + std::to_string(r.Serial.value_or(0)) +
                       " (--any-unit applies it anyway)"
                 : "the document names no serial number (--any-unit applies it anyway)";
    case ApplyStop::OtherWiring:
      return "the document is for input wiring " + std::to_string(*r.DocumentWiring) +
             ", this converter has " + std::to_string(*r.ConverterWiring);
    case ApplyStop::Locked:
      return "the converter's parameters are locked (settings.param_lock " +
             std::to_string(r.Lock) + "); unlock them with: zavix set " + port + " param_lock=0";
    case ApplyStop::ChangedSinceShown:
      return "the converter changed since its differences were shown";
    case ApplyStop::NoJournal:
      return "cannot keep the as-found document (" + r.JournalError + ")";
    default:
      return {};
  }
}

std::string WriteFaultText(const ApplyResult& r) {
  const std::string what = DocumentPath(r.Setting);
  auto held = [&] { return SettingText(r.Held, r.Setting, r.Format); };
  auto wanted = [&] { return SettingText(r.After, r.Setting, r.Format); };
  switch (r.Stop) {
    case ApplyStop::WriteNegative:
      return "the converter refused the write of " + what;
    case ApplyStop::WriteUnanswered:
      return what + ": no answer to the write, and it cannot be read back";
    case ApplyStop::WriteNotTaken:
      return what + ": no answer to the write; the converter holds " + held();
    case ApplyStop::RelayStoredOther:
      return what + ": the converter stored " + held() + " in place of " + wanted();
    case ApplyStop::NotReadBack:
      return what + " was written but cannot be read back";
    case ApplyStop::ReadBackDiffers:
      return what + " reads back " + held() + " in place of " + wanted();
    default:
      return {};
  }
}

ApplyResult ApplyFound(DeviceLink& link, const ConverterDocument& found,
                       const ConverterDocument& wanted, const ApplyOptions& options) {
  ApplyResult r = CheckFound(found, wanted, options);
  if (r.Stop == ApplyStop::DisplayValue) return r;
  if (options.DryRun) {
    if (!r.Refused()) r.Written = r.Changes.size();
    return r;
  }
  const std::size_t count = r.Changes.size();
  if (r.Stop == ApplyStop::IncompleteFound) {
    KeepFound(found, options, 0, RefusalText(r, found.Port), r);
    return r;
  }
  if (count == 0 && !r.Refused()) {
    // A revert with nothing left to write has still undone its entry: the journal says so.
    if (!options.Reverts.empty() && !KeepFound(found, options, 0, "", r))
      r.Stop = ApplyStop::NoJournal;
    return r;
  }
  const bool kept = KeepFound(found, options, r.Refused() ? 0 : count, RefusalText(r, found.Port), r);
  if (r.Refused()) return r;
  if (!kept) {
    r.Stop = ApplyStop::NoJournal;
    return r;
  }
  WriteAndVerify(link, r);
  r.Left = ReadWhole(link, found.Port, found.Family.value_or(""));
  r.LeftIncomplete = !r.Left->Reading.Failed.empty();
  // The change stands on the converter, but the journal cannot show it: not a success.
  r.LeftKept = FinishEntry(r.Unit, r.Stamp, DocumentText(*r.Left), r.LeftError);
  return r;
}

ApplyResult ApplyDocument(DeviceLink& link, const std::string& port, const std::string& family,
                          const ConverterDocument& wanted, const ApplyOptions& options) {
  return ApplyFound(link, ReadWhole(link, port, family), wanted, options);
}

ApplyResult ApplyForced(DeviceLink& link, const ConverterDocument& found, ApplyOptions options) {
  options.CheckUnit = false;
  return ApplyFound(link, found, found, options);
}

RevertResult RevertEntry(DeviceLink& link, const std::string& port, const std::string& family,
                         const std::optional<std::string>& stamp,
                         const std::optional<std::string>& reason) {
  RevertResult result;
  std::int32_t serial = 0;
  if (!link.ReadSerialNumber(serial)) {
    result.Stop = RevertStop::NoSerial;
    return result;
  }
  result.Unit = UnitFolder(family, serial);
  std::vector<JournalEntry> entries = ListJournal(std::to_string(serial));
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const JournalEntry& e) { return e.Unit != result.Unit; }),
                entries.end());
  const JournalEntry* chosen = nullptr;
  if (stamp) {
    for (const JournalEntry& e : entries)
      if (e.Stamp == *stamp) chosen = &e;
  } else {
    chosen = EntryToRevert(entries);
  }
  if (chosen == nullptr) {
    result.Stop = RevertStop::NoEntry;
    return result;
  }
  result.Stamp = chosen->Stamp;
  result.Interrupted = chosen->State == EntryState::Interrupted;
  const DocumentResult wanted = LoadDocument(chosen->FoundPath);
  if (!wanted.Document) {
    result.Stop = RevertStop::Unreadable;
    result.Error = wanted.Error;
    return result;
  }
  ApplyOptions options;
  options.Command = "revert";
  options.Reason = reason;
  options.Reverts = chosen->Stamp;
  result.Apply = ApplyFound(link, ReadWhole(link, port, family), *wanted.Document, options);
  return result;
}
