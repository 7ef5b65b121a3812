// Keyboard navigation in dialogs and dialog-like windows: Tab and Shift+Tab over the tab
// stops, arrow keys within a group, Enter as the default button and Escape as Cancel.
#include "platform/ui/DialogManager.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

std::vector<HWND> ControlsOf(HWND dialog) {
  WindowRecord* record = FindWindowRecord(dialog);
  return record ? record->Children : std::vector<HWND>{};
}

// The control of the dialog that holds `window` (a combo box for its edit field).
HWND DirectChild(HWND dialog, HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  while (record && record->IsChild()) {
    if (record->Parent == dialog) return record->Handle;
    record = FindWindowRecord(record->Parent);
  }
  return nullptr;
}

DWORD StyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

bool TakesPart(HWND control) {
  DWORD style = StyleOf(control);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

int IndexOf(const std::vector<HWND>& controls, HWND control) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == control) return static_cast<int>(i);
  }
  return -1;
}

// A combo box whose list is open keeps Enter and Escape (and the arrows) to itself.
bool InOpenComboBox(HWND dialog, HWND window) {
  for (HWND w = window; w && w != dialog; w = GetParent(w)) {
    WindowRecord* record = FindWindowRecord(w);
    if (!record || !record->IsChild()) return false;
    if (LowerCase(record->ClassName) == "combobox" && SendMessageA(w, CB_GETDROPPEDSTATE, 0, 0)) {
      return true;
    }
  }
  return false;
}

bool MoveByTab(HWND dialog, HWND focus, bool backwards) {
  HWND next = GetNextDlgTabItem(dialog, focus, backwards ? TRUE : FALSE);
  if (next) SetDialogFocus(next);
  return true;
}

bool MoveInGroup(HWND dialog, HWND focus, bool backwards) {
  HWND current = DirectChild(dialog, focus);
  if (!current) return false;
  // Group boxes and labels in the group are passed over: they never take the focus.
  HWND next = current;
  for (std::size_t step = 0; step < ControlsOf(dialog).size(); ++step) {
    next = GetNextDlgGroupItem(dialog, next, backwards ? TRUE : FALSE);
    if (!next || next == current) return true;
    if (!(SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) break;
  }
  if (!next || next == current || (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
    return true;
  }
  SetDialogFocus(next);
  // An automatic radio button that the arrows reach is chosen as if clicked.
  LRESULT code = SendMessageA(next, WM_GETDLGCODE, 0, 0);
  if ((code & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
    SendMessageA(next, BM_CLICK, 0, 0);
  }
  return true;
}

bool PressDefault(HWND dialog, HWND focus) {
  int id = IDOK;
  HWND button = nullptr;
  LRESULT code = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
  if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<std::uintptr_t>(defaultId)) == DC_HASDEFID) {
      id = LOWORD(static_cast<std::uintptr_t>(defaultId));
    }
    button = GetDlgItem(dialog, id);
  }
  if (button && (!IsWindowEnabled(button) || !IsWindowVisible(button))) {
    MessageBeep(0);
    return true;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  return true;
}

bool PressCancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return true;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(cancel));
  return true;
}

bool HandleKeyDown(HWND dialog, MSG* message) {
  HWND focus = message->hwnd;
  auto key = static_cast<int>(message->wParam);
  LRESULT code =
      SendMessageA(focus, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
  if (code & DLGC_WANTALLKEYS) return false;
  if (!IsWindow(focus)) return true;
  switch (key) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      return MoveByTab(dialog, focus == dialog ? nullptr : focus, GetKeyState(VK_SHIFT) < 0);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if ((code & DLGC_WANTARROWS) || InOpenComboBox(dialog, focus)) return false;
      return MoveInGroup(dialog, focus, key == VK_LEFT || key == VK_UP);
    case VK_RETURN:
      if (InOpenComboBox(dialog, focus)) return false;
      return PressDefault(dialog, focus == dialog ? nullptr : focus);
    case VK_ESCAPE:
      if (InOpenComboBox(dialog, focus)) return false;
      return PressCancel(dialog);
    default:
      return false;
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

BOOL IsDialogMessageA(HWND dialog, LPMSG message) {
  if (!message || !IsWindow(dialog)) return FALSE;
  if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
  if (message->message == WM_KEYDOWN) return HandleKeyDown(dialog, message) ? TRUE : FALSE;
  // Characters pass: the navigation keys are consumed as key downs and so never make one,
  // and a control that took its key down (wanting it) gets the character too.
  return FALSE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = ControlsOf(dialog);
  int count = static_cast<int>(controls.size());
  if (count == 0) return nullptr;
  auto isStop = [](HWND c) { return TakesPart(c) && (StyleOf(c) & WS_TABSTOP); };
  int at = IndexOf(controls, DirectChild(dialog, control));
  if (at < 0) {
    for (int k = 0; k < count; ++k) {
      HWND c = controls[static_cast<std::size_t>(previous ? count - 1 - k : k)];
      if (isStop(c)) return c;
    }
    return nullptr;
  }
  for (int k = 1; k <= count; ++k) {
    int i = ((at + (previous ? -k : k)) % count + count) % count;
    if (isStop(controls[static_cast<std::size_t>(i)])) return controls[static_cast<std::size_t>(i)];
  }
  return controls[static_cast<std::size_t>(at)];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = ControlsOf(dialog);
  int at = IndexOf(controls, DirectChild(dialog, control));
  if (at < 0) return nullptr;
  // A group runs from a control with WS_GROUP up to the next one with it.
  int first = at;
  while (first > 0 && !(StyleOf(controls[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
  int end = at + 1;
  while (end < static_cast<int>(controls.size()) &&
         !(StyleOf(controls[static_cast<std::size_t>(end)]) & WS_GROUP)) {
    ++end;
  }
  int size = end - first;
  for (int k = 1; k < size; ++k) {
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (TakesPart(controls[static_cast<std::size_t>(i)])) {
      return controls[static_cast<std::size_t>(i)];
    }
  }
  return controls[static_cast<std::size_t>(at)];
}
