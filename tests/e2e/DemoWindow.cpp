// The demonstration window: its controls, their colours, the modal dialog and the reports.
#include "tests/e2e/DemoWindow.h"

#include <cstdio>
#include <iterator>

#include "platform/Resources.h"

namespace demo {
namespace {

// The sink lives in a function-local static, so it exists from the first call on, and the
// reference returned lets SetReportSink replace it in place. The default flushes after each line
// because standard output into a pipe is block-buffered, and a waiting test would otherwise not
// see the line in time.
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  return sink;
}

// Calling an empty std::function throws, so the check turns an empty sink into silence; the
// headless screen test passes one for that.
void Report(const std::string& line) {
  if (Sink()) Sink()(line);
}

// Two digits per byte, high half first: "A\xEC" becomes "41EC". The loop variable is unsigned
// because a signed 0xEC would be negative and index before the table.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The buffer includes the terminator, so at most 255 bytes come back and longer text is cut. A
// length of zero or less gives an empty string.
std::string TextOf(HWND window) {
  char buffer[256] = {};
  int length = GetWindowTextA(window, buffer, sizeof(buffer));
  return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

struct ControlLayout {
  int Id;
  const char* ClassName;
  const char* Text;
  DWORD Style;
  DWORD ExStyle;
  RECT Rect;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters: controls are created in this order, and Tab and the arrow keys follow it.
// WS_GROUP starts a group, so the two radio buttons exclude each other and the group ends at
// kLeftText. Tab goes from kEdit to kDropList, since the disabled edit between them is no tab
// stop. A combo box's height includes its opened list, which is why the rectangles of the two
// combos overlap. The Czech text is split into pieces because a hex escape would swallow a
// following "e" or "C" as another digit.
const ControlLayout kControls[] = {
    {kPush, "Button", "Push", kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, {10, 10, 90, 34}},
    {kDefault, "Button", "Default", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {100, 10, 180, 34}},
    {kOpenDialog,
     "Button",
     "Dialog...",
     kChild | WS_TABSTOP | BS_PUSHBUTTON,
     0,
     {190, 10, 270, 34}},
    {kOpenMessage,
     "Button",
     "Message...",
     kChild | WS_TABSTOP | BS_PUSHBUTTON,
     0,
     {280, 10, 360, 34}},
    {kChecked, "Button", "Checked", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, {10, 44, 110, 62}},
    {kUnchecked,
     "Button",
     "Unchecked",
     kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
     0,
     {120, 44, 220, 62}},
    {kGroup, "Button", "Group", kChild | BS_GROUPBOX, 0, {10, 68, 210, 142}},
    {kFirstRadio,
     "Button",
     "First",
     kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
     0,
     {20, 88, 120, 106}},
    {kSecondRadio, "Button", "Second", kChild | BS_AUTORADIOBUTTON, 0, {20, 112, 120, 130}},
    {kLeftText, "Static", "Left", kChild | WS_GROUP | SS_LEFT, 0, {230, 44, 350, 60}},
    {kCentreText, "Static", "Centre", kChild | SS_CENTER, 0, {230, 64, 350, 80}},
    {kRightText, "Static", "Right", kChild | SS_RIGHT, 0, {230, 84, 350, 100}},
    {kFaultValue, "Static", "12.5", kChild | SS_RIGHT, WS_EX_CLIENTEDGE, {230, 106, 350, 126}},
    {kEdit,
     "Edit",
     "",
     kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE,
     {10, 150, 210, 172}},
    {kDisabledEdit,
     "Edit",
     "Disabled",
     kChild | WS_DISABLED | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE,
     {10, 180, 210, 202}},
    {kDropList,
     "Combobox",
     "",
     kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
     0,
     {230, 150, 350, 250}},
    {kDisabledCombo,
     "Combobox",
     "",
     kChild | WS_DISABLED | CBS_DROPDOWNLIST,
     0,
     {230, 180, 350, 280}},
    {kCzechText,
     "Static",
     "P\xF8"
     "evodn\xEDk: \xE8\xE1rka \xC8\xD8\x8A\x8E \xF9 25 \xB0"
     "C",
     kChild | SS_LEFT,
     0,
     {10, 212, 350, 228}},
};

// Icon 1: a 16 x 16 picture, red with a white border.
std::uint32_t gIconPixels[16 * 16];
// Only points at the pixels, which CreateDemoWindow fills before it registers the icon.
IconImage gIcon{16, 16, gIconPixels};

// The dialog: one edit and the OK and Cancel buttons.
const DialogItemTemplate kDialogItems[] = {
    {"EDIT", "", kDialogEdit, 10, 10, 100, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
    {"BUTTON", "OK", IDOK, 10, 30, 45, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0},
    {"BUTTON", "Cancel", IDCANCEL, 65, 30, 45, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
};
const DialogTemplate kDialog = {kDialogTitle,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                0,
                                20,
                                20,
                                120,
                                50,
                                nullptr,
                                0,
                                kDialogItems,
                                static_cast<int>(std::size(kDialogItems))};

// Created by the first CreateDemoWindow and reused by later ones. It must outlive the window, as
// OnControlColour hands it out whenever the fault field is painted.
HBRUSH gRedBrush = nullptr;

// TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager. Escape arrives as an
// IDCANCEL command, so it ends the dialog like the button does, and the id becomes the result of
// DialogBoxParamA: "dialog end 2".
INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void OnCommand(HWND window, int id, int code, HWND control) {
  if (id == kEdit && code == EN_CHANGE) {
    Report("edit " + Hex(TextOf(control)));
    return;
  }
  if (id == kDropList && code == CBN_SELCHANGE) {
    LRESULT index = SendMessageA(control, CB_GETCURSEL, 0, 0);
    char item[64] = {};
    // CB_GETLBTEXT is given no buffer size, so an item added in FillCombos must fit in 63 bytes
    // plus the terminator.
    SendMessageA(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
    Report("combo " + std::to_string(index) + " " + item);
    return;
  }
  // BN_CLICKED is 0, hence the trailing 0 in "command 101 0". Other notifications of the edit and
  // the combo stop here.
  if (code != BN_CLICKED) return;
  Report("command " + std::to_string(id) + " " + std::to_string(code));
  if (id == kUnchecked) {
    // The title follows the box, so that a changed title can be seen on the display.
    bool on = IsDlgButtonChecked(window, kUnchecked) == BST_CHECKED;
    SetWindowTextA(window, on ? "Demo window \x9E" : "Demo window \xF8");
  } else if (id == kOpenDialog) {
    Report("dialog open");
    // Blocks in a message loop of its own until EndDialog, so "dialog open" has to be reported
    // before the call.
    INT_PTR result =
        DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE)),
                        MAKEINTRESOURCEA(kDialogTemplate), window, DialogProcedure, 0);
    Report("dialog end " + std::to_string(result));
  } else if (id == kOpenMessage) {
    Report("message open");
    int result = MessageBoxA(window, "Hodnoty jsou mimo pracovn\xED rozsah!", kMessageTitle,
                             MB_OK | MB_ICONERROR);
    Report("message end " + std::to_string(result));
  }
}

// The text colours set on the DC cover the letters and their background; the returned brush fills
// the rest of the field.
LRESULT OnControlColour(HWND control, HDC dc, WPARAM wParam, LPARAM lParam, HWND window) {
  if (GetDlgCtrlID(control) == kFaultValue) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(255, 0, 0));
    return reinterpret_cast<LRESULT>(gRedBrush);
  }
  return DefWindowProcA(window, WM_CTLCOLORSTATIC, wParam, lParam);
}

// Closing runs through here in steps: WM_CLOSE destroys the window, WM_DESTROY posts the quit
// message, and that ends RunDemoLoop with exit code 0.
LRESULT DemoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), wParam,
                             lParam, window);
    case WM_CLOSE:
      Report("close");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void FillCombos(HWND window) {
  HWND list = GetDlgItem(window, kDropList);
  for (const char* item : {"Alpha", "Beta", "Gamma"}) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // Setting the selection by message sends no CBN_SELCHANGE, so start-up reports no "combo" line.
  SendMessageA(list, CB_SETCURSEL, 0, 0);
  HWND disabled = GetDlgItem(window, kDisabledCombo);
  SendMessageA(disabled, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Locked"));
  SendMessageA(disabled, CB_SETCURSEL, 0, 0);
}

}  // namespace

void SetReportSink(std::function<void(const std::string&)> sink) {
  Sink() = std::move(sink);
}

// An id outside the table, such as kDialogEdit, gives an all-zero rectangle.
RECT ControlRect(int id) {
  for (const ControlLayout& c : kControls) {
    if (c.Id == id) return c.Rect;
  }
  return RECT{};
}

HWND CreateDemoWindow() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool border = x == 0 || y == 0 || x == 15 || y == 15;
      // The top byte is alpha, so both colours are opaque. Index 17 is x = 1, y = 1, the first red
      // pixel.
      gIconPixels[y * 16 + x] = border ? 0xFFFFFFFFu : 0xFFFF0000u;
    }
  }
  RegisterIcon(1, &gIcon);
  RegisterDialogTemplate(kDialogTemplate, &kDialog);
  if (!gRedBrush) gRedBrush = CreateSolidBrush(RGB(255, 0, 0));

  WNDCLASSA windowClass;
  windowClass.lpfnWndProc = DemoProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = "DemoWindow";
  RegisterClassA(&windowClass);

  // A fixed frame: the window cannot be resized.
  HWND window = CreateWindowExA(0, "DemoWindow", "Demo window \xF8",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 60, 40,
                                366 + 6, 240 + 22, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const ControlLayout& c : kControls) {
    HWND control = CreateWindowExA(c.ExStyle, c.ClassName, c.Text, c.Style, c.Rect.left, c.Rect.top,
                                   c.Rect.right - c.Rect.left, c.Rect.bottom - c.Rect.top, window,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.Id)),
                                   instance, nullptr);
    if (!control) return nullptr;
    // Sent before the window is shown, so no redraw is requested.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  CheckDlgButton(window, kChecked, BST_CHECKED);
  CheckDlgButton(window, kFirstRadio, BST_CHECKED);
  FillCombos(window);
  // Focus first, so the window's first paint already shows it: a screen caught between two
  // paints would be no picture the window ever meant.
  ShowWindow(window, SW_SHOWNORMAL);
  SetFocus(GetDlgItem(window, kPush));
  UpdateWindow(window);
  return window;
}

int RunDemoLoop(HWND window) {
  // Taken after CreateDemoWindow has set the focus, so the initial focus on kPush is not reported.
  HWND lastFocus = GetFocus();
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A message that IsDialogMessageA has handled must not be dispatched again. The IsWindow check
    // covers messages that still arrive after the window is destroyed.
    if (!IsWindow(window) || !IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    HWND focus = GetFocus();
    // Compared once per message, so only the final focus counts. Losing the focus is remembered
    // but not reported, and returning to the same control then gives a new line.
    if (focus != lastFocus) {
      lastFocus = focus;
      if (focus) Report("focus " + std::to_string(GetDlgCtrlID(focus)));
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace demo
