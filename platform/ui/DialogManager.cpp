// Dialog boxes from templates: dialog units, the dialog window class with its default
// processing around the dialog procedure, modal and modeless creation, and the item helpers.
#include "platform/ui/DialogManager.h"

#include <map>
#include <memory>

#include "platform/Resources.h"
#include "platform/WinBase.h"
#include "platform/WinGdi.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

// A template is scaled from dialog units into a pixel layout, and CreateDialogFromLayout turns
// that into a hidden window with its controls, sends WM_INITDIALOG and then shows it if asked.
// Messages reach the dialog procedure first and fall back to DefaultDialogProcessing. What a
// dialog remembers between messages sits in a DialogState, found by window handle from creation
// until WM_NCDESTROY. EndDialog only marks that state; for a modal dialog the loop in
// RunModalDialog sees the mark, enables the owner again and destroys the window.
constexpr char DialogClassName[] = "#Dialog";
// Room for three pointer-sized slots; DWL_MSGRESULT and DWL_DLGPROC, used below, must lie within
// them.
constexpr int DialogExtraBytes = 3 * static_cast<int>(sizeof(LONG_PTR));

// Shared ownership lets RunModalDialog and CreateDialogFromLayout go on reading Ended and Result
// after WM_NCDESTROY has dropped the entry from the map.
struct DialogState {
  bool Modal = false;
  bool Ended = false;
  INT_PTR Result = 0;
  int DefaultId = 0;  // 0: the push button with the default style, if any
  // The control to focus at the next activation: the one that had the focus when the dialog was
  // deactivated, or the first one of a dialog created hidden. It may have died since, so it is
  // checked before use.
  HWND SavedFocus = nullptr;
  HFONT Font = nullptr;
  // The base units at creation, which MapDialogRect uses for this dialog.
  SIZE Units;
};

std::map<HWND, std::shared_ptr<DialogState>>& States() {
  static std::map<HWND, std::shared_ptr<DialogState>> states;
  return states;
}

// Null for a window that is not a dialog, and for a dialog before its state is stored or after
// WM_NCDESTROY.
std::shared_ptr<DialogState> StateOf(HWND dialog) {
  auto found = States().find(dialog);
  return found == States().end() ? nullptr : found->second;
}

// Halves round away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 = 11, while -7 gives -11.
// The product is 64 bits wide so that it cannot overflow; the denominator must be positive.
int MulDivRounded(int value, int numerator, int denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

// Messages whose answer is the dialog procedure's own return value, not DWL_MSGRESULT.
bool AnswersWithReturnValue(UINT message) {
  // If a colour message were missing from this list, the brush returned by the dialog procedure
  // would be lost and DWL_MSGRESULT sent back in its place.
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return true;
    default:
      return false;
  }
}

LRESULT DialogCode(HWND control) {
  return control ? SendMessageA(control, WM_GETDLGCODE, 0, 0) : 0;
}

HWND DefaultPushButton(HWND dialog) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (!record) return nullptr;
  for (HWND child : record->Children) {
    // The control itself is asked, so the answer follows its present style and not the one in the
    // template.
    if (DialogCode(child) & DLGC_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

LRESULT EraseDialog(HWND dialog, HDC dc) {
  // Sent to the dialog itself, so that its procedure can choose the brush.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
  if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
  RECT client;
  GetClientRect(dialog, &client);
  FillRect(dc, &client, brush);
  return 1;
}

LRESULT CloseDialog(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  // A disabled Cancel button means the dialog may not be closed now. Without such a button the
  // command still goes out, with a null control handle.
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return 0;
  }
  // Closing is only a request: the window stays until the handler of IDCANCEL ends or destroys it.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(cancel));
  return 0;
}

LRESULT GetDefaultId(HWND dialog) {
  auto state = StateOf(dialog);
  // An id set through DM_SETDEFID wins over the button that carries the default style.
  int id = state ? state->DefaultId : 0;
  if (!id) {
    HWND button = DefaultPushButton(dialog);
    id = button ? GetDlgCtrlID(button) : 0;
  }
  return id ? static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(id), DC_HASDEFID)) : 0;
}

// Moves the default frame from the old default push button to the new one.
LRESULT SetDefaultId(HWND dialog, int id) {
  auto state = StateOf(dialog);
  if (!state) return FALSE;
  // Looked up before any style changes, while the old button still reports itself as the default.
  HWND old = DefaultPushButton(dialog);
  HWND next = GetDlgItem(dialog, id);
  if (old && old != next) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  // Only a push button that is not yet the default takes the frame. For another kind of control,
  // or an id with no control, the id is recorded all the same.
  if (next && (DialogCode(next) & DLGC_UNDEFPUSHBUTTON)) {
    SendMessageA(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  state->DefaultId = id;
  return TRUE;
}

LRESULT NextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  // With lParam set, wParam is the control's handle; otherwise it is a direction, non-zero for the
  // previous tab stop and zero for the next.
  HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                       : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
  if (target) SetDialogFocus(target);
  return 0;
}

void RestoreDialogFocus(HWND dialog) {
  auto state = StateOf(dialog);
  HWND focus = GetFocus();
  // A focus already inside the dialog is left alone, so a control chosen by the dialog procedure
  // keeps it.
  if (focus && IsChild(dialog, focus)) return;
  HWND target = state && IsChild(dialog, state->SavedFocus) ? state->SavedFocus : nullptr;
  // A control may have been disabled or hidden while the dialog was inactive; the first tab stop
  // then takes its place.
  if (!target || !IsWindowEnabled(target) || !IsWindowVisible(target)) {
    target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  }
  if (target) SetDialogFocus(target);
}

LRESULT ActivateDialog(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    auto state = StateOf(dialog);
    // Only a focus inside the dialog is noted, so an earlier saved control is not overwritten by a
    // foreign window.
    if (state && focus && IsChild(dialog, focus)) state->SavedFocus = focus;
    return 0;
  }
  if (!IsIconic(dialog)) RestoreDialogFocus(dialog);
  return 0;
}

LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return EraseDialog(dialog, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
      return CloseDialog(dialog);
    case DM_GETDEFID:
      return GetDefaultId(dialog);
    case DM_SETDEFID:
      return SetDefaultId(dialog, static_cast<int>(wParam));
    case WM_NEXTDLGCTL:
      return NextControl(dialog, wParam, lParam);
    case WM_SETFOCUS:
      RestoreDialogFocus(dialog);
      return 0;
    case WM_ACTIVATE:
      return ActivateDialog(dialog, wParam);
    case WM_SETFONT:
      if (auto state = StateOf(dialog)) state->Font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: {
      auto state = StateOf(dialog);
      return state ? reinterpret_cast<LRESULT>(state->Font) : 0;
    }
    case WM_NCDESTROY:
      States().erase(dialog);
      return 0;
    // A dialog procedure that answers FALSE to WM_INITDIALOG ends up here, and the 0 tells
    // CreateDialogFromLayout to leave the focus where the procedure put it.
    case WM_INITDIALOG:
    case WM_COMMAND:
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

// The dialog window's procedure: the dialog procedure first; a zero answer asks for the
// default processing, a non-zero one says the message was handled and the answer sits in
// DWL_MSGRESULT, except for the messages that answer with the return value itself.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExA is still running, since the procedure is stored afterwards; the
  // creation messages therefore get the default processing only.
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongA(dialog, DWL_DLGPROC));
  if (procedure) {
    LRESULT handled = CallWindowProcA(procedure, dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog, and then there is no DWL_MSGRESULT left to
    // read.
    if (!IsWindow(dialog)) return handled;
    if (handled) {
      return AnswersWithReturnValue(message) ? handled : GetWindowLongA(dialog, DWL_MSGRESULT);
    }
  }
  return DefaultDialogProcessing(dialog, message, wParam, lParam);
}

void RegisterDialogClass() {
  WNDCLASSA existing;
  // The class is registered by the first dialog and found here by the later ones.
  if (GetClassInfoA(nullptr, DialogClassName, &existing)) return;
  WNDCLASSA windowClass;
  windowClass.lpfnWndProc = DialogWindowProc;
  windowClass.cbWndExtra = DialogExtraBytes;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = DialogClassName;
  RegisterClassA(&windowClass);
}

POINT PlaceDialog(const DialogLayout& layout, HWND ownerTop, SIZE outer, Edges edges) {
  if (layout.Centre) {
    RECT around{0, 0, 1024, 768};
    if (ownerTop) GetWindowRect(ownerTop, &around);
    // An owner from 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200 as the left
    // edge.
    return POINT{around.left + (around.right - around.left - outer.cx) / 2,
                 around.top + (around.bottom - around.top - outer.cy) / 2};
  }
  POINT origin;
  if (ownerTop) ClientToScreen(ownerTop, &origin);
  // The layout places the client area but the window is created by its outer corner, so the frame
  // is taken off: client origin 100, position 30 and a left edge of 3 give 127.
  return POINT{origin.x + layout.Position.x - edges.Left, origin.y + layout.Position.y - edges.Top};
}

}  // namespace

SIZE DialogBaseUnits() {
  static SIZE units;
  // Measured once and kept, the fallback included; a zero width means not measured yet.
  if (units.cx) return units;
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC dc = GetDC(nullptr);
  TEXTMETRICA metrics;
  SIZE extent;
  // An extent of 300 pixels for the 52 letters gives 300 / 26 = 11, then (11 + 1) / 2 = 6 as the
  // average width.
  bool measured = dc && GetTextMetricsA(dc, &metrics) &&
                  GetTextExtentPoint32A(dc, alphabet, 52, &extent) && extent.cx > 0;
  if (dc) ReleaseDC(nullptr, dc);
  // The average width is rounded from the 52 letters; without a font the classic 6 x 13.
  units = measured ? SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight} : SIZE{6, 13};
  return units;
}

DialogLayout LayoutFromTemplate(const ::DialogTemplate& dialogTemplate) {
  SIZE units = DialogBaseUnits();
  auto x = [&units](int v) { return MulDivRounded(v, static_cast<int>(units.cx), 4); };
  auto y = [&units](int v) { return MulDivRounded(v, static_cast<int>(units.cy), 8); };
  DialogLayout layout;
  if (dialogTemplate.Caption) layout.Caption = dialogTemplate.Caption;
  layout.Style = dialogTemplate.Style;
  layout.ExStyle = dialogTemplate.ExStyle;
  layout.Position = POINT{x(dialogTemplate.X), y(dialogTemplate.Y)};
  layout.ClientSize = SIZE{x(dialogTemplate.Width), y(dialogTemplate.Height)};
  layout.Centre = (dialogTemplate.Style & DS_CENTER) != 0;
  for (int i = 0; i < dialogTemplate.ItemCount; ++i) {
    const ::DialogItemTemplate& item = dialogTemplate.Items[i];
    DialogItemLayout out;
    out.ClassName = item.ClassName ? item.ClassName : "";
    // Keeps a missing text apart from an empty one; the control is later created with a null
    // pointer in the first case.
    out.HasText = item.Text != nullptr;
    if (item.Text) out.Text = item.Text;
    out.Id = item.Id;
    int left = x(item.X);
    int top = y(item.Y);
    // The width is scaled by itself and not as the difference of two scaled edges, so items of
    // equal width stay equal wherever they stand. At 6 pixels per 4 units, X 5 and width 5 both
    // become 8 and the right edge is 16; scaling the edge at 10 would give 15.
    out.Rect = RECT{left, top, left + x(item.Width), top + y(item.Height)};
    out.Style = item.Style;
    out.ExStyle = item.ExStyle;
    // Fields framed by a flat border in the template get the sunken three-dimensional edge of
    // the classic look instead, in the same outer size.
    std::string kind = LowerCase(out.ClassName);
    if ((out.Style & WS_BORDER) && (kind == "edit" || kind == "listbox" || kind == "combobox")) {
      out.Style &= ~WS_BORDER;
      out.ExStyle |= WS_EX_CLIENTEDGE;
    }
    layout.Items.push_back(out);
  }
  return layout;
}

void SetDialogFocus(HWND control) {
  if (DialogCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

HWND CreateDialogFromLayout(const DialogLayout& layout, HWND owner, DLGPROC procedure,
                            LPARAM initParam, bool modal) {
  RegisterDialogClass();
  bool child = (layout.Style & WS_CHILD) != 0;
  // A child dialog keeps the exact parent it was given; any other is owned by the top-level window
  // around the given one.
  HWND ownerTop = child ? owner : TopLevelOf(owner);
  if (child && !ownerTop) return nullptr;
  // Kept hidden until the items exist and WM_INITDIALOG has run, so that a half-built dialog is
  // not seen.
  DWORD style = layout.Style & ~WS_VISIBLE;
  Edges edges = NonClientEdges(style, layout.ExStyle);
  SIZE outer{layout.ClientSize.cx + edges.Left + edges.Right,
             layout.ClientSize.cy + edges.Top + edges.Bottom};
  POINT at = child ? POINT{layout.Position.x, layout.Position.y}
                   : PlaceDialog(layout, ownerTop, outer, edges);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND dialog = CreateWindowExA(
      layout.ExStyle, DialogClassName, layout.Caption.empty() ? nullptr : layout.Caption.c_str(),
      style, at.x, at.y, outer.cx, outer.cy, ownerTop, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  auto state = std::make_shared<DialogState>();
  state->Modal = modal;
  state->Units = DialogBaseUnits();
  // Stored before the dialog procedure is set, so the procedure can call EndDialog or
  // MapDialogRect from its first message on.
  States()[dialog] = state;
  SetWindowLongA(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));

  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DialogItemLayout& item : layout.Items) {
    // Creating a control or setting its font sends messages, and a handler may destroy the dialog
    // in between.
    if (!IsWindow(dialog)) return nullptr;
    // The id travels in the menu argument, cut to 16 bits: -1 arrives as 65535. Going through
    // unsigned keeps the sign from spreading into the upper half of a 64-bit handle.
    HWND control = CreateWindowExA(
        item.ExStyle, item.ClassName.c_str(), item.HasText ? item.Text.c_str() : nullptr,
        item.Style | WS_CHILD, item.Rect.left, item.Rect.top, item.Rect.right - item.Rect.left,
        item.Rect.bottom - item.Rect.top, dialog,
        reinterpret_cast<HMENU>(
            static_cast<std::uintptr_t>(static_cast<unsigned>(item.Id) & 0xFFFF)),
        instance, nullptr);
    if (!control) {
      // A dialog without one of its items is not made at all.
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (!IsWindow(dialog)) return nullptr;
  // Found before WM_INITDIALOG because the message carries it as the control about to get the
  // focus.
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT placeFocus =
      SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  if (!IsWindow(dialog)) return nullptr;
  // EndDialog was called during WM_INITDIALOG. The dialog is not shown, but its handle is returned
  // so that RunModalDialog can pick up the result and destroy it.
  if (state->Ended) return dialog;
  if (modal || (layout.Style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  // The dialog procedure may have destroyed this control or moved it elsewhere during
  // WM_INITDIALOG.
  if (placeFocus && IsWindow(first) && IsChild(dialog, first)) {
    if (IsWindowVisible(dialog)) {
      SetDialogFocus(first);
    } else {
      // A hidden dialog cannot take the focus yet; RestoreDialogFocus uses this once it is
      // activated.
      state->SavedFocus = first;
    }
  }
  return dialog;
}

INT_PTR RunModalDialog(const DialogLayout& layout, HWND owner, DLGPROC procedure,
                       LPARAM initParam) {
  HWND ownerTop = TopLevelOf(owner);
  // An owner that was already disabled, for instance by another modal dialog, must not come out
  // enabled when this one ends.
  bool reenable = ownerTop && IsWindowEnabled(ownerTop);
  HWND dialog = CreateDialogFromLayout(layout, ownerTop, procedure, initParam, true);
  if (!dialog) return -1;
  // The owner is disabled once the dialog is shown and active: the owner has then been told of
  // its deactivation while its focused control still had the focus, so it can note that control
  // and give it the focus back afterwards.
  if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, FALSE);
  std::shared_ptr<DialogState> state = StateOf(dialog);
  MSG message;
  // The window is tested as well as the flag, since a handler may destroy the dialog without
  // calling EndDialog.
  while (IsWindow(dialog) && state && !state->Ended) {
    // Messages for the thread's other windows are taken too, so they go on painting and running
    // their timers while the dialog is open.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) {
      // The program is quitting: the dialog ends and the outer loop sees the quit too.
      RequeueFront(message);
      break;
    }
    // Tab, Enter and other dialog keys are used up here; translating them as well would make them
    // act twice.
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // A dialog that was destroyed directly or cut short by WM_QUIT gives 0, while -1 is kept for one
  // that could not be created.
  INT_PTR result = state && state->Ended ? state->Result : 0;
  // The owner comes back before the dialog goes, so that it, and no other window, takes the
  // activation.
  if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
  if (IsWindow(dialog)) {
    // Only when the dialog is the active window, so that a window the user has switched to
    // meanwhile is not pushed back.
    if (ownerTop && GetActiveWindow() == dialog) ActivateTopLevel(ownerTop, WA_ACTIVE);
    DestroyWindow(dialog);
  }
  return result;
}

bool IsDialogWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && record->ClassName == DialogClassName;
}

}  // namespace platform

using namespace platform;

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
  // Only templates named by number can be found; a string name fails with the same -1 as a failed
  // creation.
  if (!templateName || !IS_INTRESOURCE(templateName)) return -1;
  const ::DialogTemplate* found =
      FindDialogTemplate(static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName)));
  if (!found) return -1;
  return RunModalDialog(LayoutFromTemplate(*found), owner, procedure, initParam);
}

HWND CreateDialogParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
  if (!templateName || !IS_INTRESOURCE(templateName)) return nullptr;
  const ::DialogTemplate* found =
      FindDialogTemplate(static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName)));
  if (!found) return nullptr;
  return CreateDialogFromLayout(LayoutFromTemplate(*found), owner, procedure, initParam, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = StateOf(dialog);
  if (!state) return FALSE;
  // Nothing is destroyed here, so the calling handler can go on using the dialog and its controls.
  // A second call before the loop looks replaces the result.
  state->Ended = true;
  state->Result = result;
  // A modeless dialog has no loop waiting for the flag: it is hidden, and its window lives until
  // DestroyWindow.
  if (!state->Modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount) {
  // Cleared first, so a missing control leaves an empty string and not the buffer's old content.
  if (buffer && maxCount > 0) buffer[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(GetWindowTextA(control, buffer, maxCount)) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageA(control, BM_SETCHECK, check, 0);
  // TRUE says that the control exists, not that it took the check state.
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) return FALSE;
  auto state = StateOf(dialog);
  SIZE units = state ? state->Units : DialogBaseUnits();
  // Each edge is scaled by itself, so a right edge of 10 becomes 15 at 6 pixels per 4 units, and a
  // mapped width can differ by a pixel from an item of the same width in a template.
  rect->left = MulDivRounded(rect->left, static_cast<int>(units.cx), 4);
  rect->right = MulDivRounded(rect->right, static_cast<int>(units.cx), 4);
  rect->top = MulDivRounded(rect->top, static_cast<int>(units.cy), 8);
  rect->bottom = MulDivRounded(rect->bottom, static_cast<int>(units.cy), 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  SIZE units = DialogBaseUnits();
  // Width in the low word, height in the high one: 6 by 13 gives 13 * 65536 + 6 = 851974.
  return static_cast<LONG>(MAKELPARAM(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}
