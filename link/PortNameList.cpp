// PortNameList and its reading of "hardware\devicemap\serialcomm".
#include "link/PortNameList.h"

#include <algorithm>
#include <cstring>

#include "platform/WinBase.h"
#include "platform/kernel/SerialDeviceMap.h"

int ComparePortNames(const char* a, const char* b) {
  std::size_t lengthA = std::strlen(a);
  std::size_t lengthB = std::strlen(b);
  // The lengths of port names lie far inside the int range.
  if (lengthA != lengthB) return static_cast<int>(lengthA) - static_cast<int>(lengthB);
  return std::memcmp(a, b, lengthA);  // memcmp compares as unsigned bytes
}

PortNameList::PortNameList() {
  Names.reserve(InitialRoom);
  ReadPortNames();
}

void PortNameList::Done() {
  Names.clear();
  Names.shrink_to_fit();
}

void PortNameList::Free() {
  Done();
  delete this;
}

int PortNameList::Compare(const char* a, const char* b) const {
  return ComparePortNames(a, b);
}

const char* PortNameList::At(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return Names[static_cast<std::size_t>(index)].c_str();
}

bool PortNameList::Search(const char* name, int& index) const {
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = Compare(Names[static_cast<std::size_t>(middle)].c_str(), name);
    if (order == 0) {
      index = middle;
      return true;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  index = low;
  return false;
}

bool PortNameList::Insert(const char* name) {
  if (name == nullptr || name[0] == 0) return false;
  int index = 0;
  if (Search(name, index)) return false;
  if (Names.size() == Names.capacity()) Names.reserve(Names.capacity() + GrowBy);
  Names.insert(Names.begin() + index, std::string(name));
  return true;
}

namespace {

// The largest name and data buffers tried before a value is given up on.
constexpr DWORD LargestBuffer = 4096;

// Reads value index with buffers that fit: begins with 64 characters of value name and 8 bytes
// of data and grows them while the map answers ERROR_MORE_DATA, so a long port name (ttyUSB10,
// a virtual port) is listed whole, never cut. False for a value that cannot be read.
bool ReadPortValue(HKEY key, DWORD index, std::string& port) {
  std::vector<char> name(64);
  std::vector<BYTE> data(8);
  for (;;) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    LONG result =
        RegEnumValueA(key, index, name.data(), &nameSize, nullptr, nullptr, data.data(), &dataSize);
    if (result == static_cast<LONG>(ERROR_SUCCESS)) {
      dataSize = std::min<DWORD>(dataSize, static_cast<DWORD>(data.size()));
      // The data is text up to its first zero byte, or all of it when it has none.
      const char* text = reinterpret_cast<const char*>(data.data());
      port.assign(text, strnlen(text, dataSize));
      return true;
    }
    if (result != static_cast<LONG>(ERROR_MORE_DATA)) return false;
    if (name.size() >= LargestBuffer && data.size() >= LargestBuffer) return false;
    // The data size needed is reported; the name's is not, so its buffer doubles.
    std::size_t wanted = std::max<std::size_t>(dataSize + 1, data.size() * 2);
    data.resize(std::min<std::size_t>(wanted, LargestBuffer));
    name.resize(std::min<std::size_t>(name.size() * 2, LargestBuffer));
  }
}

}  // namespace

void PortNameList::ReadPortNames() {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm", &key) !=
      static_cast<LONG>(ERROR_SUCCESS)) {
    return;
  }
  DWORD values = 0;
  // Without a count there is nothing to walk: list nothing rather than loop on garbage.
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                       nullptr, nullptr, nullptr) == static_cast<LONG>(ERROR_SUCCESS)) {
    for (DWORD i = 0; i < values; ++i) {
      std::string port;
      // An unreadable value or one with empty data is skipped.
      if (ReadPortValue(key, i, port) && !port.empty()) Insert(port.c_str());
    }
  }
  RegCloseKey(key);
}

std::vector<std::string> ListedPortNames(const std::vector<std::string>& typed) {
  std::vector<std::string> names;
  for (const std::string& name : typed) {
    // A name the list has is its own; another is tried as a path of a listed port's device.
    names.push_back(platform::IsListedPort(name) ? name : platform::ListedPortNameOf(name));
  }
  return names;
}

std::string ListedPortName(const std::string& typed) {
  return ListedPortNames({typed}).front();
}
