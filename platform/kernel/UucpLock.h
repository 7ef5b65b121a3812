// UUCP lock files, the convention serial programs respect: LCK..<device name> in the lock
// folder, holding the pid of the process that has the port. Read without trusting the folder's
// contents (everyone may write there), taken while a port is open, removed on close and at exit.
#pragma once

#include <string>

namespace platform {

// The lock folder: the SetLockDirectory override, else $ZAVIX_LOCK_DIR (an absolute path), else
// /run/lock.
std::string LockDirectory();
// Points the lock folder elsewhere for this process (tests); an empty text restores it.
void SetLockDirectory(std::string directory);

// The lock file of the terminal device at devicePath: LCK..ttyUSB0, LCK..3 for /dev/pts/3.
std::string LockFilePath(const std::string& devicePath);

// The pid a lock file names, or 0: only a regular file is read (no link followed, no open that
// could block), and only its first bytes; ten ASCII digits (the usual form) or, from old
// programs, a binary int of four bytes.
int LockFilePid(const std::string& path);

// A lock file's pid that stands for another live process: not 0, not a lock this process holds.
bool IsLiveLockHolder(int pid);

enum class LockOutcome {
  Taken,        // the lock file is ours now
  HeldByOther,  // another live process holds it (holder says which)
  NotTaken,     // the folder cannot be written: the port opens without a lock file
};

// Takes the lock of devicePath for this process. A stale lock (of a dead process, one without a
// pid, or an entry that is no regular file) is taken over.
LockOutcome TakeLock(const std::string& devicePath, std::string& lockPath, int& holder);
// Removes a lock that TakeLock gave, when it still names this process.
void ReleaseLock(const std::string& lockPath);

}  // namespace platform
