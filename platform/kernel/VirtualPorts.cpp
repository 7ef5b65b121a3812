// Where virtual serial ports live, and the ownership checks that keep another user's links out.
#include "platform/kernel/VirtualPorts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace platform {
namespace {

// Why a ports folder that exists cannot be used, or null when it can: a folder that holds port
// links must be the user's own directory, closed to others' writes, or another user could slip
// a link of theirs into the port list.
const char* WhyNotPrivate(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (st.st_uid != getuid()) return "belongs to another user";
  if ((st.st_mode & 022) != 0) return "may be written by other users";
  return nullptr;
}

// Said once a run for each folder: the port list then lacks the virtual ports, and this is
// the reason.
void ReportUnusableFolder(const std::string& path, const char* why) {
  static std::mutex lock;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(path).second) return;
  }
  std::fprintf(stderr, "%s: %s %s, so no virtual ports are listed from it\n",
               program_invocation_short_name, path.c_str(), why);
}

// Makes path with mode 0700 when create asks for it and it is missing; then checks it.
bool UsableDirectory(const std::string& path, bool create) {
  if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;  // missing: nobody made ports yet
  const char* why = WhyNotPrivate(st);
  if (why != nullptr) ReportUnusableFolder(path, why);
  return why == nullptr;
}

}  // namespace

std::string VirtualPortsDirectory(bool create) {
  std::string base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    base = std::string(runtime) + "/zavix";
  } else {
    base = "/tmp/zavix-" + std::to_string(getuid());
  }
  if (!UsableDirectory(base, create)) return {};
  std::string ports = base + "/ports";
  if (!UsableDirectory(ports, create)) return {};
  return ports;
}

}  // namespace platform
