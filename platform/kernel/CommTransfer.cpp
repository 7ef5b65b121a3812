// ReadFile and WriteFile on serial ports: COMMTIMEOUTS as deadlines on the monotonic clock.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/kernel/CommFile.h"

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

Clock::time_point After(Clock::time_point start, std::uint64_t milliseconds) {
  return start + std::chrono::milliseconds(milliseconds);
}

Deadline Earlier(Deadline a, Deadline b) {
  if (!a) return b;
  if (!b) return a;
  return *a < *b ? a : b;
}

enum class Wait { Ready, TimedOut, Gone };

// Waits until fd is ready for events or the deadline passes (no deadline: for ever). A signal
// only shortens one poll: the wait goes on with the time left.
Wait WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    timespec limit{};
    timespec* limitPointer = nullptr;
    if (deadline) {
      auto left = *deadline - Clock::now();
      if (left <= Clock::duration::zero()) return Wait::TimedOut;
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      limit.tv_sec = static_cast<time_t>(ns / 1000000000);
      limit.tv_nsec = static_cast<long>(ns % 1000000000);
      limitPointer = &limit;
    }
    pollfd p{fd, events, 0};
    int r = ppoll(&p, 1, limitPointer, nullptr);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Wait::Gone;
    }
    if (r == 0) continue;  // the deadline check above ends the wait
    if ((p.revents & events) != 0) return Wait::Ready;
    // POLLHUP, POLLERR or POLLNVAL without the event asked for: the device is gone.
    return Wait::Gone;
  }
}

// How a read ends, from the handle's time-out record and the byte count asked for.
struct ReadRule {
  bool ReturnAtOnce = false;                // take what is queued, never wait
  bool AnyBytesWill = false;                // end as soon as at least one byte is there
  Deadline Total;                           // the whole read ends here
  std::optional<Clock::duration> Interval;  // longest silence after a byte
};

ReadRule ReadRuleOf(const COMMTIMEOUTS& t, DWORD count, Clock::time_point start) {
  ReadRule rule;
  if (t.ReadIntervalTimeout == MAXDWORD) {
    if (t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
      rule.ReturnAtOnce = true;
      return rule;
    }
    if (t.ReadTotalTimeoutMultiplier == MAXDWORD && t.ReadTotalTimeoutConstant != MAXDWORD) {
      rule.AnyBytesWill = true;
      rule.Total = After(start, t.ReadTotalTimeoutConstant);
      return rule;
    }
  } else if (t.ReadIntervalTimeout != 0) {
    rule.Interval = std::chrono::milliseconds(t.ReadIntervalTimeout);
  }
  std::uint64_t total =
      std::uint64_t{t.ReadTotalTimeoutMultiplier} * count + t.ReadTotalTimeoutConstant;
  if (total != 0) rule.Total = After(start, total);
  return rule;
}

// Fills buffer until the rule ends the read. False when the device went away.
// Fills buffer until the rule ends the read. False when the device went away. With VMIN and
// VTIME 0 an empty terminal reads as 0 bytes, just as a vanished one does; the two are told
// apart by poll: 0 bytes right after poll reported the port readable means it is gone.
bool ReadBytes(int fd, BYTE* buffer, DWORD count, const ReadRule& rule, DWORD& got) {
  Deadline silenceEnds;
  bool readable = false;
  for (;;) {
    ssize_t n = read(fd, buffer + got, count - got);
    if (n > 0) {
      got += static_cast<DWORD>(n);
      if (got == count || rule.AnyBytesWill) return true;
      if (rule.Interval) silenceEnds = Clock::now() + *rule.Interval;
      readable = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;  // EIO and the like: the device vanished
    if (readable) return false;                  // readable, yet no bytes: the line is gone
    if (rule.ReturnAtOnce) return true;
    switch (WaitFor(fd, POLLIN, Earlier(rule.Total, silenceEnds))) {
      case Wait::Ready:
        readable = true;
        break;
      case Wait::TimedOut:
        return true;
      case Wait::Gone:
        return false;
    }
  }
}

// Waits until what was written has left the port (the driver's output queue is empty), as a
// serial write completes only when its bytes are on the line. At the deadline what is still
// queued is thrown away and not counted as written. A pseudo-terminal's queue is always empty.
void DrainOutput(int fd, Deadline deadline, DWORD& done) {
  if (!deadline) {
    while (tcdrain(fd) != 0 && errno == EINTR) {
    }
    return;
  }
  for (;;) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      tcflush(fd, TCOFLUSH);
      done -= std::min<DWORD>(done, static_cast<DWORD>(queued));
      return;
    }
    // A byte at 9600 bit/s takes about a millisecond; the queue is looked at that often.
    timespec pause{
        0, static_cast<long>(std::min<std::chrono::nanoseconds::rep>(
               1000000, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count()))};
    nanosleep(&pause, nullptr);
  }
}

bool WriteBytes(int fd, const BYTE* buffer, DWORD count, Deadline deadline, DWORD& done) {
  while (done < count) {
    ssize_t n = write(fd, buffer + done, count - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return false;  // EIO, EPIPE: the device vanished
    switch (WaitFor(fd, POLLOUT, deadline)) {
      case Wait::Ready:
        break;
      case Wait::TimedOut:
        DrainOutput(fd, deadline, done);
        return true;
      case Wait::Gone:
        return false;
    }
  }
  DrainOutput(fd, deadline, done);
  return true;
}

}  // namespace

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
  if (bytesRead != nullptr) *bytesRead = 0;
  platform::CommFile* file = platform::FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && bytesToRead != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bytesToRead == 0) return TRUE;
  ReadRule rule = ReadRuleOf(file->Timeouts, bytesToRead, Clock::now());
  DWORD got = 0;
  bool alive = ReadBytes(file->Fd, static_cast<BYTE*>(buffer), bytesToRead, rule, got);
  if (bytesRead != nullptr) *bytesRead = got;
  if (!alive) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  platform::CommFile* file = platform::FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && bytesToWrite != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COMMTIMEOUTS& t = file->Timeouts;
  std::uint64_t total =
      std::uint64_t{t.WriteTotalTimeoutMultiplier} * bytesToWrite + t.WriteTotalTimeoutConstant;
  Deadline deadline;
  if (total != 0) deadline = After(Clock::now(), total);
  DWORD done = 0;
  bool alive = WriteBytes(file->Fd, static_cast<const BYTE*>(buffer), bytesToWrite, deadline, done);
  if (bytesWritten != nullptr) *bytesWritten = done;
  if (!alive) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return FALSE;
  }
  return TRUE;
}
