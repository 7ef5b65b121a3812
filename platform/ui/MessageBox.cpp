// Message boxes: a modal dialog owned by the given window and centred on it, with the error
// icon, the text sized to fit, and an OK button (OK and Cancel for MB_OKCANCEL, Ano and Ne for
// MB_YESNO).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/WinGdi.h"
#include "platform/ui/DialogManager.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 8;
constexpr int MaxTextWidth = 420;

struct BoxKind {
  bool HasCancel = false;
  bool YesNo = false;
  bool HasIcon = false;
  bool SecondIsDefault = false;
};

BoxKind KindOf(UINT type) {
  BoxKind kind;
  kind.HasCancel = (type & 0xF) == MB_OKCANCEL;
  kind.YesNo = (type & 0xF) == MB_YESNO;
  kind.HasIcon = (type & 0xF0) == MB_ICONERROR;
  kind.SecondIsDefault = (type & 0xF00) == MB_DEFBUTTON2 && (kind.HasCancel || kind.YesNo);
  return kind;
}

// The error icon: a red disc with a white cross, drawn row by row.
void DrawErrorIcon(HDC dc, int left, int top) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH dark = CreateSolidBrush(RGB(128, 0, 0));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const double radius = IconSize / 2.0;
  for (int row = 0; row < IconSize; ++row) {
    double dy = row + 0.5 - radius;
    double half = radius * radius - dy * dy;
    if (half <= 0) continue;
    int extent = static_cast<int>(std::sqrt(half) + 0.5);
    int centre = left + IconSize / 2;
    RECT outline{centre - extent, top + row, centre + extent, top + row + 1};
    FillRect(dc, &outline, dark);
    RECT inside{centre - extent + 1, top + row, centre + extent - 1, top + row + 1};
    if (row > 0 && row < IconSize - 1) FillRect(dc, &inside, red);
  }
  for (int i = 9; i < IconSize - 9; ++i) {
    RECT down{left + i - 1, top + i - 1, left + i + 2, top + i + 2};
    RECT up{left + IconSize - i - 2, top + i - 1, left + IconSize - i + 1, top + i + 2};
    FillRect(dc, &down, white);
    FillRect(dc, &up, white);
  }
  DeleteObject(red);
  DeleteObject(dark);
  DeleteObject(white);
}

LRESULT PaintBox(HWND box) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  if (dc && KindOf(static_cast<UINT>(GetWindowLongA(box, DWL_USER))).HasIcon) {
    DrawErrorIcon(dc, Margin, Margin);
  }
  EndPaint(box, &paint);
  return TRUE;
}

// The dialog procedure of a message box. MB_OK has one answer whatever closes it; a question
// closed by Escape or the close box is answered "Ne", the answer that changes nothing.
LRESULT MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongA(box, DWL_USER, lParam);
      if (!KindOf(static_cast<UINT>(lParam)).SecondIsDefault) return TRUE;
      // The focus starts on the default answer, so that Enter gives that one.
      HWND second = GetNextDlgTabItem(box, GetNextDlgTabItem(box, nullptr, FALSE), FALSE);
      if (second) SetDialogFocus(second);
      return FALSE;
    }
    case WM_PAINT:
      return PaintBox(box);
    case WM_COMMAND: {
      WORD id = LOWORD(wParam);
      BoxKind kind = KindOf(static_cast<UINT>(GetWindowLongA(box, DWL_USER)));
      if (kind.YesNo) {
        if (id != IDYES && id != IDNO && id != IDCANCEL) return FALSE;
        EndDialog(box, id == IDYES ? IDYES : IDNO);
        return TRUE;
      }
      if (id != IDOK && id != IDCANCEL) return FALSE;
      EndDialog(box, kind.HasCancel ? id : IDOK);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

SIZE MeasureText(const std::string& text) {
  HDC dc = GetDC(nullptr);
  RECT r{0, 0, MaxTextWidth, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  ReleaseDC(nullptr, dc);
  SIZE size{std::max<LONG>(r.right - r.left, 1), std::max<LONG>(r.bottom - r.top, 1)};
  if (size.cy <= 1) size.cy = DialogBaseUnits().cy;
  return size;
}

// A button of the box, every field set where it is made.
DialogItemLayout PushButton(const char* text, int id, int left, int top, DWORD style) {
  return DialogItemLayout{
      "Button", text, true, id, RECT{left, top, left + ButtonWidth, top + ButtonHeight}, style, 0};
}

DialogLayout LayoutOf(const std::string& text, const std::string& caption, BoxKind kind) {
  SIZE textSize = MeasureText(text);
  // A little slack so the last word never wraps on a rounding difference.
  textSize.cx += 4;
  int textLeft = kind.HasIcon ? Margin + IconSize + Margin : Margin;
  int iconBottom = kind.HasIcon ? Margin + IconSize : Margin;
  int textTop = Margin;
  if (kind.HasIcon && textSize.cy < IconSize) textTop = Margin + (IconSize - textSize.cy) / 2;
  int contentBottom = std::max<int>(iconBottom, textTop + static_cast<int>(textSize.cy));
  int buttons = kind.HasCancel || kind.YesNo ? 2 : 1;
  int buttonsWidth = buttons * ButtonWidth + (buttons - 1) * ButtonGap;
  int width =
      std::max<int>(textLeft + static_cast<int>(textSize.cx) + Margin, buttonsWidth + 2 * Margin);
  int buttonTop = contentBottom + Margin;
  int height = buttonTop + ButtonHeight + Margin;

  DialogLayout layout;
  layout.Caption = caption;
  layout.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  layout.ClientSize = SIZE{width, height};
  layout.Centre = true;

  DialogItemLayout label;
  label.ClassName = "Static";
  label.Text = text;
  label.HasText = true;
  label.Id = 0xFFFF;
  label.Rect = RECT{textLeft, textTop, textLeft + static_cast<int>(textSize.cx),
                    textTop + static_cast<int>(textSize.cy)};
  label.Style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  layout.Items.push_back(label);

  int left = (width - buttonsWidth) / 2;
  constexpr DWORD Button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  DWORD first = kind.SecondIsDefault ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON;
  DWORD second = kind.SecondIsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (kind.YesNo) {
    layout.Items.push_back(PushButton("Ano", IDYES, left, buttonTop, Button | WS_GROUP | first));
    layout.Items.push_back(
        PushButton("Ne", IDNO, left + ButtonWidth + ButtonGap, buttonTop, Button | second));
    return layout;
  }
  layout.Items.push_back(PushButton("OK", IDOK, left, buttonTop, Button | WS_GROUP | first));
  if (kind.HasCancel) {
    layout.Items.push_back(
        PushButton("Storno", IDCANCEL, left + ButtonWidth + ButtonGap, buttonTop, Button | second));
  }
  return layout;
}

}  // namespace
}  // namespace platform

using namespace platform;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  DialogLayout layout = LayoutOf(text ? text : "", caption ? caption : "Chyba", KindOf(type));
  INT_PTR result = RunModalDialog(layout, owner, MessageBoxProc, static_cast<LPARAM>(type));
  if (result <= 0) return 0;
  return static_cast<int>(result);
}

BOOL MessageBeep(UINT) {
  return TRUE;
}
