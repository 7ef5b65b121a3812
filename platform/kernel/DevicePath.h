// From a "\\.\NAME" device path to the terminal device it names: a serial port the device map
// lists under NAME, and nothing else.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace platform {

// True when name stays inside a device folder: not empty, not absolute, no empty, "." or ".."
// component, no backslash or control character. Sub-folder names such as "pts/12" are fine.
bool IsSafePortName(std::string_view name);

// The number N of a pseudo-terminal slave, /dev/pts/N (device majors 136 to 143); -1 for any
// other device.
long PseudoTerminalIndex(dev_t device);

// The port name in a "\\.\NAME" path, or an empty text when the path has another form.
std::string PortNameOfDevicePath(const char* path);

// The terminal device a port name opens, and its device number (checked again on the open
// handle, so a node swapped in between is not used).
struct PortDevice {
  std::string Path;
  dev_t Number = 0;
};

// The device of a port name, only as the device map lists it: a hardware port (its /dev node,
// which must be the device sysfs names) or a virtual port (the terminal its link points to).
// Any other name, a /dev entry the map does not list among them, opens nothing; on failure
// error holds the Windows error code.
std::optional<PortDevice> ResolvePortDevice(std::string_view name, DWORD& error);

// The ports directory the system uses now: the test override, or VirtualPortsDirectory.
std::string CurrentPortsDirectory();

}  // namespace platform
