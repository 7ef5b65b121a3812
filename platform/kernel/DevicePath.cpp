// Port names to device files, refusing anything that could reach outside the device folders.
#include "platform/kernel/DevicePath.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/WinBase.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/kernel/VirtualPorts.h"

namespace platform {
namespace {

constexpr std::string_view DevicePrefix = "\\\\.\\";

DWORD ErrorOfErrno(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

// The real path of link, when it is a character device inside /dev/.
std::string RealCharacterDevice(const std::string& link, DWORD& error) {
  char buffer[PATH_MAX];
  if (realpath(link.c_str(), buffer) == nullptr) {
    error = ErrorOfErrno(errno);
    return {};
  }
  std::string real(buffer);
  struct stat st {};
  if (real.rfind("/dev/", 0) != 0 || stat(real.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
    error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  return real;
}

}  // namespace

bool IsSafePortName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.size() > NAME_MAX) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

std::string PortNameOfDevicePath(const char* path) {
  if (path == nullptr) return {};
  std::string_view text(path);
  if (text.size() <= DevicePrefix.size() || text.substr(0, DevicePrefix.size()) != DevicePrefix) {
    return {};
  }
  return std::string(text.substr(DevicePrefix.size()));
}

std::string ResolvePortDevice(std::string_view name, DWORD& error) {
  if (!IsSafePortName(name)) {
    error = ERROR_INVALID_NAME;
    return {};
  }
  std::string device = "/dev/" + std::string(name);
  struct stat st {};
  if (lstat(device.c_str(), &st) == 0) return RealCharacterDevice(device, error);
  if (errno != ENOENT || name.find('/') != std::string_view::npos) {
    error = ErrorOfErrno(errno);
    return {};
  }
  // Virtual ports are the links of one flat directory.
  std::string ports = CurrentPortsDirectory();
  if (ports.empty()) {
    error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  std::string link = ports + "/" + std::string(name);
  if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  return RealCharacterDevice(link, error);
}

}  // namespace platform
