// The X11 backend: windows and their hints, presenting surface pixels, and turning the
// server's events into injected input.
#include "platform/x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Windows.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DisplayScale.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Resources.h"
#include "text/CodePage1250.h"

using codepage::Cp1250FromUnicode;
using codepage::Utf8FromCp1250;

namespace platform {
namespace {

// Requests that race with the window manager (focus on a window it has not mapped yet) fail
// harmlessly; the default handler would end the program.
int IgnoreProtocolError(Display*, XErrorEvent*) {
  return 0;
}

DWORD StyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

// The drop-down list: a captionless tool popup, placed by the program itself and never
// decorated or focused by a window manager. Other popups (dialogs, message boxes) are managed.
bool IsPopupList(HWND window) {
  DWORD style = StyleOf(window);
  DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  return (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION &&
         (exStyle & WS_EX_TOOLWINDOW) != 0;
}

std::string TitleOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// One channel of a 0x00RRGGBB word placed into a visual's mask.
unsigned long Channel(std::uint32_t value8, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0, bits = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (scaled << shift) & mask;
}

// The device position of a unit position on a scaled screen. The window manager may place a
// window at any device pixel; `near` (a position the server reported, the window's own or its
// owner's) keeps its part of a unit, so that a window moved by whole units, or a list dropped
// from a control, stays where the drawing puts it to the device pixel.
int DevicePosition(int unit, int near, int scale) {
  int nearUnit = UnitFromPixel(near, scale);
  if (nearUnit == unit) return near;
  return unit * scale + (near - nearUnit * scale);
}

// The room a window manager leaves to windows on the current desktop (_NET_WORKAREA: x, y,
// width, height for each desktop), or else the whole screen.
ScreenSize WorkAreaOf(Display* display) {
  const int screen = DefaultScreen(display);
  ScreenSize area{DisplayWidth(display, screen), DisplayHeight(display, screen)};
  Window root = RootWindow(display, screen);
  auto cardinals = [&](const char* name) {
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 1024, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && type == XA_CARDINAL && format == 32) {
      // Xlib hands 32-bit items over as longs.
      const long* items = reinterpret_cast<const long*>(data);
      values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
  };
  const std::vector<long> desktop = cardinals("_NET_CURRENT_DESKTOP");
  const std::vector<long> work = cardinals("_NET_WORKAREA");
  std::size_t index =
      desktop.empty() || desktop.front() < 0 ? 0 : static_cast<std::size_t>(desktop.front());
  if (index >= work.size() / 4) index = 0;
  if (work.size() >= 4 && work[4 * index + 2] > 0 && work[4 * index + 3] > 0) {
    area = {static_cast<int>(work[4 * index + 2]), static_cast<int>(work[4 * index + 3])};
  }
  return area;
}

// The scale for this display: the program's and the desktop's settings from the environment,
// else the server's Xft.dpi; a desktop's factor fitted to the work area.
int DisplayScaleFor(Display* display) {
  return ChooseDisplayScale(std::getenv("ZAVIX_SCALE"), std::getenv("GDK_SCALE"),
                            XftDpiFromResources(XResourceManagerString(display)),
                            LargestWindowSize(), WorkAreaOf(display));
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::Open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  return std::unique_ptr<X11Backend>(new X11Backend(display));
}

X11Backend::X11Backend(Display* display)
    : display_(display), screen_(DefaultScreen(display)), scale_(DisplayScaleFor(display)) {
  XSetErrorHandler(IgnoreProtocolError);
  // A held key repeats as key downs alone, without a key up between them, as the controls
  // expect of a repeating key.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  Window root = RootWindow(display_, screen_);
  utility_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, utility_, PropertyChangeMask);
  gc_ = XCreateGC(display_, utility_, 0, nullptr);
  auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
  wmProtocols_ = atom("WM_PROTOCOLS");
  wmDeleteWindow_ = atom("WM_DELETE_WINDOW");
  netWmName_ = atom("_NET_WM_NAME");
  netWmIcon_ = atom("_NET_WM_ICON");
  utf8String_ = atom("UTF8_STRING");
  netWmPid_ = atom("_NET_WM_PID");
  netWmWindowType_ = atom("_NET_WM_WINDOW_TYPE");
  netWmWindowTypeDialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
  netWmWindowTypeNormal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");

  Visual* visual = DefaultVisual(display_, screen_);
  int depth = DefaultDepth(display_, screen_);
  XImage* probe = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               1, 1, 32, 0);
  directPixels_ = probe && probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst &&
                  visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                  visual->blue_mask == 0xFF;
  if (probe) XDestroyImage(probe);

  clipboard_ = std::make_unique<X11Clipboard>(display_, utility_);
  ClipboardHooks hooks;
  hooks.Get = [this] {
    mayHoldEvents_ = true;
    return clipboard_->Get();
  };
  hooks.Set = [this](const std::string& text) {
    mayHoldEvents_ = true;
    clipboard_->Set(text, lastEventTime_);
  };
  SetClipboardHooks(std::move(hooks));
}

X11Backend::~X11Backend() {
  SetClipboardHooks(ClipboardHooks{});
  clipboard_.reset();
  for (auto& [handle, top] : windows_) XDestroyWindow(display_, top.Id);
  windows_.clear();
  XFreeGC(display_, gc_);
  XDestroyWindow(display_, utility_);
  XCloseDisplay(display_);
}

X11Backend::TopWindow* X11Backend::Find(HWND topLevel) {
  auto found = windows_.find(topLevel);
  return found == windows_.end() ? nullptr : &found->second;
}

X11Backend::TopWindow* X11Backend::Find(Window id) {
  for (auto& [handle, top] : windows_) {
    if (top.Id == id) return &top;
  }
  return nullptr;
}

void X11Backend::TopLevelCreated(HWND topLevel) {
  mayHoldEvents_ = true;
  if (Find(topLevel)) return;
  TopWindow top;
  top.Handle = topLevel;
  top.Popup = IsPopupList(topLevel);
  // The X window shows the surface: the menu bar, when there is one, and the client area.
  RECT shown = SurfaceRectOnScreen(topLevel);
  top.Width = std::max<int>((shown.right - shown.left) * scale_, 1);
  top.Height = std::max<int>((shown.bottom - shown.top) * scale_, 1);
  POINT origin{shown.left, shown.top};
  HWND owner = GetWindow(topLevel, GW_OWNER);
  TopWindow* ownerTop = owner ? Find(owner) : nullptr;
  top.X = DevicePosition(origin.x, ownerTop ? ownerTop->X : 0, scale_);
  top.Y = DevicePosition(origin.y, ownerTop ? ownerTop->Y : 0, scale_);

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0xC0C0C0;
  attributes.override_redirect = top.Popup ? True : False;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  Window root = RootWindow(display_, screen_);
  top.Id =
      XCreateWindow(display_, root, top.X, top.Y, static_cast<unsigned>(top.Width),
                    static_cast<unsigned>(top.Height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  if (!top.Popup) {
    XSetWMProtocols(display_, top.Id, &wmDeleteWindow_, 1);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, top.Id, &hints);
    XClassHint classHint{const_cast<char*>("zavix-config"), const_cast<char*>("ZavixConfig")};
    XSetClassHint(display_, top.Id, &classHint);
    long pid = getpid();
    XChangeProperty(display_, top.Id, netWmPid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (ownerTop) XSetTransientForHint(display_, top.Id, ownerTop->Id);
    Atom type = ownerTop ? netWmWindowTypeDialog_ : netWmWindowTypeNormal_;
    XChangeProperty(display_, top.Id, netWmWindowType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
  }
  windows_[topLevel] = top;
  SetSizeHints(top);
  TitleChanged(topLevel);
  IconChanged(topLevel);
  XFlush(display_);
}

void X11Backend::SetSizeHints(const TopWindow& top) {
  if (top.Popup) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PPosition | PSize;
  hints->x = top.X;
  hints->y = top.Y;
  hints->width = top.Width;
  hints->height = top.Height;
  // A window without a sizing border keeps the size its layout was made for.
  if ((StyleOf(top.Handle) & WS_THICKFRAME) == 0) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = top.Width;
    hints->min_height = hints->max_height = top.Height;
  }
  XSetWMNormalHints(display_, top.Id, hints);
  XFree(hints);
}

void X11Backend::TopLevelDestroyed(HWND topLevel) {
  mayHoldEvents_ = true;
  pending_.erase(topLevel);
  TopWindow* top = Find(topLevel);
  if (!top) return;
  if (grabbing_ == top->Id) {
    XUngrabPointer(display_, CurrentTime);
    grabbing_ = 0;
  }
  if (focused_ == top->Id) focused_ = 0;
  XDestroyWindow(display_, top->Id);
  windows_.erase(topLevel);
  XFlush(display_);
}

void X11Backend::TopLevelShown(HWND topLevel, bool visible) {
  mayHoldEvents_ = true;
  TopWindow* top = Find(topLevel);
  if (!top || top->Mapped == visible) return;
  top->Mapped = visible;
  if (!visible) {
    if (grabbing_ == top->Id) {
      XUngrabPointer(display_, CurrentTime);
      grabbing_ = 0;
    }
    top->Viewable = false;
    top->WantsFocus = false;
    XUnmapWindow(display_, top->Id);
    XFlush(display_);
    return;
  }
  HWND owner = GetWindow(topLevel, GW_OWNER);
  if (!top->Popup && owner && !IsWindowEnabled(owner)) {
    // A dialog that disabled its owner is modal to it.
    Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    Atom modal = XInternAtom(display_, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display_, top->Id, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&modal), 1);
  }
  XMapRaised(display_, top->Id);
  if (!top->Popup && GetActiveWindow() == topLevel) FocusTopLevel(topLevel);
  XFlush(display_);
}

void X11Backend::TopLevelMovedOrResized(HWND topLevel) {
  mayHoldEvents_ = true;
  TopWindow* top = Find(topLevel);
  if (!top) return;
  RECT shown = SurfaceRectOnScreen(topLevel);
  POINT origin{shown.left, shown.top};
  int width = std::max<int>((shown.right - shown.left) * scale_, 1);
  int height = std::max<int>((shown.bottom - shown.top) * scale_, 1);
  int x = DevicePosition(origin.x, top->X, scale_);
  int y = DevicePosition(origin.y, top->Y, scale_);
  if (width == top->Width && height == top->Height && x == top->X && y == top->Y) return;
  top->Width = width;
  top->Height = height;
  top->X = x;
  top->Y = y;
  SetSizeHints(*top);
  XMoveResizeWindow(display_, top->Id, top->X, top->Y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(display_);
}

void X11Backend::TitleChanged(HWND topLevel) {
  mayHoldEvents_ = true;
  TopWindow* top = Find(topLevel);
  if (!top || top->Popup) return;
  std::string utf8 = Utf8FromCp1250(TitleOf(topLevel));
  XChangeProperty(display_, top->Id, netWmName_, utf8String_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // The old name property carries Latin-1 or, as here, compound text made by the X library.
  char* list[] = {utf8.data()};
  XTextProperty property{};
  if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &property) >= Success) {
    XSetWMName(display_, top->Id, &property);
    XFree(property.value);
  }
  XFlush(display_);
}

void X11Backend::IconChanged(HWND topLevel) {
  mayHoldEvents_ = true;
  TopWindow* top = Find(topLevel);
  if (!top || top->Popup) return;
  // The class icon: icon 1 for the main window.
  const ::IconImage* icon = WindowIconImage(topLevel);
  if (!icon || icon->Width <= 0 || icon->Height <= 0 || !icon->Pixels) {
    XDeleteProperty(display_, top->Id, netWmIcon_);
    return;
  }
  // Format 32 properties travel as C longs, whatever their size.
  std::vector<long> data;
  data.reserve(2 + static_cast<std::size_t>(icon->Width) * icon->Height);
  data.push_back(icon->Width);
  data.push_back(icon->Height);
  for (int i = 0; i < icon->Width * icon->Height; ++i)
    data.push_back(static_cast<long>(icon->Pixels[i]));
  XChangeProperty(display_, top->Id, netWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display_);
}

bool X11Backend::KeepsSurfaces() {
  return false;
}

void X11Backend::Present(HWND topLevel, const RECT& dirty) {
  TopWindow* top = Find(topLevel);
  if (!top || !top->Mapped) return;
  RECT area{dirty.left * scale_, dirty.top * scale_, dirty.right * scale_, dirty.bottom * scale_};
  // Only what was painted may be sent: the turn buffer holds nothing to show between two parts,
  // so parts are kept as they are, a part inside another dropped.
  std::vector<RECT>& parts = pending_[topLevel];
  auto inside = [](const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
  };
  for (const RECT& part : parts) {
    if (inside(area, part)) return;
  }
  parts.erase(std::remove_if(parts.begin(), parts.end(),
                             [&](const RECT& part) { return inside(part, area); }),
              parts.end());
  parts.push_back(area);
}

void X11Backend::PresentPending() {
  if (!pending_.empty()) {
    mayHoldEvents_ = true;
    for (auto& [handle, parts] : pending_) {
      TopWindow* top = Find(handle);
      POINT origin{};
      const Surface* pixels = PaintedPixels(handle, &origin);
      if (!top || !top->Mapped || !pixels) continue;
      for (const RECT& part : parts) PutPixels(*top, *pixels, origin, part);
    }
    pending_.clear();
    XFlush(display_);
  }
  ReleasePaintedPixels();
}

void X11Backend::PutPixels(TopWindow& top, const Surface& pixels, POINT origin, RECT area) {
  if (pixels.Width <= 0 || pixels.Height <= 0) return;
  RECT bounds{origin.x, origin.y, std::min(origin.x + pixels.Width, top.Width),
              std::min(origin.y + pixels.Height, top.Height)};
  if (!IntersectRect(&area, &area, &bounds)) return;
  int width = area.right - area.left, height = area.bottom - area.top;
  const int fromX = area.left - origin.x, fromY = area.top - origin.y;
  Visual* visual = DefaultVisual(display_, screen_);
  unsigned depth = static_cast<unsigned>(DefaultDepth(display_, screen_));
  if (directPixels_) {
    XImage* image = XCreateImage(display_, visual, depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels.Pixels.data())),
                                 static_cast<unsigned>(pixels.Width),
                                 static_cast<unsigned>(pixels.Height), 32, pixels.Width * 4);
    if (!image) return;
    XPutImage(display_, top.Id, gc_, image, fromX, fromY, area.left, area.top,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    image->data = nullptr;  // the buffer keeps its pixels
    XDestroyImage(image);
    return;
  }
  XImage* image = XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return;
  std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * height);
  image->data = data.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixels.At(fromX + x, fromY + y);
      unsigned long pixel = Channel((p >> 16) & 0xFF, visual->red_mask) |
                            Channel((p >> 8) & 0xFF, visual->green_mask) |
                            Channel(p & 0xFF, visual->blue_mask);
      XPutPixel(image, x, y, pixel);
    }
  }
  XPutImage(display_, top.Id, gc_, image, 0, 0, area.left, area.top, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;
  XDestroyImage(image);
}

void X11Backend::FocusTopLevel(HWND topLevel) {
  mayHoldEvents_ = true;
  TopWindow* top = Find(topLevel);
  if (!top || top->Popup) return;
  for (auto& [handle, other] : windows_) other.WantsFocus = false;
  if (focused_ == top->Id) return;
  // Also where no window manager runs (a bare X server): the focus is set here, and again
  // once the server reports the window mapped, in case it was not viewable yet.
  top->WantsFocus = true;
  if (top->Mapped) XSetInputFocus(display_, top->Id, RevertToParent, CurrentTime);
  XFlush(display_);
}

int X11Backend::ScaleFactor() {
  return scale_;
}

int X11Backend::ConnectionFd() {
  return ConnectionNumber(display_);
}

bool X11Backend::MayHaveEvents() {
  if (mayHoldEvents_ || XEventsQueued(display_, QueuedAlready) > 0) return true;
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  return poll(&connection, 1, 0) > 0;
}

void X11Backend::ProcessEvents() {
  // Every turn of the message loop comes here. The socket is read only when it has something, or
  // when this program has talked to the server since the last read: writing a request, the
  // library may take in events the socket then no longer shows. So a turn of the loop with no
  // event and nothing sent costs no read.
  if (!MayHaveEvents()) return;
  // XPending sends what waits in the output buffer before it reads, so the requests the handlers
  // make go out with the last call, and what that brings in is seen by it too.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    HandleEvent(event);
  }
  mayHoldEvents_ = false;
}

void X11Backend::HandleEvent(XEvent& event) {
  switch (event.type) {
    case Expose: {
      TopWindow* top = Find(event.xexpose.window);
      if (top) {
        // The server keeps no copy of what it lost: that part is painted again.
        const XExposeEvent& e = event.xexpose;
        RECT lost{e.x / scale_, e.y / scale_, (e.x + e.width + scale_ - 1) / scale_,
                  (e.y + e.height + scale_ - 1) / scale_};
        InvalidateSurfaceArea(top->Handle, lost);
      }
      break;
    }
    case MapNotify:
      if (TopWindow* top = Find(event.xmap.window)) OnMapped(*top);
      break;
    case UnmapNotify:
      if (TopWindow* top = Find(event.xunmap.window)) top->Viewable = false;
      break;
    case ConfigureNotify:
      if (TopWindow* top = Find(event.xconfigure.window)) OnConfigure(*top, event.xconfigure);
      break;
    case ButtonPress:
    case ButtonRelease:
      OnButton(event.xbutton, event.type == ButtonPress);
      break;
    case MotionNotify: {
      // Only the latest position of a burst matters.
      while (XCheckTypedWindowEvent(display_, event.xmotion.window, MotionNotify, &event)) {
      }
      lastEventTime_ = event.xmotion.time;
      if (TopWindow* top = Find(event.xmotion.window)) {
        InjectMouseMoveAtPixel(top->Handle, event.xmotion.x, event.xmotion.y);
      }
      break;
    }
    case KeyPress:
    case KeyRelease:
      OnKey(event.xkey, event.type == KeyPress);
      break;
    case FocusIn:
    case FocusOut:
      OnFocus(event.xfocus, event.type == FocusIn);
      break;
    case ClientMessage:
      OnClientMessage(event.xclient);
      break;
    case SelectionRequest:
      clipboard_->OnSelectionRequest(event.xselectionrequest);
      break;
    case SelectionClear:
      clipboard_->OnSelectionClear(event.xselectionclear);
      break;
    case MappingNotify:
      // xdotool types letters the keyboard lacks by remapping a spare key code first.
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
  }
}

void X11Backend::OnMapped(TopWindow& top) {
  top.Viewable = true;
  if (top.WantsFocus) {
    top.WantsFocus = false;
    XSetInputFocus(display_, top.Id, RevertToParent, CurrentTime);
  }
  if (top.Popup) GrabForPopup(top);
}

// While the drop-down list is open, a press anywhere reaches it (outside our windows as
// coordinates outside the list), so that it can close, as the list does on the desktop the
// controls were made for.
void X11Backend::GrabForPopup(TopWindow& top) {
  int result =
      XGrabPointer(display_, top.Id, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (result == GrabSuccess) grabbing_ = top.Id;
}

void X11Backend::OnConfigure(TopWindow& top, const XConfigureEvent& configure) {
  top.Width = configure.width;
  top.Height = configure.height;
  // A reparenting window manager reports positions in its frame; ask for the screen one.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, top.Id, RootWindow(display_, screen_), 0, 0, &x, &y, &child);
  if (x == top.X && y == top.Y) return;
  top.X = x;
  top.Y = y;
  InjectMoved(top.Handle, UnitFromPixel(x, scale_), UnitFromPixel(y, scale_));
}

void X11Backend::OnButton(const XButtonEvent& button, bool down) {
  lastEventTime_ = button.time;
  TopWindow* top = Find(button.window);
  if (!top) return;
  int which = button.button == Button1 ? 0 : button.button == Button3 ? 1 : -1;
  if (which < 0) return;  // the middle button and the wheel mean nothing to the controls
  InjectMouseButtonAtPixel(top->Handle, button.x, button.y, which, down);
}

void X11Backend::OnKey(XKeyEvent& key, bool down) {
  lastEventTime_ = key.time;
  char buffer[32] = {};
  KeySym keysym = NoSymbol;
  int length = XLookupString(&key, buffer, sizeof(buffer), &keysym, nullptr);
  std::string text =
      KeyText(keysym, std::string(buffer, static_cast<std::size_t>(std::max(length, 0))));
  if (down && IsDeadKey(keysym)) {
    pendingDeadKey_ = keysym;
    return;
  }
  if (down && pendingDeadKey_ != 0 && !text.empty()) {
    // The accent and the letter after it make one character; a pair that makes none types
    // the letter alone.
    char32_t composed = ComposeDeadKey(pendingDeadKey_, UnicodeFromKeysym(keysym));
    pendingDeadKey_ = 0;
    if (auto byte = composed ? Cp1250FromUnicode(composed) : std::nullopt) {
      text = std::string(1, static_cast<char>(*byte));
    }
  }
  int virtualKey = VirtualKeyFromKeysym(XLookupKeysym(&key, 0));
  if (virtualKey == 0) virtualKey = VirtualKeyFromKeysym(keysym);
  if (virtualKey != 0) {
    InjectKey(virtualKey, down, down ? std::string_view(text) : std::string_view());
  } else if (down && !text.empty()) {
    InjectText(text);
  }
}

void X11Backend::OnFocus(const XFocusChangeEvent& focus, bool in) {
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
  if (focus.detail == NotifyPointer || focus.detail == NotifyInferior) return;
  TopWindow* top = Find(focus.window);
  if (!top || top->Popup) return;
  if (in) {
    focused_ = top->Id;
    InjectActivate(top->Handle, true);
  } else {
    if (focused_ == top->Id) focused_ = 0;
    InjectActivate(top->Handle, false);
  }
}

void X11Backend::OnClientMessage(const XClientMessageEvent& message) {
  if (message.message_type != wmProtocols_ || message.format != 32) return;
  if (static_cast<Atom>(message.data.l[0]) != wmDeleteWindow_) return;
  if (TopWindow* top = Find(message.window)) InjectClose(top->Handle);
}

}  // namespace platform
