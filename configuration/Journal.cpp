// The journal's folders and names, its records and their hash chain.
#include "configuration/Journal.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "configuration/Files.h"
#include "configuration/TimeTexts.h"
#include "platform/WinBase.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/FileSync.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Keeps each unit's changes as files in one folder, where a shared stamp before these suffixes
// ties the parts of an entry together. StartEntry hashes the newest entry into a new record and
// saves that record with the as-found; the caller then passes the returned stamp to FinishEntry,
// which adds the as-left. Reading goes from UnitsOf through StampsOf to EntryOf, which works out
// the state from the files present, and VerifyJournal computes the hashes again over those
// entries. Between calls only the nettle functions stay in memory; the entries are read from the
// disk each time.
constexpr const char* FoundSuffix = ".found.json";
constexpr const char* LeftSuffix = ".left.json";
constexpr const char* RecordSuffix = ".entry.json";
// TakeRecord accepts a record only with this exact text in its "document" field, so changing it
// would make the records already on the disk count as missing.
constexpr const char* RecordKind = "zavix journal entry";

// Goes byte by byte with explicit ASCII ranges, so the locale has no say: "A/b.1" becomes "A_b_1",
// and a two-byte UTF-8 letter becomes two underscores.
std::string Safe(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    out += plain ? static_cast<char>(c) : '_';
  }
  return out.empty() ? "unknown" : out;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A folder "<family>-<serial>" is the unit's when it ends with "-" and the serial; a negative
// serial brings its own '-', so "ZAVIX--5" is serial -5, never 5.
bool IsUnitOf(const std::string& folder, const std::string& serial) {
  const std::string tail = "-" + serial;
  if (!EndsWith(folder, tail)) return false;
  const std::size_t before = folder.size() - tail.size();
  // For "ZAVIX--5" and serial "5" the tail is "-5", before is 6 and the character at 5 is '-', so
  // the answer is no. Serial "-5" has the tail "--5" and passes by the first test.
  return serial.rfind('-', 0) == 0 || before == 0 || folder[before - 1] != '-';
}

// An existing folder is taken as it is, with its permissions untouched. A new one is cut down to
// its owner's access, and a failure to do that does not stop the entry.
bool MakeFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  // The unit's folder itself must be on the disk before anything in it counts.
  FlushToDisk(folder.parent_path().c_str());
  return true;
}

// An empty answer stands for no path, an unreadable file and an empty file alike; a caller that
// must know whether the part exists looks at the path, as EntryHash does.
std::string Text(const std::string& path) {
  std::string text, error;
  if (path.empty() || !LoadText(path, text, error)) return {};
  return text;
}

std::string StringOf(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The record's fields into the entry; a record that cannot be read leaves it unrecorded.
void TakeRecord(JournalEntry& e) {
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so
  // damaged and empty records take the same way out as a foreign one. Clearing RecordPath is what
  // tells EntryOf that there is no record.
  const Json record = Json::parse(Text(e.RecordPath), nullptr, false);
  if (!record.is_object() || StringOf(record, "document") != RecordKind) {
    e.RecordPath.clear();
    return;
  }
  e.Note.Command = StringOf(record, "command");
  e.Note.Port = StringOf(record, "port");
  if (auto it = record.find("reason"); it != record.end() && it->is_string())
    e.Note.Reason = it->get<std::string>();
  // A missing, negative or non-integer count leaves Writes at 0, which EntryOf reads as nothing
  // written when there is no as-left.
  if (auto it = record.find("writes"); it != record.end() && it->is_number_unsigned())
    e.Note.Writes = it->get<std::size_t>();
  e.Note.Refused = StringOf(record, "refused");
  e.Note.Reverts = StringOf(record, "reverts");
  e.User = StringOf(record, "user");
  e.Host = StringOf(record, "host");
  e.Time = StringOf(record, "time");
  e.FoundHash = StringOf(record, "found_sha256");
  e.PreviousHash = StringOf(record, "previous_sha256");
}

// The entry of a stamp, from the files it has (the as-found is there, or it is no entry).
JournalEntry EntryOf(const std::string& root, const std::string& unit, const std::string& stamp) {
  JournalEntry e;
  e.Unit = unit;
  e.Stamp = stamp;
  e.FoundPath = (fs::path(root) / unit / (stamp + FoundSuffix)).string();
  std::error_code ec;
  const fs::path left = fs::path(root) / unit / (e.Stamp + LeftSuffix);
  if (fs::exists(left, ec)) e.LeftPath = left.string();
  const fs::path record = fs::path(root) / unit / (e.Stamp + RecordSuffix);
  if (fs::exists(record, ec)) {
    e.RecordPath = record.string();
    TakeRecord(e);
  }
  // An as-left makes the entry complete whether or not a record is there. Without one the record's
  // count decides: Writes of 3 means interrupted, 0 means nothing was written. This must run after
  // TakeRecord, which may clear RecordPath and fills in Writes.
  if (e.RecordPath.empty())
    e.State = e.LeftPath.empty() ? EntryState::Unrecorded : EntryState::Complete;
  else if (!e.LeftPath.empty())
    e.State = EntryState::Complete;
  else
    e.State = e.Note.Writes == 0 ? EntryState::NothingWritten : EntryState::Interrupted;
  return e;
}

// The stamps of the unit's entries, oldest first.
std::vector<std::string> StampsOf(const std::string& root, const std::string& unit) {
  std::vector<std::string> stamps;
  std::error_code ec;
  for (const fs::directory_entry& file : fs::directory_iterator(fs::path(root) / unit, ec)) {
    const std::string name = file.path().filename().string();
    if (!EndsWith(name, FoundSuffix)) continue;
    const std::string stamp = name.substr(0, name.size() - std::string(FoundSuffix).size());
    if (IsStamp(stamp)) stamps.push_back(stamp);
  }
  // Sorting as text gives time order because StampTime pads its fields to fixed widths, and a
  // stamp with a "-1" suffix sorts after the same one without it. The hash chain and EntryToRevert
  // rest on this order.
  std::sort(stamps.begin(), stamps.end());
  return stamps;
}

std::vector<JournalEntry> EntriesOf(const std::string& root, const std::string& unit) {
  std::vector<JournalEntry> found;
  for (const std::string& stamp : StampsOf(root, unit)) found.push_back(EntryOf(root, unit, stamp));
  return found;
}

std::vector<std::string> UnitsOf(const std::string& root, const std::optional<std::string>& serial) {
  std::vector<std::string> units;
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) return units;
  for (const fs::directory_entry& unit : fs::directory_iterator(root, ec)) {
    if (!unit.is_directory(ec)) continue;
    const std::string name = unit.path().filename().string();
    if (serial && !IsUnitOf(name, *serial)) continue;
    units.push_back(name);
  }
  std::sort(units.begin(), units.end());
  return units;
}

// nettle's SHA-256, bound at the first hash through the platform's loader: a program that keeps
// no journal (every read, the console until its first write) never maps the library.
struct Sha256Functions {
  decltype(&::nettle_sha256_init) Init = nullptr;
  decltype(&::nettle_sha256_update) Update = nullptr;
  decltype(&::nettle_sha256_digest) Digest = nullptr;
  std::string Error;  // why they are not there
};

// call_once makes the first use from several threads load the library once. A failure is
// remembered too: later calls get the same Error and no new attempt is made.
const Sha256Functions& Sha256() {
  static Sha256Functions functions;
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr const char* NettleName = "libnettle.so.8";
    HMODULE nettle = LoadLibraryA(NettleName);
    if (nettle == nullptr) {
      functions.Error = std::string("the journal's hashes need nettle, and ") + NettleName +
                        " cannot be loaded";
      return;
    }
    if (!platform::BindFunction(nettle, "nettle_sha256_init", functions.Init) ||
        !platform::BindFunction(nettle, "nettle_sha256_update", functions.Update) ||
        !platform::BindFunction(nettle, "nettle_sha256_digest", functions.Digest)) {
      // Functions bound before the failing one are dropped as well, so a non-null Init means that
      // all three are there; Sha256Hex tests nothing else.
      functions = {};
      functions.Error = std::string(NettleName) + " has no SHA-256";
    }
  });
  return functions;
}

}  // namespace

std::string Sha256Unavailable() {
  return Sha256().Error;
}

std::string Sha256Hex(const std::string& bytes) {
  const Sha256Functions& sha = Sha256();
  if (!sha.Init) return {};
  sha256_ctx context;
  sha.Init(&context);
  sha.Update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha.Digest(&context, sizeof digest, digest);
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  // High half first, two lower-case digits per byte: 0xAF gives "af". The hashes are compared as
  // text, so the case and order must stay as they are in existing records.
  for (std::uint8_t b : digest) {
    hex += Digits[b >> 4];
    hex += Digits[b & 0xF];
  }
  return hex;
}

std::string EntryHash(const JournalEntry& e) {
  // Each part with its length before it, so no two entries' parts run into the same bytes.
  std::string bytes;
  // The order record, as-found, as-left is part of the hash. A part without a path goes in as
  // "-1:" and an empty file as "0:", so adding an empty as-left still changes the result. Any
  // change to this layout breaks the links in records already written.
  for (const std::string& path : {e.RecordPath, e.FoundPath, e.LeftPath}) {
    const std::string text = Text(path);
    bytes += std::to_string(path.empty() ? -1 : static_cast<long long>(text.size())) + ":" + text;
  }
  return Sha256Hex(bytes);
}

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
  // A negative serial keeps its sign, so "ZAVIX" with -5 gives "ZAVIX--5", the form IsUnitOf
  // expects.
  return Safe(family.value_or("")) + "-" + (serial ? std::to_string(*serial) : "unknown");
}

// Checks the characters and the length, not the layout. A stamp with a four-digit year has 20
// characters, or 23 with a suffix such as "-99", well within the limit; a '/' is refused, so the
// text cannot name another folder.
bool IsStamp(const std::string& text) {
  if (text.empty() || text.size() > 40) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == 'T' || c == '.' || c == 'Z' || c == '-';
  });
}

// The first pass lets each revert that took hold mark the earlier entries from its target onward;
// the second walks back to the newest unmarked change that is not itself a revert. With changes A
// and B and then a revert of B, B is marked and A is answered; after a further revert of A nothing
// is left. The pointer goes into the caller's vector and lasts only as long as that does.
const JournalEntry* EntryToRevert(const std::vector<JournalEntry>& entries) {
  std::vector<bool> undone(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& e = entries[i];
    // An interrupted or refused revert does not count, so its target stays the one to undo.
    const bool held = e.State == EntryState::Complete ||
                      (e.State == EntryState::NothingWritten && e.Note.Refused.empty());
    if (e.Note.Reverts.empty() || !held) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (entries[j].Stamp >= e.Note.Reverts) undone[j] = true;
  }
  for (std::size_t i = entries.size(); i-- > 0;) {
    const JournalEntry& e = entries[i];
    if (e.MayHaveWritten() && e.Note.Reverts.empty() && !undone[i]) return &e;
  }
  return nullptr;
}

std::vector<JournalEntry> ListJournal(const std::optional<std::string>& serial) {
  std::vector<JournalEntry> entries;
  const std::string root = JournalRoot();
  for (const std::string& unit : UnitsOf(root, serial)) {
    std::vector<JournalEntry> found = EntriesOf(root, unit);
    entries.insert(entries.end(), found.begin(), found.end());
  }
  return entries;
}

std::optional<std::string> StartEntry(const std::string& unit, const std::string& found,
                                      const EntryNote& note, std::string& error) {
  const std::string root = JournalRoot();
  if (root.empty()) {
    error = "no journal folder: set XDG_STATE_HOME or HOME";
    return std::nullopt;
  }
  const fs::path folder = fs::path(root) / unit;
  if (!MakeFolder(folder, error)) return std::nullopt;
  // Only the newest entry matters here: the new one follows it in the chain and in the order.
  const std::vector<std::string> stamps = StampsOf(root, unit);
  std::optional<JournalEntry> newest;
  if (!stamps.empty()) newest = EntryOf(root, unit, stamps.back());
  const auto now = std::chrono::system_clock::now();
  const std::string base = StampTime(now);
  for (int n = 0; n < 100; ++n) {
    // Suffixes compare as text too: if the newest stamp is this base with "-9", then "-10" to
    // "-89" sort before it and "-90" is the first one taken. If the clock was set back behind the
    // newest entry, all 100 names are passed over and the call fails.
    const std::string stamp = n == 0 ? base : base + "-" + std::to_string(n);
    // A stamp that sorts before an entry already there would break the order of the chain.
    if (newest && stamp <= newest->Stamp) continue;
    const std::string path = (folder / (stamp + FoundSuffix)).string();
    Json record;
    record["document"] = RecordKind;
    record["command"] = note.Command;
    record["port"] = note.Port;
    record["reason"] = note.Reason ? Json(*note.Reason) : Json(nullptr);
    record["user"] = CurrentUserName();
    record["host"] = CurrentHostName();
    record["time"] = IsoTime(now);
    record["writes"] = note.Writes;
    record["refused"] = note.Refused.empty() ? Json(nullptr) : Json(note.Refused);
    record["reverts"] = note.Reverts.empty() ? Json(nullptr) : Json(note.Reverts);
    // Without a hash the entry could not be linked into the chain, so it is refused here, before
    // either of its files is written.
    const std::string foundHash = Sha256Hex(found);
    if (foundHash.empty()) {
      error = Sha256Unavailable();
      return std::nullopt;
    }
    record["found_sha256"] = foundHash;
    // This fixes the newest entry as it stands now, as-left included. FinishEntry for that entry
    // must therefore come before the next StartEntry of the unit, or VerifyJournal will report it
    // as changed.
    record["previous_sha256"] = newest ? Json(EntryHash(*newest)) : Json(nullptr);
    // The replace handler puts a substitute character for bytes that are not valid UTF-8, for
    // example in a reason; the default handler would throw.
    const std::string text = record.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // The as-found names the entry, so it goes in first; the record follows it, and one flush of
    // the folder puts both names on the disk before the caller's first write.
    std::size_t linked = 0;
    std::string why;
    if (SaveNewTogether({{path, found}, {(folder / (stamp + RecordSuffix)).string(), text}}, linked,
                        why))
      return stamp;
    std::error_code ec;
    // Only a taken as-found name is worth another try. With linked at 1 the as-found is already in
    // place and the record failed, so trying again would leave a second entry for the same change;
    // with no file at the path the failure had another cause.
    if (linked > 0 || !fs::exists(path, ec)) {
      error = why;
      return std::nullopt;
    }
    // Another entry took this stamp in the meantime: the next one is tried.
  }
  error = "no free name in " + folder.string();
  return std::nullopt;
}

// SaveNew does not replace a file, so a second as-left for the same stamp fails and the first one
// stays.
bool FinishEntry(const std::string& unit, const std::string& stamp, const std::string& left,
                 std::string& error) {
  const fs::path path = fs::path(JournalRoot()) / unit / (stamp + LeftSuffix);
  return SaveNew(path.string(), left, error);
}

std::vector<std::string> VerifyJournal(const std::optional<std::string>& serial) {
  std::vector<std::string> problems;
  // Without nettle every hash would come out empty and each recorded entry would look changed, so
  // the reason is answered alone.
  if (const std::string why = Sha256Unavailable(); !why.empty()) return {why};
  const std::string root = JournalRoot();
  for (const std::string& unit : UnitsOf(root, serial)) {
    const std::vector<JournalEntry> entries = EntriesOf(root, unit);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const JournalEntry& e = entries[i];
      const std::string name = unit + "/" + e.Stamp;
      if (e.RecordPath.empty()) {
        problems.push_back(name + ": no record (made by an older zavix, or its record was "
                                  "removed); its place in the chain cannot be checked");
        continue;
      }
      if (e.FoundHash != Sha256Hex(Text(e.FoundPath)))
        problems.push_back(name + ": the as-found was changed after it was written");
      // The first entry must have no previous hash; a null in its record reads back as empty and
      // matches.
      const std::string previous = i == 0 ? std::string() : EntryHash(entries[i - 1]);
      if (e.PreviousHash != previous)
        problems.push_back(
            name + ": " +
            (e.PreviousHash.empty()
                 ? "an entry was put before it after it was written"
                 : i == 0 ? "the entry before it was removed"
                          : "the entry before it (" + entries[i - 1].Stamp +
                                ") was changed after it was written, or another one removed"));
    }
  }
  return problems;
}
