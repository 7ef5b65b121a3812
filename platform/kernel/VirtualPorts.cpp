// Where virtual serial ports live, and the ownership checks that keep another user's links out.
#include "platform/kernel/VirtualPorts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// A directory that holds port links must belong to the user and be closed to others' writes,
// or another user could slip a link of theirs into the port list.
bool IsPrivateDirectory(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

// Makes path with mode 0700 when create asks for it and it is missing; then checks it.
bool UsableDirectory(const std::string& path, bool create) {
  if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateDirectory(path);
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
