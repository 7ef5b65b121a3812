// The end-to-end harness: a private Xvfb server on a free display, programs started on it,
// xdotool to drive them as a person would (window-relative clicks, keys, typed text), and
// Xlib to read window geometry, titles and the pixels on screen. Everything it starts ends
// when the session does, or when the test process is killed.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "tests/e2e/ChildProcess.h"

namespace e2e {

struct WindowGeometry {
  int X = 0;  // the window's origin on the screen
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

class XvfbSession {
 public:
  // A new server with one screen of this size at 24 bits. Null, with `error` filled, when
  // Xvfb is missing or does not come up.
  static std::unique_ptr<XvfbSession> Start(int width = 1024, int height = 768,
                                            std::string* error = nullptr);
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  int DisplayNumber() const { return number_; }
  std::string DisplayName() const { return std::string(1, ':').append(std::to_string(number_)); }
  pid_t ServerPid() const { return server_->Pid(); }

  // A program on this display (DISPLAY set, plus `environment`); the session ends it too.
  // ZAVIX_SCALE and GDK_SCALE are empty unless `environment` gives them.
  ChildProcess* Launch(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment = {});
  // Replaces the server's resource database (the RESOURCE_MANAGER property of the root window,
  // as xrdb sets it; e.g. "Xft.dpi:\t192\n"), which programs started afterwards read.
  bool SetResources(const std::string& resources);
  // Announces the room a window manager would leave to windows (_NET_WORKAREA of the root
  // window, for one desktop), which programs started afterwards read.
  bool SetWorkArea(int x, int y, int width, int height);
  // A tool run to its end on this display, e.g. {"xdotool", "getactivewindow"}.
  ToolResult Run(const std::vector<std::string>& argv, int timeoutMs = 15000);

  // ---- finding windows -------------------------------------------------------------------
  // The first mapped window whose title (UTF-8) is exactly `title`, waiting for it to appear.
  std::optional<Window> FindWindow(const std::string& title, int timeoutMs = 10000);
  // The first mapped override-redirect window (a drop-down list, a menu), waiting for it.
  std::optional<Window> FindPopup(int timeoutMs = 5000);
  // True once no window has that title any more.
  bool WaitForNoWindow(const std::string& title, int timeoutMs = 10000);
  std::string WindowTitle(Window window);
  std::optional<WindowGeometry> Geometry(Window window);
  // The window that has the keyboard focus, as the server says.
  Window FocusedWindow();
  // A text property of the window (e.g. "_NET_WM_NAME") as raw bytes; format-32 data as
  // longs in `longs`.
  bool ReadProperty(Window window, const char* name, std::string* bytes,
                    std::vector<long>* longs = nullptr);

  // ---- input through xdotool, as a person gives it -------------------------------------------
  // Moves the pointer to (x, y) inside the window and clicks (1 = left, 3 = right).
  bool Click(Window window, int x, int y, int button = 1);
  bool MoveMouse(Window window, int x, int y);
  // Key names as xdotool knows them: "Tab", "shift+Tab", "Escape", "Down", "Return".
  bool Key(const std::string& keys);
  // The same keys sent to the window as synthetic events (XSendEvent), as some tools and
  // window managers deliver them.
  bool KeySynthetic(Window window, const std::string& keys);
  // UTF-8 text, typed key by key. xdotool types a letter the keyboard lacks by binding it to a
  // spare key for half the delay, so the program has that long to look the key up: the
  // default leaves room for a loaded machine.
  bool Type(const std::string& utf8, int delayMs = 150);
  // The window manager's close box: a WM_DELETE_WINDOW client message to the window.
  bool SendDeleteWindow(Window window);

  // ---- the CLIPBOARD selection, as another program on the desktop sees it ---------------------
  // The owner's text as UTF8_STRING; none when nobody owns it or it does not answer in time.
  std::optional<std::string> ReadClipboard(int timeoutMs = 3000);
  // Owns the selection with `utf8` and answers requests for it until `done` says so or the
  // time is up; then gives the selection up. False when the time ran out.
  bool ServeClipboard(const std::string& utf8, const std::function<bool()>& done,
                      int timeoutMs = 5000);

  // ---- what the screen shows -----------------------------------------------------------------
  // The window's pixels as the server holds them (0x00RRGGBB); none if it is not viewable.
  std::optional<Surface> Capture(Window window);
  // The whole screen.
  std::optional<Surface> CaptureScreen();
  bool Screenshot(Window window, const std::string& pngPath);
  bool ScreenshotScreen(const std::string& pngPath);
  // Waits until the pixel at (x, y) of the window has `rgb` (0x00RRGGBB).
  bool WaitForPixel(Window window, int x, int y, std::uint32_t rgb, int timeoutMs = 5000);

  // The folder for screenshots a person can look at: <build>/e2e-artifacts, made if missing.
  static std::string ArtifactsDir();

 private:
  XvfbSession() = default;
  std::optional<Window> FindTopLevel(
      const std::function<bool(Window, const XWindowAttributes&)>& matches, int timeoutMs);
  std::optional<Surface> CaptureDrawable(Window window, int width, int height);

  Window OwnWindow();

  int number_ = -1;
  Window own_ = 0;  // the harness's own unmapped window, for the selection
  std::unique_ptr<ChildProcess> server_;
  Display* display_ = nullptr;
  std::vector<std::unique_ptr<ChildProcess>> programs_;
};

}  // namespace e2e
