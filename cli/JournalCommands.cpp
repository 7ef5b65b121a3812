// `zavix journal`: each entry with its command, port, reason, who and where, what it changed;
// and `--verify`, the hash chain checked.
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "configuration/History.h"

namespace {

std::string StateText(const JournalEntry& e) {
  switch (e.State) {
    case EntryState::Complete:
      return "as-found, as-left";
    case EntryState::Interrupted:
      return "INTERRUPTED: " + std::to_string(e.Note.Writes) +
             " writes meant, no as-left (zavix revert undoes it)";
    case EntryState::NothingWritten:
      return e.Note.Refused.empty() ? "nothing written" : "nothing written: " + e.Note.Refused;
    case EntryState::Unrecorded:
      return "as-found only, no record";
  }
  return "?";
}

// "settings.filter: 9 -> 5", one line per setting the as-left holds otherwise than the as-found.
std::vector<std::string> Changes(const JournalEntry& e) {
  std::vector<std::string> lines;
  if (e.LeftPath.empty()) return lines;
  std::vector<SettingChange> changes;
  std::string error;
  if (!EntryChanges(e, changes, error)) {
    lines.push_back("(cannot be read: " + error + ")");
    return lines;
  }
  for (const SettingChange& c : changes) lines.push_back(c.Key + ": " + c.Before + " -> " + c.After);
  if (lines.empty()) lines.push_back("(no setting changed)");
  return lines;
}

}  // namespace

int RunJournal(const std::optional<std::string>& serial, bool verify) {
  const std::vector<JournalEntry> entries = ListJournal(serial);
  if (entries.empty()) {
    Say("", "no journal entries" + (serial ? " for serial number " + *serial : std::string()) +
                " in " + JournalRoot());
    return 0;
  }
  if (verify) {
    const std::vector<std::string> problems = VerifyJournal(serial);
    for (const std::string& p : problems) Say("", "journal: " + Printable(p));
    if (!problems.empty()) return ExitDifferences;
    Print(std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries") +
          ", each as it was written\n");
    return 0;
  }
  std::string out;
  for (const JournalEntry& e : entries) {
    out += e.Unit + "  " + e.Stamp + "  ";
    if (!e.RecordPath.empty())
      out += Printable(e.Note.Command) +
             (e.Note.Reverts.empty() ? "" : " of " + Printable(e.Note.Reverts)) + " on " + Printable(e.Note.Port) + " by " +
             Printable(e.User) + "@" + Printable(e.Host) + "  ";
    out += StateText(e) + "\n";
    if (e.Note.Reason) out += "    reason: " + Printable(*e.Note.Reason) + "\n";
    for (const std::string& line : Changes(e)) out += "    " + Printable(line) + "\n";
  }
  Print(out);
  return 0;
}
