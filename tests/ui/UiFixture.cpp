// The recording window class and the clean start of every window manager test.
#include "tests/ui/UiFixture.h"

namespace uitest {
namespace {

// Records what the test windows receive and lets a test replace their answers. RecordingProc logs
// a message first, then tries the handler for that window, then the one for that message number,
// and otherwise falls through to DefWindowProcA. The log and both handler maps are function-local
// statics that last for the whole process, so TearDown has to empty them before the next test
// runs.
std::map<UINT, Handler>& Handlers() {
  static std::map<UINT, Handler> handlers;
  return handlers;
}

std::map<std::pair<HWND, UINT>, Handler>& WindowHandlers() {
  static std::map<std::pair<HWND, UINT>, Handler> handlers;
  return handlers;
}

void RegisterRecordingClass() {
  WNDCLASSA existing;
  // TearDown leaves the class registered, so later tests in the same process find it here and
  // return early.
  if (GetClassInfoA(nullptr, RecordingClass, &existing)) return;
  WNDCLASSA windowClass;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = RecordingClass;
  ASSERT_NE(RegisterClassA(&windowClass), 0);
}

}  // namespace

std::vector<LoggedMessage>& Log() {
  static std::vector<LoggedMessage> log;
  return log;
}

std::vector<LoggedMessage> Only(UINT message, HWND window) {
  std::vector<LoggedMessage> out;
  for (const LoggedMessage& m : Log()) {
    if (m.Message == message && (!window || m.Window == window)) out.push_back(m);
  }
  return out;
}

void OnMessage(UINT message, Handler handler) {
  Handlers()[message] = std::move(handler);
}

void OnMessage(HWND window, UINT message, Handler handler) {
  WindowHandlers()[{window, message}] = std::move(handler);
}

void ClearHandlers() {
  Handlers().clear();
  WindowHandlers().clear();
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logging before dispatch puts a message ahead of the ones its own handler causes.
  Log().push_back(LoggedMessage{window, message, wParam, lParam});
  auto own = WindowHandlers().find({window, message});
  if (own != WindowHandlers().end()) return own->second(window, wParam, lParam);
  auto any = Handlers().find(message);
  if (any != Handlers().end()) return any->second(window, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeTopLevel(int x, int y, int width, int height, DWORD style, HWND owner) {
  return CreateWindowExA(0, RecordingClass, "Top", style, x, y, width, height, owner, nullptr,
                         nullptr, nullptr);
}

HWND MakeChild(HWND parent, int id, int x, int y, int width, int height, DWORD style,
               DWORD exStyle) {
  return CreateWindowExA(exStyle, RecordingClass, nullptr, style | WS_CHILD, x, y, width, height,
                         parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                         nullptr);
}

void UiTest::SetUp() {
  platform::StartHeadless();
  RegisterRecordingClass();
  Log().clear();
}

void UiTest::TearDown() {
  platform::SetIdleHook({});
  // Handlers may hold references to locals of the test body, which are gone by now, and the
  // destruction below still sends messages. They must be dropped first.
  Handlers().clear();
  WindowHandlers().clear();
  // An owned window may already have gone with its owner; DestroyWindow then just returns FALSE.
  for (HWND top : platform::TopLevelWindows()) DestroyWindow(top);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  platform::UseTestClock(false);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON}) {
    if (GetKeyState(key) < 0) platform::InjectKey(key, false);
  }
  // Drops any input messages that the key releases left in the queue.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  Log().clear();
}

}  // namespace uitest
