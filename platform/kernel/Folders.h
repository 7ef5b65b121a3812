// The file system as the file dialogs see it: a folder's entries, what a path names, the home
// folder and the current one. Names and paths are UTF-8, as they are on disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PathKind { Missing, File, Folder, Other };

struct FolderEntry {
  std::string Name;
  // Where the entry leads, a symbolic link followed: a folder, a file, or something else (a
  // device, a broken link), which the dialogs leave out.
  PathKind Kind = PathKind::Other;
};

// The folder's entries without "." and "..", in the order the file system gives them; none when
// the folder cannot be read.
std::optional<std::vector<FolderEntry>> ReadFolder(const std::string& path);
PathKind KindOfPath(const std::string& path);
// $HOME when it names a folder, else the user's folder from the password database, else "/".
std::string HomeFolder();
// The program's current folder; empty when it cannot be told.
std::string CurrentFolder();

}  // namespace platform
