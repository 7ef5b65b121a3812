// Window and thread timers: SetTimer on a running id restarts its period, and a due timer
// becomes one WM_TIMER only when nothing else is queued (missed periods are not made up).
#include <algorithm>
#include <limits>

#include "platform/ui/Clock.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// Keeps the running timers in one list and works out on demand which are due, instead of queueing
// messages as time passes. SetTimer and KillTimer edit the list, keyed by window and id together;
// a null window marks a thread timer. TakeDueTimer turns the most overdue match into a message,
// and MillisecondsToNextTimer tells how long a wait may last.
struct Timer {
  HWND Window = nullptr;
  UINT_PTR Id = 0;
  UINT Interval = 0;
  std::uint64_t Due = 0;
  TIMERPROC Procedure = nullptr;
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}

UINT_PTR nextThreadTimerId = 1;
constexpr UINT MinimumInterval = 10;

// A null filter takes every timer, -1 only thread timers, and a window its own timers and those of
// its descendants.
bool Matches(const Timer& timer, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return timer.Window == nullptr;
  return timer.Window == filter || IsChild(filter, timer.Window);
}

}  // namespace

void KillWindowTimers(HWND window) {
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [window](const Timer& t) { return t.Window == window; }),
               timers.end());
}

bool TakeDueTimer(HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* message) {
  if (!(filterMin == 0 && filterMax == 0) && (WM_TIMER < filterMin || WM_TIMER > filterMax)) {
    return false;
  }
  std::uint64_t now = NowMs();
  Timer* earliest = nullptr;
  for (Timer& timer : Timers()) {
    if (timer.Due > now || !Matches(timer, filter)) continue;
    // The strict comparison leaves a tie to the timer that was added first.
    if (!earliest || timer.Due < earliest->Due) earliest = &timer;
  }
  if (!earliest) return false;
  message->hwnd = earliest->Window;
  message->message = WM_TIMER;
  message->wParam = earliest->Id;
  message->lParam = reinterpret_cast<LPARAM>(earliest->Procedure);
  message->time = static_cast<DWORD>(now);
  // The next deadline counts from now, not from the old one: a 100 ms timer due at 1000 and taken
  // at 1350 is next due at 1450. Without `remove` the timer stays due and can be reported again.
  if (remove) earliest->Due = now + earliest->Interval;
  return true;
}

bool AnyTimerDue() {
  std::uint64_t now = NowMs();
  return std::any_of(Timers().begin(), Timers().end(),
                     [now](const Timer& t) { return t.Due <= now; });
}

int MillisecondsToNextTimer() {
  if (Timers().empty()) return -1;
  std::uint64_t now = NowMs();
  std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
  for (const Timer& timer : Timers()) next = std::min(next, timer.Due);
  if (next <= now) return 0;
  // The cap keeps a far deadline within the range of int.
  return static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30));
}

}  // namespace platform

using namespace platform;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window && !IsWindow(window)) return 0;
  elapse = std::max(elapse, MinimumInterval);
  if (!window) {
    // A thread timer: a given id that runs is restarted, otherwise a new id is chosen.
    bool running = id && std::any_of(Timers().begin(), Timers().end(),
                                     [id](const Timer& t) { return !t.Window && t.Id == id; });
    // An id that is not running is dropped for the next counter value, so the caller must keep the
    // returned id to stop or restart the timer.
    if (!running) id = nextThreadTimerId++;
  }
  for (Timer& timer : Timers()) {
    if (timer.Window == window && timer.Id == id) {
      timer.Interval = elapse;
      timer.Due = NowMs() + elapse;
      timer.Procedure = procedure;
      return window ? (id ? id : 1) : id;
    }
  }
  Timers().push_back(Timer{window, id, elapse, NowMs() + elapse, procedure});
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = Timers();
  auto found = std::find_if(timers.begin(), timers.end(), [window, id](const Timer& t) {
    return t.Window == window && t.Id == id;
  });
  if (found == timers.end()) return FALSE;
  timers.erase(found);
  return TRUE;
}
