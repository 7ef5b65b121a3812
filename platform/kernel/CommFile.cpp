// Opening and closing serial ports over termios, their time-out records, queue set-up and purging.
#include "platform/kernel/CommFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/kernel/DevicePath.h"
#include "platform/kernel/PortFacts.h"
#include "platform/kernel/UucpLock.h"

namespace platform {
namespace {

// Handles are numbers that are never given out twice, so a handle kept after its CloseHandle
// stays invalid even when a later port's record reuses the memory.
std::mutex tableLock;
std::uintptr_t nextHandle = 0x1000;
std::unordered_map<HANDLE, CommFile*>& LiveFiles() {
  static std::unordered_map<HANDLE, CommFile*> files;
  return files;
}

// A fresh handle is a plain byte pipe, as a serial driver is: no echo, no line editing, no
// character translation, no software flow control (which would swallow bytes 0x11 and 0x13).
// Speed, frame format and hardware flow control stay as found until SetCommState, so that
// GetCommState reports the port's own settings.
void MakeBytePipe(int fd, const termios& found) {
  termios t = found;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL |
                 IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

int OpenFlags(DWORD access) {
  bool read = (access & GENERIC_READ) != 0;
  bool write = (access & GENERIC_WRITE) != 0;
  int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  return mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
}

}  // namespace

HANDLE RegisterCommFile(CommFile* file) {
  std::lock_guard<std::mutex> guard(tableLock);
  HANDLE handle = reinterpret_cast<HANDLE>(nextHandle);
  nextHandle += 4;
  LiveFiles()[handle] = file;
  return handle;
}

CommFile* FindCommFile(HANDLE handle) {
  std::lock_guard<std::mutex> guard(tableLock);
  auto found = LiveFiles().find(handle);
  if (found == LiveFiles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second;
}

CommFile* UnregisterCommFile(HANDLE handle) {
  std::lock_guard<std::mutex> guard(tableLock);
  auto found = LiveFiles().find(handle);
  if (found == LiveFiles().end()) return nullptr;
  CommFile* file = found->second;
  LiveFiles().erase(found);
  return file;
}

}  // namespace platform

using platform::CommFile;
using platform::FindCommFile;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  // Devices exist or they do not; a port is never shared, whatever the share mode asks.
  if (creationDisposition != OPEN_EXISTING ||
      (desiredAccess & (GENERIC_READ | GENERIC_WRITE)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string name = platform::PortNameOfDevicePath(fileName);
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Only a port the device map lists is opened: opening some other device can act on it (a
  // watchdog arms itself when opened), or reach the program's own terminal.
  DWORD error = ERROR_SUCCESS;
  std::optional<platform::PortDevice> device = platform::ResolvePortDevice(name, error);
  if (!device) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // Another program that opened the device without a lock would steal the converter's bytes and
  // have its own stolen: a port someone else holds is busy.
  if (!platform::FindPortHolders(device->Path).empty()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  int fd = open(device->Path.c_str(), platform::OpenFlags(desiredAccess));
  if (fd < 0) {
    SetLastError(platform::ErrorOfOpenErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat opened {};
  termios found{};
  if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != device->Number ||
      tcgetattr(fd, &found) != 0) {  // another device than the one listed, or no terminal
    close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // flock holds between programs that take it, root among them; TIOCEXCL makes every other
  // open of the device fail with EBUSY, except root's, which it does not stop.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  ioctl(fd, TIOCEXCL);
  // The UUCP lock file is what other serial programs look for before they open a port. A
  // lock folder this user may not write leaves the port without one, as such programs do.
  std::string lockPath;
  int lockHolder = 0;
  if (platform::TakeLock(device->Path, lockPath, lockHolder) == platform::LockOutcome::HeldByOther) {
    ioctl(fd, TIOCNXCL);
    close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  platform::MakeBytePipe(fd, found);
  // A fresh handle starts with empty queues: what arrived before the open is not a reply.
  tcflush(fd, TCIOFLUSH);

  auto* file = new CommFile;
  file->Fd = fd;
  file->Original = found;
  file->LockPath = lockPath;
  file->Shadow.fDtrControl = DTR_CONTROL_ENABLE;
  file->Shadow.fRtsControl = RTS_CONTROL_ENABLE;
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterCommFile(file);
}

BOOL CloseHandle(HANDLE handle) {
  CommFile* file = platform::UnregisterCommFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // TCSANOW: closing never waits for the line to drain.
  tcsetattr(file->Fd, TCSANOW, &file->Original);
  ioctl(file->Fd, TIOCNXCL);
  close(file->Fd);
  platform::ReleaseLock(file->LockPath);
  delete file;
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts) {
  CommFile* file = FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if (timeouts == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *timeouts = file->Timeouts;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts) {
  CommFile* file = FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if (timeouts == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  file->Timeouts = *timeouts;
  return TRUE;
}

// The kernel's terminal queues have fixed sizes; the call only checks the handle.
BOOL SetupComm(HANDLE handle, DWORD /*inQueue*/, DWORD /*outQueue*/) {
  return FindCommFile(handle) != nullptr ? TRUE : FALSE;
}

BOOL PurgeComm(HANDLE handle, DWORD flags) {
  CommFile* file = FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if ((flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Transfers are synchronous, so there is never one pending to abort.
  bool rx = (flags & PURGE_RXCLEAR) != 0;
  bool tx = (flags & PURGE_TXCLEAR) != 0;
  if (rx || tx) {
    int queue = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    if (tcflush(file->Fd, queue) != 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
  }
  return TRUE;
}
