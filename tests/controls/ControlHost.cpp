// The test host window for the predefined controls.
#include "tests/controls/ControlHost.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Surface.h"
#include "platform/ui/Clock.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace {

// Drives one window on a headless display: test calls become injected input, and what the controls
// send back is recorded for the test to read. The constructor hands `this` to window creation, and
// the window procedure keeps it in the window's user data, so that later messages reach the right
// host and its lists. Input methods pump the pending messages before returning, so the reactions
// can be checked at once. The pixel readers paint everything first and then look at the host's
// surface.
constexpr const char* kHostClass = "ControlsTestHost";

void RegisterHostClass() {
  static bool registered = false;
  // A class name is registered once per process, while many hosts may be built in it, so later
  // calls stop here.
  if (registered) return;
  registered = true;
  WNDCLASSA windowClass;
  windowClass.lpfnWndProc = ControlHost::Procedure;
  windowClass.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kHostClass;
  RegisterClassA(&windowClass);
}

}  // namespace

ControlHost::ControlHost(int clientWidth, int clientHeight) {
  platform::StartHeadless();
  platform::UseTestClock(true);
  RegisterHostClass();
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // The size given here is the outer one, so room for frame and caption is added: a 400 by 300
  // client area asks for 406 by 325. The last argument comes back in WM_NCCREATE.
  window_ = CreateWindowExA(0, kHostClass, "Controls", style, 20, 20, clientWidth + 6,
                            clientHeight + 25, nullptr, nullptr, nullptr, this);
  ShowWindow(window_, SW_SHOW);
  SetActiveWindow(window_);
  platform::PumpPending();
}

ControlHost::~ControlHost() {
  // A test may have destroyed the window already. The window goes before the brushes, since a
  // control that still paints could be handed one of them.
  if (IsWindow(window_)) DestroyWindow(window_);
  platform::PumpPending();
  for (auto& [control, answer] : answers_) DeleteObject(answer.Brush);
}

LRESULT ControlHost::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Until the host pointer is stored here, the user data is null and messages take the default
  // path below. WM_NCCREATE itself goes on to DefWindowProcA, whose result lets creation continue.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<ControlHost*>(GetWindowLongA(window, GWL_USERDATA));
  if (host == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      host->notices_.push_back(
          Notice{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return host->OnColour(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The request is logged before the lookup, so controls without an answer show up in
// ColourRequestsOf too. For those with one, the colours go into the device context and the brush
// is returned; it stays owned by the host.
LRESULT ControlHost::OnColour(UINT message, HDC dc, HWND control) {
  colourRequests_.emplace_back(control, message);
  auto found = answers_.find(control);
  if (found == answers_.end())
    return DefWindowProcA(window_, message, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  SetTextColor(dc, found->second.Text);
  SetBkColor(dc, found->second.Background);
  return reinterpret_cast<LRESULT>(found->second.Brush);
}

HWND ControlHost::Add(const char* className, const char* text, DWORD style, int x, int y, int width,
                      int height, int id, DWORD exStyle) {
  // For a child window the menu argument carries the id, which returns in the low word of
  // WM_COMMAND.
  HWND control = CreateWindowExA(
      exStyle, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, window_,
      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  platform::PumpPending();
  return control;
}

void ControlHost::Press(int x, int y) {
  // The clock moves here and not in Click, so separate Press calls are spaced as well.
  platform::AdvanceTestClock(1000);
  platform::InjectMouseButton(window_, x, y, 0, true);
  platform::PumpPending();
}

void ControlHost::MoveTo(int x, int y) {
  platform::InjectMouseMove(window_, x, y);
  platform::PumpPending();
}

void ControlHost::Release(int x, int y) {
  platform::InjectMouseButton(window_, x, y, 0, false);
  platform::PumpPending();
}

void ControlHost::Click(int x, int y) {
  Press(x, y);
  Release(x, y);
}

RECT ControlHost::RectInHost(HWND window) const {
  RECT rect;
  GetWindowRect(window, &rect);
  POINT origin{0, 0};
  // With the client origin at screen (23, 42), a window at screen (33, 52) comes out at (10, 10).
  ClientToScreen(window_, &origin);
  OffsetRect(&rect, -origin.x, -origin.y);
  return rect;
}

void ControlHost::ClickCentre(HWND control) {
  RECT rect = RectInHost(control);
  Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ControlHost::Key(int virtualKey) {
  platform::InjectKey(virtualKey, true);
  platform::PumpPending();
  platform::InjectKey(virtualKey, false);
  platform::PumpPending();
}

void ControlHost::Chord(int modifier, int virtualKey) {
  platform::InjectKey(modifier, true);
  platform::PumpPending();
  Key(virtualKey);
  platform::InjectKey(modifier, false);
  platform::PumpPending();
}

void ControlHost::Type(std::string_view text) {
  platform::TypeText(text);
  platform::PumpPending();
}

std::vector<WORD> ControlHost::CodesFrom(HWND control) const {
  std::vector<WORD> codes;
  for (const Notice& notice : notices_) {
    if (notice.From == control) codes.push_back(notice.Code);
  }
  return codes;
}

int ControlHost::Count(HWND control, WORD code) const {
  return static_cast<int>(std::count_if(notices_.begin(), notices_.end(), [&](const Notice& n) {
    return n.From == control && n.Code == code;
  }));
}

void ControlHost::AnswerColours(HWND control, COLORREF text, COLORREF background) {
  // The first call for a control creates an entry with a null brush; a later call finds the old
  // brush and must delete it before it is overwritten.
  Answer& answer = answers_[control];
  if (answer.Brush != nullptr) DeleteObject(answer.Brush);
  answer = Answer{CreateSolidBrush(background), text, background};
  InvalidateRect(control, nullptr, FALSE);
}

std::vector<UINT> ControlHost::ColourRequestsOf(HWND control) const {
  std::vector<UINT> requests;
  for (const auto& [from, message] : colourRequests_) {
    if (from == control) requests.push_back(message);
  }
  return requests;
}

std::uint32_t ControlHost::Pixel(int x, int y) {
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(window_);
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->Width || y >= surface->Height) {
    // Found colours have their top byte cleared, so this value can't be mistaken for one.
    return 0xFFFFFFFFu;
  }
  return surface->At(x, y) & 0x00FFFFFFu;
}

int ControlHost::CountPixels(RECT rect, std::uint32_t colour) {
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(window_);
  if (surface == nullptr) return 0;
  int count = 0;
  // Clipping to the surface keeps At within range; a rectangle wholly outside gives a count of 0.
  for (int y = std::max<LONG>(0, rect.top); y < std::min<LONG>(surface->Height, rect.bottom); ++y) {
    for (int x = std::max<LONG>(0, rect.left); x < std::min<LONG>(surface->Width, rect.right);
         ++x) {
      // `colour` must have a zero top byte, as Rgb makes it, or nothing matches.
      if ((surface->At(x, y) & 0x00FFFFFFu) == colour) ++count;
    }
  }
  return count;
}

int ControlHost::CountNear(RECT rect, std::uint32_t colour, int tolerance) {
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(window_);
  if (surface == nullptr) return 0;
  // With tolerance 48 against black, 0x303030 still counts and 0x313030 does not, since one
  // channel is off by 49. The top byte is not compared.
  auto near = [&](std::uint32_t pixel) {
    for (int shift : {0, 8, 16}) {
      int a = static_cast<int>((pixel >> shift) & 0xFF);
      int b = static_cast<int>((colour >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance) return false;
    }
    return true;
  };
  int count = 0;
  for (int y = std::max<LONG>(0, rect.top); y < std::min<LONG>(surface->Height, rect.bottom); ++y) {
    for (int x = std::max<LONG>(0, rect.left); x < std::min<LONG>(surface->Width, rect.right);
         ++x) {
      if (near(surface->At(x, y))) ++count;
    }
  }
  return count;
}

RECT ControlHost::Bounds(RECT rect, std::uint32_t colour) {
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(window_);
  RECT bounds{0, 0, 0, 0};
  if (surface == nullptr) return bounds;
  bool any = false;
  for (int y = std::max<LONG>(0, rect.top); y < std::min<LONG>(surface->Height, rect.bottom); ++y) {
    for (int x = std::max<LONG>(0, rect.left); x < std::min<LONG>(surface->Width, rect.right);
         ++x) {
      if ((surface->At(x, y) & 0x00FFFFFFu) != colour) continue;
      if (!any) {
        // The first match seeds the box; growing from the zero rectangle would pin left and top to
        // 0. Right and bottom are exclusive, so a single pixel at (4, 7) gives {4, 7, 5, 8}.
        bounds = RECT{x, y, x + 1, y + 1};
        any = true;
      }
      bounds.left = std::min<LONG>(bounds.left, x);
      bounds.top = std::min<LONG>(bounds.top, y);
      bounds.right = std::max<LONG>(bounds.right, x + 1);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  return bounds;
}

std::string TextOf(HWND window) {
  char buffer[512] = {};
  int length = GetWindowTextA(window, buffer, sizeof buffer);
  // The buffer holds 511 characters and the terminator, so longer text comes back cut.
  return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}
