// The monotonic clock the timers run on, a test clock that replaces it, and the idle hook that
// lets a single-threaded test act while a modal loop waits.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds on the monotonic clock, or on the test clock while it is in use.
std::uint64_t NowMs();
// The test clock starts where the real clock stands when it is switched on, and moves only
// through AdvanceTestClock. While it is in use WaitMessage never sleeps on a timer deadline.
void UseTestClock(bool on);
bool UsingTestClock();
void AdvanceTestClock(std::uint64_t ms);

// Called whenever a message loop is about to block in WaitMessage with nothing to do (also
// inside the loops of DialogBoxParamA and MessageBoxA). A hook that did something (injected
// input, advanced the test clock, ended a dialog) returns true and WaitMessage returns at once;
// false lets it block. An empty function removes the hook.
void SetIdleHook(std::function<bool()> hook);

}  // namespace platform
