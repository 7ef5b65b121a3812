// The registry key "hardware\devicemap\serialcomm" over sysfs and the virtual ports directory.
// An open key holds a snapshot of the ports, so an enumeration sees one consistent list.
#include "platform/kernel/SerialDeviceMap.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unordered_set>

#include "platform/WinBase.h"
#include "platform/kernel/DevicePath.h"
#include "platform/kernel/VirtualPorts.h"

namespace platform {
namespace {

constexpr const char* SystemSysfsClassTty = "/sys/class/tty";
constexpr const char* SerialCommKey = "hardware\\devicemap\\serialcomm";

std::mutex rootsLock;
std::string sysfsOverride;
std::string portsOverride;

std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A legacy ttyS port that no UART answers has the type 0 (unknown). sysfs tells it without
// the port being opened.
bool IsPhantomLegacyPort(const std::string& entry, const std::string& name) {
  if (name.rfind("ttyS", 0) != 0) return false;
  std::ifstream type(entry + "/type");
  int value = -1;
  return static_cast<bool>(type >> value) && value == 0;
}

// A tty class entry with hardware behind it (consoles, virtual terminals and pseudo-terminals
// have none) that is not a phantom legacy port.
bool IsHardwarePort(const std::string& root, const std::string& entryName) {
  std::string entry = root + "/" + entryName;
  return Exists(entry + "/device") && !IsPhantomLegacyPort(entry, entryName);
}

// sysfs spells a '/' of the device name as '!'.
std::string SysfsName(std::string_view port) {
  std::string name(port);
  std::replace(name.begin(), name.end(), '/', '!');
  return name;
}

// The device number sysfs gives a tty class entry ("major:minor" in its dev file).
std::optional<dev_t> SysfsDeviceNumber(const std::string& entry) {
  std::ifstream file(entry + "/dev");
  unsigned major = 0;
  unsigned minor = 0;
  char colon = 0;
  if (!(file >> major >> colon >> minor) || colon != ':') return std::nullopt;
  return makedev(major, minor);
}

void AddHardwarePorts(std::vector<SerialDeviceEntry>& list) {
  std::string root = CurrentSysfsClassTty();
  for (const std::string& name : DirectoryNames(root)) {
    if (!IsHardwarePort(root, name)) continue;
    std::string port = name;
    std::replace(port.begin(), port.end(), '!', '/');
    if (!IsSafePortName(port)) continue;
    list.push_back({"\\Device\\" + port, port});
  }
}

// Told without opening the device: a pseudo-terminal slave (majors 136 to 143), or a character
// device that sysfs files under the tty class.
bool IsTerminalDevice(dev_t device) {
  if (PseudoTerminalIndex(device) >= 0) return true;
  std::string subsystem = "/sys/dev/char/" + std::to_string(::major(device)) + ":" +
                          std::to_string(::minor(device)) + "/subsystem";
  char target[PATH_MAX];
  ssize_t n = readlink(subsystem.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  std::string_view text(target, static_cast<std::size_t>(n));
  return text.size() >= 4 && text.substr(text.size() - 4) == "/tty";
}

// The terminal that the link name of the ports directory ports points to.
std::optional<PortDevice> VirtualPortIn(const std::string& ports, std::string_view name) {
  if (ports.empty() || name.find('/') != std::string_view::npos || !IsSafePortName(name)) {
    return std::nullopt;
  }
  // /dev/NAME would be another device: the console once opened its own terminal that way.
  std::string clash = "/dev/" + std::string(name);
  struct stat st {};
  if (lstat(clash.c_str(), &st) == 0 || errno != ENOENT) return std::nullopt;
  if (IsHardwarePort(CurrentSysfsClassTty(), SysfsName(name))) return std::nullopt;
  std::string link = ports + "/" + std::string(name);
  if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  // A stale link (its terminal gone) or a link to anything but a terminal is no port.
  if (stat(link.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || !IsTerminalDevice(st.st_rdev)) {
    return std::nullopt;
  }
  // A pseudo-terminal's own node is /dev/pts/N, which one look confirms (the same node, not only
  // the same device number: another devpts mount numbers its terminals alike); another
  // terminal's is where the link leads, every link on the way followed.
  if (const long index = PseudoTerminalIndex(st.st_rdev); index >= 0) {
    std::string node = "/dev/pts/" + std::to_string(index);
    struct stat own {};
    if (stat(node.c_str(), &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino) {
      return PortDevice{std::move(node), st.st_rdev};
    }
  }
  char real[PATH_MAX];
  if (realpath(link.c_str(), real) == nullptr) return std::nullopt;
  return PortDevice{real, st.st_rdev};
}

void AddVirtualPorts(std::vector<SerialDeviceEntry>& list) {
  std::string ports = CurrentPortsDirectory();
  if (ports.empty()) return;
  for (const std::string& name : DirectoryNames(ports)) {
    if (VirtualPortIn(ports, name)) list.push_back({"\\Device\\zavix\\" + name, name});
  }
}

struct DeviceMapKey {
  std::vector<SerialDeviceEntry> Values;
};

std::mutex keysLock;
std::unordered_set<DeviceMapKey*>& OpenKeys() {
  static std::unordered_set<DeviceMapKey*> keys;
  return keys;
}

DeviceMapKey* FindKey(HKEY key) {
  std::lock_guard<std::mutex> guard(keysLock);
  auto* found = reinterpret_cast<DeviceMapKey*>(key);
  return OpenKeys().count(found) != 0 ? found : nullptr;
}

// Registry key names compare without regard to case.
bool SameKeyName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

void SetSerialDeviceMapRoots(std::string sysfsClassTty, std::string portsDir) {
  std::lock_guard<std::mutex> guard(rootsLock);
  sysfsOverride = std::move(sysfsClassTty);
  portsOverride = std::move(portsDir);
}

std::string CurrentSysfsClassTty() {
  std::lock_guard<std::mutex> guard(rootsLock);
  return sysfsOverride.empty() ? std::string(SystemSysfsClassTty) : sysfsOverride;
}

std::string CurrentPortsDirectory() {
  {
    std::lock_guard<std::mutex> guard(rootsLock);
    if (!portsOverride.empty()) return portsOverride;
  }
  return VirtualPortsDirectory(false);
}

std::vector<SerialDeviceEntry> ListSerialDevices() {
  std::vector<SerialDeviceEntry> list;
  AddHardwarePorts(list);
  AddVirtualPorts(list);
  return list;
}

std::optional<PortDevice> HardwarePortDevice(std::string_view name) {
  std::string root = CurrentSysfsClassTty();
  std::string entryName = SysfsName(name);
  if (!IsHardwarePort(root, entryName)) return std::nullopt;
  std::optional<dev_t> number = SysfsDeviceNumber(root + "/" + entryName);
  std::string node = "/dev/" + std::string(name);
  struct stat st {};
  if (!number || stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != *number) {
    return std::nullopt;
  }
  return PortDevice{node, st.st_rdev};
}

std::optional<PortDevice> VirtualPortDevice(std::string_view name) {
  return VirtualPortIn(CurrentPortsDirectory(), name);
}

bool IsListedPort(std::string_view name) {
  // A listed hardware port's name is its sysfs entry with each '!' read as '/'.
  if (!IsSafePortName(name) || name.find('!') != std::string_view::npos) return false;
  return IsHardwarePort(CurrentSysfsClassTty(), SysfsName(name)) || VirtualPortDevice(name);
}

std::string ListedPortNameOf(std::string_view typed) {
  std::string path(typed);
  if (path.empty()) return {};
  if (path.front() != '/') {
    if (!IsSafePortName(path)) return {};
    path = "/dev/" + path;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  // Hardware ports first, as the list has them: a device is one port, whichever link leads to it.
  for (const SerialDeviceEntry& entry : ListSerialDevices()) {
    std::optional<PortDevice> device = HardwarePortDevice(entry.PortName);
    if (!device) device = VirtualPortDevice(entry.PortName);
    if (device && device->Number == st.st_rdev) return entry.PortName;
  }
  return {};
}

}  // namespace platform

using platform::DeviceMapKey;

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  if (key != HKEY_LOCAL_MACHINE || subKey == nullptr ||
      !platform::SameKeyName(subKey, platform::SerialCommKey)) {
    return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  }
  auto* open = new DeviceMapKey{platform::ListSerialDevices()};
  {
    std::lock_guard<std::mutex> guard(platform::keysLock);
    platform::OpenKeys().insert(open);
  }
  *result = reinterpret_cast<HKEY>(open);
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classNameLength, LPDWORD /*reserved*/,
                      LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                      LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorLength, PFILETIME lastWriteTime) {
  DeviceMapKey* open = platform::FindKey(key);
  if (open == nullptr) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  DWORD longestName = 0;
  DWORD longestData = 0;
  for (const platform::SerialDeviceEntry& e : open->Values) {
    longestName = std::max(longestName, static_cast<DWORD>(e.ValueName.size()));
    longestData = std::max(longestData, static_cast<DWORD>(e.PortName.size() + 1));
  }
  if (className != nullptr && classNameLength != nullptr && *classNameLength > 0) className[0] = 0;
  if (classNameLength != nullptr) *classNameLength = 0;
  if (subKeys != nullptr) *subKeys = 0;
  if (maxSubKeyLength != nullptr) *maxSubKeyLength = 0;
  if (maxClassLength != nullptr) *maxClassLength = 0;
  if (values != nullptr) *values = static_cast<DWORD>(open->Values.size());
  if (maxValueNameLength != nullptr) *maxValueNameLength = longestName;
  if (maxValueLength != nullptr) *maxValueLength = longestData;
  if (securityDescriptorLength != nullptr) *securityDescriptorLength = 0;
  if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{};
  return static_cast<LONG>(ERROR_SUCCESS);
}

// The name buffer's size counts its terminator; so does the data size (REG_SZ). When either
// buffer is short, nothing is written, the data size needed is reported and ERROR_MORE_DATA
// answered.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength,
                   LPDWORD /*reserved*/, LPDWORD type, LPBYTE data, LPDWORD dataLength) {
  DeviceMapKey* open = platform::FindKey(key);
  if (open == nullptr) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  if (valueName == nullptr || valueNameLength == nullptr ||
      (data != nullptr && dataLength == nullptr)) {
    return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  }
  if (index >= open->Values.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
  const platform::SerialDeviceEntry& e = open->Values[index];
  DWORD nameSize = static_cast<DWORD>(e.ValueName.size());
  DWORD dataSize = static_cast<DWORD>(e.PortName.size() + 1);
  bool nameShort = *valueNameLength <= nameSize;
  bool dataShort = data != nullptr && *dataLength < dataSize;
  if (nameShort || dataShort) {
    if (dataLength != nullptr) *dataLength = dataSize;
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  std::memcpy(valueName, e.ValueName.c_str(), nameSize + 1);
  *valueNameLength = nameSize;
  if (type != nullptr) *type = REG_SZ;
  if (data != nullptr) std::memcpy(data, e.PortName.c_str(), dataSize);
  if (dataLength != nullptr) *dataLength = dataSize;
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return static_cast<LONG>(ERROR_SUCCESS);
  DeviceMapKey* open = nullptr;
  {
    std::lock_guard<std::mutex> guard(platform::keysLock);
    auto* candidate = reinterpret_cast<DeviceMapKey*>(key);
    if (platform::OpenKeys().erase(candidate) != 0) open = candidate;
  }
  if (open == nullptr) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  delete open;
  return static_cast<LONG>(ERROR_SUCCESS);
}
