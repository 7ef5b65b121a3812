// The "Combobox" class. The user's choices notify CBN_SELCHANGE (a click in the open list, Enter
// on its highlight, and each arrow-key step on the closed box); CB_SETCURSEL and
// CB_SELECTSTRING change the selection silently. Sorting applies to CB_ADDSTRING only.
#include "platform/controls/ComboBoxControl.h"

#include <algorithm>

#include "platform/controls/ComboBoxState.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/EditControl.h"

namespace controls {

namespace {

// Runs each combo box from one ComboBoxState record, found by window handle: ComboBoxProcedure
// looks the record up and passes it to a helper for the message. The open list is a separate popup
// window that reads the same record and reports back through ChooseFromList, CancelList and
// ReleaseArrow. Notices to the parent are sent synchronously, so a handler may destroy the box
// before they return; a record pointer held across one has to be looked up again, or the window
// tested, before it is used. A box with an edit field takes its text from that field, and a
// drop-down list takes it from the selected item.
constexpr int kEditId = 1001;
constexpr int kArrowWidth = kScrollBarWidth;

WindowStates<ComboBoxState>& States() {
  static WindowStates<ComboBoxState> states;
  return states;
}

// The low two style bits hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3.
// They are a number and not separate flags, so compare the result for equality.
DWORD KindOf(HWND window) {
  return StyleOf(window) & 3;
}

void RepaintList(ComboBoxState* state) {
  if (state->List != nullptr && state->Dropped) InvalidateRect(state->List, nullptr, FALSE);
}

// The arrow sits at the right end inside the edge. In a box narrower than the arrow, the left side
// stops at the inner left edge, so the arrow takes all the room and FieldRect comes out empty
// rather than inverted.
RECT ArrowRect(HWND window) {
  RECT inner = InsideEdge(window);
  return RECT{std::max(inner.left, inner.right - kArrowWidth), inner.top, inner.right,
              inner.bottom};
}

RECT FieldRect(HWND window) {
  RECT inner = InsideEdge(window);
  inner.right = ArrowRect(window).left;
  return inner;
}

// A selection of -1 fails the validity test and reads as empty text, so callers need no test of
// their own for "nothing selected".
std::string SelectedText(ComboBoxState* state) {
  return state->Items.Valid(state->Selection) ? state->Items.At(state->Selection).Text
                                              : std::string();
}

// The window manager's copy of the combo box's text follows what the box shows: the edit
// field's text, or the selected item of a drop-down list.
void SyncWindowText(HWND window, ComboBoxState* state) {
  std::string text = state->Edit != nullptr ? WindowText(state->Edit) : SelectedText(state);
  // The default procedure is called directly because a WM_SETTEXT sent to the box would arrive in
  // SetText, which writes to the field or changes the selection.
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The box's own text for its field: the field's change notice is not the user's edit, so the
// box does not pass it on.
void SetEditText(ComboBoxState* state, const std::string& text) {
  // The flag works because SetWindowTextA returns only after the field has handled the text, so
  // the notices it sends reach OnCommand while the flag is still set.
  state->SettingEditText = true;
  SetWindowTextA(state->Edit, text.c_str());
  state->SettingEditText = false;
}

// A new selection shows in the edit field of a drop-down combo box (silently) and in the box.
void ShowSelection(HWND window, ComboBoxState* state) {
  if (state->Edit != nullptr) {
    SetEditText(state, SelectedText(state));
    // The range 0 to -1 marks the whole text, so that typing replaces it. Without the focus the
    // field is left unmarked.
    if (state->Focused) SendMessageA(state->Edit, EM_SETSEL, 0, -1);
  }
  SyncWindowText(window, state);
  Repaint(window);
}

// An index outside the list clears the selection instead of failing; CB_SETCURSEL with -1 empties
// the box this way. No notice goes out from here, so callers acting for the user send
// CBN_SELCHANGE themselves.
void SetSelection(HWND window, ComboBoxState* state, int index) {
  state->Selection = state->Items.Valid(index) ? index : -1;
  ShowSelection(window, state);
}

// ---- the drop-down list --------------------------------------------------------------------

HWND TopLevelOf(HWND window) {
  HWND top = window;
  // Climbs while the window is a child. A child without a parent ends the walk and is returned
  // itself, so the result is null only for a null argument.
  while (top != nullptr && (StyleOf(top) & WS_CHILD) != 0) {
    HWND parent = GetParent(top);
    if (parent == nullptr) break;
    top = parent;
  }
  return top;
}

// The open list lies under the box, as wide as the box or its dropped width, whichever is
// more; it is as tall as its items need, up to the height the box was created with below its
// closed part, and at least one row. A list wider than the box that would pass the right edge
// of the box's window ends under the box's right edge instead, and grows to the left (no
// further than that window's left edge).
RECT ListRectOnScreen(HWND window, ComboBoxState* state) {
  RECT box;
  GetWindowRect(window, &box);
  // The 2 is the popup's frame, one pixel above and one below the rows. With rows of 13 and a
  // ListHeight of 100, (100 - 2) / 13 lets 7 rows fit: 20 items give a height of 7 * 13 + 2 = 93,
  // 3 items give 41, and an empty list still gets one row, 15.
  int available = std::max(state->ItemHeight + 2, state->ListHeight);
  int rowsFit = std::max(1, (available - 2) / state->ItemHeight);
  int rows = std::clamp(state->Items.Count(), 1, rowsFit);
  int height = rows * state->ItemHeight + 2;
  const int width = std::max<int>(box.right - box.left, state->DroppedWidth);
  int left = box.left;
  RECT top;
  // For a box from 200 to 300 with a dropped width of 180, in a window ending at 350, the list
  // would reach 380. It therefore starts at 300 - 180 = 120, or at the window's left edge if that
  // lies further right.
  if (width > box.right - box.left && GetWindowRect(TopLevelOf(window), &top) &&
      left + width > top.right) {
    left = std::max<int>(top.left, box.right - width);
  }
  return RECT{left, box.bottom, left + width, box.bottom + height};
}

// The popup is kept between openings and only hidden, so it is normally made once. The IsWindow
// test covers a handle whose window has since been destroyed. It is created hidden at a nominal
// size, which OpenList replaces, and receives the combo box's handle as its creation parameter.
bool MakeList(HWND window, ComboBoxState* state) {
  if (state->List != nullptr && IsWindow(state->List)) return true;
  state->List =
      CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDropDownListClass, "", WS_POPUP, 0, 0, 10,
                      10, TopLevelOf(window), nullptr, nullptr, reinterpret_cast<LPVOID>(window));
  return state->List != nullptr;
}

// The count comes from the popup's present client area, so it is right only once the popup has its
// size. Before the popup exists the answer is 1, which keeps the scrolling sums valid.
int VisibleRows(ComboBoxState* state) {
  if (state->List == nullptr) return 1;
  return DropDownGeometry(state->List, *state).Visible;
}

void OpenList(HWND window) {
  ComboBoxState* state = States().Find(window);
  if (state == nullptr || state->Dropped || !IsWindowEnabled(window)) return;
  NotifyParent(window, CBN_DROPDOWN);  // the parent may still fill the list
  // The CBN_DROPDOWN handler may have destroyed the box or opened the list itself, so the record
  // is looked up afresh and both conditions are tested again.
  state = States().Find(window);
  if (state == nullptr || state->Dropped || !MakeList(window, state)) return;
  state->Highlight = state->Selection;
  if (state->Edit != nullptr) {
    // Text in the field that names an item exactly takes the highlight, even when the recorded
    // selection is another item or none.
    int match = state->Items.FindExact(-1, WindowText(state->Edit));
    if (match >= 0) state->Highlight = match;
  }
  // Measured after the notice, because the number of items, and with it the height, may have
  // changed in the handler.
  RECT rect = ListRectOnScreen(window, state);
  MoveWindow(state->List, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
             FALSE);
  // This has to follow MoveWindow, since VisibleRows measures the resized popup.
  state->ListTop = TopShowing(0, state->Highlight, state->Items.Count(), VisibleRows(state));
  state->Dropped = true;
  // SW_SHOWNA shows the popup without activating it, so the keyboard focus stays with the box or
  // its edit field.
  ShowWindow(state->List, SW_SHOWNA);
  // With the capture, clicks outside the popup also reach it, which is how it can tell that the
  // list should close.
  SetCapture(state->List);
  InvalidateRect(state->List, nullptr, FALSE);
  Repaint(window);
}

// Hides the list; the notices are the caller's.
void HideList(HWND window, ComboBoxState* state) {
  if (!state->Dropped) return;
  // Cleared before the capture is released: ReleaseCapture tells the popup at once that it lost
  // the mouse, and a CancelList called from there must find the list already closed, or it would
  // send cancel notices in the middle of a commit.
  state->Dropped = false;
  state->ArrowPushed = false;
  if (state->List != nullptr && IsWindow(state->List)) {
    // Releases the mouse only if the popup still holds it, so a capture taken by another window is
    // left alone.
    if (GetCapture() == state->List) ReleaseCapture();
    ShowWindow(state->List, SW_HIDE);
  }
  Repaint(window);
}

// The list closes before the notices go out, so that a handler that opens a message box finds
// the mouse free.
void CommitList(HWND window, int index) {
  ComboBoxState* state = States().Find(window);
  if (state == nullptr || !state->Dropped) return;
  HideList(window, state);
  // Choosing the item that is already selected, or an index of -1 when nothing is highlighted,
  // closes the list without CBN_SELCHANGE. CBN_SELENDOK and CBN_CLOSEUP still follow, in that
  // order.
  bool changed = state->Items.Valid(index) && index != state->Selection;
  // The selection is in place before CBN_SELCHANGE, so a handler that asks for it gets the new
  // item.
  if (changed) SetSelection(window, state, index);
  if (changed) NotifyParent(window, CBN_SELCHANGE);
  if (!IsWindow(window)) return;
  NotifyParent(window, CBN_SELENDOK);
  if (!IsWindow(window)) return;
  NotifyParent(window, CBN_CLOSEUP);
}

// Closes the list and leaves the selection alone, dropping the highlight. With `quietly` set no
// notice is sent, which suits a close caused by the program's own message.
void DismissList(HWND window, bool quietly) {
  ComboBoxState* state = States().Find(window);
  if (state == nullptr || !state->Dropped) return;
  HideList(window, state);
  if (quietly) return;
  NotifyParent(window, CBN_SELENDCANCEL);
  if (IsWindow(window)) NotifyParent(window, CBN_CLOSEUP);
}

// Closing this way takes the highlighted item, as Enter does; it is not a cancel. F4 and Alt with
// an up or down arrow come through here.
void ToggleList(HWND window, ComboBoxState* state) {
  if (state->Dropped) {
    CommitList(window, state->Highlight);
  } else {
    OpenList(window);
  }
}

// ---- keys ----------------------------------------------------------------------------------

int StepTarget(int current, WPARAM key, int count, int page) {
  // With no current item the arrow and page keys start at the first one. The target can lie
  // outside the list, and the callers clamp it: Up from item 0 gives -1, which becomes 0.
  switch (key) {
    case VK_UP:
      return current < 0 ? 0 : current - 1;
    case VK_DOWN:
      return current < 0 ? 0 : current + 1;
    case VK_PRIOR:
      return current < 0 ? 0 : current - std::max(1, page - 1);
    case VK_NEXT:
      // A page step is one row short of a full page, so one row stays in common: with 7 rows a
      // step down from item 10 goes to 16. The minimum of 1 keeps the key working when a single
      // row shows.
      return current < 0 ? 0 : current + std::max(1, page - 1);
    case VK_HOME:
      return 0;
    case VK_END:
      return count - 1;
    default:
      return -2;
  }
}

// Moves only the mark in the list. The selection and the box's text stay as they are until
// CommitList, so Escape has nothing to restore.
void MoveHighlight(ComboBoxState* state, int index) {
  if (!state->Items.Valid(index) || index == state->Highlight) return;
  state->Highlight = index;
  state->ListTop = TopShowing(state->ListTop, index, state->Items.Count(), VisibleRows(state));
  RepaintList(state);
}

// On the closed box every step is a choice of its own and is notified.
void UserSelect(HWND window, ComboBoxState* state, int index) {
  // A step that ends on the same item sends nothing: Down on the last item is clamped back to it
  // and stays silent.
  if (!state->Items.Valid(index) || index == state->Selection) return;
  SetSelection(window, state, index);
  NotifyParent(window, CBN_SELCHANGE);
}

void OnKeyDown(HWND window, ComboBoxState* state, WPARAM key) {
  // Tested ahead of the rest because F4 works on both the open and the closed list.
  if (key == VK_F4) {
    ToggleList(window, state);
    return;
  }
  if (state->Dropped) {
    if (key == VK_RETURN) {
      CommitList(window, state->Highlight);
    } else if (key == VK_ESCAPE) {
      DismissList(window, false);
    } else if (key == VK_TAB) {
      // Tab takes the highlight and, once the list is closed, goes on to the keyboard
      // navigation of the window as any other Tab does.
      CommitList(window, state->Highlight);
      // Posted and not sent, so that the key passes through the message loop, where dialog
      // navigation can pick it up. By then the list is closed and DialogCode no longer claims
      // every key. The window is tested first because the notices of the commit may have destroyed
      // it.
      if (IsWindow(window)) PostMessageA(window, WM_KEYDOWN, VK_TAB, 1);
    } else {
      int count = state->Items.Count();
      int target = StepTarget(state->Highlight, key, count, VisibleRows(state));
      // The count is tested before the clamp, whose upper limit would be -1 for an empty list,
      // below its lower limit.
      if (target != -2 && count > 0) MoveHighlight(state, std::clamp(target, 0, count - 1));
    }
    return;
  }
  // On a CBS_SIMPLE box these keys do not step the selection while the list is closed.
  if (KindOf(window) == CBS_SIMPLE) return;
  int count = state->Items.Count();
  // The popup may not exist yet, so the page is worked out from the room the list may take: (100 -
  // 2) / 13 gives 7. The inner minimum prevents a division by zero, and the outer one makes a box
  // with no list room step by one.
  int page = std::max(1, (state->ListHeight - 2) / std::max(1, state->ItemHeight));
  int target = StepTarget(state->Selection, key, count, page);
  if (target == -2 || count == 0) return;
  UserSelect(window, state, std::clamp(target, 0, count - 1));
}

LRESULT OnSystemKey(HWND window, ComboBoxState* state, WPARAM key, LPARAM lParam) {
  // Arrow keys arrive as system keys while Alt is held. Other system keys go to the default
  // procedure, which keeps combinations such as Alt+F4 working.
  if (key == VK_DOWN || key == VK_UP) {
    ToggleList(window, state);
    return 0;
  }
  return DefWindowProcA(window, WM_SYSKEYDOWN, key, lParam);
}

// A typed character picks the next item that begins with it: in the open list as the
// highlight, on the closed box as a notified choice.
void OnChar(HWND window, ComboBoxState* state, WPARAM code) {
  // Codes below 0x20 are control characters such as Enter, Escape and Backspace and pick nothing.
  // A box with an edit field leaves typing to the field.
  if (code < 0x20 || code > 0xFF || state->Edit != nullptr) return;
  // Each character is a search of its own and nothing is accumulated: typing "a" and then "b"
  // looks for an item starting with "b", not with "ab".
  std::string prefix(1, static_cast<char>(code));
  int from = state->Dropped ? state->Highlight : state->Selection;
  int index = state->Items.FindPrefix(from, prefix);
  if (index < 0) return;
  if (state->Dropped) {
    MoveHighlight(state, index);
  } else {
    UserSelect(window, state, index);
  }
}

LRESULT DialogCode(ComboBoxState* state) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the list is open the box must get Enter, Escape and Tab itself; otherwise a dialog would
  // use them for its default button, its cancel button and navigation.
  if (state->Dropped) code |= DLGC_WANTALLKEYS;
  return code;
}

// ---- mouse and focus -----------------------------------------------------------------------

void OnButtonDown(HWND window, ComboBoxState* state, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (state->Edit != nullptr) {
    // A box with a field gives the focus to the field and not to itself. The test avoids setting
    // it again when the field already has it.
    if (GetFocus() != state->Edit) SetFocus(state->Edit);
  } else if (GetFocus() != window) {
    SetFocus(window);
  }
  // Moving the focus sends notices to the parent, so the record may be gone and the box may have
  // been disabled since the click.
  state = States().Find(window);
  if (state == nullptr || !IsWindowEnabled(window)) return;
  RECT arrow = ArrowRect(window);
  // With an edit field only the arrow opens the list; on a drop-down list the whole box does.
  if (state->Edit != nullptr && !PtInRect(&arrow, point)) return;
  if (state->Dropped) {
    DismissList(window, false);
    return;
  }
  // Set before the list opens, so that the repaint at the end of OpenList already shows the arrow
  // pressed.
  state->ArrowPushed = true;
  OpenList(window);
}

void OnFocus(HWND window, ComboBoxState* state, bool focused, HWND other) {
  if (focused && state->Edit != nullptr) {
    // The box keeps no focus of its own when it has a field. The parent hears of the change
    // through ComboEditFocusChanged, so nothing is notified here.
    SetFocus(state->Edit);
    return;
  }
  if (!focused && state->Edit != nullptr) return;  // the edit field reports for the box
  // Focus going to the box's own popup does not count as leaving the combo box.
  if (!focused && other != nullptr && other == state->List) return;
  if (state->Focused == focused) return;
  state->Focused = focused;
  // The list closes first, so the parent gets CBN_SELENDCANCEL and CBN_CLOSEUP before
  // CBN_KILLFOCUS. Those handlers can destroy the box, hence the new lookup below.
  if (!focused) DismissList(window, false);
  state = States().Find(window);
  if (state == nullptr) return;
  Repaint(window);
  NotifyParent(window, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void OnEnable(HWND window, ComboBoxState* state, bool enabled) {
  // A disabled box must not keep an open list that holds the mouse. Closing it sends notices, so
  // the record is looked up again before the edit field follows the new state.
  if (!enabled) DismissList(window, false);
  state = States().Find(window);
  if (state == nullptr) return;
  if (state->Edit != nullptr) EnableWindow(state->Edit, enabled ? TRUE : FALSE);
  Repaint(window);
}

// The edit field's own notices become the combo box's.
LRESULT OnCommand(HWND window, ComboBoxState* state, WPARAM wParam, LPARAM lParam) {
  if (state->Edit == nullptr || reinterpret_cast<HWND>(lParam) != state->Edit) return 0;
  // Drops the notices caused by SetEditText, so the parent hears only of changes that the box did
  // not make itself.
  if (state->SettingEditText) return 0;
  WORD code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // The window manager's copy is brought up to date before the parent hears of the change, so
    // its handler does not meet the old text.
    SyncWindowText(window, state);
    NotifyParent(window, CBN_EDITCHANGE);
  } else if (code == EN_UPDATE) {
    NotifyParent(window, CBN_EDITUPDATE);
  }
  return 0;
}

// ---- item and selection messages -----------------------------------------------------------

void AfterInsert(HWND window, ComboBoxState* state, int index) {
  // Both fields are positions and not references to items, so an insertion ahead of them has to
  // move them along, or they would point at a different item.
  state->Selection = ShiftAfterInsert(state->Selection, index);
  state->Highlight = ShiftAfterInsert(state->Highlight, index);
  RepaintList(state);
  Repaint(window);
}

// Returns the place where the item ended up, which in a CBS_SORT box need not be the end. Callers
// that attach item data need this index.
LRESULT AddString(HWND window, ComboBoxState* state, LPARAM text) {
  bool sorted = (StyleOf(window) & CBS_SORT) != 0;
  int index = state->Items.Add(TextArgument(text), sorted);
  AfterInsert(window, state, index);
  return index;
}

LRESULT InsertString(HWND window, ComboBoxState* state, WPARAM where, LPARAM text) {
  int index = state->Items.Insert(IndexArgument(where), TextArgument(text));
  // A refused index returns before AfterInsert, so the selection and highlight are not shifted for
  // an item that was not added.
  if (index < 0) return CB_ERR;
  AfterInsert(window, state, index);
  return index;
}

LRESULT DeleteString(HWND window, ComboBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  if (!state->Items.Remove(index)) return CB_ERR;
  // Has to be read before the shift below changes Selection.
  bool wasSelected = index == state->Selection;
  state->Selection = ShiftAfterRemove(state->Selection, index);
  state->Highlight = ShiftAfterRemove(state->Highlight, index);
  // A drop-down list shows its selected item, so losing that item changes its text. An edit field
  // keeps what it holds, even if the item it came from is gone.
  if (wasSelected && state->Edit == nullptr) SyncWindowText(window, state);
  RepaintList(state);
  Repaint(window);
  return state->Items.Count();
}

LRESULT ResetContent(HWND window, ComboBoxState* state) {
  // The list closes before the items go, and without notices, because the program asked for this
  // and not the user.
  DismissList(window, true);
  state->Items.Clear();
  state->Selection = -1;
  state->Highlight = -1;
  state->ListTop = 0;
  // With the selection at -1 this also empties the edit field.
  ShowSelection(window, state);
  return CB_OKAY;
}

// A prefix that matches nothing leaves the selection as it was.
LRESULT SelectString(HWND window, ComboBoxState* state, WPARAM start, LPARAM text) {
  LRESULT found = FindItem(state->Items, start, text, false);
  if (found == CB_ERR) return CB_ERR;
  SetSelection(window, state, static_cast<int>(found));
  return found;
}

// An index of -1 clears the selection and still returns CB_ERR, so that result alone does not mean
// that nothing changed. In an open list the highlight follows a valid index; MoveHighlight ignores
// an invalid one.
LRESULT SetCurSel(HWND window, ComboBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  SetSelection(window, state, index);
  if (state->Dropped) MoveHighlight(state, index);
  return state->Items.Valid(index) ? index : CB_ERR;
}

LRESULT ShowDropDown(HWND window, ComboBoxState* state, WPARAM show) {
  if (show) {
    OpenList(window);
  } else if (state->Dropped) {
    // Closing by message drops the highlight and sends only CBN_CLOSEUP, with neither CBN_SELENDOK
    // nor CBN_SELENDCANCEL.
    HideList(window, state);
    NotifyParent(window, CBN_CLOSEUP);
  }
  return TRUE;
}

// The rectangle is computed from the record and not read from the popup, so it can be asked for
// while the list is closed or not yet made.
LRESULT DroppedRect(HWND window, ComboBoxState* state, LPARAM out) {
  if (out == 0) return CB_ERR;
  *reinterpret_cast<RECT*>(out) = ListRectOnScreen(window, state);
  return CB_OKAY;
}

LRESULT LimitText(ComboBoxState* state, WPARAM limit) {
  if (state->Edit == nullptr) return TRUE;  // a drop-down list has no text to limit
  SendMessageA(state->Edit, EM_LIMITTEXT, limit, 0);
  return TRUE;
}

LRESULT GetEditSelection(ComboBoxState* state, WPARAM startOut, LPARAM endOut) {
  if (state->Edit == nullptr) return CB_ERR;
  return SendMessageA(state->Edit, EM_GETSEL, startOut, endOut);
}

LRESULT SetEditSelection(ComboBoxState* state, LPARAM range) {
  if (state->Edit == nullptr) return CB_ERR;
  // The halves are read as signed, so 0xFFFF becomes -1: a range with start 0 and end 0xFFFF marks
  // the whole text. The start goes through LONG_PTR below to keep its sign when widened to WPARAM.
  int start = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(range)));
  int end = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(range)));
  SendMessageA(state->Edit, EM_SETSEL, static_cast<WPARAM>(static_cast<LONG_PTR>(start)), end);
  return TRUE;
}

// ---- text ----------------------------------------------------------------------------------

// The edit field of a drop-down combo box takes any text; a drop-down list only shows its
// items, so a text selects the item it names exactly or is refused.
LRESULT SetText(HWND window, ComboBoxState* state, LPARAM text) {
  std::string value = TextArgument(text);
  if (state->Edit != nullptr) {
    SetEditText(state, value);
    // SetEditText silences the field's change notice, and OnCommand's own synchronizing with it,
    // so the copy is updated here. The recorded selection is not touched, even if the text names
    // an item.
    SyncWindowText(window, state);
    return TRUE;
  }
  int match = state->Items.FindExact(-1, value);
  if (match < 0) return CB_ERR;
  SetSelection(window, state, match);
  return TRUE;
}

LRESULT GetText(ComboBoxState* state, WPARAM size, LPARAM buffer) {
  if (state->Edit != nullptr) return SendMessageA(state->Edit, WM_GETTEXT, size, buffer);
  return CopyText(SelectedText(state), size, buffer);
}

LRESULT GetTextLength(ComboBoxState* state) {
  if (state->Edit != nullptr) return SendMessageA(state->Edit, WM_GETTEXTLENGTH, 0, 0);
  return static_cast<LRESULT>(SelectedText(state).size());
}

// ---- creation ------------------------------------------------------------------------------

// The box keeps the height of its closed part; the rest of the created height is the room the
// open list may take.
void OnCreate(HWND window, ComboBoxState* state, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  {
    FontUse font(window, state->Font);
    state->ItemHeight = LineHeight(font.Dc);
  }
  // The closed part is one text line plus 8 pixels, and SetFont uses the same sum. With a line of
  // 13 it is 21 high, so a box created 121 high leaves 100 for the list. A box created lower than
  // that gets a ListHeight of 0, and ListRectOnScreen still gives it one row.
  int closed = state->ItemHeight + 8;
  int createdHeight = create != nullptr ? create->cy : closed;
  int width = create != nullptr ? create->cx : 100;
  state->ListHeight = std::max(0, createdHeight - closed);
  SetWindowPos(window, nullptr, 0, 0, width, closed,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // A drop-down list draws its own text and needs no field; the other kinds go on to create one.
  if (KindOf(window) == CBS_DROPDOWNLIST) return;
  // Read after the resize, because the field's rectangle comes from the client area, which was as
  // tall as the open box until then.
  RECT field = FieldRect(window);
  DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
  if (StyleOf(window) & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
  state->Edit = CreateWindowExA(0, "Edit", "", editStyle, field.left + 1, field.top + 1,
                                field.right - field.left - 2, field.bottom - field.top - 2, window,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kEditId)),
                                nullptr, nullptr);
  if (state->Edit != nullptr) AttachEditToCombo(state->Edit, window);
}

void OnDestroy(HWND window, ComboBoxState* state) {
  HWND list = state->List;
  // The record is cleared before the popup is destroyed, so anything the popup reports on its way
  // out finds a closed list. The popup belongs to the top-level window and not to the box, so it
  // would outlive the box if it were not destroyed here.
  state->List = nullptr;
  state->Dropped = false;
  if (list != nullptr && IsWindow(list)) DestroyWindow(list);
  // The record is given up here; `state` must not be used after this call.
  States().Remove(window);
}

// A new font gives new rows, and the closed box follows their height.
LRESULT SetFont(HWND window, ComboBoxState* state, WPARAM font, LPARAM redraw) {
  // The handle is only stored and is not deleted here, so the font has to stay valid as long as
  // the box uses it.
  state->Font = reinterpret_cast<HFONT>(font);
  {
    FontUse measure(window, state->Font);
    state->ItemHeight = LineHeight(measure.Dc);
  }
  RECT box;
  GetWindowRect(window, &box);
  // Only the closed height changes; the width and ListHeight stay, so larger rows mean that fewer
  // of them fit the open list.
  SetWindowPos(window, nullptr, 0, 0, box.right - box.left, state->ItemHeight + 8,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (state->Edit != nullptr) {
    RECT field = FieldRect(window);
    MoveWindow(state->Edit, field.left + 1, field.top + 1, field.right - field.left - 2,
               field.bottom - field.top - 2, FALSE);
    SendMessageA(state->Edit, WM_SETFONT, font, redraw);
  }
  if (redraw) Repaint(window);
  return 0;
}

// The wheel turns the open list; on the closed box it does nothing, so that a wheel turned
// over the window never changes a setting by accident.
void OnWheel(ComboBoxState* state, WPARAM wParam) {
  if (!state->Dropped || state->List == nullptr) return;
  int delta = static_cast<SHORT>(HIWORD(wParam));
  int visible = VisibleRows(state);
  // A full wheel notch is 120, which makes 3 rows; turning away from the user is positive and
  // lowers the top row, from 5 to 2. Movements of less than 40 divide to 0 and do nothing. The
  // highlight does not move with the rows.
  int top = std::clamp(state->ListTop - delta / 40, 0, MaxTop(state->Items.Count(), visible));
  if (top == state->ListTop) return;
  state->ListTop = top;
  RepaintList(state);
}

// ---- painting ------------------------------------------------------------------------------

void PaintArrow(HDC dc, RECT arrow, bool pushed, bool enabled) {
  if (pushed) {
    DrawPushedFrame(dc, arrow);
    // The triangle moves one pixel right and down with the pressed face.
    OffsetRect(&arrow, 1, 1);
  } else {
    DrawRaisedFrame(dc, arrow);
  }
  if (enabled) {
    DrawArrowTriangle(dc, arrow, true, GetSysColor(COLOR_BTNTEXT));
  } else {
    // The disabled arrow is drawn twice, a light copy one pixel lower right and the grey one over
    // it, for an engraved look.
    RECT shadow = arrow;
    OffsetRect(&shadow, 1, 1);
    DrawArrowTriangle(dc, shadow, true, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawArrowTriangle(dc, arrow, true, GetSysColor(COLOR_GRAYTEXT));
  }
}

void PaintField(HWND window, ComboBoxState* state, HDC dc, RECT field, bool enabled) {
  if (!enabled) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    // The request also sets the text colour in the context, so it comes before the text is drawn,
    // and the highlight colour below replaces it. The brush is the parent's or the system's and is
    // not deleted here.
    HBRUSH brush = RequestColours(window, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &field, brush);
  }
  if (state->Edit != nullptr) return;  // the edit field draws the text
  std::string text = SelectedText(state);
  RECT mark = field;
  InflateRect(&mark, -1, -1);
  // While the list is open the mark belongs to the row in the list, so the box itself is drawn
  // plain.
  bool highlighted = enabled && state->Focused && !state->Dropped;
  if (highlighted) {
    FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  RECT textRect{mark.left + 2, mark.top, mark.right - 1, mark.bottom};
  // DT_NOPREFIX shows an ampersand in an item as it is, instead of underlining the next letter.
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  DrawControlText(dc, text, textRect, format, enabled);
  if (highlighted) DrawFocusRect(dc, &mark);
}

void Paint(HWND window, ComboBoxState* state) {
  ControlPaint paint(window, state->Font);
  if (paint.Dc == nullptr) return;
  bool enabled = IsWindowEnabled(window) != FALSE;
  PaintField(window, state, paint.Dc, FieldRect(window), enabled);
  // Both flags are needed: ArrowPushed falls at the first button release while the list stays
  // open, and a press that opened no list must not look pressed.
  PaintArrow(paint.Dc, ArrowRect(window), state->ArrowPushed && state->Dropped, enabled);
  DrawSelfDrawnEdge(window, paint.Dc, paint.Client);
}

}  // namespace

ComboBoxState* FindComboBox(HWND combo) {
  return States().Find(combo);
}

// Null stands both for a handle without a record and for a box whose list has not been made yet.
HWND DropDownListOf(HWND combo) {
  ComboBoxState* state = States().Find(combo);
  return state != nullptr ? state->List : nullptr;
}

HWND ComboEditOf(HWND combo) {
  ComboBoxState* state = States().Find(combo);
  return state != nullptr ? state->Edit : nullptr;
}

void ChooseFromList(HWND combo, int index) {
  CommitList(combo, index);
}

void CancelList(HWND combo) {
  DismissList(combo, false);
}

// Only the arrow comes up; the list stays open. Later releases find the flag already cleared and
// cause no repaint.
void ReleaseArrow(HWND combo) {
  ComboBoxState* state = States().Find(combo);
  if (state == nullptr || !state->ArrowPushed) return;
  state->ArrowPushed = false;
  Repaint(combo);
}

void ComboEditFocusChanged(HWND combo, bool focused, HWND other) {
  ComboBoxState* state = States().Find(combo);
  if (state == nullptr) return;
  // The focus is still within the combo box when it goes to the box, which hands it straight back
  // to the field, or to the list. Reporting these moves would give the parent a false
  // CBN_KILLFOCUS and close the list.
  if (!focused && (other == combo || (other != nullptr && other == state->List))) return;
  // Passes on each change once, even if the same state is reported twice.
  if (state->Focused == focused) return;
  state->Focused = focused;
  if (!focused) DismissList(combo, false);
  if (!IsWindow(combo)) return;
  NotifyParent(combo, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboBoxState* state = States().ForMessage(window, message);
  // Messages for a window without a record get the default handling, so the helpers below can rely
  // on `state`.
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(window, state, lParam);
      return 0;
    case WM_NCDESTROY:
    case WM_DESTROY:
      OnDestroy(window, state);
      // The record is gone after OnDestroy, so only the window handle and the message values are
      // used from here.
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_ERASEBKGND:
    case WM_GETFONT:
      return CommonMessage(States(), window, state, message, wParam, lParam);
    case WM_ENABLE:
      OnEnable(window, state, wParam != 0);
      return 0;
    case WM_SETFONT:
      return SetFont(window, state, wParam, lParam);
    case WM_SETTEXT:
      return SetText(window, state, lParam);
    case WM_GETTEXT:
      return GetText(state, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return GetTextLength(state);
    case WM_GETDLGCODE:
      return DialogCode(state);
    case WM_SETFOCUS:
      OnFocus(window, state, true, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KILLFOCUS:
      OnFocus(window, state, false, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_CANCELMODE:
      DismissList(window, false);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click and has to count as an ordinary
    // press, or quick clicks on the arrow would be lost.
    case WM_LBUTTONDBLCLK:
      OnButtonDown(window, state, lParam);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(window, state, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      return OnSystemKey(window, state, wParam, lParam);
    case WM_CHAR:
      OnChar(window, state, wParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, state, wParam, lParam);
    case WM_MOUSEWHEEL:
      OnWheel(state, wParam);
      return 0;
    case EM_SETSEL:
      // EM_SETSEL carries its two ends separately, while SetEditSelection expects them packed in
      // one value. Each end is cut to 16 bits on the way, and -1 survives because the halves are
      // read back as signed.
      return SetEditSelection(state,
                              MAKELPARAM(static_cast<WORD>(wParam), static_cast<WORD>(lParam)));
    case CB_ADDSTRING:
      return AddString(window, state, lParam);
    case CB_INSERTSTRING:
      return InsertString(window, state, wParam, lParam);
    case CB_DELETESTRING:
      return DeleteString(window, state, wParam);
    case CB_RESETCONTENT:
      return ResetContent(window, state);
    case CB_GETCOUNT:
      return state->Items.Count();
    case CB_GETLBTEXT:
      return CopyItemText(state->Items, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return ItemTextLength(state->Items, wParam);
    case CB_GETITEMDATA:
      return ItemData(state->Items, wParam);
    case CB_SETITEMDATA:
      return SetItemData(state->Items, wParam, lParam);
    case CB_FINDSTRING:
      return FindItem(state->Items, wParam, lParam, false);
    case CB_FINDSTRINGEXACT:
      return FindItem(state->Items, wParam, lParam, true);
    case CB_SELECTSTRING:
      return SelectString(window, state, wParam, lParam);
    case CB_GETCURSEL:
      return state->Selection < 0 ? CB_ERR : state->Selection;
    case CB_SETCURSEL:
      return SetCurSel(window, state, wParam);
    case CB_SHOWDROPDOWN:
      return ShowDropDown(window, state, wParam);
    case CB_GETDROPPEDSTATE:
      return state->Dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      return DroppedRect(window, state, lParam);
    case CB_GETDROPPEDWIDTH:
      return state->DroppedWidth;
    case CB_SETDROPPEDWIDTH:
      // Negative widths become 0, and ListRectOnScreen takes the larger of this and the box's
      // width, so 0 means "as wide as the box". An open list keeps its size until it is opened
      // again.
      state->DroppedWidth = std::max(0, static_cast<int>(static_cast<LONG_PTR>(wParam)));
      return state->DroppedWidth;
    case CB_LIMITTEXT:
      return LimitText(state, wParam);
    case CB_GETEDITSEL:
      return GetEditSelection(state, wParam, lParam);
    case CB_SETEDITSEL:
      return SetEditSelection(state, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
