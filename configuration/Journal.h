// The journal of applied configurations: for each converter a folder
// $XDG_STATE_HOME/zavix/journal/<family>-<serial>/ (default ~/.local/state) holding, per change,
// its record (<time>.entry.json: the command, the port, why, who and where, how many writes it
// meant to make, the hash of its as-found and of the entry before it), the document as found
// (<time>.found.json) and as left (<time>.left.json), named by UTC time. The record and the
// as-found are on the disk before the first write to the converter, the as-left before the
// command ends. Nothing in it is ever overwritten; files appear whole (written aside, flushed,
// then linked in place).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The journal's root folder, or empty when neither XDG_STATE_HOME nor HOME says where it is.
std::string JournalRoot();

// A converter's folder name made safe as one path component: the family text keeps letters,
// digits, '-' and '_' (anything else, '/', '.', control bytes, becomes '_'), the serial number is
// decimal; "unknown" stands for either when it was not read.
std::string UnitFolder(const std::optional<std::string>& family,
                       std::optional<std::int32_t> serial);

// Why and by whom a change is made, as its record keeps it.
struct EntryNote {
  std::string Command;  // "apply", "set", "range", "revert", ...
  std::string Port;
  std::optional<std::string> Reason;
  std::size_t Writes = 0;  // settings the command meant to write; 0: it wrote nothing
  std::string Refused;     // why it wrote nothing, when it was refused
  std::string Reverts;     // a revert: the stamp of the entry whose as-found it restores
};

enum class EntryState {
  Complete,        // written, and the as-left kept
  Interrupted,     // writes were meant, but no as-left: the command was killed or its disk failed
  NothingWritten,  // refused, or nothing to write: the as-found is the converter as it stayed
  Unrecorded,      // no record (an older zavix, or killed before the record): may have written
};

struct JournalEntry {
  std::string Unit;   // the folder name
  std::string Stamp;  // 20261221T023000.123Z
  std::string FoundPath;
  std::string LeftPath;    // empty when there is no as-left
  std::string RecordPath;  // empty when there is no record
  // From the record, when there is one.
  EntryNote Note;
  std::string User, Host, Time;
  std::string FoundHash, PreviousHash;  // hexadecimal SHA-256; PreviousHash empty for the first
  EntryState State = EntryState::Unrecorded;
  // True when the newest entry of a unit that may have changed the converter is this one.
  bool MayHaveWritten() const { return State != EntryState::NothingWritten; }
};

// What a plain `revert` undoes among one unit's entries (oldest first): the newest change that
// may have written, finished or interrupted, and that no revert has undone since (a revert that
// finished, or that found nothing left to write, undoes its target and everything after it).
// So repeated reverts go back one change at a time. Null when nothing is left to undo.
const JournalEntry* EntryToRevert(const std::vector<JournalEntry>& unitEntries);

// Every entry, oldest first within each unit, units in name order; only units whose serial
// number is `serial` when it is given.
std::vector<JournalEntry> ListJournal(const std::optional<std::string>& serial);

// A stamp is only ever a name this program made (digits, 'T', '.', 'Z', '-').
bool IsStamp(const std::string& text);

// Starts an entry: the as-found document under a fresh stamp (never one that exists) and its
// record, both on the disk when it answers. Answers the stamp, or none with `error` set.
std::optional<std::string> StartEntry(const std::string& unit, const std::string& found,
                                      const EntryNote& note, std::string& error);
bool FinishEntry(const std::string& unit, const std::string& stamp, const std::string& left,
                 std::string& error);

// What `zavix journal --verify` finds: each entry whose as-found no longer has the hash its
// record gave it, each record whose entry before it was changed or removed, each entry without a
// record. Empty when the chain holds.
std::vector<std::string> VerifyJournal(const std::optional<std::string>& serial);

// The hexadecimal SHA-256 of an entry as it stands (record, as-found, as-left), the link the
// next entry's record keeps.
std::string EntryHash(const JournalEntry& entry);
// The hexadecimal SHA-256 of the bytes; empty when nettle, loaded at the first hash, is not to be
// had, and Sha256Unavailable then says why (else it is empty).
std::string Sha256Hex(const std::string& bytes);
std::string Sha256Unavailable();
