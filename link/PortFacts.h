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

// What lets this user open a device node the system refused, the one rule both front ends tell.
enum class AccessRemedy {
  None,       // the user may open it
  NewLogin,   // the user is listed in the node's group, which may read and write it, but this
              // login started before that
  JoinGroup,  // the node's group may read and write it: membership is the way
  // No group this user could join opens it: the node's owner, group or mode must change (for a
  // USB adapter, a udev rule). Who may read and write it now:
  OwnerOnly,  // its owner, a user other than root
  RootOnly,   // root alone
  // Its group may, and this login has that group: something beyond owner and mode refuses it.
  NotByMode,
  Unknown,  // the node could not be looked at
};

AccessRemedy RemedyFor(const PortFacts& facts);

// The node's permission bits as chmod writes them ("0600").
std::string ModeText(unsigned mode);

// Facts about the port of that name ("ttyUSB0", "SIM1"); see platform::DescribePort.
PortFacts DescribePort(const char* name, bool lookForHolders = true);

// The name udev gives a USB adapter under /dev/serial/by-id
// ("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0"), or an empty text for a port that is no USB
// adapter.
std::string ByIdName(const PortFacts& facts);
