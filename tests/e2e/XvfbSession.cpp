// The Xvfb session: starting the server on a display it picks itself, running programs and
// xdotool on it, and reading windows and pixels back over Xlib.
#include "tests/e2e/XvfbSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace e2e {
namespace {

// Runs a private X server and gives tests one object to start programs on it, send them input and
// see the result. Start launches Xvfb, reads the display number from a pipe and opens the Xlib
// connection that the window, property, clipboard and pixel methods share; mouse and keyboard
// input goes through xdotool as a separate process. Since programs react in their own time,
// waiting methods poll until a deadline taken from this monotonic clock, which changes to the wall
// clock do not move. The destructor ends the programs before it closes the connection and stops
// the server.
long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Xlib's default handler ends the process on a protocol error. Here a window may vanish between
// being listed and being queried, so errors are dropped and callers go by the return values of
// their calls.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Reads the display number Xvfb writes to the -displayfd pipe once it listens.
std::optional<int> ReadDisplayNumber(int fd, int timeoutMs) {
  std::string text;
  // One deadline covers the whole wait, so output that arrives in pieces does not extend it.
  long deadline = NowMs() + timeoutMs;
  // The number is complete only at the newline: "9" followed by "9\n" must be read as 99, not 9.
  while (text.find('\n') == std::string::npos) {
    long left = deadline - NowMs();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left decides whether
    // to go on.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[32];
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) return std::nullopt;  // the server ended before it listened
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return std::atoi(text.c_str());
}

// Scales one colour channel of a pixel to 8 bits, whatever its mask. With mask 0xFF00, pixel
// 0x123456 gives 0x34 unchanged; with the 5-bit mask 0xF800, a full channel of 31 is shifted left
// by 3 and gives 248.
unsigned long ChannelOf(unsigned long pixel, unsigned long mask) {
  // Without a set bit the search for the lowest one below would not end.
  if (mask == 0) return 0;
  int shift = 0, bits = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  unsigned long value = (pixel & mask) >> shift;
  return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

}  // namespace

std::unique_ptr<XvfbSession> XvfbSession::Start(int width, int height, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<XvfbSession>();
  };
  int fds[2];
  if (pipe(fds) != 0) return fail("no pipe for -displayfd");
  // The write end must reach Xvfb: it is the one descriptor left open across exec.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The constructor is private, so make_unique cannot be used. From here on a failure return
  // destroys the session, and its destructor cleans up whatever was already started.
  auto session = std::unique_ptr<XvfbSession>(new XvfbSession);
  // With -displayfd the server chooses a free display and reports it, so sessions can run side by
  // side. With -noreset it keeps its state, such as root window properties, when the last client
  // disconnects.
  session->server_ = ChildProcess::Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                          "0", screen, "-nolisten", "tcp", "-noreset"},
                                         {}, false, true);
  // Our copy of the write end must be closed before reading: while it is open, a server that dies
  // early would never show as end of file, and the read would wait out its full time.
  close(fds[1]);
  if (!session->server_) {
    close(fds[0]);
    return fail("Xvfb could not be started");
  }
  auto number = ReadDisplayNumber(fds[0], 15000);
  close(fds[0]);
  if (!number) return fail("Xvfb did not report a display (is it installed?)");
  session->number_ = *number;
  // The handler is process-wide, not tied to one display, so it also covers other Xlib use in the
  // test process.
  XSetErrorHandler(IgnoreXError);
  std::string name = session->DisplayName();
  // Up to 100 tries, 50 ms apart, give the server about 5 seconds to accept a connection.
  for (int attempt = 0; attempt < 100 && !session->display_; ++attempt) {
    session->display_ = XOpenDisplay(name.c_str());
    if (!session->display_) usleep(50000);
  }
  if (!session->display_) return fail("cannot connect to Xvfb on " + name);
  return session;
}

XvfbSession::~XvfbSession() {
  // Programs first, while their display still exists, then the server.
  programs_.clear();
  // The checks matter because a session that failed part way through Start also ends here,
  // possibly without a window, a display or a server.
  if (display_ && own_) XDestroyWindow(display_, own_);
  if (display_) XCloseDisplay(display_);
  if (server_) server_->Stop(3000);
}

ChildProcess* XvfbSession::Launch(const std::vector<std::string>& argv,
                                  const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> env = environment;
  // Assigned rather than added, so a DISPLAY given by the caller is replaced. The two scale
  // variables below use try_emplace, which keeps a caller's value: ZAVIX_SCALE "2" stays "2".
  env["DISPLAY"] = DisplayName();
  // The scale of a program's windows follows this server's resources, not the settings of
  // the desktop the tests happen to run on; a test that wants a factor says so.
  env.try_emplace("ZAVIX_SCALE", "");
  env.try_emplace("GDK_SCALE", "");
  auto child = ChildProcess::Start(argv, env);
  if (!child) return nullptr;
  // The vector holds pointers, so its growth does not move the ChildProcess objects, and the
  // pointer returned here stays valid until the session is destroyed.
  programs_.push_back(std::move(child));
  return programs_.back().get();
}

bool XvfbSession::SetResources(const std::string& resources) {
  Window root = DefaultRootWindow(display_);
  XChangeProperty(display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display_, False);
  std::string stored;
  // Protocol errors are dropped by the handler, so reading the property back is what shows that
  // the server stored it.
  return ReadProperty(root, "RESOURCE_MANAGER", &stored) && stored == resources;
}

bool XvfbSession::SetWorkArea(int x, int y, int width, int height) {
  Window root = DefaultRootWindow(display_);
  // Xlib takes 32-bit items as longs.
  const long area[4] = {x, y, width, height};
  XChangeProperty(display_, root, XInternAtom(display_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XSync(display_, False);
  std::vector<long> stored;
  return ReadProperty(root, "_NET_WORKAREA", nullptr, &stored) &&
         stored == std::vector<long>(area, area + 4);
}

ToolResult XvfbSession::Run(const std::vector<std::string>& argv, int timeoutMs) {
  // Unlike Launch, this does not add the tool to the session's programs; the caller gets its
  // result instead.
  return RunTool(argv, {{"DISPLAY", DisplayName()}}, timeoutMs);
}

bool XvfbSession::ReadProperty(Window window, const char* name, std::string* bytes,
                               std::vector<long>* longs) {
  Atom property = XInternAtom(display_, name, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 1 << 24 asks for up to 64 MiB and the value comes in one
  // request. A property that does not exist still returns Success, but with null data, hence the
  // second check.
  if (XGetWindowProperty(display_, window, property, 0, 1 << 24, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) != Success ||
      !data) {
    return false;
  }
  // A format that does not fit the requested output leaves that output as it was, yet the method
  // returns true. Callers should pass in an empty string or vector.
  if (bytes && format == 8) bytes->assign(reinterpret_cast<char*>(data), count);
  if (longs && format == 32) {
    // Xlib hands format-32 items over as C longs, which take 8 bytes each on 64-bit Linux, so they
    // must not be read as 32-bit integers.
    const long* values = reinterpret_cast<const long*>(data);
    longs->assign(values, values + count);
  }
  XFree(data);
  return true;
}

std::string XvfbSession::WindowTitle(Window window) {
  std::string title;
  // The UTF-8 property comes first; the older WM_NAME is used only when it is missing or empty. A
  // window with neither has an empty title.
  if (ReadProperty(window, "_NET_WM_NAME", &title) && !title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Polls the direct children of the root window until one that is viewable satisfies the test. Xlib
// lists children from the bottom of the stack to the top, so the lowest match wins.
std::optional<Window> XvfbSession::FindTopLevel(
    const std::function<bool(Window, const XWindowAttributes&)>& matches, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  for (;;) {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // The window may have been destroyed since the list was made; it is passed over.
        if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
        if (attributes.map_state == IsViewable && matches(children[i], attributes)) {
          found = children[i];
        }
      }
      if (children) XFree(children);
    }
    // The deadline is checked after a full search, so a timeout of 0 still looks once.
    // WaitForNoWindow depends on that.
    if (found || NowMs() >= deadline) return found;
    usleep(50000);
  }
}

std::optional<Window> XvfbSession::FindWindow(const std::string& title, int timeoutMs) {
  return FindTopLevel(
      [&](Window window, const XWindowAttributes&) { return WindowTitle(window) == title; },
      timeoutMs);
}

std::optional<Window> XvfbSession::FindPopup(int timeoutMs) {
  return FindTopLevel(
      [](Window, const XWindowAttributes& attributes) { return attributes.override_redirect; },
      timeoutMs);
}

bool XvfbSession::WaitForNoWindow(const std::string& title, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  // Each turn makes a single search without waiting. A window that still exists but is no longer
  // viewable counts as gone.
  while (FindWindow(title, 0)) {
    if (NowMs() >= deadline) return false;
    usleep(50000);
  }
  return true;
}

std::optional<WindowGeometry> XvfbSession::Geometry(Window window) {
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth)) {
    return std::nullopt;
  }
  WindowGeometry g;
  // XGetGeometry gives a position relative to the parent, so the window's own origin is translated
  // to root coordinates to get its place on the screen.
  XTranslateCoordinates(display_, window, root, 0, 0, &g.X, &g.Y, &child);
  g.Width = static_cast<int>(width);
  g.Height = static_cast<int>(height);
  return g;
}

Window XvfbSession::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  // Besides a real window the server can report None (0) or PointerRoot (1), so the result should
  // not be used as a window unchecked.
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

bool XvfbSession::Click(Window window, int x, int y, int button) {
  // Move and click are chained in one xdotool run. An exit code of 0 says that the input was sent,
  // not that the program has handled it, so wait for a visible effect before checking one.
  return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y), "click", std::to_string(button)})
             .ExitCode == 0;
}

bool XvfbSession::MoveMouse(Window window, int x, int y) {
  return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y)})
             .ExitCode == 0;
}

bool XvfbSession::Key(const std::string& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
  // Key names are split at white space: "Tab Tab Return" becomes three arguments, pressed in that
  // order.
  std::istringstream in(keys);
  std::string key;
  while (in >> key) argv.push_back(key);
  return Run(argv).ExitCode == 0;
}

bool XvfbSession::KeySynthetic(Window window, const std::string& keys) {
  // With --window the keys go to the given window, whichever window has the focus.
  std::vector<std::string> argv{"xdotool", "key", "--window", std::to_string(window),
                                "--delay", "40"};
  std::istringstream in(keys);
  std::string key;
  while (in >> key) argv.push_back(key);
  return Run(argv).ExitCode == 0;
}

bool XvfbSession::Type(const std::string& utf8, int delayMs) {
  // The "--" ends the options, so text that starts with a dash is typed rather than read as a
  // flag.
  return Run({"xdotool", "type", "--delay", std::to_string(delayMs), "--", utf8}).ExitCode == 0;
}

bool XvfbSession::SendDeleteWindow(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // Success means only that it was sent; WaitForNoWindow tells whether the window went away.
  Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
  return sent != 0;
}

// Made on first use and kept for the session. It is never mapped, so FindTopLevel passes over it.
Window XvfbSession::OwnWindow() {
  if (!own_) {
    own_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, own_, PropertyChangeMask);
  }
  return own_;
}

std::optional<std::string> XvfbSession::ReadClipboard(int timeoutMs) {
  Window own = OwnWindow();
  Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom property = XInternAtom(display_, "E2E_CLIPBOARD", False);
  // Removes the text of an earlier read, so that it cannot be taken for the new answer.
  XDeleteProperty(display_, own, property);
  // Asks the owner to store its text in our property and then send SelectionNotify. With no owner
  // the server sends that event itself, with property None.
  XConvertSelection(display_, clipboard, utf8, property, own, CurrentTime);
  XFlush(display_);
  long deadline = NowMs() + timeoutMs;
  XEvent event;
  while (!XCheckTypedWindowEvent(display_, own, SelectionNotify, &event)) {
    if (NowMs() >= deadline) return std::nullopt;
    usleep(10000);
  }
  if (event.xselection.property == None) return std::nullopt;
  std::string text;
  if (!ReadProperty(own, "E2E_CLIPBOARD", &text)) return std::nullopt;
  return text;
}

bool XvfbSession::ServeClipboard(const std::string& utf8, const std::function<bool()>& done,
                                 int timeoutMs) {
  Window own = OwnWindow();
  Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  Atom utf8Type = XInternAtom(display_, "UTF8_STRING", False);
  XSetSelectionOwner(display_, clipboard, own, CurrentTime);
  XFlush(display_);
  long deadline = NowMs() + timeoutMs;
  bool finished = false;
  // done is asked before each request and before the deadline is looked at, so a condition already
  // met succeeds even with a timeout of 0.
  while (!(finished = done()) && NowMs() < deadline) {
    XEvent event;
    if (!XCheckTypedWindowEvent(display_, own, SelectionRequest, &event)) {
      usleep(10000);
      continue;
    }
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    // None is the refusal. Requests for types other than UTF8_STRING are answered with it, so the
    // requestor is not left waiting for a reply.
    answer.property = None;
    if (request.target == utf8Type && request.property != None) {
      // The text must be in the requestor's property before the notification goes out, because the
      // requestor reads it on receiving that event.
      XChangeProperty(display_, request.requestor, request.property, utf8Type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()),
                      static_cast<int>(utf8.size()));
      answer.property = request.property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display_);
  }
  XSetSelectionOwner(display_, clipboard, None, CurrentTime);
  XFlush(display_);
  return finished;
}

std::optional<Surface> XvfbSession::CaptureDrawable(Window window, int width, int height) {
  // The server refuses areas it cannot read, such as a window partly off the screen; the error is
  // dropped and the image is null.
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Surface surface;
  surface.Resize(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      // Each channel is at most 255, so the top byte stays 0 and pixels compare directly with
      // 0x00RRGGBB values.
      std::uint32_t rgb = static_cast<std::uint32_t>((ChannelOf(p, image->red_mask) << 16) |
                                                     (ChannelOf(p, image->green_mask) << 8) |
                                                     ChannelOf(p, image->blue_mask));
      // Rows follow one another without gaps: in a surface 320 wide, x 3 of row 2 is at index 643.
      surface.Pixels[static_cast<std::size_t>(y) * width + x] = rgb;
    }
  }
  XDestroyImage(image);
  return surface;
}

std::optional<Surface> XvfbSession::Capture(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  return CaptureDrawable(window, attributes.width, attributes.height);
}

std::optional<Surface> XvfbSession::CaptureScreen() {
  Window root = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, root, &attributes)) return std::nullopt;
  return CaptureDrawable(root, attributes.width, attributes.height);
}

bool XvfbSession::Screenshot(Window window, const std::string& pngPath) {
  auto surface = Capture(window);
  return surface && WriteSurfacePng(*surface, pngPath.c_str());
}

bool XvfbSession::ScreenshotScreen(const std::string& pngPath) {
  auto surface = CaptureScreen();
  return surface && WriteSurfacePng(*surface, pngPath.c_str());
}

bool XvfbSession::WaitForPixel(Window window, int x, int y, std::uint32_t rgb, int timeoutMs) {
  long deadline = NowMs() + timeoutMs;
  for (;;) {
    auto surface = Capture(window);
    // A window that cannot be captured yet, or is still too small, counts as not matching and is
    // tried again. Coordinates must not be negative, and rgb must have a zero top byte.
    if (surface && x < surface->Width && y < surface->Height && surface->At(x, y) == rgb) {
      return true;
    }
    if (NowMs() >= deadline) return false;
    usleep(50000);
  }
}

std::string XvfbSession::ArtifactsDir() {
  const char* build = std::getenv("ZAVIX_BUILD_DIR");
  // An unset and an empty variable both fall back to the built-in folder.
  std::string dir = std::string(build && *build ? build : E2E_DEFAULT_BUILD_DIR) + "/e2e-artifacts";
  // Fails harmlessly when the folder exists. It makes one level only, so the build folder must
  // already be there.
  mkdir(dir.c_str(), 0755);
  return dir;
}

}  // namespace e2e
