// The display backend in use (X11 or headless), the surfaces and screenshots of top-level
// windows, and the conveniences through which tests and drivers act as a person would.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/WindowManager.h"

// Keeps the one installed display backend and supplies do-nothing defaults that a backend
// overrides where it needs to. StartDisplay and StartHeadless both go through SetDisplayBackend,
// which fills the shared slot and introduces the windows that already exist. The input helpers
// queue events with the Inject calls and then run PumpPending, which offers each message to the
// filter, then to the active dialog, and last to normal dispatch. Screenshots take another path:
// PaintAll dispatches the pending paints directly, then the top-level's surface is written out.
DisplayBackend::~DisplayBackend() = default;
void DisplayBackend::TopLevelCreated(HWND) {}
void DisplayBackend::TopLevelDestroyed(HWND) {}
void DisplayBackend::TopLevelShown(HWND, bool) {}
void DisplayBackend::TopLevelMovedOrResized(HWND) {}
void DisplayBackend::TitleChanged(HWND) {}
void DisplayBackend::IconChanged(HWND) {}
void DisplayBackend::Present(HWND, const RECT&) {}
void DisplayBackend::PresentPending() {}
bool DisplayBackend::KeepsSurfaces() {
  return true;
}
void DisplayBackend::FocusTopLevel(HWND) {}
int DisplayBackend::ConnectionFd() {
  return -1;
}
void DisplayBackend::ProcessEvents() {}
int DisplayBackend::ScaleFactor() {
  return 1;
}

namespace platform {
namespace {

// No display server: the surfaces live in memory and input comes only from the Inject calls.
class HeadlessBackend : public DisplayBackend {
 public:
  // A scale outside the range is pulled to its nearest end: 0 becomes 1, and 9 becomes
  // MaxDisplayScale, which is 4.
  explicit HeadlessBackend(int scale) : scale_(std::clamp(scale, 1, MaxDisplayScale)) {}
  int ScaleFactor() override { return scale_; }

 private:
  int scale_;
};

// The single owner of the backend. As a function-local static it is made on first use, so the
// order in which other statics are set up doesn't matter.
std::unique_ptr<DisplayBackend>& Installed() {
  static std::unique_ptr<DisplayBackend> backend;
  return backend;
}

// Both cases of a letter give the same key code: 'a' and 'A' yield 65. The case is not lost, since
// TypeText sends the character itself along with the key. Characters without an entry here, such
// as '!', go as VK_PACKET.
int VirtualKeyOfCharacter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  switch (c) {
    case ' ':
      return VK_SPACE;
    case '.':
      return VK_OEM_PERIOD;
    case ',':
      return VK_OEM_COMMA;
    case '-':
      return VK_OEM_MINUS;
    default:
      return VK_PACKET;
  }
}

void PumpUnlessInHook() {
  if (IdleHookDepth == 0) PumpPending();
}

}  // namespace

DisplayBackend* Backend() {
  return Installed().get();
}

// A null backend just removes the installed one. Otherwise the new backend has to be in the slot
// before the surfaces are resized, because DisplayScale asks the installed backend for the factor.
void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
  Installed() = std::move(backend);
  if (!Installed()) return;
  // Windows made before the backend was installed take its scale.
  for (HWND top : TopLevelWindows()) {
    if (WindowRecord* record = FindWindowRecord(top)) ResizeTopSurface(*record);
  }
  // A second pass, so that every surface has its new size before the backend hears of the first
  // window. Each window is announced as created before it is shown.
  for (HWND top : TopLevelWindows()) {
    Installed()->TopLevelCreated(top);
    if (IsWindowVisible(top)) Installed()->TopLevelShown(top, true);
  }
}

DisplayBackend* CurrentDisplayBackend() {
  return Installed().get();
}

// An empty DISPLAY counts as unset. On false the slot is untouched, so the caller can still fall
// back to StartHeadless.
bool StartDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  std::unique_ptr<DisplayBackend> backend = CreateX11Backend();
  if (!backend) return false;
  SetDisplayBackend(std::move(backend));
  return true;
}

void StartHeadless(int scale) {
  SetDisplayBackend(std::make_unique<HeadlessBackend>(scale));
}

Surface* WindowSurface(HWND topLevel) {
  WindowRecord* record = FindWindowRecord(topLevel);
  return record && !record->IsChild() ? record->TopSurface.get() : nullptr;
}

void PaintAll() {
  // A window that stays invalid after its WM_PAINT would be found again and again; the limit ends
  // the loop in that case.
  for (int guard = 0; guard < 100000; ++guard) {
    HWND next = FindWindowToPaint(nullptr);
    if (!next) return;
    MSG paint;
    paint.hwnd = next;
    paint.message = WM_PAINT;
    DispatchMessageA(&paint);
  }
}

std::vector<HWND> TopLevelWindows() {
  // Handles grow with every window made, so their order is the order of creation.
  std::vector<HWND> windows = TopLevelStack();
  std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
  });
  return windows;
}

bool SaveScreenshot(HWND topLevel, const char* pngPath) {
  PaintAll();
  Surface* surface = WindowSurface(topLevel);
  return surface && WriteSurfacePng(*surface, pngPath);
}

int PumpPending(const std::function<bool(MSG&)>& filter) {
  int handled = 0;
  MSG message;
  for (int guard = 0; guard < 100000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE has already taken WM_QUIT off the queue, so it is put back at the front for the
      // enclosing message loop to find. It is not counted as handled.
      RequeueFront(message);
      break;
    }
    ++handled;
    if (filter && filter(message)) continue;
    HWND active = GetActiveWindow();
    // This comes before TranslateMessage, so a Tab or Enter used for navigation makes no WM_CHAR.
    // The active window is read afresh for each message, as the previous one may have opened or
    // closed a dialog.
    if (active && IsDialogWindow(active) && IsDialogMessageA(active, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return handled;
}

void ClickAt(HWND top, int x, int y) {
  InjectMouseButton(top, x, y, 0, true);
  PumpUnlessInHook();
  InjectMouseButton(top, x, y, 0, false);
  PumpUnlessInHook();
}

void ClickAtPixel(HWND top, int pixelX, int pixelY) {
  InjectMouseButtonAtPixel(top, pixelX, pixelY, 0, true);
  PumpUnlessInHook();
  InjectMouseButtonAtPixel(top, pixelX, pixelY, 0, false);
  PumpUnlessInHook();
}

void PressKey(int virtualKey) {
  InjectKey(virtualKey, true);
  InjectKey(virtualKey, false);
  PumpUnlessInHook();
}

// The modifier goes down first and up last, so it is still held when the key's own message is
// taken. For Shift+Tab, MoveByTab then sees VK_SHIFT down and moves backwards.
void PressKeyWith(int modifierVirtualKey, int virtualKey) {
  InjectKey(modifierVirtualKey, true);
  InjectKey(virtualKey, true);
  InjectKey(virtualKey, false);
  InjectKey(modifierVirtualKey, false);
  PumpUnlessInHook();
}

void TypeText(std::string_view windows1250) {
  for (char c : windows1250) {
    int key = VirtualKeyOfCharacter(static_cast<unsigned char>(c));
    InjectKey(key, true, std::string_view(&c, 1));
    InjectKey(key, false);
  }
  PumpUnlessInHook();
}

}  // namespace platform
