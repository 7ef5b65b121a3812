// The text of an edit field with its selection, its text limit and its single level of undo,
// apart from any window: the edit procedure measures and draws, this keeps the bytes right.
#pragma once

#include <cstddef>
#include <string>

namespace controls {

class EditBuffer {
 public:
  // The limit a new field has, and the one EM_LIMITTEXT(0) restores.
  static constexpr std::size_t kDefaultLimit = 0x7FFFFFFE;

  const std::string& Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int Anchor() const { return anchor_; }
  int Caret() const { return caret_; }
  int SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  int SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::string Selected() const;

  // A text set from outside: the selection goes to the start, the undo is forgotten and the
  // field counts as unmodified. The limit does not apply.
  void Reset(const std::string& text);

  // EM_SETSEL: start −1 drops the selection (the caret stays); an end of −1 (or past the text)
  // is the end of the text.
  void Select(int start, int end);
  void MoveCaret(int position, bool extend);

  // The text as it would be with the selection replaced by `insert`.
  std::string Preview(const std::string& insert) const;
  // How many bytes of an insertion the limit leaves room for at the selection.
  std::size_t Room() const;

  // Replaces the selection; the caret ends after the inserted text. With `undoable` the text
  // before becomes the undo step, unless `typing` continues a run of typed characters (a run
  // undoes as one). Answers false when nothing changed.
  bool Replace(const std::string& insert, bool undoable, bool typing);
  // Swaps the text with the undo step, so a second undo redoes.
  bool Undo();
  bool CanUndo() const { return canUndo_; }
  void EmptyUndo();
  // Any caret movement or focus change ends a typing run.
  void EndTypingRun() { typingRun_ = false; }

  std::size_t Limit() const { return limit_; }
  void SetLimit(std::size_t limit) { limit_ = limit == 0 ? kDefaultLimit : limit; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 private:
  int Clamp(int position) const;

  std::string text_;
  int anchor_ = 0;
  int caret_ = 0;
  std::size_t limit_ = kDefaultLimit;
  bool modified_ = false;
  bool canUndo_ = false;
  bool typingRun_ = false;
  std::string undoText_;
  int undoAnchor_ = 0;
  int undoCaret_ = 0;
};

// Positions in a field's text, apart from any window. A step left or right moves over a CR LF
// pair as one; a word is a run of anything but blanks, tabs and line breaks.
int StepLeft(const std::string& text, int position);
int StepRight(const std::string& text, int position);
// Ctrl+Left and Ctrl+Right: to the start of this word or the one before, and past this word and
// the gap after it.
int WordLeft(const std::string& text, int position);
int WordRight(const std::string& text, int position);
// The word a double click at `position` selects runs from WordStart to WordEnd.
int WordStart(const std::string& text, int position);
int WordEnd(const std::string& text, int position);

}  // namespace controls
