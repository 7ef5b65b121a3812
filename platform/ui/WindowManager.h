// The window manager's records, shared by the files of this room: window classes, windows with
// their tree and state, and the helpers that walk the tree and compute geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "platform/gdi/Surface.h"

namespace platform {

struct WindowClassRecord {
  std::string Name;
  ATOM Atom = 0;
  UINT Style = 0;
  WNDPROC Procedure = nullptr;
  int ClassExtra = 0;
  int WindowExtra = 0;
  HINSTANCE Instance = nullptr;
  HICON Icon = nullptr;
  HCURSOR Cursor = nullptr;
  HBRUSH Background = nullptr;
};

struct WindowRecord {
  HWND Handle = nullptr;
  std::string ClassName;
  UINT ClassStyle = 0;
  HBRUSH ClassBackground = nullptr;
  HICON ClassIcon = nullptr;
  HINSTANCE Instance = nullptr;
  WNDPROC Procedure = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  LONG_PTR Id = 0;
  LONG_PTR UserData = 0;
  std::vector<unsigned char> Extra;  // the class's window extra bytes (dialogs keep theirs here)
  HWND Parent = nullptr;             // for a child window
  HWND Owner = nullptr;              // for a top-level window
  std::vector<HWND> Children;        // creation order: painted first to last, hit last to first
  RECT Rect;         // outer rectangle: screen coordinates for a top-level, else parent client
  RECT RestoreRect;  // the rectangle before minimizing or maximizing
  std::string Text;  // Windows-1250
  bool Destroying = false;

  // Painting: the invalid part of the client area (client coordinates), whether the
  // background still has to be erased, and whether the non-client edges need drawing.
  RECT Update;
  bool Erase = false;
  bool NonClientDirty = false;
  bool InPaint = false;                 // BeginPaint ran during the present WM_PAINT
  // Top-level windows only, client-sized; without pixels where the backend keeps no surfaces.
  std::unique_ptr<Surface> TopSurface;
  HMENU Menu = nullptr;  // the menu bar of a top-level window

  bool IsChild() const { return (Style & WS_CHILD) != 0; }
};

// Handles are never reused: a destroyed window's handle stays invalid for the whole run.
WindowRecord* FindWindowRecord(HWND window);
WindowRecord* CreateWindowRecord();
void EraseWindowRecord(HWND window);
const WindowClassRecord* FindWindowClass(LPCSTR name);
// Top-level windows in stacking order, bottom first.
std::vector<HWND>& TopLevelStack();
void RaiseTopLevel(HWND window);

HWND TopLevelOf(HWND window);
bool IsVisibleChain(HWND window);  // the window and all its ancestors visible
bool IsEnabledChain(HWND window);  // the window and all its ancestors enabled

// Non-client geometry: the widths of the edges around the client area.
struct Edges {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};
Edges NonClientEdges(DWORD style, DWORD exStyle);
constexpr int FrameWidth = 3;
constexpr int CaptionHeight = 19;
constexpr int MenuBarHeight = 19;
// The edges of this window, a top-level's menu bar included in the top edge.
Edges NonClientEdgesOf(const WindowRecord& record);
// The height of the top-level's menu bar; 0 for a child or a window without a menu.
int MenuBarHeightOf(const WindowRecord& record);
// A top-level's surface shows what the display server shows of it: the menu bar, when it has
// one, and below it the client area. This is the surface in units, (0, 0) at the bar's left.
RECT SurfaceRectOf(const WindowRecord& record);

RECT ClientRectOf(const WindowRecord& record);  // (0, 0, width, height)
// Where the window's client point (0, 0) lies on the screen / on its top-level's surface.
POINT ClientOriginOnScreen(HWND window);
POINT ClientOriginOnSurface(HWND window);
// The window's visible client part on its top-level's surface, clipped by every ancestor's
// client area; empty when the window or an ancestor is hidden.
RECT VisibleClientOnSurface(HWND window);
// The outer rectangle on the surface, clipped by the ancestors (for a child's edges).
RECT VisibleWindowOnSurface(HWND window);

// Painting (Painting.cpp)
void InvalidateWindowArea(HWND window, const RECT* clientRect, bool erase);
void InvalidateWhole(HWND window);  // client and edges, with erase
// The area a child covered in its parent (after hiding, moving or destroying it).
void InvalidateParentArea(HWND parent, const RECT& rectInParentClient);
HWND FindWindowToPaint(HWND filter);
void ValidateAfterPaint(HWND window);
void ResizeTopSurface(WindowRecord& record);
void PresentTopLevel(HWND topLevel, const RECT& surfaceRect);

// Focus and activation (Focus.cpp)
void ActivateTopLevel(HWND window, WORD how);
void DeactivateTopLevel(HWND window);
// The activation left the program altogether: no other window of ours takes it.
void LoseActivation(HWND window);
void ForgetWindowInFocus(HWND window);  // before a window goes: focus, capture, activation
HWND ActiveWindowRecordless();
// Two key tables: the state as input arrives (for routing it), and the state as of the message
// last taken from the queue, which GetKeyState answers, so that a handler sees the modifiers
// that were down when its key was pressed.
void SetKeyDown(int virtualKey, bool down);  // as the message is taken
bool IsKeyDown(int virtualKey);
void SetArrivedKeyDown(int virtualKey, bool down);  // as the input arrives
bool IsArrivedKeyDown(int virtualKey);

// Timers (Timers.cpp)
void KillWindowTimers(HWND window);
bool TakeDueTimer(HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* message);
bool AnyTimerDue();
// Milliseconds to the next timer deadline on the real clock; -1 when none.
int MillisecondsToNextTimer();

// Queue (MessageQueue.cpp)
void PostWithText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::string text);
// Input that changes a key's state: the state changes when the message is taken.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::string text,
               int virtualKey, bool down);
// Puts a message back at the head of the queue (WM_QUIT that a pump must not swallow).
void RequeueFront(const MSG& message);
void PostMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
bool AnythingRetrievable();
void DropWindowMessages(HWND window);
extern int IdleHookDepth;

// Display (Display.cpp)
class DisplayBackend* Backend();

// Menus (Menus.cpp, MenuBar.cpp, MenuTracking.cpp)
// Draws the bar of the top-level onto a context whose origin is the surface's (0, 0).
void PaintMenuBar(HWND topLevel, HDC dc);
// The queue offers every message it hands out: the menu takes the keys and clicks that open,
// steer and close it (true: handled, the message is not handed out). `text` is what a key types.
bool MenuTakesMessage(const MSG& message, const std::string& text);
// The window goes or loses the activation: an open menu of it closes.
void ForgetMenuWindow(HWND window);
void DestroyWindowMenu(WindowRecord& record);

// Dialogs (DialogManager.cpp)
bool IsDialogWindow(HWND window);
std::string LowerCase(std::string text);

}  // namespace platform
