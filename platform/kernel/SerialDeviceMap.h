// The serial device map: the ports of the system (sysfs tty devices with hardware behind them,
// and the virtual ports of the per-user ports directory), read through the registry functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/DevicePath.h"

namespace platform {

// Points the device map (and the opening of virtual ports) at another sysfs tty class folder
// and another ports directory, so tests can build fake trees. An empty text restores the
// system's own: /sys/class/tty, and VirtualPortsDirectory(false).
void SetSerialDeviceMapRoots(std::string sysfsClassTty, std::string portsDir);

// The sysfs tty class folder the system uses now: the test override, or /sys/class/tty.
std::string CurrentSysfsClassTty();

struct SerialDeviceEntry {
  std::string ValueName;  // "\Device\ttyUSB0", "\Device\zavix\SIM1"
  std::string PortName;   // the value's data: "ttyUSB0", "SIM1"
};

// The ports present now, hardware first, each group in name order. No port is opened.
std::vector<SerialDeviceEntry> ListSerialDevices();

// The device of a name the map lists, by the same rules as the list, without opening anything.
// A hardware port: its /dev node, which must be the character device sysfs gives the port.
std::optional<PortDevice> HardwarePortDevice(std::string_view name);
// A virtual port: the terminal its link points to. A link whose name /dev also holds (tty,
// ptmx, ttyS0) or that names a hardware port is none, as the port would be another device.
std::optional<PortDevice> VirtualPortDevice(std::string_view name);

// Whether the list has a port of that very name, told from that name's own sysfs entry or link
// (a few lookups) rather than from the whole list (one or two for each tty of the system).
bool IsListedPort(std::string_view name);

// The map's own name for a port named as users name it elsewhere: a path of its device
// ("/dev/ttyUSB0", a /dev/serial/by-id link, "/dev/ttyS0"), or for a virtual port the terminal
// its link points at ("/dev/pts/7", or "pts/7" under /dev). Empty when no listed port is that
// device. Nothing is opened.
std::string ListedPortNameOf(std::string_view typed);

}  // namespace platform
