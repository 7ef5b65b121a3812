// UUCP lock files: read with care (the folder is open to every user, so a lock name may hold a
// FIFO, a link to /dev/zero or a huge file), made whole in one step, removed on close and at
// exit.
#include "platform/kernel/UucpLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace platform {
namespace {

constexpr const char* SystemLockDirectory = "/run/lock";
// A lock holds ten digits and a line end; a little more is read to see the pid whole.
constexpr std::size_t LockBytesRead = 32;

std::mutex lockDirectoryLock;
std::string lockDirectoryOverride;

// The lock files this process holds, removed at exit if a port is still open then.
std::mutex heldLock;
// Never destroyed: the exit handler that empties it may run after the static destructors.
std::set<std::string>& HeldLocks() {
  static auto* held = new std::set<std::string>;
  return *held;
}

bool HeldHere(const std::string& path) {
  std::lock_guard<std::mutex> guard(heldLock);
  return HeldLocks().count(path) != 0;
}

void MarkForSignals(const std::string& path, bool held);
int PidOfContent(const char* bytes, std::size_t n);

void ReleaseAllAtExit() {
  std::set<std::string> held;
  {
    std::lock_guard<std::mutex> guard(heldLock);
    held.swap(HeldLocks());
    for (const std::string& path : held) MarkForSignals(path, false);
  }
  for (const std::string& path : held) {
    if (LockFilePid(path) == static_cast<int>(getpid())) unlink(path.c_str());
  }
}

// The same paths for a signal handler, which may take no lock and allocate nothing: a slot is
// filled before it is marked used, and marked unused before it is emptied. The marks lie
// together, apart from the paths, so that looking at them touches one page, not sixteen.
constexpr int SignalSlots = 16;
std::atomic<bool> signalSlotUsed[SignalSlots];
char signalSlotPath[SignalSlots][PATH_MAX];

void MarkForSignals(const std::string& path, bool held) {
  for (int slot = 0; slot < SignalSlots; ++slot) {
    std::atomic<bool>& used = signalSlotUsed[slot];
    char* slotPath = signalSlotPath[slot];
    if (held && !used.load() && path.size() < PATH_MAX) {
      std::memcpy(slotPath, path.c_str(), path.size() + 1);
      used.store(true);
      return;
    }
    if (!held && used.load() && path == slotPath) {
      used.store(false);
      return;
    }
  }
}

// A program ended by SIGTERM, SIGHUP or SIGINT (a logout, a kill, Ctrl-C) that left the signal
// to its default removes its locks first, then ends by the signal as it would have.
extern "C" void ReleaseOnSignal(int signal) {
  for (int slot = 0; slot < SignalSlots; ++slot) {
    if (!signalSlotUsed[slot].load()) continue;
    const char* path = signalSlotPath[slot];
    // Only this process's own lock: another program may have taken the name since.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char bytes[LockBytesRead];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    close(fd);
    if (n > 0 && PidOfContent(bytes, static_cast<std::size_t>(n)) == static_cast<int>(getpid()))
      unlink(path);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void InstallSignalRelease() {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction release {};
    release.sa_handler = ReleaseOnSignal;
    sigemptyset(&release.sa_mask);
    sigaction(signal, &release, nullptr);
  }
}

void Hold(const std::string& path) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit(ReleaseAllAtExit);
    InstallSignalRelease();
  });
  std::lock_guard<std::mutex> guard(heldLock);
  HeldLocks().insert(path);
  MarkForSignals(path, true);
}

std::string LastComponent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid in the first bytes of a lock file.
int PidOfContent(const char* bytes, std::size_t n) {
  // Four bytes that are not all the characters of a short text ("123\n") are an old program's
  // binary pid, even where its first byte happens to be a digit.
  bool text = true;
  for (std::size_t i = 0; i < n && text; ++i)
    text = (bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ' ' || bytes[i] == '\t' ||
           bytes[i] == '\n';
  if (n == 4 && !text) {
    int pid = 0;
    std::memcpy(&pid, bytes, 4);
    return pid > 0 ? pid : 0;
  }
  std::size_t at = 0;
  while (at < n && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  if (at < n && bytes[at] >= '0' && bytes[at] <= '9') {
    long pid = 0;
    for (; at < n && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
      pid = pid * 10 + (bytes[at] - '0');
      if (pid > INT_MAX) return 0;
    }
    return static_cast<int>(pid);
  }
  return 0;
}

// A temporary file beside the lock, holding this process's pid, to be linked into place whole.
std::string WriteTemporary(const std::string& directory) {
  static std::atomic<unsigned> counter{0};
  char content[16];
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  const std::string temporary = directory + "/LTMP." + std::to_string(getpid()) + "." +
                                std::to_string(counter.fetch_add(1));
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      // One left by an earlier process of the same pid is no one's.
      if (errno == EEXIST && unlink(temporary.c_str()) == 0) continue;
      return {};
    }
    fchmod(fd, 0644);  // readable by every program that checks the lock, whatever the umask
    const std::size_t length = std::strlen(content);
    const bool written = write(fd, content, length) == static_cast<ssize_t>(length);
    if (close(fd) != 0 || !written) {
      unlink(temporary.c_str());
      return {};
    }
    return temporary;
  }
  return {};
}

}  // namespace

std::string LockDirectory() {
  {
    std::lock_guard<std::mutex> guard(lockDirectoryLock);
    if (!lockDirectoryOverride.empty()) return lockDirectoryOverride;
  }
  const char* chosen = std::getenv("ZAVIX_LOCK_DIR");
  if (chosen != nullptr && chosen[0] == '/') return chosen;
  return SystemLockDirectory;
}

void SetLockDirectory(std::string directory) {
  std::lock_guard<std::mutex> guard(lockDirectoryLock);
  lockDirectoryOverride = std::move(directory);
}

std::string LockFilePath(const std::string& devicePath) {
  return LockDirectory() + "/LCK.." + LastComponent(devicePath);
}

int LockFilePid(const std::string& path) {
  // Only a regular file is opened at all: opening a FIFO could wait for a writer, a device
  // could act on being opened. The check on the open descriptor catches a swap in between,
  // and O_NONBLOCK keeps even a swapped-in FIFO from blocking the open.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  char bytes[LockBytesRead];
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = read(fd, bytes, sizeof bytes);
  close(fd);
  return n > 0 ? PidOfContent(bytes, static_cast<std::size_t>(n)) : 0;
}

bool IsLiveLockHolder(int pid) {
  return pid > 0 && pid != static_cast<int>(getpid()) && (kill(pid, 0) == 0 || errno == EPERM);
}

LockOutcome TakeLock(const std::string& devicePath, std::string& lockPath, int& holder) {
  holder = 0;
  const std::string directory = LockDirectory();
  const std::string path = directory + "/LCK.." + LastComponent(devicePath);
  const std::string temporary = WriteTemporary(directory);
  if (temporary.empty()) return LockOutcome::NotTaken;  // the folder is closed to this user
  LockOutcome outcome = LockOutcome::NotTaken;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A hard link never replaces an entry, and the file it names is already whole: no reader
    // sees a lock without its pid.
    if (link(temporary.c_str(), path.c_str()) == 0) {
      Hold(path);
      lockPath = path;
      outcome = LockOutcome::Taken;
      break;
    }
    if (errno != EEXIST) break;
    const int pid = LockFilePid(path);
    if (IsLiveLockHolder(pid) || (pid == static_cast<int>(getpid()) && HeldHere(path))) {
      holder = pid;
      outcome = LockOutcome::HeldByOther;
      break;
    }
    // Stale: a dead process's lock, one that names no process, or an entry that is no lock
    // file at all. unlink never follows a link. One this user may not remove is left, and the
    // port opens without a lock file.
    if (unlink(path.c_str()) != 0 && errno != ENOENT &&
        !(errno == EISDIR && rmdir(path.c_str()) == 0)) {
      break;
    }
  }
  unlink(temporary.c_str());
  return outcome;
}

void ReleaseLock(const std::string& lockPath) {
  if (lockPath.empty()) return;
  {
    std::lock_guard<std::mutex> guard(heldLock);
    HeldLocks().erase(lockPath);
    MarkForSignals(lockPath, false);
  }
  // Another program may have taken the name over since (a lock wrongly judged stale): only
  // this process's lock goes.
  if (LockFilePid(lockPath) == static_cast<int>(getpid())) unlink(lockPath.c_str());
}

}  // namespace platform
