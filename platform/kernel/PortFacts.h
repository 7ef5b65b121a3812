// What the system knows about a serial port without opening it: the device behind its name, the
// USB adapter sysfs describes, who may open the device node, and which other process holds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/kernel/UucpLock.h"

namespace platform {

struct PortProcess {
  int Pid = 0;
  std::string Program;  // the process's command name, empty when it cannot be read
};

struct PortFacts {
  // The name leads to a terminal device (Device holds its real path, "/dev/ttyUSB0").
  bool Exists = false;
  // A link of the per-user ports folder rather than a name under /dev.
  bool Virtual = false;
  std::string Device;
  // For a virtual port, which link of the ports folder it is (inode and change time): a link
  // made again by a program that came back differs from a stale one whose terminal number was
  // given to another terminal since.
  unsigned long long LinkIdentity = 0;

  // A USB adapter, as sysfs describes it (the facts /dev/serial/by-id names are made of);
  // empty texts where the device has no USB parent or sysfs does not say.
  bool Usb = false;
  std::string VendorId;   // "0403"
  std::string ProductId;  // "6001"
  std::string Manufacturer;
  std::string Product;
  std::string SerialNumber;
  std::string Interface;   // "00"
  std::string PortNumber;  // "0": the port of a multi-port adapter's interface, where told
  std::string Driver;      // "ftdi_sio"

  // The device node: its owner ("root") and group ("dialout"), its permission bits (0660), and
  // whether this process may open it for reading and writing. GroupListed: the user is a member in
  // the group database (when the process lacks the group all the same, a new login brings it).
  std::string Owner;
  std::string Group;
  unsigned Mode = 0;
  bool MayOpen = false;
  bool GroupListed = false;
  bool GroupActive = false;

  // Other processes that hold the device open or own a live UUCP lock file for it. The process
  // at the far end of a pseudo-terminal (the one holding its master) is the line's peer, not a
  // holder; it is named in Peer.
  std::vector<PortProcess> Holders;
  PortProcess Peer;
};

// Facts about the port of that name, as CreateFileA would resolve it. lookForHolders scans the
// open files of every readable process (tens of microseconds a process), or uses the pass of the
// HolderScanScope that is open.
PortFacts DescribePort(std::string_view name, bool lookForHolders);

// Other processes that hold the terminal device at devicePath (its real path), or that own a
// live lock file for it; the calling process is never among them.
std::vector<PortProcess> FindPortHolders(const std::string& devicePath);

// While one lives, the holder lookups of this thread (DescribePort, FindPortHolders, and so
// CreateFileA) share one pass over /proc, taken at the first of them: a connect that describes
// the port and then opens it, or a listing of every port, looks at every process once.
// Reach::EveryThread shares one pass among threads instead: each thread takes it for its first
// look (or its first scope of its own), so the connects of a command that opens several ports at
// once look at every process once in all; a thread's later looks, a reconnect, take new passes.
class HolderScanScope {
 public:
  enum class Reach { ThisThread, EveryThread };
  explicit HolderScanScope(Reach reach = Reach::ThisThread);
  ~HolderScanScope();
  HolderScanScope(const HolderScanScope&) = delete;
  HolderScanScope& operator=(const HolderScanScope&) = delete;

  // Begins the pass of a Reach::EveryThread scope now, on a thread of its own, rather than at the
  // first look, so that the look at /proc goes on while a command is read and its ports named;
  // the first look waits for it. Only for a scope whose first look follows soon: a pass is as old
  // as its taking. Nothing for a scope of this thread alone, or one whose pass is taken.
  void TakePassAhead();

 private:
  bool EveryThread;
};

// The Windows error a failed open(2) of a serial device stands for: ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION (the device is busy) or ERROR_GEN_FAILURE.
DWORD ErrorOfOpenErrno(int error);

}  // namespace platform
