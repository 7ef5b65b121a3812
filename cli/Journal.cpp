// The journal's folders and names, and files written whole.
#include "cli/Journal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "cli/Files.h"
#include "cli/Output.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* FoundSuffix = ".found.json";
constexpr const char* LeftSuffix = ".left.json";

std::string Safe(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    out += plain ? static_cast<char>(c) : '_';
  }
  return out.empty() ? "unknown" : out;
}

bool EndsWith(const std::string& text, const std::string& tail);

// A folder "<family>-<serial>" is the unit's when it ends with "-" and the serial; a negative
// serial brings its own '-', so "ZAVIX--5" is serial -5, never 5.
bool IsUnitOf(const std::string& folder, const std::string& serial) {
  const std::string tail = "-" + serial;
  if (!EndsWith(folder, tail)) return false;
  const std::size_t before = folder.size() - tail.size();
  return serial.rfind('-', 0) == 0 || before == 0 || folder[before - 1] != '-';
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool MakeFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
}

}  // namespace

std::string JournalRoot() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as the base directory rules ask.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/zavix/journal";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/zavix/journal";
  return {};
}

std::string UnitFolder(const std::optional<std::string>& family,
                       std::optional<std::int32_t> serial) {
  return Safe(family.value_or("")) + "-" + (serial ? std::to_string(*serial) : "unknown");
}

bool IsStamp(const std::string& text) {
  if (text.empty() || text.size() > 40) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == 'T' || c == '.' || c == 'Z' || c == '-';
  });
}

std::vector<JournalEntry> ListJournal(const std::optional<std::string>& serial) {
  std::vector<JournalEntry> entries;
  const std::string root = JournalRoot();
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) return entries;
  std::vector<std::string> units;
  for (const fs::directory_entry& unit : fs::directory_iterator(root, ec)) {
    if (!unit.is_directory(ec)) continue;
    const std::string name = unit.path().filename().string();
    if (serial && !IsUnitOf(name, *serial)) continue;
    units.push_back(name);
  }
  std::sort(units.begin(), units.end());
  for (const std::string& unit : units) {
    std::vector<JournalEntry> found;
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(root) / unit, ec)) {
      const std::string name = file.path().filename().string();
      if (!EndsWith(name, FoundSuffix)) continue;
      JournalEntry e;
      e.Unit = unit;
      e.Stamp = name.substr(0, name.size() - std::string(FoundSuffix).size());
      if (!IsStamp(e.Stamp)) continue;
      e.FoundPath = file.path().string();
      const fs::path left = fs::path(root) / unit / (e.Stamp + LeftSuffix);
      if (fs::exists(left, ec)) e.LeftPath = left.string();
      found.push_back(e);
    }
    std::sort(found.begin(), found.end(),
              [](const JournalEntry& a, const JournalEntry& b) { return a.Stamp < b.Stamp; });
    entries.insert(entries.end(), found.begin(), found.end());
  }
  return entries;
}

std::optional<std::string> StartEntry(const std::string& unit, const std::string& found,
                                      std::string& error) {
  const std::string root = JournalRoot();
  if (root.empty()) {
    error = "no journal folder: set XDG_STATE_HOME or HOME";
    return std::nullopt;
  }
  const fs::path folder = fs::path(root) / unit;
  if (!MakeFolder(folder, error)) return std::nullopt;
  const std::string base = StampTime(std::chrono::system_clock::now());
  for (int n = 0; n < 100; ++n) {
    const std::string stamp = n == 0 ? base : base + "-" + std::to_string(n);
    const std::string path = (folder / (stamp + FoundSuffix)).string();
    std::string why;
    if (SaveNew(path, found, why)) return stamp;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      error = why;
      return std::nullopt;
    }
  }
  error = "no free name in " + folder.string();
  return std::nullopt;
}

bool FinishEntry(const std::string& unit, const std::string& stamp, const std::string& left,
                 std::string& error) {
  const fs::path path = fs::path(JournalRoot()) / unit / (stamp + LeftSuffix);
  return SaveNew(path.string(), left, error);
}
