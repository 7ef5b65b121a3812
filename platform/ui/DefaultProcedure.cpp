// Default message processing for every window (DefWindowProcA), the calls that deliver a
// message to a procedure, and the small registries: window messages, stock icons and cursors.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Resources.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"

using namespace platform;

namespace {

// Messages a window leaves unhandled end in DefWindowProcA, which switches on the number and
// mostly hands over to a small helper that works on the window's record or sends a follow-up
// message. The helpers re-enter through SendMessageA: F4 as a system key becomes WM_SYSCOMMAND,
// then WM_CLOSE, then DestroyWindow, and the window's own procedure can stop the chain at either
// message. Icon and cursor handles are addresses of entries in static maps.
LRESULT CopyTextOut(const std::string& text, WPARAM capacity, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || capacity == 0) return 0;
  // One byte is kept for the terminator: "Hello" with a capacity of 4 copies "Hel" and returns 3.
  std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

LRESULT StoreText(HWND window, LPARAM text) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return FALSE;
  // A null pointer clears the text rather than failing.
  record->Text = text ? reinterpret_cast<const char*>(text) : "";
  if (!record->IsChild() && Backend()) Backend()->TitleChanged(window);
  return TRUE;
}

LRESULT EraseWithClassBrush(HWND window, HDC dc) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !record->ClassBackground || !dc) return 0;
  RECT client = ClientRectOf(*record);
  FillRect(dc, &client, record->ClassBackground);
  return 1;
}

LRESULT PaintNothing(HWND window) {
  PAINTSTRUCT paint;
  // The pair validates the update region; without it WM_PAINT would keep coming back.
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  return 0;
}

LRESULT DefaultControlColour(UINT message, HDC dc) {
  bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  int background = field ? COLOR_WINDOW : COLOR_3DFACE;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
  }
  // The brush matches the background colour set above, so the cells behind the letters blend with
  // the fill. It is a system brush, which the receiver must not delete.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

LRESULT SystemCommand(HWND window, WPARAM command) {
  // The low four bits of a system command are reserved for the system, so 0xF063 has to count as
  // 0xF060, SC_CLOSE.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      ShowWindow(window, SW_MINIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(window, SW_RESTORE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(window, SW_SHOWMAXIMIZED);
      break;
    case SC_CLOSE:
      SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

// An activated window that does not place the focus itself gets it, unless it is minimized or
// the focus already sits inside it.
LRESULT FocusOnActivation(HWND window, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) != 0 || IsIconic(window)) return 0;
  HWND focus = GetFocus();
  if (focus != window && !IsChild(window, focus)) SetFocus(window);
  return 0;
}

LRESULT MouseActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (record && record->IsChild()) {
    // Each parent that also defaults this message asks its own parent in turn, so the outermost
    // window can decide first; MA_ACTIVATE stands only when the answer is 0.
    LRESULT fromParent = SendMessageA(record->Parent, WM_MOUSEACTIVATE, wParam, lParam);
    if (fromParent) return fromParent;
  }
  return MA_ACTIVATE;
}

LRESULT SystemKey(HWND window, WPARAM key) {
  if (key == static_cast<WPARAM>(VK_F4)) {
    // The key may arrive at a focused child, but it is the top-level window that closes.
    SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // A zero here would make the creation of the window fail.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETTEXT:
      return StoreText(window, lParam);
    case WM_GETTEXT: {
      WindowRecord* record = FindWindowRecord(window);
      return record ? CopyTextOut(record->Text, wParam, lParam) : 0;
    }
    case WM_GETTEXTLENGTH: {
      WindowRecord* record = FindWindowRecord(window);
      return record ? static_cast<LRESULT>(record->Text.size()) : 0;
    }
    case WM_ERASEBKGND:
      return EraseWithClassBrush(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
      return PaintNothing(window);
    case WM_SYSCOMMAND:
      return SystemCommand(window, wParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefaultControlColour(message, reinterpret_cast<HDC>(wParam));
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ACTIVATE:
      return FocusOnActivation(window, wParam);
    case WM_MOUSEACTIVATE:
      return MouseActivate(window, wParam, lParam);
    case WM_SYSKEYDOWN:
      return SystemKey(window, wParam);
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Runs the procedure at once on the caller's stack. The procedure is looked up on every send, so a
// replaced one gets the very next message. The record is not touched after the call, because the
// procedure may have destroyed the window. A result of 0 can also mean that there was no such
// window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !record->Procedure) return 0;
  return record->Procedure(window, message, wParam, lParam);
}

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::map<std::string, UINT> messages;
  if (!name || !*name) return 0;
  std::string key = LowerCase(name);
  auto found = messages.find(key);
  if (found != messages.end()) return found->second;
  // Entries are not removed, so the size gives the next free number: 0xC000 for the first name,
  // 0xC001 for the second. Names that differ only in case share one.
  UINT number = 0xC000 + static_cast<UINT>(messages.size());
  messages[key] = number;
  return number;
}

// ---- icons and cursors --------------------------------------------------------------------

// An icon handle is the address of one of these: a stock icon (no image) or a resource icon.
struct HICON__ {
  int Id = 0;
  const IconImage* Image = nullptr;
};

namespace {

HICON StockHandle(int id) {
  // Map nodes do not move when others are added, so a handle stays valid and the same id gives the
  // same handle again.
  static std::map<int, HICON__> stock;
  HICON__& entry = stock[id];
  entry.Id = id;
  return &entry;
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (!instance) {
    return id >= 32512 && id <= 32518 ? StockHandle(id) : nullptr;
  }
  // Kept apart from the stock entries, so a resource whose id equals a stock id cannot put its
  // image on the stock icon.
  static std::map<int, HICON__> loaded;
  const IconImage* image = FindIcon(id);
  if (!image) return nullptr;
  HICON__& entry = loaded[id];
  entry.Id = id;
  entry.Image = image;
  return &entry;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  // An integer resource name fits in 16 bits, so the offset keeps cursors clear of icons in the
  // shared map: cursor 32512 is stored under 98048, icon 32512 under 32512.
  return StockHandle(0x10000 + id);
}

namespace platform {

const IconImage* WindowIconImage(HWND topLevel) {
  WindowRecord* record = FindWindowRecord(topLevel);
  // A stock icon has no image, so a null result covers that case as well as a missing window or
  // icon.
  if (!record || !record->ClassIcon) return nullptr;
  return record->ClassIcon->Image;
}

}  // namespace platform
