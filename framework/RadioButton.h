// An automatic radio button: a check box with a tab stop but no group flag of its own, so the
// buttons after a grouped control form one group.
#pragma once

#include "framework/CheckBox.h"

class RadioButton : public CheckBox {
 public:
  RadioButton(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  RadioButton(WindowObject* parent, int resourceId);
};
