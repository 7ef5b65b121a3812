// A unit's entries with their changes, and a window's own change put into the journal.
#include "configuration/History.h"

#include <algorithm>
#include <chrono>

#include "configuration/TimeTexts.h"

// Turns journal entries into lists of changed settings and puts a finished change into the
// journal. Reading goes from ListJournal through EntryChanges, which loads the as-found and
// as-left documents and compares them setting by setting; a load failure is kept with its entry,
// so the rest of the history still shows. RecordChange goes the other way: it builds the as-left
// from the document before, and calls StartEntry and then FinishEntry with the stamp the first one
// answered.
bool EntryChanges(const JournalEntry& e, std::vector<SettingChange>& changes, std::string& error) {
  changes.clear();
  if (e.LeftPath.empty()) return true;
  const DocumentResult found = LoadDocument(e.FoundPath);
  const DocumentResult left = LoadDocument(e.LeftPath);
  if (!found.Document || !left.Document) {
    error = found.Document ? left.Error : found.Error;
    return false;
  }
  const ConverterSettings a = SettingsOf(*found.Document), b = SettingsOf(*left.Document);
  for (CommandCode code : SettingWriteOrder)
    if (!SameSetting(a, b, code))
      changes.push_back({code, DocumentPath(code), SettingText(a, code, FormatOf(*found.Document)),
                         SettingText(b, code, FormatOf(*left.Document))});
  return true;
}

std::vector<HistoryEntry> UnitHistory(const std::string& family, std::int32_t serial) {
  const std::string unit = UnitFolder(family, serial);
  std::vector<HistoryEntry> history;
  for (const JournalEntry& e : ListJournal(std::to_string(serial))) {
    // ListJournal picks by serial number alone, so units of another family with the same serial
    // are dropped here.
    if (e.Unit != unit) continue;
    HistoryEntry h;
    h.Entry = e;
    EntryChanges(e, h.Changes, h.Error);
    history.push_back(std::move(h));
  }
  std::reverse(history.begin(), history.end());
  return history;
}

RecordedChange RecordChange(const ConverterDocument& before, const ConverterSettings& written,
                            const std::string& command, const std::string& port,
                            const std::optional<std::string>& reason) {
  RecordedChange r;
  r.After = before;
  PutSettings(r.After, written);
  r.After.Time = IsoTime(std::chrono::system_clock::now());
  const ConverterSettings a = SettingsOf(before), b = SettingsOf(r.After);
  // The comparison reads the settings back from After, in the same order and with the same test as
  // EntryChanges.
  for (CommandCode code : SettingWriteOrder) r.Changed += SameSetting(a, b, code) ? 0 : 1;
  if (r.Changed == 0) {
    r.Stop = RecordStop::NothingChanged;
    return r;
  }
  r.Unit = UnitFolder(before.Family, before.Reading.SerialNumber);
  EntryNote note;
  note.Command = command;
  note.Port = port;
  note.Reason = reason;
  note.Writes = r.Changed;
  const std::optional<std::string> stamp = StartEntry(r.Unit, DocumentText(before), note, r.Error);
  if (!stamp) return r;
  r.Stamp = *stamp;
  // A failure here leaves Stop at its default NotKept but Stamp set: the as-found and record stay
  // on the disk and read as an interrupted entry.
  if (!FinishEntry(r.Unit, r.Stamp, DocumentText(r.After), r.Error)) return r;
  r.Stop = RecordStop::Recorded;
  return r;
}
