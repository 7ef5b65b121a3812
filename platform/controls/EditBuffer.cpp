// The edit field's text, selection, limit and undo.
#include "platform/controls/EditBuffer.h"

#include <utility>

namespace controls {

std::string EditBuffer::Selected() const {
  return text_.substr(static_cast<std::size_t>(SelectionStart()),
                      static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

int EditBuffer::Clamp(int position) const {
  // Length() itself is a legal position: the caret may stand after the last byte.
  if (position < 0) return 0;
  return position > Length() ? Length() : position;
}

void EditBuffer::Reset(const std::string& text) {
  text_ = text;
  anchor_ = caret_ = 0;
  modified_ = false;
  EmptyUndo();
}

void EditBuffer::Select(int start, int end) {
  typingRun_ = false;
  if (start == -1) {
    anchor_ = caret_;
    return;
  }
  // Select(0, -1) on a five-byte text gives 0 to 5. A start beyond the end is kept as given, so
  // the anchor may lie to the right of the caret.
  if (end < 0 || end > Length()) end = Length();
  anchor_ = Clamp(start);
  caret_ = Clamp(end);
}

void EditBuffer::MoveCaret(int position, bool extend) {
  typingRun_ = false;
  caret_ = Clamp(position);
  if (!extend) anchor_ = caret_;
}

std::string EditBuffer::Preview(const std::string& insert) const {
  std::string result = text_;
  result.replace(static_cast<std::size_t>(SelectionStart()),
                 static_cast<std::size_t>(SelectionEnd() - SelectionStart()), insert);
  return result;
}

std::size_t EditBuffer::Room() const {
  // The selected bytes count as free, since an insertion replaces them: 10 bytes with 4 selected
  // and a limit of 8 keep 6 and leave room for 2. A text already over the limit answers 0 instead
  // of wrapping the unsigned subtraction.
  std::size_t kept = text_.size() - static_cast<std::size_t>(SelectionEnd() - SelectionStart());
  return kept >= limit_ ? 0 : limit_ - kept;
}

bool EditBuffer::Replace(const std::string& insert, bool undoable, bool typing) {
  if (insert.empty() && !HasSelection()) return false;
  // Typing "abc" in one run saves the text only before "a"; the next two calls leave that step
  // alone, so one undo removes all three.
  if (undoable && !(typing && typingRun_)) {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    canUndo_ = true;
  }
  // The start is read while the old selection still stands. In "hello" with 1 to 4 selected,
  // inserting "a" gives "hao" and puts the caret at 2.
  int start = SelectionStart();
  text_ = Preview(insert);
  anchor_ = caret_ = start + static_cast<int>(insert.size());
  typingRun_ = typing;
  modified_ = true;
  return true;
}

bool EditBuffer::Undo() {
  if (!canUndo_) return false;
  std::swap(text_, undoText_);
  std::swap(anchor_, undoAnchor_);
  std::swap(caret_, undoCaret_);
  anchor_ = Clamp(anchor_);
  caret_ = Clamp(caret_);
  typingRun_ = false;
  modified_ = true;
  return true;
}

void EditBuffer::EmptyUndo() {
  canUndo_ = false;
  typingRun_ = false;
  undoText_.clear();
  undoAnchor_ = undoCaret_ = 0;
}

namespace {

bool IsWordCharacter(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// Callers test the bounds first; the position must name an existing byte.
char At(const std::string& text, int position) {
  return text[static_cast<std::size_t>(position)];
}

int SkipGapLeft(const std::string& text, int position) {
  while (position > 0 && !IsWordCharacter(At(text, position - 1))) --position;
  return position;
}

int SkipGapRight(const std::string& text, int position) {
  int length = static_cast<int>(text.size());
  while (position < length && !IsWordCharacter(At(text, position))) ++position;
  return position;
}

}  // namespace

int StepLeft(const std::string& text, int position) {
  if (position <= 0) return 0;
  // From the end of "a\r\n", position 3, the step goes to 1, so the caret never stops inside the
  // pair.
  if (position >= 2 && At(text, position - 1) == '\n' && At(text, position - 2) == '\r') {
    return position - 2;
  }
  return position - 1;
}

int StepRight(const std::string& text, int position) {
  int length = static_cast<int>(text.size());
  if (position >= length) return length;
  if (At(text, position) == '\r' && position + 1 < length && At(text, position + 1) == '\n') {
    return position + 2;
  }
  return position + 1;
}

int WordStart(const std::string& text, int position) {
  while (position > 0 && IsWordCharacter(At(text, position - 1))) --position;
  return position;
}

int WordEnd(const std::string& text, int position) {
  int length = static_cast<int>(text.size());
  while (position < length && IsWordCharacter(At(text, position))) ++position;
  return position;
}

int WordLeft(const std::string& text, int position) {
  // In "ab  cd", position 5 goes to 4, the start of "cd"; position 4 first crosses the gap to 2
  // and then goes to 0.
  return WordStart(text, SkipGapLeft(text, position));
}

int WordRight(const std::string& text, int position) {
  // In "ab  cd", position 0 goes through the word end at 2 to the next word at 4.
  return SkipGapRight(text, WordEnd(text, position));
}

}  // namespace controls
