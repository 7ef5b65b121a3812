// From a "\\.\NAME" device path to the terminal device it names: /dev/NAME, or else the
// virtual port NAME of the per-user ports directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace platform {

// True when name stays inside a device folder: not empty, not absolute, no empty, "." or ".."
// component, no backslash or control character. Sub-folder names such as "pts/12" are fine.
bool IsSafePortName(std::string_view name);

// The port name in a "\\.\NAME" path, or an empty text when the path has another form.
std::string PortNameOfDevicePath(const char* path);

// The real path of the terminal device that a port name opens: /dev/NAME when it exists,
// else the target of the virtual port link NAME. Only character devices under /dev/ are
// answered. On failure an empty text, and error holds the Windows error code.
std::string ResolvePortDevice(std::string_view name, DWORD& error);

// The ports directory the system uses now: the test override, or VirtualPortsDirectory.
std::string CurrentPortsDirectory();

}  // namespace platform
