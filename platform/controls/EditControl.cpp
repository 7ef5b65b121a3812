// The "Edit" class. The user's changes (typing, deleting, clipboard commands, undo) tell the
// parent EN_UPDATE and EN_CHANGE; a text set with WM_SETTEXT tells a single-line field's parent
// EN_CHANGE and a multi-line field's nothing. The caret is drawn
// steady, so a focused field needs no timer and the message loop stays idle.
#include "platform/controls/EditControl.h"

#include <algorithm>
#include <vector>

#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/EditBuffer.h"
#include "platform/controls/EditView.h"
#include "platform/ui/Clipboard.h"

namespace controls {

namespace {

// One map serves all fields. Each record has its own heap allocation, so a state pointer survives
// the creation or removal of other fields and dies only with its own window.
WindowStates<EditState>& States() {
  static WindowStates<EditState> states;
  return states;
}

// The window manager keeps a copy of the text, so that GetWindowTextA reads the same bytes
// whether or not it asks the field.
void SyncWindowText(HWND window, const std::string& text) {
  // The default procedure is called directly. Sending WM_SETTEXT to the window would come back
  // through SetText, which resets the selection, the undo step and the modified flag after every
  // edit.
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Every change of caret or text ends here. The scroll position is settled first, so that the next
// paint already shows the caret's new place.
void AfterCaretMove(HWND window, EditState* state) {
  ScrollToCaret(window, state);
  Repaint(window);
}

// ---- changing the text ---------------------------------------------------------------------

bool AllDigits(const std::string& text) {
  // An empty text passes, as there is no character to object to.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A single-line field that does not scroll takes no more than it can show.
bool FitsWithoutScrolling(HWND window, EditState* state, const std::string& candidate) {
  if (IsMultiLine(window) || (StyleOf(window) & ES_AUTOHSCROLL) != 0) return true;
  // The control's font must be selected before anything is measured, and it stays selected until
  // this function returns.
  FontUse font(window, state->Font);
  Layout layout = LayoutOf(window, font.Dc);
  int width = layout.Text.right - layout.Text.left;
  // One pixel of the width is kept back: in a text area 100 pixels wide, a text of 99 fits and one
  // of 100 does not.
  return TextWidth(font.Dc, candidate.data(), static_cast<int>(candidate.size())) <= width - 1;
}

// The origin decides two things in EditText: typed input that does not fit is refused whole and
// successive typed input shares one undo step, while a command's text is shortened to fit and gets
// a step of its own.
enum class Origin { Typed, Command };

// Replaces the selection with `insert` as an edit of the field's own: the limit and the width
// cut what does not fit (a typed character that does not fit is refused with a beep and
// EN_MAXTEXT), the undo step is kept, and the parent hears EN_UPDATE and EN_CHANGE.
void EditText(HWND window, EditState* state, std::string insert, Origin origin, bool undoable) {
  bool cut = false;
  // Room is counted in bytes with the selection already taken out. A deletion passes an empty
  // insert, which neither check can cut, so text can be removed even from a field that is over its
  // limit.
  std::size_t room = state->Buffer.Room();
  if (insert.size() > room) {
    insert.resize(room);
    cut = true;
  }
  // The whole resulting text is measured, not only the insert, because what stands on both sides
  // of the selection takes up width too. One byte goes at a time until it fits or nothing is left.
  while (!insert.empty() && !FitsWithoutScrolling(window, state, state->Buffer.Preview(insert))) {
    insert.pop_back();
    cut = true;
  }
  // Returning before Replace keeps the selected text. If a command's insert has been cut to
  // nothing, going on would merely delete the selection.
  if (cut && (origin == Origin::Typed || insert.empty())) {
    MessageBeep(MB_OK);
    NotifyParent(window, EN_MAXTEXT);
    return;
  }
  // Replace answers false for an empty insert without a selection; the parent then hears nothing.
  // Otherwise the buffer, the window manager's copy and the scroll position are all up to date
  // before the first notification, since the parent may read the field while handling it.
  if (!state->Buffer.Replace(insert, undoable, origin == Origin::Typed)) return;
  SyncWindowText(window, state->Buffer.Text());
  AfterCaretMove(window, state);
  NotifyParent(window, EN_UPDATE);
  // The parent may destroy the field while handling a notification, and the state goes with it.
  // From here on only the window handle is used, and it is tested before each further message.
  if (!IsWindow(window)) return;
  NotifyParent(window, EN_CHANGE);
  // A shortened command hears of the cut last: with room for 3 bytes, "hello" goes in as "hel",
  // followed by EN_UPDATE, EN_CHANGE and EN_MAXTEXT.
  if (cut && IsWindow(window)) NotifyParent(window, EN_MAXTEXT);
}

// Used by the key and paste handlers, where a refusal should be heard. Clear, Cut and Undo test
// IsReadOnly themselves and stay silent.
bool RefuseReadOnly(HWND window) {
  if (!IsReadOnly(window)) return false;
  MessageBeep(MB_OK);
  return true;
}

void TypeCharacter(HWND window, EditState* state, char c) {
  if (RefuseReadOnly(window)) return;
  if ((StyleOf(window) & ES_NUMBER) && !(c >= '0' && c <= '9')) {
    MessageBeep(MB_OK);
    return;
  }
  DWORD style = StyleOf(window);
  if (style & ES_UPPERCASE) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  if (style & ES_LOWERCASE) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  EditText(window, state, std::string(1, c), Origin::Typed, true);
}

void Copy(EditState* state) {
  // Without a selection the clipboard keeps what it has, so an accidental Copy or Cut does not
  // empty it.
  if (state->Buffer.HasSelection()) platform::SetClipboardText(state->Buffer.Selected());
}

void Clear(HWND window, EditState* state) {
  if (IsReadOnly(window) || !state->Buffer.HasSelection()) return;
  EditText(window, state, std::string(), Origin::Command, true);
}

void Cut(HWND window, EditState* state) {
  if (IsReadOnly(window)) return;
  // The copy has to come first, because Clear removes the very text that Copy reads.
  Copy(state);
  Clear(window, state);
}

// A single-line field takes the clipboard's text up to its first line break; a digits-only
// field refuses text that holds anything but digits.
void Paste(HWND window, EditState* state) {
  if (RefuseReadOnly(window)) return;
  std::string text = platform::GetClipboardText();
  if (!IsMultiLine(window)) {
    // Cutting at either CR or LF handles both kinds of line break; a clipboard text that begins
    // with one becomes empty.
    std::size_t lineBreak = text.find_first_of("\r\n");
    if (lineBreak != std::string::npos) text.resize(lineBreak);
  }
  if ((StyleOf(window) & ES_NUMBER) && !AllDigits(text)) {
    MessageBeep(MB_OK);
    return;
  }
  if (text.empty() && !state->Buffer.HasSelection()) return;
  EditText(window, state, text, Origin::Command, true);
}

LRESULT Undo(HWND window, EditState* state) {
  // The read-only test stands first so that a refused undo does not swap the buffer's texts.
  if (IsReadOnly(window) || !state->Buffer.Undo()) return FALSE;
  SyncWindowText(window, state->Buffer.Text());
  AfterCaretMove(window, state);
  NotifyParent(window, EN_UPDATE);
  if (IsWindow(window)) NotifyParent(window, EN_CHANGE);
  return TRUE;
}

void DeleteBackward(HWND window, EditState* state) {
  if (RefuseReadOnly(window)) return;
  EditBuffer& buffer = state->Buffer;
  if (!buffer.HasSelection()) {
    int caret = buffer.Caret();
    if (caret == 0) return;
    // With nothing selected, the character before the caret is selected and then deleted as a
    // selection. StepLeft makes a CR LF pair go as one, so no lone CR is left behind. At position
    // 0 there is nothing to take, and the parent hears nothing.
    buffer.Select(caret, StepLeft(buffer.Text(), caret));
  }
  EditText(window, state, std::string(), Origin::Command, true);
}

void DeleteForward(HWND window, EditState* state) {
  if (RefuseReadOnly(window)) return;
  EditBuffer& buffer = state->Buffer;
  if (!buffer.HasSelection()) {
    int caret = buffer.Caret();
    // At the end of the text there is nothing ahead to delete; returning here avoids selecting an
    // empty range.
    if (caret >= buffer.Length()) return;
    buffer.Select(caret, StepRight(buffer.Text(), caret));
  }
  EditText(window, state, std::string(), Origin::Command, true);
}

// ---- the caret and the selection -------------------------------------------------------------

// Up and down keep the caret's horizontal place as well as the lines allow.
int VerticalTarget(HWND window, EditState* state, int lineStep) {
  FontUse font(window, state->Font);
  Layout layout = LayoutOf(window, font.Dc);
  const std::string& text = state->Buffer.Text();
  std::vector<Line> lines = SplitLines(text, true);
  int caret = state->Buffer.Caret();
  int row = LineOf(lines, caret);
  // Indexing without a test relies on SplitLines giving at least one line, for an empty text too,
  // and on LineOf answering an index within the list.
  const Line& line = lines[static_cast<std::size_t>(row)];
  int x =
      LineOrigin(window, state, font.Dc, layout, line) + PrefixWidth(font.Dc, text, line, caret);
  // A page step may point far outside the text: from row 2 of 10, a step of 12 ends at row 9 and a
  // step of -12 at row 0.
  int target = std::clamp(row + lineStep, 0, static_cast<int>(lines.size()) - 1);
  // On the first or last line there is nowhere further to go, so Up moves to the start of the line
  // and Down to its end.
  if (target == row) return lineStep < 0 ? line.Start : line.End;
  // The target row is turned into a point in the window and handed to the hit test that mouse
  // clicks use. The row may be scrolled out of view, which puts the point above or below the text
  // area; the caller scrolls afterwards through MoveCaret.
  POINT point{x, layout.Text.top + (target - state->TopLine) * layout.LineHeight};
  return PositionAt(window, state, point);
}

int VisibleLines(HWND window, EditState* state) {
  FontUse font(window, state->Font);
  Layout layout = LayoutOf(window, font.Dc);
  // Only whole lines count: 100 pixels with lines of 16 give 6. The minimum of 1 keeps Page Up and
  // Page Down moving in a field lower than one line.
  return std::max(1, (layout.Text.bottom - layout.Text.top) / layout.LineHeight);
}

void MoveCaret(HWND window, EditState* state, int position, bool extend) {
  EditBuffer& buffer = state->Buffer;
  buffer.MoveCaret(position, extend);
  AfterCaretMove(window, state);
}

// Left and Right on a selection without Shift land on its start or end.
void OnHorizontalKey(HWND window, EditState* state, bool right, bool extend, bool word) {
  EditBuffer& buffer = state->Buffer;
  const std::string& text = buffer.Text();
  int caret = buffer.Caret();
  int target;
  // With Ctrl held the selection is not collapsed this way; the word step starts from the caret,
  // whichever end of the selection it is on.
  if (!extend && !word && buffer.HasSelection()) {
    target = right ? buffer.SelectionEnd() : buffer.SelectionStart();
  } else if (word) {
    target = right ? WordRight(text, caret) : WordLeft(text, caret);
  } else {
    target = right ? StepRight(text, caret) : StepLeft(text, caret);
  }
  MoveCaret(window, state, target, extend);
}

void OnHomeEnd(HWND window, EditState* state, bool end, bool extend, bool wholeText) {
  EditBuffer& buffer = state->Buffer;
  int target = end ? buffer.Length() : 0;
  // Ctrl, or a single-line field, keeps the target at the ends of the whole text. Otherwise only
  // the caret's own line counts, and its End is used as the place for the End key.
  if (IsMultiLine(window) && !wholeText) {
    std::vector<Line> lines = SplitLines(buffer.Text(), true);
    const Line& line = lines[static_cast<std::size_t>(LineOf(lines, buffer.Caret()))];
    target = end ? line.End : line.Start;
  }
  MoveCaret(window, state, target, extend);
}

// Tells which keys belong to the combo box rather than to its field. A field with no combo box
// attached keeps them all.
bool ForwardsToCombo(EditState* state, WPARAM key, bool alt) {
  if (state->Combo == nullptr) return false;
  if (alt) return key == VK_UP || key == VK_DOWN;
  if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_F4) {
    return true;
  }
  // Enter and Escape go to the combo box only while its list is open; with the list closed the
  // field treats them like any other key.
  if (key == VK_RETURN || key == VK_ESCAPE) {
    return SendMessageA(state->Combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }
  return false;
}

void OnControlKey(HWND window, EditState* state, WPARAM key) {
  switch (key) {
    case 'A':
      state->Buffer.Select(0, -1);
      AfterCaretMove(window, state);
      break;
    case 'C':
      Copy(state);
      break;
    case 'X':
      Cut(window, state);
      break;
    case 'V':
      Paste(window, state);
      break;
    case 'Z':
      Undo(window, state);
      break;
    default:
      break;
  }
}

void OnKeyDown(HWND window, EditState* state, WPARAM key, bool alt) {
  if (ForwardsToCombo(state, key, alt)) {
    SendMessageA(state->Combo, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 0);
    return;
  }
  // An Alt combination the combo box does not want must not act as an editing key.
  if (alt) return;
  bool shift = KeyIsDown(VK_SHIFT);
  bool control = KeyIsDown(VK_CONTROL);
  bool multiLine = IsMultiLine(window);
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      OnHorizontalKey(window, state, key == VK_RIGHT, shift, control);
      break;
    case VK_UP:
    case VK_DOWN:
      if (multiLine) {
        MoveCaret(window, state, VerticalTarget(window, state, key == VK_DOWN ? 1 : -1), shift);
      } else {
        // A single-line field has no line above or below, so Up acts as Left and Down as Right,
        // Shift included.
        OnHorizontalKey(window, state, key == VK_DOWN, shift, false);
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (multiLine) {
        int step = VisibleLines(window, state);
        MoveCaret(window, state, VerticalTarget(window, state, key == VK_NEXT ? step : -step),
                  shift);
      }
      break;
    case VK_HOME:
    case VK_END:
      OnHomeEnd(window, state, key == VK_END, shift, control);
      break;
    case VK_BACK:
      DeleteBackward(window, state);
      break;
    case VK_DELETE:
      if (shift) {
        // The older clipboard keys: Shift+Delete cuts, and below, Ctrl+Insert copies and
        // Shift+Insert pastes.
        Cut(window, state);
      } else {
        DeleteForward(window, state);
      }
      break;
    case VK_INSERT:
      if (control) Copy(state);
      if (shift) Paste(window, state);
      break;
    case VK_RETURN:
      if (multiLine && !RefuseReadOnly(window)) {
        // A line break counts as a command, so it ends the typing run and can be undone separately
        // from the words around it.
        EditText(window, state, "\r\n", Origin::Command, true);
      }
      break;
    case VK_TAB:
      if (multiLine && !control && !RefuseReadOnly(window)) {
        // A tab is text like any other character: it counts as typed and joins the current typing
        // run.
        EditText(window, state, "\t", Origin::Typed, true);
      }
      break;
    default:
      // AltGr reports Ctrl and Alt together. Without the second test, a character typed with AltGr
      // on one of these letter keys would also run the command.
      if (control && !KeyIsDown(VK_MENU)) OnControlKey(window, state, key);  // not AltGr
      break;
  }
}

// Characters below the blank (Backspace, Enter, Tab, the control letters) are keys and are
// handled where the key goes down; only text is typed here.
void OnChar(HWND window, EditState* state, WPARAM code) {
  if (code > 0xFF) return;
  unsigned char c = static_cast<unsigned char>(code);
  if (c < 0x20 || c == 0x7F) return;
  // The counterpart of the test in OnKeyDown: Ctrl alone types nothing, while Ctrl with Alt is
  // AltGr and its character is let through.
  if (KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU)) return;
  TypeCharacter(window, state, static_cast<char>(c));
}

// ---- the mouse -----------------------------------------------------------------------------

void OnButtonDown(HWND window, EditState* state, LPARAM lParam) {
  if (GetFocus() != window) {
    SetFocus(window);
    // SetFocus sends messages before it returns, to this field and through it to the parent, and
    // their handlers may destroy the field. The old pointer could then be stale, so the record is
    // looked up again.
    state = States().Find(window);
    if (state == nullptr) return;
  }
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The click sets the anchor and the caret together; with Shift only the caret moves and the
  // selection stretches to the click.
  MoveCaret(window, state, PositionAt(window, state, point), KeyIsDown(VK_SHIFT));
  state->Tracking = true;
  // The capture keeps the mouse messages coming when the drag leaves the field, including the
  // release that ends it.
  SetCapture(window);
}

void OnMouseMove(HWND window, EditState* state, LPARAM lParam) {
  if (!state->Tracking) return;
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int position = PositionAt(window, state, point);
  // The anchor stays where the button went down. Movement within the same position is skipped,
  // which saves a repaint for every mouse message.
  if (position != state->Buffer.Caret()) MoveCaret(window, state, position, true);
}

void OnButtonUp(EditState* state) {
  if (!state->Tracking) return;
  state->Tracking = false;
  ReleaseCapture();
}

void OnCaptureChanged(HWND window, EditState* state, LPARAM lParam) {
  // The LPARAM names the window that takes the capture. If it is this field itself, the drag goes
  // on; if it is another window or none, it is over.
  if (reinterpret_cast<HWND>(lParam) != window) state->Tracking = false;
}

// Alt+Up and Alt+Down in a combo box's field open and close its list; other system keys
// (Alt+F4) take their usual way.
LRESULT OnSystemKey(HWND window, EditState* state, WPARAM key, LPARAM lParam) {
  // The default procedure has to see the system keys not used here, since it turns them into menu
  // and window commands.
  if (!ForwardsToCombo(state, key, true)) return DefWindowProcA(window, WM_SYSKEYDOWN, key, lParam);
  OnKeyDown(window, state, key, true);
  return 0;
}

void OnDoubleClick(HWND window, EditState* state, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const std::string& text = state->Buffer.Text();
  int position = PositionAt(window, state, point);
  // The selection runs from word start to word end, leaving the caret after the word. At position
  // 2 of "ab cd", right behind the "b", it takes "ab".
  state->Buffer.Select(WordStart(text, position), WordEnd(text, position));
  AfterCaretMove(window, state);
}

void OnWheel(HWND window, EditState* state, WPARAM wParam) {
  if (!IsMultiLine(window)) return;
  int delta = static_cast<SHORT>(HIWORD(wParam));
  int lines = static_cast<int>(SplitLines(state->Buffer.Text(), true).size());
  // One wheel notch is 120, so it moves three lines: from TopLine 10, turning up goes to 7 and
  // turning down to 13. The upper bound lets the last line reach the top of the field. The caret
  // stays where it is, even out of view.
  state->TopLine = std::clamp(state->TopLine - delta / 40, 0, std::max(0, lines - 1));
  Repaint(window);
}

// ---- focus ---------------------------------------------------------------------------------

void OnFocus(HWND window, EditState* state, bool focused, HWND other) {
  state->Focused = focused;
  state->Buffer.EndTypingRun();
  if (!focused && state->Tracking) {
    // Tracking is cleared before the capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED back to this procedure at once.
    state->Tracking = false;
    ReleaseCapture();
  }
  Repaint(window);
  // The combo handle is copied before the parent is told: the parent may destroy the field in its
  // handler, and the state must not be read after that.
  HWND combo = state->Combo;
  NotifyParent(window, focused ? EN_SETFOCUS : EN_KILLFOCUS);
  if (combo != nullptr && IsWindow(combo)) ComboEditFocusChanged(combo, focused, other);
}

// ---- messages with results -----------------------------------------------------------------

LRESULT SetText(HWND window, EditState* state, LPARAM lParam) {
  // This path bypasses EditText, so neither the limit, the field's width nor the read-only style
  // holds a program's text back.
  state->Buffer.Reset(TextArgument(lParam));
  // Reset puts the caret at position 0, and the scroll position returns to the start with it.
  state->ScrollX = 0;
  state->TopLine = 0;
  SyncWindowText(window, state->Buffer.Text());
  Repaint(window);
  if (!IsMultiLine(window)) NotifyParent(window, EN_CHANGE);
  return TRUE;
}

LRESULT GetSelection(EditState* state, WPARAM startOut, LPARAM endOut) {
  auto start = static_cast<DWORD>(state->Buffer.SelectionStart());
  auto end = static_cast<DWORD>(state->Buffer.SelectionEnd());
  if (startOut != 0) *reinterpret_cast<DWORD*>(startOut) = start;
  if (endOut != 0) *reinterpret_cast<DWORD*>(endOut) = end;
  // The result has only 16 bits for each end. A selection from 10 to 70000 comes back as 10 and
  // 65535, while the two DWORDs written above hold the full values; either pointer may be null.
  return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                         static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
}

LRESULT SetSelection(HWND window, EditState* state, WPARAM start, LPARAM end) {
  // The end may be smaller than the start: 4 and 2 select the same text as 2 and 4 but leave the
  // caret at 2.
  state->Buffer.Select(IndexArgument(start), static_cast<int>(end));
  AfterCaretMove(window, state);
  return 0;
}

LRESULT ReplaceSelection(HWND window, EditState* state, WPARAM undoable, LPARAM lParam) {
  // Read-only is not tested here, as only the user's own actions are held back. With wParam 0 the
  // earlier undo step is left as it was.
  EditText(window, state, TextArgument(lParam), Origin::Command, undoable != 0);
  return 0;
}

LRESULT SetLimit(EditState* state, WPARAM limit) {
  // A limit below the present length does not shorten the text; it only leaves no room for more.
  // Zero restores the default.
  state->Buffer.SetLimit(static_cast<std::size_t>(limit));
  return 0;
}

LRESULT SetReadOnly(HWND window, WPARAM readOnly) {
  DWORD style = StyleOf(window);
  // The flag is kept in the window style, not in EditState, and the other style bits must pass
  // through unchanged.
  style = readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY);
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(style));
  Repaint(window);
  return TRUE;
}

LRESULT DialogCode(HWND window, EditState* state) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (IsMultiLine(window)) code |= DLGC_WANTALLKEYS;
  if (state->Combo != nullptr && SendMessageA(state->Combo, CB_GETDROPPEDSTATE, 0, 0) != 0) {
    // While the list is open, a dialog would otherwise take Enter and Escape for its default and
    // Cancel buttons, and OnKeyDown could not pass them to the combo box.
    code |= DLGC_WANTALLKEYS;
  }
  return code;
}

LRESULT SetFont(HWND window, EditState* state, WPARAM font, LPARAM redraw) {
  state->Font = reinterpret_cast<HFONT>(font);
  // Widths and line height change with the font, so the old scroll position may no longer show the
  // caret.
  ScrollToCaret(window, state);
  if (redraw) Repaint(window);
  return 0;
}

void OnCreate(HWND window, EditState* state, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  std::string text;
  // The name can be a resource number in place of a pointer; reading it as a string would access
  // an invalid address.
  if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
    text = create->lpszName;
  }
  state->Buffer.Reset(text);
  SyncWindowText(window, text);
}

}  // namespace

void AttachEditToCombo(HWND edit, HWND combo) {
  EditState* state = States().Find(edit);
  // The combo box can be attached only once the field has its record, that is, after its creation
  // has begun; for any other handle the call does nothing.
  if (state != nullptr) state->Combo = combo;
}

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* state = States().ForMessage(window, message);
  // Messages that arrive before creation or after the record is gone get default processing, so
  // every handler below can rely on a non-null state.
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(window, state, lParam);
      return 0;
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_ERASEBKGND:
    case WM_ENABLE:
    case WM_GETFONT:
      return CommonMessage(States(), window, state, message, wParam, lParam);
    case WM_PAINT:
      PaintEdit(window, state);
      return 0;
    case WM_SETTEXT:
      return SetText(window, state, lParam);
    case WM_GETTEXT:
      return CopyText(state->Buffer.Text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
      return state->Buffer.Length();
    case WM_SETFONT:
      return SetFont(window, state, wParam, lParam);
    case WM_GETDLGCODE:
      return DialogCode(window, state);
    case WM_SETFOCUS:
      OnFocus(window, state, true, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KILLFOCUS:
      OnFocus(window, state, false, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(window, state, wParam, false);
      return 0;
    case WM_SYSKEYDOWN:
      return OnSystemKey(window, state, wParam, lParam);
    case WM_CHAR:
      OnChar(window, state, wParam);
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
    case WM_CUT:
      Cut(window, state);
      return 0;
    case WM_COPY:
      Copy(state);
      return 0;
    case WM_PASTE:
      Paste(window, state);
      return 0;
    case WM_CLEAR:
      Clear(window, state);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return Undo(window, state);
    case EM_CANUNDO:
      return state->Buffer.CanUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      state->Buffer.EmptyUndo();
      return 0;
    case EM_GETSEL:
      return GetSelection(state, wParam, lParam);
    case EM_SETSEL:
      return SetSelection(window, state, wParam, lParam);
    case EM_REPLACESEL:
      return ReplaceSelection(window, state, wParam, lParam);
    case EM_LIMITTEXT:
      return SetLimit(state, wParam);
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state->Buffer.Limit());
    case EM_GETMODIFY:
      return state->Buffer.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
      state->Buffer.SetModified(wParam != 0);
      return 0;
    case EM_SETREADONLY:
      return SetReadOnly(window, wParam);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(SplitLines(state->Buffer.Text(), IsMultiLine(window)).size());
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
