// The queue and the loops over it: posting order and the quit message, filters, key
// translation, timers on the test clock, the idle hook, and a WaitMessage that sleeps.
#include <time.h>

#include <algorithm>
#include <string>

#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

class MessageLoop : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = MakeTopLevel(0, 0, 200, 100);
    platform::PaintAll();
    Log().clear();
  }
  HWND window = nullptr;
};

// Takes everything queued (without waiting) and dispatches it; answers the message numbers.
std::vector<UINT> DrainNumbers() {
  std::vector<UINT> taken;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(message.message);
    if (message.message == WM_QUIT) break;
    DispatchMessageA(&message);
  }
  return taken;
}

TEST_F(MessageLoop, PostedMessagesComeInOrderAndNothingAfterTheQuit) {
  PostMessageA(window, WM_USER + 1, 1, 0);
  PostMessageA(window, WM_USER + 2, 2, 0);
  PostQuitMessage(5);
  PostMessageA(window, WM_USER + 3, 3, 0);
  MSG message;
  std::vector<UINT> dispatched;
  while (GetMessageA(&message, nullptr, 0, 0)) {
    dispatched.push_back(message.message);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 3u) << "what was posted behind the quit is still queued";
  EXPECT_EQ(Only(WM_USER + 1, window).size(), 1u);
}

TEST_F(MessageLoop, PeekFiltersAndNoRemove) {
  HWND other = MakeTopLevel(0, 0, 50, 50);
  platform::PaintAll();
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostMessageA(other, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);  // a thread message
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, other, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_USER + 2u);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2u) << "PM_NOREMOVE left it queued";
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // Messages of a window that is gone are dropped.
  PostMessageA(other, WM_USER + 4, 0, 0);
  DestroyWindow(other);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(other, WM_USER, 0, 0));
}

TEST_F(MessageLoop, KeyDownsTranslateIntoCharacters) {
  struct Row {
    const char* Name;
    int Modifier;  // 0 for none
    int Key;
    std::string Text;  // what the backend says the key types; empty: derived from the key
    std::string Expected;
  };
  const Row rows[] = {
      {"letter", 0, 'A', "", "a"},
      {"shifted letter", VK_SHIFT, 'A', "", "A"},
      {"digit", 0, '7', "", "7"},
      {"control letter", VK_CONTROL, 'C', "", "\x03"},
      {"backspace", 0, VK_BACK, "", "\b"},
      {"arrow types nothing", 0, VK_LEFT, "", ""},
      {"backend text wins", 0, 'E', "\xEC", "\xEC"},
      {"packet key", 0, VK_PACKET, "\xE8", "\xE8"},
  };
  SetFocus(window);
  for (const Row& row : rows) {
    Log().clear();
    if (row.Modifier) platform::InjectKey(row.Modifier, true);
    platform::InjectKey(row.Key, true, row.Text);
    platform::InjectKey(row.Key, false);
    if (row.Modifier) platform::InjectKey(row.Modifier, false);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    std::string typed;
    for (const LoggedMessage& m : Only(WM_CHAR, window)) typed += static_cast<char>(m.WParam);
    EXPECT_EQ(typed, row.Expected) << row.Name;
    auto downs = Only(WM_KEYDOWN, window);
    ASSERT_FALSE(downs.empty()) << row.Name;
    EXPECT_EQ(downs.back().WParam, static_cast<WPARAM>(row.Key)) << row.Name;
    // The character comes right after its key down, before the key up.
    std::size_t down = 0, character = 0, up = 0;
    for (std::size_t i = 0; i < Log().size(); ++i) {
      if (Log()[i].Message == WM_KEYDOWN && Log()[i].WParam == static_cast<WPARAM>(row.Key))
        down = i;
      if (Log()[i].Message == WM_CHAR && !character) character = i;
      if (Log()[i].Message == WM_KEYUP && Log()[i].WParam == static_cast<WPARAM>(row.Key)) up = i;
    }
    if (!row.Expected.empty()) {
      EXPECT_LT(down, character) << row.Name;
      EXPECT_LT(character, up) << row.Name;
    }
  }
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "Shift is up again";
}

TEST_F(MessageLoop, TimersOnTheTestClock) {
  platform::UseTestClock(true);
  ASSERT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
  platform::AdvanceTestClock(99);
  EXPECT_TRUE(DrainNumbers().empty());
  platform::AdvanceTestClock(1);
  EXPECT_EQ(DrainNumbers(), (std::vector<UINT>{WM_TIMER}));
  ASSERT_EQ(Only(WM_TIMER, window).size(), 1u);
  EXPECT_EQ(Only(WM_TIMER, window)[0].WParam, 1u);

  // Setting a running timer again restarts its period.
  platform::AdvanceTestClock(60);
  SetTimer(window, 1, 100, nullptr);
  platform::AdvanceTestClock(60);
  EXPECT_TRUE(DrainNumbers().empty()) << "restarted 60 ms ago";
  platform::AdvanceTestClock(40);
  EXPECT_EQ(DrainNumbers(), (std::vector<UINT>{WM_TIMER}));

  // A timer waits for the queue to empty, and missed periods make one message only.
  platform::AdvanceTestClock(350);
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostMessageA(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(DrainNumbers(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_TIMER}));
  platform::AdvanceTestClock(99);
  EXPECT_TRUE(DrainNumbers().empty());

  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 1));
  platform::AdvanceTestClock(1000);
  EXPECT_TRUE(DrainNumbers().empty());
}

std::vector<UINT_PTR> procedureTicks;
void CountTick(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) procedureTicks.push_back(id);
}

TEST_F(MessageLoop, TimerProceduresAndThreadTimersAndDestroyedWindows) {
  platform::UseTestClock(true);
  procedureTicks.clear();
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, CountTick);
  ASSERT_NE(threadTimer, 0u);
  SetTimer(window, 9, 50, CountTick);
  platform::AdvanceTestClock(50);
  DrainNumbers();
  std::vector<UINT_PTR> expected{threadTimer, 9};
  std::sort(procedureTicks.begin(), procedureTicks.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(procedureTicks, expected);
  EXPECT_TRUE(Only(WM_TIMER, window).empty()) << "the procedure, not the window, gets the tick";
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));

  SetTimer(window, 2, 20, nullptr);
  DestroyWindow(window);
  platform::AdvanceTestClock(100);
  procedureTicks.clear();
  EXPECT_TRUE(DrainNumbers().empty()) << "a destroyed window's timers stop";
  EXPECT_EQ(SetTimer(window, 3, 20, nullptr), 0u);
}

TEST_F(MessageLoop, IdleHookRunsBeforeWaitingAndCanWakeTheLoop) {
  int calls = 0;
  platform::UseTestClock(true);
  SetTimer(window, 1, 1000, nullptr);
  // calls 1 and 2 would block; advance the clock from the hook so the wait ends.
  platform::SetIdleHook([&] {
    ++calls;
    if (calls == 1) {
      platform::AdvanceTestClock(1000);
      return true;
    }
    PostMessageA(window, WM_USER + 7, 0, 0);
    return true;
  });
  MSG message;
  ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_TIMER);
  ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_USER + 7u);
  EXPECT_EQ(calls, 2);
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double WallMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

TEST_F(MessageLoop, WaitingForATimerUsesNoProcessorTime) {
  // The wall clock is read before the timer is set: a busy machine may hold this thread between
  // the two, and the timer's 300 ms run from when it was set.
  double wallBefore = WallMs();
  SetTimer(window, 1, 300, nullptr);
  double cpuBefore = ProcessCpuMs();
  MSG message;
  ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
  double cpu = ProcessCpuMs() - cpuBefore;
  double wall = WallMs() - wallBefore;
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_GE(wall, 290.0);
  // A busy wait would burn the whole 300 ms; sleeping in poll costs next to nothing.
  EXPECT_LT(cpu, 60.0) << "wall " << wall << " ms";
}

}  // namespace
