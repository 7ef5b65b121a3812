// What the window's configuration dialogs show, as plain data the caller fills: the settings a
// file would change on the converter, the entries of a converter's history with what each
// changed, and the facts "O programu" tells. Every text is Windows-1250, as the window shows it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One setting that differs: its document name ("filter", "relay1.on_value",
// "linearization.coefficients[2]"; a leading "settings." is allowed) and its value before and
// after, as texts.
struct ShownChange {
  std::string Key;
  std::string Before;  // on the converter; for a history entry, as found
  std::string After;   // in the file; for a history entry, as left
};

// The differences between a configuration file and the converter.
struct DifferencesView {
  std::string File;  // the file's path or name, for the title line
  std::vector<ShownChange> Changes;
  // Loading offers "Zapsat" and "Storno"; comparing only "Zavřít".
  bool MayWrite = true;
};

// One change in a converter's history.
struct HistoryEntryView {
  std::string Time;     // when it was made, as shown
  std::string Command;  // what made it
  std::vector<ShownChange> Changes;
  // False when the change did not finish (no as-left was kept): what it changed is not known.
  bool Finished = true;
  // Its as-found can be put back.
  bool MayRevert = true;
};

struct HistoryView {
  std::string Unit;                       // the converter, for the line above the entries
  std::vector<HistoryEntryView> Entries;  // in the order shown, the newest first
};

struct AboutFacts {
  std::string JournalFolder;  // where the history of changes is kept; empty when not known
};

// A setting's Czech name in the window: the window's own label for it ("Filtr", "Režim měření",
// "Hodnota sepnutí relé 1"). A name it does not know is shown as it is, never as nothing.
std::string SettingLabel(const std::string& key);

// A row of a change list: the setting's label, its value before and after, at the columns' tabs.
std::string ChangeRow(const ShownChange& change);
