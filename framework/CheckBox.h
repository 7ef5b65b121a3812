// An automatic check box; its transfer part is the 32-bit check state.
#pragma once

#include "framework/Button.h"

class CheckBox : public Button {
 public:
  CheckBox(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  CheckBox(WindowObject* parent, int resourceId);

  UINT Transfer(void* buffer, int direction) override;

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
  int GetCheck();
  void SetCheck(int state);
};
