// The last port, one entry of the settings file.
#include "console/LastPort.h"

#include <algorithm>

#include "platform/WinBase.h"

namespace {

constexpr const char* Section = "Port";
constexpr const char* Key = "Last";
// Port names are short; an entry longer than this is no name the list could hold.
constexpr DWORD LongestName = 255;

bool IsPortName(const std::string& name) {
  if (name.empty() || name.size() > LongestName || name.front() == ' ' || name.back() == ' ')
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F && c != '/';
  });
}

}  // namespace

std::string RememberedPort() {
  // One byte more than a name may have, so a longer entry shows as too long, not as cut.
  char buffer[LongestName + 2] = {};
  GetPrivateProfileStringA(Section, Key, "", buffer, sizeof buffer, ConsoleSettingsFile);
  const std::string name = buffer;
  return IsPortName(name) ? name : std::string();
}

bool RememberPort(const std::string& port) {
  if (!IsPortName(port)) return false;
  if (RememberedPort() == port) return true;  // nothing to write
  return WritePrivateProfileStringA(Section, Key, port.c_str(), ConsoleSettingsFile) != FALSE;
}
