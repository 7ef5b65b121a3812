// The user's settings file: found in the settings folder, read defensively (a missing, foreign,
// oversized or binary file reads as empty), and replaced whole when a key changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinBase.h"
#include "platform/kernel/FileSync.h"
#include "platform/kernel/PortFacts.h"

namespace {

constexpr off_t LargestFile = 64 * 1024;

// The folder a plain file name lives in; empty when neither variable says where.
std::string SettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the base directory rules ask.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/zavix";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/zavix";
  return {};
}

// The file's path, or empty for a name that is neither plain nor absolute.
std::string PathOf(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return {};
  const std::string_view name(fileName);
  if (name.front() == '/') return std::string(name);
  if (name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
  const std::string folder = SettingsFolder();
  return folder.empty() ? std::string() : folder + "/" + std::string(name);
}

// Text a line may hold: no control character but the tab.
bool IsLineText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The file's lines (line ends and a final CR taken off), or nothing when it is missing or is no
// regular text file of a sane size. The open cannot block (a FIFO in its place) and reads no
// more than the size allows.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string content;
  bool sane = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= LargestFile;
  if (sane) {
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) sane = false;
      if (got <= 0) break;
      content.append(chunk, static_cast<std::size_t>(got));
      // The file grew while it was read: no settings file does that.
      if (content.size() > static_cast<std::size_t>(LargestFile)) sane = false;
      if (!sane) break;
    }
  }
  close(fd);
  if (!sane) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A zero byte or another control character: no text file of ours.
    if (!IsLineText(line)) return std::nullopt;
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A "[name]" line's name.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return Trimmed(line.substr(1, line.size() - 2));
}

// A "key=value" line's key and value.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trimmed(line.substr(0, equals));
  value = Trimmed(line.substr(equals + 1));
  return !key.empty();
}

DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Writes content beside path and renames it over path once it is on the disk.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!folder.empty() && !MakeFolders(folder)) return false;
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, content);
  int synced = 0;
  do {
    synced = written ? fsync(fd) : 0;
  } while (synced != 0 && errno == EINTR);
  written = written && synced == 0;
  const int saved = errno;
  close(fd);
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    const int failure = written ? errno : saved;
    unlink(temporary.c_str());
    errno = failure;
    return false;
  }
  // The rename itself reaches the disk with the folder's entries; a failure there loses
  // nothing that is not already written.
  FlushToDisk(folder.empty() ? "/" : folder.c_str());
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  const std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
  const std::string path = PathOf(fileName);
  if (section == nullptr || key == nullptr || path.empty()) return CopyOut(fallback, buffer, size);
  const std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return CopyOut(fallback, buffer, size);
  bool inSection = false;
  for (const std::string& line : *lines) {
    if (const std::optional<std::string_view> name = SectionOf(line)) {
      inSection = SameName(*name, section);
      continue;
    }
    std::string_view entryKey;
    std::string_view entryValue;
    if (inSection && SplitEntry(line, entryKey, entryValue) && SameName(entryKey, key))
      return CopyOut(entryValue, buffer, size);
  }
  return CopyOut(fallback, buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  const std::string path = PathOf(fileName);
  const auto sane = [](LPCSTR text) {
    return text != nullptr && IsLineText(text) && !Trimmed(text).empty() &&
           std::string_view(text).find_first_of("[]=") == std::string_view::npos;
  };
  if (path.empty() || !sane(section) || !sane(key) || (value != nullptr && !IsLineText(value))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<std::string> lines = ReadLines(path).value_or(std::vector<std::string>{});
  const std::string entry =
      std::string(Trimmed(key)) + "=" + std::string(Trimmed(value ? value : ""));
  std::string content;
  bool inSection = false;
  bool sectionSeen = false;
  bool placed = value == nullptr;  // a removal places nothing
  for (const std::string& line : lines) {
    if (const std::optional<std::string_view> name = SectionOf(line)) {
      // The section ends here: the entry goes at its end.
      if (inSection && !placed) {
        content += entry + "\n";
        placed = true;
      }
      inSection = SameName(*name, Trimmed(section));
      sectionSeen = sectionSeen || inSection;
      content += line + "\n";
      continue;
    }
    std::string_view entryKey;
    std::string_view entryValue;
    if (inSection && SplitEntry(line, entryKey, entryValue) && SameName(entryKey, Trimmed(key))) {
      // The key's line is replaced where it stands (a second one of that key is dropped).
      if (!placed) content += entry + "\n";
      placed = true;
      continue;
    }
    content += line + "\n";
  }
  if (!placed) {
    if (!sectionSeen) content += "[" + std::string(Trimmed(section)) + "]\n";
    content += entry + "\n";
  }
  if (!ReplaceFile(path, content)) {
    SetLastError(platform::ErrorOfOpenErrno(errno));
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
