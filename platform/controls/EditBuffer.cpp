// The edit field's text, selection, limit and undo.
#include "platform/controls/EditBuffer.h"

#include <utility>

namespace controls {

std::string EditBuffer::Selected() const {
  return text_.substr(static_cast<std::size_t>(SelectionStart()),
                      static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

int EditBuffer::Clamp(int position) const {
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
  std::size_t kept = text_.size() - static_cast<std::size_t>(SelectionEnd() - SelectionStart());
  return kept >= limit_ ? 0 : limit_ - kept;
}

bool EditBuffer::Replace(const std::string& insert, bool undoable, bool typing) {
  if (insert.empty() && !HasSelection()) return false;
  if (undoable && !(typing && typingRun_)) {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    canUndo_ = true;
  }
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

}  // namespace controls
