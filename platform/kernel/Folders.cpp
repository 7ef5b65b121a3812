// Folder listings and path kinds for the file dialogs, over opendir and stat.
#include "platform/kernel/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Both callers take the mode from a call that follows links, so a link is never judged as itself
// here.
PathKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISREG(mode)) return PathKind::File;
  return PathKind::Other;
}

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::optional<std::vector<FolderEntry>> ReadFolder(const std::string& path) {
  std::unique_ptr<DIR, FolderCloser> folder(opendir(path.c_str()));
  if (!folder) return std::nullopt;
  // The descriptor belongs to the DIR, whose closedir closes it too; closing it separately would
  // break the listing.
  int descriptor = dirfd(folder.get());
  std::vector<FolderEntry> entries;
  while (dirent* entry = readdir(folder.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry out;
    out.Name = entry->d_name;
    struct stat facts;
    // Flag 0 follows links. On failure, as for a broken link, the entry is still listed and its
    // Kind stays Other.
    if (fstatat(descriptor, entry->d_name, &facts, 0) == 0) out.Kind = KindOfMode(facts.st_mode);
    entries.push_back(std::move(out));
  }
  return entries;
}

PathKind KindOfPath(const std::string& path) {
  struct stat facts;
  // A broken link is Missing here, though ReadFolder lists it as Other.
  if (path.empty() || stat(path.c_str(), &facts) != 0) return PathKind::Missing;
  return KindOfMode(facts.st_mode);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is passed over, since its meaning would change with the current folder.
  if (home && home[0] == '/' && KindOfPath(home) == PathKind::Folder) return home;
  if (const passwd* user = getpwuid(getuid())) {
    if (user->pw_dir && user->pw_dir[0] == '/' && KindOfPath(user->pw_dir) == PathKind::Folder) {
      return user->pw_dir;
    }
  }
  return "/";
}

std::string CurrentFolder() {
  // With a null buffer and size 0, glibc allocates the text with malloc, hence free as the
  // deleter.
  std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  return path ? std::string(path.get()) : std::string();
}

}  // namespace platform
