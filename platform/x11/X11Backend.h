// The X11 display backend: one X window per top-level window, sized to its client area and
// showing the pixels of its surface; the server's events become the window manager's input.
// On a scaled screen the X windows and every position the server reports are in device pixels,
// the scale times the units the window manager works in.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/DisplayBackend.h"
#include "platform/x11/X11Clipboard.h"

namespace platform {

class X11Backend : public DisplayBackend {
 public:
  // Null when the display does not open.
  static std::unique_ptr<X11Backend> Open();
  ~X11Backend() override;

  void TopLevelCreated(HWND topLevel) override;
  void TopLevelDestroyed(HWND topLevel) override;
  void TopLevelShown(HWND topLevel, bool visible) override;
  void TopLevelMovedOrResized(HWND topLevel) override;
  void TitleChanged(HWND topLevel) override;
  void IconChanged(HWND topLevel) override;
  void Present(HWND topLevel, const RECT& dirty) override;
  void PresentPending() override;
  bool KeepsSurfaces() override;
  void FocusTopLevel(HWND topLevel) override;
  int ConnectionFd() override;
  void ProcessEvents() override;
  int ScaleFactor() override;

 private:
  struct TopWindow {
    HWND Handle = nullptr;
    Window Id = 0;
    bool Popup = false;     // override-redirect: the drop-down list
    bool Mapped = false;    // asked to be shown
    bool Viewable = false;  // the server reported it mapped
    bool WantsFocus = false;
    int Width = 0;  // device pixels: the scale times the client size
    int Height = 0;
    int X = 0;  // screen position of the client origin as last told to or by the server, in
    int Y = 0;  // device pixels
  };

  explicit X11Backend(Display* display);
  TopWindow* Find(HWND topLevel);
  TopWindow* Find(Window id);
  void SetSizeHints(const TopWindow& top);
  // Puts `area` (device pixels of the top-level's client area) from a buffer whose pixel (0, 0)
  // lies at `origin` there.
  void PutPixels(TopWindow& top, const Surface& pixels, POINT origin, RECT area);
  bool MayHaveEvents();
  void HandleEvent(XEvent& event);
  void OnKey(XKeyEvent& key, bool down);
  void OnButton(const XButtonEvent& button, bool down);
  void OnFocus(const XFocusChangeEvent& focus, bool in);
  void OnClientMessage(const XClientMessageEvent& message);
  void OnMapped(TopWindow& top);
  void OnConfigure(TopWindow& top, const XConfigureEvent& configure);
  void GrabForPopup(TopWindow& top);

  Display* display_;
  int screen_;
  int scale_;       // device pixels per unit, chosen when the display opens
  Window utility_;  // unmapped: owns the clipboard selection
  GC gc_;
  bool directPixels_;  // the visual takes 0x00RRGGBB words as they are
  Atom wmProtocols_, wmDeleteWindow_, netWmName_, netWmIcon_, utf8String_, netWmPid_,
      netWmWindowType_, netWmWindowTypeDialog_, netWmWindowTypeNormal_;
  Time lastEventTime_ = CurrentTime;
  bool mayHoldEvents_ = true;  // requests went out since the last read: the library may hold events
  Window focused_ = 0;   // the X window that has the keyboard focus, as the server said
  Window grabbing_ = 0;  // the popup that holds the pointer grab
  unsigned long pendingDeadKey_ = 0;  // an accent key waiting for its letter
  std::unique_ptr<X11Clipboard> clipboard_;
  std::unordered_map<HWND, TopWindow> windows_;
  // Changed parts of each top-level's surface (device pixels) not yet put on the server.
  std::unordered_map<HWND, std::vector<RECT>> pending_;
};

}  // namespace platform
