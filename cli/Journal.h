// The journal of applied configurations: for each converter a folder
// $XDG_STATE_HOME/zavix/journal/<family>-<serial>/ (default ~/.local/state) holding, per apply,
// the document as found (<time>.found.json) and as left (<time>.left.json), named by UTC time.
// Nothing in it is ever overwritten; files appear whole (written aside, then linked in place).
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

struct JournalEntry {
  std::string Unit;   // the folder name
  std::string Stamp;  // 20261221T023000.123Z
  std::string FoundPath;
  std::string LeftPath;  // empty when nothing was written
};

// Every entry, oldest first within each unit, units in name order; only units whose serial
// number is `serial` when it is given.
std::vector<JournalEntry> ListJournal(const std::optional<std::string>& serial);

// A stamp is only ever a name this program made (digits, 'T', '.', 'Z', '-').
bool IsStamp(const std::string& text);

// Starts an entry: the as-found document under a fresh stamp (never one that exists). Answers
// the stamp, or none with `error` set.
std::optional<std::string> StartEntry(const std::string& unit, const std::string& found,
                                      std::string& error);
bool FinishEntry(const std::string& unit, const std::string& stamp, const std::string& left,
                 std::string& error);
