// The port name rules and the per-user ports folder, made with mode 0700 and trusted only when
// it is the user's own and closed to others.
#include "simulator/PortsFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sim {

bool OwnedDirectory(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  // Others must not be able to put links of their own into it.
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

namespace {

// Makes the folder with mode 0700 when missing; it must then be a directory of the user's.
bool MakeOwnedDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return OwnedDirectory(path);
}

}  // namespace

bool IsValidPortName(const std::string& name) {
  // The console neither lists nor opens a name with a backslash or a control character.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return !name.empty() && name.size() <= 64 && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos && name != ".";
}

std::optional<std::string> VirtualPortsDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  // Only an absolute path is a runtime directory, the rule the console's port list follows.
  if (runtime && runtime[0] == '/') {
    base = std::string(runtime) + "/zavix";
  } else {
    base = "/tmp/zavix-" + std::to_string(getuid());
  }
  if (!MakeOwnedDirectory(base)) return std::nullopt;
  const std::string ports = base + "/ports";
  if (!MakeOwnedDirectory(ports)) return std::nullopt;
  return ports;
}

}  // namespace sim
