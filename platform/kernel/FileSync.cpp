// fsync on a file or a folder, and the user and host names.
#include "platform/kernel/FileSync.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

bool FlushToDisk(const char* path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; O_NOFOLLOW rejects a link
  // only as the last component, so links among the parent folders are still followed.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  int result = 0;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  close(fd);
  return result == 0;
}

std::string CurrentUserName() {
  const uid_t uid = getuid();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no limit to report, hence the fallback size.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0')
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string CurrentHostName() {
  char name[256] = {};
  // The last byte stays zero, so a 255-byte name is still terminated.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}
