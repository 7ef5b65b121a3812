// A window with a menu bar on the platform layer alone, for the end-to-end menu tests: it
// reports on standard output each drop-down about to open ("init POSITION") and each command
// ("command ID HIWORD"), and takes Ctrl+S through an accelerator table.
#include <cstdio>

#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"

namespace {

LRESULT DemoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP:
      // The low word is the drop-down's position in the bar, 0 for "&Soubor" to 2 for the last.
      // Ctrl+S brings an "init 0" too, before its command.
      std::printf("init %d\n", LOWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case WM_COMMAND:
      // The high word tells the source: item 101 picked in the menu prints "command 101 0", by
      // Ctrl+S "command 101 1".
      std::printf("command %u %u\n", LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HMENU MakeMenuBar() {
  HMENU file = CreatePopupMenu();
  // Captions are code page 1250 bytes. The text after the tab is only shown; the key itself works
  // through the table in main.
  AppendMenuA(file, MF_STRING, 101, "&Ulo\x9Eit konfiguraci\x85\tCtrl+S");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Na\xE8\xEDst konfiguraci\x85\tCtrl+O");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, 103, "&Konec");
  HMENU view = CreatePopupMenu();
  // The literal is split after \xF9 because a hex escape takes in every hex digit that follows,
  // and "b" is one.
  AppendMenuA(view, MF_STRING, 201, "&Pr\xF9" "b\xECh hodnot\x85");
  AppendMenuA(view, MF_STRING | MF_CHECKED, 202, "&Stavov\xFD \xF8\xE1" "dek");
  HMENU help = CreatePopupMenu();
  AppendMenuA(help, MF_STRING, 301, "&O programu\x85");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Soubor");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&Zobrazit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&N\xE1pov\xEC" "da");
  return bar;
}

}  // namespace

int main() {
  // Line buffering sends each report out at once; into a pipe, stdout would otherwise hold them
  // back while the tests wait.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!platform::StartDisplay()) {
    std::fprintf(stderr, "menu_demo: no X display (set DISPLAY)\n");
    return 1;
  }
  WNDCLASSA windowClass;
  windowClass.lpfnWndProc = DemoProcedure;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  windowClass.lpszClassName = "MenuDemo";
  RegisterClassA(&windowClass);
  RECT outer{0, 0, 360, 200};
  // TRUE counts the menu bar in, so the client area stays 360 x 200.
  AdjustWindowRectEx(&outer, WS_CAPTION | WS_SYSMENU, TRUE, 0);
  HWND window = CreateWindowExA(0, "MenuDemo", "Menu demo", WS_CAPTION | WS_SYSMENU, 40, 40,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                MakeMenuBar(), nullptr, nullptr);
  if (!window) return 1;
  ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'S', 101}};
  HACCEL table = CreateAcceleratorTableA(keys, 1);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  std::printf("ready\n");
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A key taken as an accelerator has already become its command, so it is not dispatched again.
    if (TranslateAcceleratorA(window, table, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DestroyAcceleratorTable(table);
  return 0;
}
