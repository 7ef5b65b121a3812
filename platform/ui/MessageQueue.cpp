// The thread's message queue: posted messages and input in arrival order, then paints, then
// due timers; the loop primitives over it, and WaitMessage, which blocks on the display
// connection and the next timer deadline with poll() so that an idle program uses no CPU.
#include <poll.h>

#include <cerrno>
#include <deque>

#include "platform/WinBase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"

namespace platform {

std::function<bool()>& IdleHook();
int IdleHookDepth = 0;

namespace {

struct QueuedMessage {
  MSG Message;
  std::string Text;  // what a key types, for TranslateMessage
  int Key = -1;      // the key or mouse button whose state changes as this is taken
  bool Down = false;
};

std::deque<QueuedMessage>& Queue() {
  static std::deque<QueuedMessage> queue;
  return queue;
}

// The key message taken last, with the text it types.
QueuedMessage lastKey;
bool processingEvents = false;

void ProcessBackendEvents() {
  if (processingEvents || !Backend()) return;
  processingEvents = true;
  Backend()->ProcessEvents();
  processingEvents = false;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(NowMs());
  return m;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

bool MatchesWindow(const MSG& m, HWND filter) {
  if (!filter || m.message == WM_QUIT) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
  return m.hwnd == filter || IsChild(filter, m.hwnd);
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// What a key types when the backend gave no text: the characters of the keys the console's
// fields and lists are used with, following Shift, Caps Lock and Ctrl.
std::string TextOfKey(int key) {
  bool shift = IsKeyDown(VK_SHIFT);
  bool control = IsKeyDown(VK_CONTROL);
  if (key >= 'A' && key <= 'Z') {
    if (control) return std::string(1, static_cast<char>(key - 'A' + 1));
    bool upper = shift != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    return std::string(1, static_cast<char>(upper ? key : key - 'A' + 'a'));
  }
  if (control) return {};
  if (key >= '0' && key <= '9' && !shift) return std::string(1, static_cast<char>(key));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    return std::string(1, static_cast<char>('0' + key - VK_NUMPAD0));
  }
  switch (key) {
    case VK_SPACE:
      return " ";
    case VK_BACK:
      return "\b";
    case VK_TAB:
      return "\t";
    case VK_RETURN:
      return "\r";
    case VK_ESCAPE:
      return "\x1B";
    case VK_DECIMAL:
    case VK_OEM_PERIOD:
      return shift ? std::string{} : std::string(".");
    case VK_OEM_COMMA:
      return shift ? std::string{} : std::string(",");
    case VK_OEM_MINUS:
      return shift ? std::string("_") : std::string("-");
    default:
      return {};
  }
}

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam && a.time == b.time;
}

}  // namespace

void PostWithText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::string text) {
  Queue().push_back(QueuedMessage{MakeMessage(window, message, wParam, lParam), std::move(text)});
}

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::string text,
               int virtualKey, bool down) {
  Queue().push_back(QueuedMessage{MakeMessage(window, message, wParam, lParam), std::move(text),
                                  virtualKey, down});
}

void RequeueFront(const MSG& message) {
  Queue().push_front(QueuedMessage{message, {}});
}

void PostMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  // Moves are coalesced: only the latest position of a run of moves matters.
  if (!Queue().empty()) {
    MSG& last = Queue().back().Message;
    if (last.message == WM_MOUSEMOVE && last.hwnd == window) {
      last = MakeMessage(window, WM_MOUSEMOVE, wParam, lParam);
      return;
    }
  }
  PostWithText(window, WM_MOUSEMOVE, wParam, lParam, {});
}

void DropWindowMessages(HWND window) {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->Message.hwnd != window) {
      ++it;
      continue;
    }
    if (it->Key >= 0) SetKeyDown(it->Key, it->Down);  // a dropped key still goes up or down
    it = queue.erase(it);
  }
}

bool AnythingRetrievable() {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->Message.hwnd && !IsWindow(it->Message.hwnd)) {
      if (it->Key >= 0) SetKeyDown(it->Key, it->Down);
      it = queue.erase(it);
      continue;
    }
    return true;
  }
  return FindWindowToPaint(nullptr) != nullptr || AnyTimerDue();
}

}  // namespace platform

using namespace platform;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return FALSE;
  PostWithText(window, message, wParam, lParam, {});
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Queued in order: what was posted before it is handled first, what comes after is not.
  PostWithText(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, {});
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!message) return FALSE;
  ProcessBackendEvents();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->Message.hwnd && !IsWindow(it->Message.hwnd)) {
      if (it->Key >= 0) SetKeyDown(it->Key, it->Down);
      it = queue.erase(it);
      continue;
    }
    if (!InRange(it->Message.message, filterMin, filterMax) ||
        !MatchesWindow(it->Message, window)) {
      ++it;
      continue;
    }
    *message = it->Message;
    if (remove) {
      if (IsKeyMessage(it->Message.message)) lastKey = *it;
      if (it->Key >= 0) SetKeyDown(it->Key, it->Down);
      std::string text = it->Text;
      if (text.empty() && IsKeyMessage(it->Message.message)) {
        text = TextOfKey(static_cast<int>(it->Message.wParam));
      }
      queue.erase(it);
      // The open menu (or the key that opens it) takes it before the program sees it.
      if (MenuTakesMessage(*message, text)) {
        it = queue.begin();
        continue;
      }
    }
    return TRUE;
  }
  if (InRange(WM_PAINT, filterMin, filterMax) && window != reinterpret_cast<HWND>(-1)) {
    if (HWND invalid = FindWindowToPaint(window)) {
      *message = MakeMessage(invalid, WM_PAINT, 0, 0);
      return TRUE;
    }
  }
  return TakeDueTimer(window, filterMin, filterMax, remove, message) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message) return -1;
  while (!PeekMessageA(message, window, filterMin, filterMax, PM_REMOVE)) WaitMessage();
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message) {
  if (!message || !IsKeyMessage(message->message)) return FALSE;
  bool fromQueue = SameMessage(lastKey.Message, *message) && !lastKey.Text.empty();
  std::string text = fromQueue ? lastKey.Text : TextOfKey(static_cast<int>(message->wParam));
  if (text.empty()) return FALSE;
  UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters come next, ahead of anything queued after the key.
  auto& queue = Queue();
  auto at = queue.begin();
  for (char c : text) {
    QueuedMessage q{
        MakeMessage(message->hwnd, charMessage, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                    message->lParam & 0x00FFFFFF),
        {}};
    at = queue.insert(at, q) + 1;
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam) {
    auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  WindowRecord* record = FindWindowRecord(message->hwnd);
  if (!record) return 0;
  if (message->message == WM_PAINT) {
    record->InPaint = false;
    LRESULT result = SendMessageA(message->hwnd, WM_PAINT, 0, 0);
    ValidateAfterPaint(message->hwnd);
    return result;
  }
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WaitMessage() {
  for (;;) {
    // Nothing is left to handle or paint: what this turn drew goes to the screen in one go,
    // before the events are read, since sending may take events in that the socket then no
    // longer shows to poll.
    if (Backend()) Backend()->PresentPending();
    ProcessBackendEvents();
    if (AnythingRetrievable()) return TRUE;
    if (IdleHook()) {
      std::function<bool()> hook = IdleHook();
      ++IdleHookDepth;
      bool acted = hook();
      --IdleHookDepth;
      if (acted || AnythingRetrievable()) return TRUE;
    }
    // With the test clock a timer never comes due by waiting: only the test moves time on.
    int timeout = UsingTestClock() ? -1 : MillisecondsToNextTimer();
    int fd = Backend() ? Backend()->ConnectionFd() : -1;
    pollfd connection{fd, POLLIN, 0};
    int ready = poll(fd >= 0 ? &connection : nullptr, fd >= 0 ? 1 : 0, timeout);
    if (ready < 0 && errno != EINTR) return FALSE;
  }
}

BOOL TranslateMDISysAccel(HWND, LPMSG) {
  return FALSE;
}
