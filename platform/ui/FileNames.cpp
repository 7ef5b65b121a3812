// Paths, shown names and filter types of the file dialogs.
#include "platform/ui/FileNames.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>

#include "text/CodePage1250.h"

namespace platform {

// Splits the joined text at each slash and uses `parts` as a stack, so ".." removes the part
// before it. Folder "/a/b" with path "../c//d/" is joined to "/a/b/../c//d/"; b is popped, the
// empty parts are dropped and the result is "/a/c/d". The disk is not consulted, so links are not
// followed.
std::string TidyPath(const std::string& folder, const std::string& path) {
  std::string whole = !path.empty() && path[0] == '/' ? path : folder + "/" + path;
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Runs once more when `at` equals the size, which yields an empty last part that is dropped;
  // `at` then passes the size and ends the loop.
  while (at <= whole.size()) {
    std::size_t end = whole.find('/', at);
    if (end == std::string::npos) end = whole.size();
    std::string part = whole.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string ParentFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // A slash at 0 is the root's own, so "/home" gives "/" and not an empty string.
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // ".profile" and "notes." have no extension; "a.b" has one.
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::optional<std::string> ShownName(const std::string& utf8) {
  std::string shown;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 0;
    char32_t character = codepage::DecodeUtf8(utf8, at, &length);
    // A broken sequence decodes as U+FFFD in one byte; the real U+FFFD takes three.
    if (character == U'\uFFFD' && length == 1) return std::nullopt;
    if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) {
      return std::nullopt;
    }
    std::optional<unsigned char> byte = codepage::Cp1250FromUnicode(character);
    if (!byte) return std::nullopt;
    shown.push_back(static_cast<char>(*byte));
    // `at` steps over the whole UTF-8 sequence while `shown` grows by one byte, so offsets in the
    // two texts differ.
    at += length;
  }
  return shown;
}

std::vector<FileType> ParseFilter(const char* filter) {
  std::vector<FileType> types;
  // The text is a run of name and pattern strings, each ended by a zero byte; an empty name ends
  // the list, so the caller must supply that final zero.
  while (filter && *filter) {
    FileType type;
    type.Name = filter;
    filter += std::strlen(filter) + 1;
    std::string patterns = filter;
    filter += patterns.size() + 1;
    bool everything = patterns.empty();
    std::size_t at = 0;
    while (at <= patterns.size()) {
      std::size_t end = patterns.find(';', at);
      if (end == std::string::npos) end = patterns.size();
      std::string pattern = patterns.substr(at, end - at);
      if (pattern == "*.*" || pattern == "*") everything = true;
      if (!pattern.empty()) type.Patterns.push_back(codepage::Utf8FromCp1250(pattern));
      at = end + 1;
    }
    // One catch-all makes its neighbours pointless: "*.txt;*.*" ends with no patterns, which
    // MatchesType accepts for every name. Passed to fnmatch, "*.*" would miss names without a dot,
    // such as "README".
    if (everything) type.Patterns.clear();
    types.push_back(std::move(type));
  }
  if (types.empty()) types.push_back(FileType{"*.*", {}});
  return types;
}

bool MatchesType(const FileType& type, const std::string& name) {
  if (type.Patterns.empty()) return true;
  for (const std::string& pattern : type.Patterns) {
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

namespace {

// Folds A to Z only; other bytes compare by unsigned value. When one name begins the other, the
// shorter comes first.
int CompareIgnoringCase(const std::string& left, const std::string& right) {
  std::size_t length = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char a = static_cast<unsigned char>(left[i]);
    unsigned char b = static_cast<unsigned char>(right[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool ComesBefore(const std::string& left, bool leftIsFolder, const std::string& right,
                 bool rightIsFolder) {
  if (leftIsFolder != rightIsFolder) return leftIsFolder;
  int order = CompareIgnoringCase(left, right);
  // Names that differ only in case fall back to byte order, "A.txt" before "a.txt", so distinct
  // names never tie, and equal ones give false as a sort requires.
  return order != 0 ? order < 0 : left < right;
}

}  // namespace platform
