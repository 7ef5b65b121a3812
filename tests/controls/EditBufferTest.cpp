// The edit field's text model: selection rules, the text limit and the single-level undo.
#include "platform/controls/EditBuffer.h"

#include <gtest/gtest.h>

using controls::EditBuffer;

// Checks the text model on its own, with no window. Each test builds a fresh EditBuffer, changes
// it through calls such as Reset, Select and Replace, and reads back text, selection, caret or
// flags. Several depend on order: what an undo restores is set by which edits ran together before
// it.
TEST(EditBufferTest, SelectFollowsTheSetSelectionRules) {
  struct Case {
    const char* Name;
    int Start;
    int End;
    int ExpectedStart;
    int ExpectedEnd;
  } cases[] = {
      {"all", 0, -1, 0, 5},          {"middle", 1, 3, 1, 3},          {"backwards", 4, 1, 1, 4},
      {"past the end", 2, 99, 2, 5}, {"negative start", -5, 2, 0, 2},
  };
  for (const Case& c : cases) {
    EditBuffer buffer;
    buffer.Reset("hello");
    buffer.Select(c.Start, c.End);
    EXPECT_EQ(buffer.SelectionStart(), c.ExpectedStart) << c.Name;
    EXPECT_EQ(buffer.SelectionEnd(), c.ExpectedEnd) << c.Name;
  }
  EditBuffer buffer;
  buffer.Reset("hello");
  buffer.Select(1, 4);
  buffer.Select(-1, 0);  // drops the selection, the caret stays at its end
  EXPECT_FALSE(buffer.HasSelection());
  EXPECT_EQ(buffer.Caret(), 4);
}

TEST(EditBufferTest, RoomLeavesSpaceForTheSelectionBeingReplaced) {
  EditBuffer buffer;
  buffer.SetLimit(5);
  buffer.Reset("abcd");
  EXPECT_EQ(buffer.Room(), 1u);
  buffer.Select(0, 2);
  // Selected characters count as free: 5 - (4 - 2) = 3.
  EXPECT_EQ(buffer.Room(), 3u);
  buffer.Reset("abcdefg");  // a text set from outside may exceed the limit
  buffer.Select(0, 0);
  // Seven characters against a limit of 5 give 0, not a negative number wrapped to a huge unsigned
  // one.
  EXPECT_EQ(buffer.Room(), 0u);
  buffer.SetLimit(0);
  EXPECT_EQ(buffer.Limit(), EditBuffer::kDefaultLimit);
}

TEST(EditBufferTest, TypingUndoesAsOneStepAndASecondUndoRedoes) {
  EditBuffer buffer;
  buffer.Reset("x");
  buffer.MoveCaret(1, false);
  // Three separate calls, yet one undo takes all three letters back to "x".
  for (char c : std::string("abc")) buffer.Replace(std::string(1, c), true, true);
  EXPECT_EQ(buffer.Text(), "xabc");
  EXPECT_TRUE(buffer.Modified());
  ASSERT_TRUE(buffer.Undo());
  EXPECT_EQ(buffer.Text(), "x");
  ASSERT_TRUE(buffer.Undo());
  EXPECT_EQ(buffer.Text(), "xabc");
}

TEST(EditBufferTest, ACaretMoveEndsTheTypingRun) {
  EditBuffer buffer;
  buffer.Reset("");
  buffer.Replace("a", true, true);
  buffer.MoveCaret(0, false);
  buffer.Replace("b", true, true);
  // The caret went back to 0, so "b" lands before "a" and, as a new run, is undone alone.
  EXPECT_EQ(buffer.Text(), "ba");
  buffer.Undo();
  EXPECT_EQ(buffer.Text(), "a");
}

TEST(EditBufferTest, ResetForgetsUndoAndModification) {
  EditBuffer buffer;
  // Leaves an undo step and the modified flag set, so that Reset has something to clear.
  buffer.Replace("abc", true, false);
  EXPECT_TRUE(buffer.CanUndo());
  buffer.Reset("new");
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_FALSE(buffer.Modified());
  EXPECT_FALSE(buffer.Undo());
  EXPECT_EQ(buffer.Text(), "new");
  EXPECT_EQ(buffer.Caret(), 0);
}

TEST(EditBufferTest, ReplacingNothingWithNothingIsNoChange) {
  EditBuffer buffer;
  buffer.Reset("abc");
  EXPECT_FALSE(buffer.Replace("", true, false));
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_FALSE(buffer.Modified());
}
