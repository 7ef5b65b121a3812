// An edit field ("Edit", single or multi-line, sunken), its text limit, clipboard and undo
// operations, and the edit command ids 65280 to 65285 that a window may forward to it.
#pragma once

#include "framework/StaticText.h"

// Edit command ids.
inline constexpr UINT CutCommandId = 0xFF00;
inline constexpr UINT CopyCommandId = 0xFF01;
inline constexpr UINT PasteCommandId = 0xFF02;
inline constexpr UINT DeleteCommandId = 0xFF03;
inline constexpr UINT ClearCommandId = 0xFF04;
inline constexpr UINT UndoCommandId = 0xFF05;

class EditBox : public StaticText {
 public:
  EditBox(WindowObject* parent, const char* title, int x, int y, int width, int height, int id,
          UINT textLimit, bool multiline);
  EditBox(WindowObject* parent, int resourceId, UINT textLimit);

  void Command(WindowMessage& msg, UINT id) override;
  const char* GetClassName() override;
  // The inherited Setup, then EM_LIMITTEXT with TextLimit - 1 when TextLimit is not 0.
  void Setup() override;

  // ---- appended virtual operations, in slot order ----
  virtual void CutCommand(WindowMessage& msg);
  virtual void CopyCommand(WindowMessage& msg);
  virtual void PasteCommand(WindowMessage& msg);
  virtual void DeleteCommand(WindowMessage& msg);
  virtual void ClearCommand(WindowMessage& msg);
  virtual void UndoCommand(WindowMessage& msg);

  void Cut();
  void Copy();
  void Paste();
  void DeleteSelection();
  void Undo();
};
