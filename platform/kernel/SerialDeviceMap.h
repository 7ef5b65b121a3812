// The serial device map: the ports of the system (sysfs tty devices with hardware behind them,
// and the virtual ports of the per-user ports directory), read through the registry functions.
#pragma once

#include <string>
#include <vector>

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

}  // namespace platform
