// A converter's history as the journal keeps it, for the window and `zavix journal`: the
// entries of one unit, newest first, each with what it changed; and a change the window made
// itself (a field, a relay, a dialog's OK) kept as an entry like any other, so a plain revert
// and the history undo it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configuration/ApplyPath.h"
#include "configuration/Document.h"
#include "configuration/Journal.h"
#include "link/SettingWrites.h"

// What an entry changed: each setting its as-left holds otherwise than its as-found, in the
// shared write order, each side shown at its own document's display format. False, with `error`
// (the reader's message), when either document cannot be read; an entry without an as-left
// (nothing written, interrupted, unrecorded) changed nothing that can be shown: true, empty.
bool EntryChanges(const JournalEntry& entry, std::vector<SettingChange>& changes,
                  std::string& error);

struct HistoryEntry {
  JournalEntry Entry;  // Stamp, Time, Note (Command, Port, Reason, Writes, Refused, Reverts),
                       // User, Host, State
  std::vector<SettingChange> Changes;  // what it changed (EntryChanges)
  std::string Error;                   // why Changes could not be read, when they could not
};

// The entries of the unit `family` with `serial` (its journal folder, UnitFolder), newest first.
std::vector<HistoryEntry> UnitHistory(const std::string& family, std::int32_t serial);

// Keeps a change already made on the converter as a journal entry: `before` is the converter's
// whole document before the write (what the window read at connect and kept up to date),
// `written` the settings written and read back (with anything read again because of them), and
// the entry's as-left is `before` with them. `command` names the maker ("window"), `port` the
// port. Nothing differing from `before`: no entry.
enum class RecordStop {
  Recorded,        // the entry is kept (Unit, Stamp)
  NothingChanged,  // `written` holds what `before` holds: no entry
  NotKept,         // the journal could not keep it: Error
};
struct RecordedChange {
  RecordStop Stop = RecordStop::NotKept;
  std::string Unit, Stamp, Error;
  std::size_t Changed = 0;  // settings that differ from `before`
  ConverterDocument After;  // `before` with `written`, stamped now: the window's new document
};
RecordedChange RecordChange(const ConverterDocument& before, const ConverterSettings& written,
                            const std::string& command, const std::string& port,
                            const std::optional<std::string>& reason = std::nullopt);
