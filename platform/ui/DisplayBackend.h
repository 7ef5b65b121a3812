// The interface a display backend implements (the headless one for tests, the X11 one for the
// desktop; the start of the display installs one), and the entry points through which a backend
// hands the window manager its input.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

struct Surface;
struct IconImage;

// The window manager tells the backend what happens to its top-level windows; the backend
// shows them and turns the display server's events into the platform::Inject* calls below.
class DisplayBackend {
 public:
  virtual ~DisplayBackend();
  virtual void TopLevelCreated(HWND topLevel);
  virtual void TopLevelDestroyed(HWND topLevel);
  virtual void TopLevelShown(HWND topLevel, bool visible);
  virtual void TopLevelMovedOrResized(HWND topLevel);
  virtual void TitleChanged(HWND topLevel);
  virtual void IconChanged(HWND topLevel);
  // The pixels of `dirty` (units of the top-level's surface) changed on it. A backend
  // may gather these and show them all at once in PresentPending.
  virtual void Present(HWND topLevel, const RECT& dirty);
  // Shows every change gathered since the last call, in one go: the message loop calls it when
  // it is about to wait, so a turn that repaints several windows reaches the screen once.
  virtual void PresentPending();
  // The window manager activated this top-level; the backend gives it the keyboard focus.
  virtual void FocusTopLevel(HWND topLevel);
  // The connection to the display server that WaitMessage polls; -1 when there is none.
  virtual int ConnectionFd();
  // Reads what is pending on the connection and injects it; never blocks.
  virtual void ProcessEvents();
  // Whether each top-level keeps a surface with its whole picture for its life (the headless
  // backend: tests read the pixels back). A backend that answers false keeps the picture on the
  // display server: a turn paints only what changed, into buffers the size of that
  // (PaintedPixels), shown in PresentPending and then freed; what the server lost (exposed
  // areas) it asks to be painted again.
  virtual bool KeepsSurfaces();
  // Device pixels per unit on this display (see DisplayScale.h): the surfaces of top-level
  // windows are made that many times larger in each direction, and so are their windows on
  // the display server. Fixed for the backend's life.
  virtual int ScaleFactor();
};

namespace platform {

// Installs the backend; the previous one is destroyed. Top-levels that already exist are
// announced to the new backend with TopLevelCreated (and TopLevelShown when visible).
void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend);
DisplayBackend* CurrentDisplayBackend();

// The surface of a top-level window (null for a child or an unknown handle): its menu bar, when
// it has one, and its client area, scale times their size in device pixels.
// Its rectangle on the screen, in units (where the display server shows the window).
RECT SurfaceRectOnScreen(HWND topLevel);
// Marks part of the surface (units) to be painted again: the bar, the client area or both.
void InvalidateSurfaceArea(HWND topLevel, const RECT& surfaceRect);
Surface* WindowSurface(HWND topLevel);
// Delivers every pending WM_PAINT now, so that surfaces are current.
void PaintAll();
// Under a backend that keeps no surfaces: the pixels this turn painted on the top-level, in a
// buffer whose device pixel (0, 0) is the top-level's client pixel `origin`; null when the turn
// painted nothing there. Valid until ReleasePaintedPixels.
const Surface* PaintedPixels(HWND topLevel, POINT* origin);
void ReleasePaintedPixels();
// Top-level windows (including popups), oldest first.
std::vector<HWND> TopLevelWindows();
// Paints what is pending, then writes the top-level's surface as PNG.
bool SaveScreenshot(HWND topLevel, const char* pngPath);

// ---- input, as the backends deliver it ---------------------------------------------------
// Mouse positions are in the client coordinates of the top-level window `top` (above the
// client area, at negative y, lies a menu bar).
// button: 0 = left, 1 = right.
void InjectMouseMove(HWND top, int x, int y);
void InjectMouseButton(HWND top, int x, int y, int button, bool down);
// The same at a device pixel of the top-level's surface, as a display server reports the
// pointer on a scaled screen: the pixel is mapped to its unit (UnitFromPixel). The surface
// starts with the menu bar, when the window has one.
void InjectMouseMoveAtPixel(HWND top, int pixelX, int pixelY);
void InjectMouseButtonAtPixel(HWND top, int pixelX, int pixelY, int button, bool down);
// To the focus window (or the active window when nothing has the focus). GetKeyState answers
// the state as of the message last taken from the queue, as a handler expects. `text` is the
// Windows-1250 text the key types; TranslateMessage turns it into WM_CHAR. Left empty, the text
// follows from the key (letters with Shift, Caps Lock and Ctrl; digits; space; Backspace, Tab,
// Enter, Escape).
void InjectKey(int virtualKey, bool down, std::string_view text = {});
// WM_CHAR per byte to the focus window, without key messages.
void InjectText(std::string_view windows1250);
void InjectActivate(HWND top, bool active);
// The close box of the window manager: WM_SYSCOMMAND SC_CLOSE, which becomes WM_CLOSE.
void InjectClose(HWND top);
// The display server moved the top-level: its surface (the menu bar, when it has one, then the
// client area) now starts at this screen point.
void InjectMoved(HWND top, int screenX, int screenY);

// The image of the top-level's class icon (icon resource 1 for the main window); null if none.
const ::IconImage* WindowIconImage(HWND topLevel);

// ---- conveniences for tests and drivers ------------------------------------------------------
// Each injects, then runs the queue until it is empty and every pending paint is done.
void ClickAt(HWND top, int x, int y);
void ClickAtPixel(HWND top, int pixelX, int pixelY);        // a device pixel of the surface
void PressKey(int virtualKey);                              // down and up
void PressKeyWith(int modifierVirtualKey, int virtualKey);  // e.g. Shift+Tab
void TypeText(std::string_view windows1250);  // key down/up per character, carrying it
// Handles every queued message, paint and due timer without waiting; returns how many. Each
// message goes first to `filter` (true: it consumed the message), else, when the active window
// is a dialog, to IsDialogMessageA; what is left is translated and dispatched.
// WM_QUIT stops the pump and stays queued. Inside the idle hook the conveniences above only
// inject: the modal loop that called the hook handles what they queued.
int PumpPending(const std::function<bool(MSG&)>& filter = {});

}  // namespace platform
