// The edit field: its styles, its text limit, the clipboard and undo operations and the edit
// command ids.
#include "framework/EditBox.h"

// Wraps the system's edit control and lets a window drive it by command ids. Command maps each
// edit id to a virtual handler, and the handler calls the plain operation, so a derived class can
// change what a command does without changing the operation itself. Cut, Copy, Paste,
// DeleteSelection and Undo each send one message to the control, while Clear is inherited.
EditBox::EditBox(WindowObject* parent, const char* title, int x, int y, int width, int height,
                 int id, UINT textLimit, bool multiline)
    : StaticText(parent, title, x, y, width, height, id, textLimit) {
  Attributes.Style = multiline ? WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_GROUP |
                                     WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN
                               : WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
  Attributes.ExStyle = WS_EX_CLIENTEDGE;
}

EditBox::EditBox(WindowObject* parent, int resourceId, UINT textLimit)
    : StaticText(parent, resourceId, textLimit) {}

void EditBox::Command(WindowMessage& msg, UINT id) {
  switch (id) {
    case CutCommandId:
      CutCommand(msg);
      break;
    case CopyCommandId:
      CopyCommand(msg);
      break;
    case PasteCommandId:
      PasteCommand(msg);
      break;
    case DeleteCommandId:
      DeleteCommand(msg);
      break;
    case ClearCommandId:
      ClearCommand(msg);
      break;
    case UndoCommandId:
      UndoCommand(msg);
      break;
    default:
      WindowObject::Command(msg, id);
      break;
  }
}

const char* EditBox::GetClassName() {
  return "Edit";
}

void EditBox::Setup() {
  StaticText::Setup();
  // One byte of TextLimit is kept for the terminating null, so a TextLimit of 10 lets the user
  // type 9 characters. Zero is skipped because 0 - 1 would wrap to the largest UINT.
  if (TextLimit != 0) SendMessageA(Handle, EM_LIMITTEXT, TextLimit - 1, 0);
}

void EditBox::CutCommand(WindowMessage&) {
  Cut();
}
void EditBox::CopyCommand(WindowMessage&) {
  Copy();
}
void EditBox::PasteCommand(WindowMessage&) {
  Paste();
}
void EditBox::DeleteCommand(WindowMessage&) {
  DeleteSelection();
}
void EditBox::ClearCommand(WindowMessage&) {
  Clear();
}
void EditBox::UndoCommand(WindowMessage&) {
  Undo();
}

void EditBox::Cut() {
  SendMessageA(Handle, WM_CUT, 0, 0);
}
void EditBox::Copy() {
  SendMessageA(Handle, WM_COPY, 0, 0);
}
void EditBox::Paste() {
  SendMessageA(Handle, WM_PASTE, 0, 0);
}
// WM_CLEAR removes just the selected text and, unlike WM_CUT, leaves the clipboard alone.
void EditBox::DeleteSelection() {
  SendMessageA(Handle, WM_CLEAR, 0, 0);
}
void EditBox::Undo() {
  SendMessageA(Handle, WM_UNDO, 0, 0);
}
