// Paths and names for the file dialogs: folders joined and tidied as text, the Windows-1250
// form a name is shown in (or the refusal of one the code page cannot hold), and the types of
// the filter with their patterns. Paths are UTF-8, as on disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// An absolute path with "." and ".." resolved as text and no doubled or trailing slash; a
// relative `path` is taken from `folder`. ".." at the root stays at the root.
std::string TidyPath(const std::string& folder, const std::string& path);
// The folder a tidy path lies in ("/" for the root and the root's entries).
std::string ParentFolder(const std::string& path);
// The last part of a tidy path (empty for the root).
std::string LastPart(const std::string& path);
// Whether a name has an extension: a dot after its first character, not at its end.
bool HasExtension(const std::string& name);

// The Windows-1250 text a UTF-8 name or path is shown as; none for broken UTF-8, a letter the
// code page lacks, or a control character, which a person could neither read nor type.
std::optional<std::string> ShownName(const std::string& utf8);

struct FileType {
  std::string Name;                   // Windows-1250, as the type box shows it
  std::vector<std::string> Patterns;  // UTF-8; empty for "*.*"
};
// The pairs of an lpstrFilter text; a missing filter lists every file under one type.
std::vector<FileType> ParseFilter(const char* filter);
bool MatchesType(const FileType& type, const std::string& name);

// Folders, then files, each by name with letters of either case together.
bool ComesBefore(const std::string& left, bool leftIsFolder, const std::string& right,
                 bool rightIsFolder);

}  // namespace platform
