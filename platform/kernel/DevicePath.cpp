// Port names to device files: only the ports the device map lists, and no name that could reach
// outside the device folders.
#include "platform/kernel/DevicePath.h"

#include <sys/sysmacros.h>

#include <climits>

#include "platform/WinBase.h"
#include "platform/kernel/SerialDeviceMap.h"

namespace platform {
namespace {

constexpr std::string_view DevicePrefix = "\\\\.\\";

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

long PseudoTerminalIndex(dev_t device) {
  const unsigned major = ::major(device);
  if (major < 136 || major > 143) return -1;
  return static_cast<long>((major - 136) * 256 + ::minor(device));
}

std::string PortNameOfDevicePath(const char* path) {
  if (path == nullptr) return {};
  std::string_view text(path);
  if (text.size() <= DevicePrefix.size() || text.substr(0, DevicePrefix.size()) != DevicePrefix) {
    return {};
  }
  return std::string(text.substr(DevicePrefix.size()));
}

std::optional<PortDevice> ResolvePortDevice(std::string_view name, DWORD& error) {
  if (!IsSafePortName(name)) {
    error = ERROR_INVALID_NAME;
    return std::nullopt;
  }
  // The two kinds never share a name: a link named like a /dev entry is no virtual port.
  std::optional<PortDevice> device = HardwarePortDevice(name);
  if (!device) device = VirtualPortDevice(name);
  if (!device) error = ERROR_FILE_NOT_FOUND;
  return device;
}

}  // namespace platform
