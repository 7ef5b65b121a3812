// The record behind a serial port handle, and the table that tells live handles from stale ones.
#pragma once

#include <termios.h>

#include <string>

#include "platform/WinBase.h"

namespace platform {

struct CommFile {
  int Fd = -1;
  termios Original{};  // as found at open; put back by CloseHandle
  COMMTIMEOUTS Timeouts{};
  // Settings a terminal does not keep (or a pseudo-terminal cannot): the last port state
  // applied, reported back by GetCommState where termios has nothing to say.
  DCB Shadow{};
  std::string LockPath;  // the UUCP lock file taken at open, empty when none could be
};

// Registers a new record and answers its handle.
HANDLE RegisterCommFile(CommFile* file);
// The record of a live handle, or null (with ERROR_INVALID_HANDLE set).
CommFile* FindCommFile(HANDLE handle);
// Removes the handle from the table and answers its record (null when it was not live).
CommFile* UnregisterCommFile(HANDLE handle);

}  // namespace platform
