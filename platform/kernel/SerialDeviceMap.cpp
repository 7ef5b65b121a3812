// The registry key "hardware\devicemap\serialcomm" over sysfs and the virtual ports directory.
// An open key holds a snapshot of the ports, so an enumeration sees one consistent list.
#include "platform/kernel/SerialDeviceMap.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

void AddHardwarePorts(std::vector<SerialDeviceEntry>& list) {
  std::string root = CurrentSysfsClassTty();
  for (const std::string& name : DirectoryNames(root)) {
    std::string entry = root + "/" + name;
    // Consoles, virtual terminals and pseudo-terminals have no device behind them.
    if (!Exists(entry + "/device") || IsPhantomLegacyPort(entry, name)) continue;
    // sysfs spells a '/' of the device name as '!'.
    std::string port = name;
    std::replace(port.begin(), port.end(), '!', '/');
    if (!IsSafePortName(port)) continue;
    list.push_back({"\\Device\\" + port, port});
  }
}

// Told without opening the device: a pseudo-terminal slave (majors 136 to 143), or a character
// device that sysfs files under the tty class.
bool IsTerminalDevice(dev_t device) {
  unsigned major = ::major(device);
  if (major >= 136 && major <= 143) return true;
  std::string subsystem = "/sys/dev/char/" + std::to_string(major) + ":" +
                          std::to_string(::minor(device)) + "/subsystem";
  char target[PATH_MAX];
  ssize_t n = readlink(subsystem.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  std::string_view text(target, static_cast<std::size_t>(n));
  return text.size() >= 4 && text.substr(text.size() - 4) == "/tty";
}

void AddVirtualPorts(std::vector<SerialDeviceEntry>& list) {
  std::string ports = CurrentPortsDirectory();
  if (ports.empty()) return;
  for (const std::string& name : DirectoryNames(ports)) {
    std::string link = ports + "/" + name;
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    // A stale link (its terminal gone) or a link to anything but a terminal is no port.
    if (stat(link.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || !IsTerminalDevice(st.st_rdev) ||
        !IsSafePortName(name)) {
      continue;
    }
    list.push_back({"\\Device\\zavix\\" + name, name});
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
