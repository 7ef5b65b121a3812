// The monotonic clock, the test clock that stands in for it, and the idle hook.
#include "platform/ui/Clock.h"

#include <time.h>

#include "platform/WinBase.h"

namespace platform {
namespace {

// Time is read through NowMs, which takes either the system's monotonic clock or a counter seeded
// by UseTestClock and moved by AdvanceTestClock; GetTickCount follows the same choice.
bool testClock = false;
std::uint64_t testNow = 0;

std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

std::function<bool()>& IdleHook() {
  static std::function<bool()> hook;
  return hook;
}

std::uint64_t NowMs() {
  return testClock ? testNow : MonotonicMs();
}

void UseTestClock(bool on) {
  // A repeated call with true keeps the time already advanced.
  if (on && !testClock) testNow = MonotonicMs();
  testClock = on;
}

bool UsingTestClock() {
  return testClock;
}

void AdvanceTestClock(std::uint64_t ms) {
  testNow += ms;
}

void SetIdleHook(std::function<bool()> hook) {
  IdleHook() = std::move(hook);
}

}  // namespace platform

DWORD GetTickCount() {
  // Keeps the low 32 bits, so the count wraps to 0 about every 49.7 days.
  return static_cast<DWORD>(platform::NowMs());
}
