// The "Listbox" class: single and multiple selection, sorting on LB_ADDSTRING only, prefix
// searches without regard to case, item data, a scroll bar when the items outgrow the box.
// LBN_SELCHANGE and LBN_DBLCLK tell the parent of the user's actions only (with LBS_NOTIFY).
// With LBS_USETABSTOPS a tab in an item moves on to the next tab stop, set in dialog units.
#include "platform/controls/ListBoxControl.h"

#include <algorithm>
#include <vector>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/ItemList.h"
#include "platform/controls/ListView.h"

namespace controls {

namespace {

// Keeps a ListBoxState for a list box window and turns window messages into changes of it.
// ListBoxProcedure finds the state and passes the message to a handler, which works out new row
// numbers, stores them and asks for a repaint; Paint later draws from what was stored. Layout is
// not stored but measured afresh through Geometry, for painting and hit-testing alike. A
// single-selection list keeps its choice in Selection, a multiple-selection list in the items'
// Selected flags. Selection messages change these silently, while mouse and keyboard go through
// UserSelect and UserToggle, which also tell the parent.
struct ListBoxState {
  ItemList Items;
  // −1 means that nothing is selected.
  int Selection = -1;  // single selection
  // Stays 0 when the list is empty, so it must be checked against the items before use, as
  // GetCurSel and UserToggle do.
  int Caret = 0;       // the focus row; in a multiple-selection list the row Space toggles
  int Top = 0;
  bool Focused = false;
  bool Tracking = false;  // the left button is down over the rows
  bool Dragging = false;  // the scroll bar's thumb is being dragged
  // Distance from the thumb's top edge to the point where it was grabbed, so that the thumb does
  // not jump to the mouse when a drag begins.
  int DragOffset = 0;
  HFONT Font = nullptr;
  // The braces make one element of value 32, not 32 elements.
  std::vector<int> TabStops{32};  // dialog units; one stop repeats at its multiples
};

WindowStates<ListBoxState>& States() {
  static WindowStates<ListBoxState> states;
  return states;
}

// Both styles lead to the same behaviour here: a click or Space toggles one row and leaves the
// others alone.
bool IsMulti(HWND window) {
  return (StyleOf(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool Notifies(HWND window) {
  return (StyleOf(window) & LBS_NOTIFY) != 0;
}

// Measured with the current font at each call, so there is no stored height to bring up to date
// when the font changes.
int ItemHeight(HWND window, ListBoxState* state) {
  FontUse font(window, state->Font);
  return LineHeight(font.Dc);
}

ListGeometry Geometry(HWND window, ListBoxState* state) {
  bool mayScroll = (StyleOf(window) & WS_VSCROLL) != 0;
  return MeasureList(InsideEdge(window), ItemHeight(window, state), state->Items.Count(),
                     state->Top, mayScroll);
}

// An index of −1 asks for no particular row and only pulls Top back into range; DeleteString and a
// cleared selection use it that way.
void KeepInSight(HWND window, ListBoxState* state, int index) {
  ListGeometry geometry = Geometry(window, state);
  state->Top = TopShowing(state->Top, index, state->Items.Count(), geometry.Visible);
}

void NotifyIfAsked(HWND window, WORD code) {
  if (Notifies(window)) NotifyParent(window, code);
}

// ---- item messages -------------------------------------------------------------------------

void AfterInsert(HWND window, ListBoxState* state, int index) {
  // Selection and Caret are row numbers, so an item inserted above them would otherwise leave them
  // on a different item.
  state->Selection = ShiftAfterInsert(state->Selection, index);
  // The first item of an empty list takes row 0, where Caret already is; a shift could put it past
  // the only row.
  if (state->Items.Count() > 1) state->Caret = ShiftAfterInsert(state->Caret, index);
  Repaint(window);
}

LRESULT AddString(HWND window, ListBoxState* state, LPARAM text) {
  bool sorted = (StyleOf(window) & LBS_SORT) != 0;
  int index = state->Items.Add(TextArgument(text), sorted);
  AfterInsert(window, state, index);
  // In a sorted list this is where the item landed, which need not be the end.
  return index;
}

LRESULT InsertString(HWND window, ListBoxState* state, WPARAM where, LPARAM text) {
  int index = state->Items.Insert(IndexArgument(where), TextArgument(text));
  if (index < 0) return LB_ERR;
  AfterInsert(window, state, index);
  return index;
}

LRESULT DeleteString(HWND window, ListBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  if (!state->Items.Remove(index)) return LB_ERR;
  state->Selection = ShiftAfterRemove(state->Selection, index);
  int count = state->Items.Count();
  // Needed when the caret was on the last row: with 2 items left, a Caret of 2 becomes 1; with
  // none left it becomes 0.
  if (state->Caret >= count) state->Caret = std::max(0, count - 1);
  // Fewer items can leave Top too far down: with 4 rows visible and Top 6, going from 10 items to
  // 9 brings Top to 5.
  KeepInSight(window, state, -1);
  Repaint(window);
  return count;
}

// The row numbers must go back together with the items they refer to; the font and the tab stops
// stay.
LRESULT ResetContent(HWND window, ListBoxState* state) {
  state->Items.Clear();
  state->Selection = -1;
  state->Caret = 0;
  state->Top = 0;
  Repaint(window);
  return LB_OKAY;
}

// ---- selection messages (never notified) ---------------------------------------------------

void SelectSingle(HWND window, ListBoxState* state, int index) {
  state->Selection = index;
  // Clearing the selection with −1 leaves the caret on its row.
  if (index >= 0) state->Caret = index;
  KeepInSight(window, state, index);
  Repaint(window);
}

LRESULT SetCurSel(HWND window, ListBoxState* state, WPARAM which) {
  if (IsMulti(window)) return LB_ERR;
  int index = IndexArgument(which);
  // An index that is not valid clears the selection and still returns LB_ERR, so a caller that
  // clears the list on purpose gets LB_ERR as well.
  if (!state->Items.Valid(index)) {
    SelectSingle(window, state, -1);
    return LB_ERR;
  }
  SelectSingle(window, state, index);
  return index;
}

LRESULT GetCurSel(HWND window, ListBoxState* state) {
  // In a multiple-selection list the answer is the caret's row, whether or not that row is
  // selected.
  if (IsMulti(window)) return state->Items.Valid(state->Caret) ? state->Caret : LB_ERR;
  return state->Selection < 0 ? LB_ERR : state->Selection;
}

LRESULT SelectString(HWND window, ListBoxState* state, WPARAM start, LPARAM text) {
  // The last argument asks for a match of the beginning only. When nothing matches, the existing
  // selection stays as it was.
  LRESULT found = FindItem(state->Items, start, text, false);
  if (found == LB_ERR) return LB_ERR;
  int index = static_cast<int>(found);
  if (IsMulti(window)) {
    // Adds the found item to the selection; items selected before stay selected.
    state->Items.At(index).Selected = true;
    state->Caret = index;
    KeepInSight(window, state, index);
    Repaint(window);
  } else {
    SelectSingle(window, state, index);
  }
  return index;
}

LRESULT SetSel(HWND window, ListBoxState* state, WPARAM select, LPARAM which) {
  if (!IsMulti(window)) return LB_ERR;
  int index = static_cast<int>(which);
  // Here wParam is the on/off value and lParam the row, the reverse of most other item messages;
  // −1 applies the value to all items.
  if (index == -1) {
    for (int i = 0; i < state->Items.Count(); ++i) state->Items.At(i).Selected = select != 0;
  } else if (state->Items.Valid(index)) {
    state->Items.At(index).Selected = select != 0;
  } else {
    return LB_ERR;
  }
  Repaint(window);
  return LB_OKAY;
}

LRESULT GetSel(HWND window, ListBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  if (!state->Items.Valid(index)) return LB_ERR;
  if (IsMulti(window)) return state->Items.At(index).Selected ? 1 : 0;
  return index == state->Selection ? 1 : 0;
}

LRESULT GetSelCount(HWND window, ListBoxState* state) {
  if (!IsMulti(window)) return LB_ERR;
  int count = 0;
  for (int i = 0; i < state->Items.Count(); ++i) count += state->Items.At(i).Selected ? 1 : 0;
  return count;
}

// Stores the selected rows in rising order, at most `room` of them: with rows 1, 4 and 7 selected
// and room for 2, it stores 1 and 4 and returns 2. With a null array it only counts, up to the
// same limit.
LRESULT GetSelItems(HWND window, ListBoxState* state, WPARAM room, LPARAM out) {
  if (!IsMulti(window)) return LB_ERR;
  int* items = reinterpret_cast<int*>(out);
  int stored = 0;
  for (int i = 0; i < state->Items.Count() && stored < static_cast<int>(room); ++i) {
    if (!state->Items.At(i).Selected) continue;
    if (items != nullptr) items[stored] = i;
    ++stored;
  }
  return stored;
}

// No stops: every 32 dialog units; one: at its multiples; more: at each, in rising order.
LRESULT SetTabStops(HWND window, ListBoxState* state, WPARAM count, LPARAM stops) {
  const int* given = reinterpret_cast<const int*>(stops);
  // A null pointer is accepted with a count of 0, which brings back the default stops.
  if (count > 0 && given == nullptr) return FALSE;
  // The stops are gathered apart from the state, so a list refused halfway, such as 40, 80, 80,
  // leaves the old stops in force.
  std::vector<int> set;
  for (WPARAM i = 0; i < count; ++i) {
    if (given[i] <= 0 || (!set.empty() && given[i] <= set.back())) return FALSE;
    set.push_back(given[i]);
  }
  // The state must not hold an empty list: PaintList takes that to mean that tabs are not expanded
  // at all.
  if (set.empty()) set.push_back(32);
  state->TabStops = std::move(set);
  Repaint(window);
  return TRUE;
}

// The stops in pixels, by the dialog units of the dialog the list sits in.
std::vector<int> TabStopPixels(HWND window, const ListBoxState* state) {
  std::vector<int> pixels;
  for (int stop : state->TabStops) {
    RECT r{stop, 0, 0, 0};
    MapDialogRect(GetParent(window), &r);
    // At least one pixel, so that a very small stop still lies to the right of the text's start.
    pixels.push_back(std::max(1, static_cast<int>(r.left)));
  }
  return pixels;
}

LRESULT SetTopIndex(HWND window, ListBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  // Row 0 is accepted in an empty list too, so a caller can scroll to the top without asking for
  // the count first.
  if (!state->Items.Valid(index) && !(index == 0 && state->Items.Count() == 0)) return LB_ERR;
  ListGeometry geometry = Geometry(window, state);
  // The last page stays full: with 10 items and 4 visible rows, asking for row 8 gives Top 6.
  state->Top = std::clamp(index, 0, MaxTop(state->Items.Count(), geometry.Visible));
  Repaint(window);
  return LB_OKAY;
}

LRESULT SetCaretIndex(HWND window, ListBoxState* state, WPARAM which) {
  int index = IndexArgument(which);
  if (!state->Items.Valid(index)) return LB_ERR;
  state->Caret = index;
  // In a single-selection list the caret and the selection move together; in a multiple-selection
  // list the Selected flags are left alone.
  if (!IsMulti(window)) state->Selection = index;
  KeepInSight(window, state, index);
  Repaint(window);
  return LB_OKAY;
}

// ---- the user's actions (notified) ---------------------------------------------------------

// Selects `index` in a single-selection list as the user did; the parent hears of a change.
void UserSelect(HWND window, ListBoxState* state, int index) {
  if (!state->Items.Valid(index)) return;
  // Compared before SelectSingle overwrites Selection. Moving the mouse within one row during a
  // drag therefore sends nothing more.
  bool changed = index != state->Selection;
  SelectSingle(window, state, index);
  if (changed) NotifyIfAsked(window, LBN_SELCHANGE);
}

void UserToggle(HWND window, ListBoxState* state, int index) {
  if (!state->Items.Valid(index)) return;
  state->Items.At(index).Selected = !state->Items.At(index).Selected;
  state->Caret = index;
  KeepInSight(window, state, index);
  Repaint(window);
  // Sent last, when the state is complete, because the parent may query or change the list while
  // it handles the notification. A toggle always changes the selection, so no comparison is
  // needed.
  NotifyIfAsked(window, LBN_SELCHANGE);
}

void Scroll(HWND window, ListBoxState* state, ScrollHit hit) {
  ListGeometry geometry = Geometry(window, state);
  int top = ScrollTop(state->Top, hit, state->Items.Count(), geometry.Visible);
  // At either end of the list the clamped result equals the old Top, and the repaint is saved.
  if (top == state->Top) return;
  state->Top = top;
  Repaint(window);
}

void DragThumb(HWND window, ListBoxState* state, int y) {
  ListGeometry geometry = Geometry(window, state);
  const ScrollBarLayout& bar = geometry.Bar;
  int track = bar.Track.bottom - bar.Track.top;
  int thumb = bar.Thumb.bottom - bar.Thumb.top;
  int range = MaxTop(state->Items.Count(), geometry.Visible);
  // A thumb that fills the track cannot move, and the division below would be by zero.
  if (track <= thumb || range == 0) return;
  int offset =
      std::clamp(y - state->DragOffset - static_cast<int>(bar.Track.top), 0, track - thumb);
  // The reverse of the thumb placement in MeasureList, rounded to the nearest row. With a track of
  // 100, a thumb of 20 and a range of 10, offset 43 gives row 5 and offset 44 gives row 6.
  int top = (offset * range + (track - thumb) / 2) / (track - thumb);
  if (top != state->Top) {
    state->Top = top;
    Repaint(window);
  }
}

void OnButtonDown(HWND window, ListBoxState* state, LPARAM lParam) {
  if (GetFocus() != window) {
    SetFocus(window);
    // SetFocus sends messages at once, and the parent may destroy this window while handling them,
    // so the old state pointer must not be used before it is looked up again.
    state = States().Find(window);
    if (state == nullptr) return;
  }
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ListGeometry geometry = Geometry(window, state);
  ScrollHit hit = HitScrollBar(geometry, point);
  if (hit == ScrollHit::Thumb) {
    state->Dragging = true;
    state->DragOffset = point.y - geometry.Bar.Thumb.top;
    // With the capture, mouse moves and the button's release arrive even when the pointer leaves
    // the window.
    SetCapture(window);
    return;
  }
  if (hit != ScrollHit::None) {
    Scroll(window, state, hit);
    return;
  }
  int index = ItemAtPoint(geometry, state->Top, state->Items.Count(), point);
  if (index < 0) return;
  // A multiple-selection list starts no tracking, so dragging on over other rows does not toggle
  // them.
  if (IsMulti(window)) {
    UserToggle(window, state, index);
    return;
  }
  // Set before UserSelect, whose notification lets the parent run code of its own.
  state->Tracking = true;
  SetCapture(window);
  UserSelect(window, state, index);
}

// Dragging over the rows of a single-selection list moves the selection with the mouse,
// scrolling when it leaves the rows above or below.
void OnMouseMove(HWND window, ListBoxState* state, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (state->Dragging) {
    DragThumb(window, state, point.y);
    return;
  }
  if (!state->Tracking) return;
  ListGeometry geometry = Geometry(window, state);
  int count = state->Items.Count();
  int index;
  if (point.y < geometry.Rows.top) {
    // One row above the first visible one; UserSelect then scrolls it into sight, so each further
    // move of the mouse goes up by one row.
    index = std::max(0, state->Top - 1);
  } else if (point.y >= geometry.Rows.bottom) {
    // The first row below the whole visible ones: with Top 3 and 4 visible rows this is row 7, and
    // showing it makes Top 4. In an empty list it is −1 and is ignored below.
    index = std::min(count - 1, state->Top + geometry.Visible);
  } else {
    // Only the height counts during a drag; with the pointer beside the rows ItemAtPoint would
    // otherwise return −1.
    point.x = std::clamp<LONG>(point.x, geometry.Rows.left, geometry.Rows.right - 1);
    index = ItemAtPoint(geometry, state->Top, count, point);
  }
  if (index >= 0) UserSelect(window, state, index);
}

void OnButtonUp(ListBoxState* state) {
  if (!state->Tracking && !state->Dragging) return;
  // The flags are cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
  // window. The early return above leaves alone a capture this list did not take.
  state->Tracking = false;
  state->Dragging = false;
  ReleaseCapture();
}

void OnDoubleClick(HWND window, ListBoxState* state, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ListGeometry geometry = Geometry(window, state);
  // The second press of a quick pair comes as a double click instead of a button-down message, so
  // on the scroll bar it is handled as a press; otherwise fast clicking would lose every other
  // step.
  if (HitScrollBar(geometry, point) != ScrollHit::None) {
    OnButtonDown(window, state, lParam);
    return;
  }
  if (ItemAtPoint(geometry, state->Top, state->Items.Count(), point) >= 0) {
    NotifyIfAsked(window, LBN_DBLCLK);
  }
}

// The row of an item in client coordinates, also when it is scrolled out of sight.
LRESULT GetItemRect(HWND window, ListBoxState* state, WPARAM index, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  // The index is unsigned here, so −1 becomes a huge number and the single comparison refuses it
  // too.
  if (rect == nullptr || index >= static_cast<WPARAM>(state->Items.Count())) return LB_ERR;
  ListGeometry geometry = Geometry(window, state);
  // Rows above Top get a position above the list: with Top 5 and a height of 13, item 2 lies 39
  // pixels above the first row.
  int y = geometry.Rows.top + (static_cast<int>(index) - state->Top) * geometry.ItemHeight;
  *rect = RECT{geometry.Rows.left, y, geometry.Rows.right, y + geometry.ItemHeight};
  return LB_OKAY;
}

int KeyTarget(HWND window, ListBoxState* state, WPARAM key) {
  int count = state->Items.Count();
  // With no selection, the arrow and page keys go to row 0.
  int current = IsMulti(window) ? state->Caret : state->Selection;
  int visible = Geometry(window, state).Visible;
  switch (key) {
    case VK_UP:
      return current < 0 ? 0 : current - 1;
    case VK_DOWN:
      return current < 0 ? 0 : current + 1;
    case VK_PRIOR:
      return current < 0 ? 0 : current - std::max(1, visible - 1);
    case VK_NEXT:
      // A page keeps one row of the old view in sight: with 4 visible rows it moves by 3. Going
      // past the end is allowed here, since OnKeyDown clamps the result.
      return current < 0 ? 0 : current + std::max(1, visible - 1);
    case VK_HOME:
      return 0;
    case VK_END:
      return count - 1;
    default:
      return -2;
  }
}

void OnKeyDown(HWND window, ListBoxState* state, WPARAM key) {
  int count = state->Items.Count();
  // Without items the clamp below would have an upper bound of −1, under its lower bound of 0.
  if (count == 0) return;
  if (key == VK_SPACE && IsMulti(window)) {
    UserToggle(window, state, state->Caret);
    return;
  }
  int target = KeyTarget(window, state, key);
  if (target == -2) return;
  target = std::clamp(target, 0, count - 1);
  if (IsMulti(window)) {
    // Keys that move the caret leave the selection unchanged, so the parent is not told.
    state->Caret = target;
    KeepInSight(window, state, target);
    Repaint(window);
  } else {
    UserSelect(window, state, target);
  }
}

// A typed character selects the next item that begins with it.
void OnChar(HWND window, ListBoxState* state, WPARAM code) {
  // Control characters such as Enter, Tab and Backspace also arrive as WM_CHAR and must not start
  // a search; codes above 0xFF do not fit in one char.
  if (code < 0x20 || code > 0xFF) return;
  std::string prefix(1, static_cast<char>(code));
  int current = IsMulti(window) ? state->Caret : state->Selection;
  int index = state->Items.FindPrefix(current, prefix);
  if (index < 0) return;
  if (IsMulti(window)) {
    state->Caret = index;
    KeepInSight(window, state, index);
    Repaint(window);
  } else {
    UserSelect(window, state, index);
  }
}

void OnWheel(HWND window, ListBoxState* state, WPARAM wParam) {
  // The cast to a signed type is needed because turning the wheel towards the user gives a
  // negative value.
  int delta = static_cast<SHORT>(HIWORD(wParam));
  ListGeometry geometry = Geometry(window, state);
  // One wheel notch is 120, which makes 3 rows. The division drops the remainder, so a delta
  // smaller than 40 does not scroll.
  int top = std::clamp(state->Top - delta / 40, 0, MaxTop(state->Items.Count(), geometry.Visible));
  if (top == state->Top) return;
  state->Top = top;
  Repaint(window);
}

void OnFocus(HWND window, ListBoxState* state, bool focused) {
  state->Focused = focused;
  Repaint(window);
  NotifyIfAsked(window, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

void OnCaptureChanged(HWND window, ListBoxState* state, LPARAM lParam) {
  // The message names the window that gains the capture; if that is this list, a drag goes on.
  // Otherwise the drag ends here, as the button's release may go elsewhere.
  if (reinterpret_cast<HWND>(lParam) == window) return;
  state->Tracking = false;
  state->Dragging = false;
}

// ---- painting ------------------------------------------------------------------------------

void Paint(HWND window, ListBoxState* state) {
  ControlPaint paint(window, state->Font);
  HDC dc = paint.Dc;
  if (dc == nullptr) return;
  ListLook look;
  // Must come before the text colour is read, since the parent sets that colour in the DC while
  // answering this request.
  look.Background = RequestColours(window, dc, WM_CTLCOLORLISTBOX);
  look.Text = GetTextColor(dc);
  look.Enabled = IsWindowEnabled(window) != FALSE;
  bool multi = IsMulti(window);
  if (state->Focused) look.FocusIndex = multi ? state->Caret : state->Selection;
  // With nothing selected the frame is drawn on row 0, the row the first arrow key will select.
  if (state->Focused && look.FocusIndex < 0 && state->Items.Count() > 0) look.FocusIndex = 0;
  if ((StyleOf(window) & LBS_USETABSTOPS) != 0) look.TabStops = TabStopPixels(window, state);
  ListGeometry geometry = Geometry(window, state);
  // Hides from PaintList which of the two ways of storing the selection is in use.
  auto isSelected = [state, multi](int index) {
    return multi ? state->Items.At(index).Selected : index == state->Selection;
  };
  PaintList(dc, geometry, state->Items, state->Top, isSelected, look);
  DrawSelfDrawnEdge(window, dc, paint.Client);
}

}  // namespace

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState* state = States().ForMessage(window, message);
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_ERASEBKGND:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_SETFONT:
    case WM_GETFONT:
      return CommonMessage(States(), window, state, message, wParam, lParam);
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog's keyboard handling to leave arrow keys and characters to the list;
      // otherwise the arrows would move the focus between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      OnFocus(window, state, true);
      return 0;
    case WM_KILLFOCUS:
      OnFocus(window, state, false);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(window, state, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(window, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, state, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(state);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(window, state, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(window, state, wParam);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(window, state, wParam);
      return 0;
    case WM_CHAR:
      OnChar(window, state, wParam);
      return 0;
    case LB_ADDSTRING:
      return AddString(window, state, lParam);
    case LB_INSERTSTRING:
      return InsertString(window, state, wParam, lParam);
    case LB_DELETESTRING:
      return DeleteString(window, state, wParam);
    case LB_RESETCONTENT:
      return ResetContent(window, state);
    case LB_GETCOUNT:
      return state->Items.Count();
    case LB_GETTEXT:
      return CopyItemText(state->Items, wParam, lParam);
    case LB_GETTEXTLEN:
      return ItemTextLength(state->Items, wParam);
    case LB_GETITEMDATA:
      return ItemData(state->Items, wParam);
    case LB_SETITEMDATA:
      return SetItemData(state->Items, wParam, lParam);
    case LB_FINDSTRING:
      return FindItem(state->Items, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
      return FindItem(state->Items, wParam, lParam, true);
    case LB_SELECTSTRING:
      return SelectString(window, state, wParam, lParam);
    case LB_SETCURSEL:
      return SetCurSel(window, state, wParam);
    case LB_GETCURSEL:
      return GetCurSel(window, state);
    case LB_SETSEL:
      return SetSel(window, state, wParam, lParam);
    case LB_GETSEL:
      return GetSel(window, state, wParam);
    case LB_GETSELCOUNT:
      return GetSelCount(window, state);
    case LB_GETSELITEMS:
      return GetSelItems(window, state, wParam, lParam);
    case LB_GETTOPINDEX:
      return state->Top;
    case LB_SETTOPINDEX:
      return SetTopIndex(window, state, wParam);
    case LB_SETCARETINDEX:
      return SetCaretIndex(window, state, wParam);
    case LB_GETCARETINDEX:
      return state->Caret;
    case LB_SETTABSTOPS:
      return SetTabStops(window, state, wParam, lParam);
    case LB_GETITEMRECT:
      return GetItemRect(window, state, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
