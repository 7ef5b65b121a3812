// Port facts for the programs above the platform: what is behind a port name, whether this user
// may open it, who else holds it, and what a failed open means.
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "platform/kernel/PortFacts.h"

using PortFacts = platform::PortFacts;
using PortProcess = platform::PortProcess;
// Holder lookups within its life share one look at every process (see platform::HolderScanScope).
using HolderScanScope = platform::HolderScanScope;

// Why a port did not open, from the error the open left (GetLastError).
enum class OpenFailure {
  None,
  NoSuchDevice,      // the name leads to no device (unplugged, never there)
  PermissionDenied,  // the device node is closed to this user
  Busy,              // another program holds the port
  Other,
};

OpenFailure ClassifyOpenFailure(DWORD error);

// Facts about the port of that name ("ttyUSB0", "SIM1"); see platform::DescribePort.
PortFacts DescribePort(const char* name, bool lookForHolders = true);

// The name udev gives a USB adapter under /dev/serial/by-id
// ("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0"), or an empty text for a port that is no USB
// adapter.
std::string ByIdName(const PortFacts& facts);
