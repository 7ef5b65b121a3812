// An etched group frame with its caption ("Button" with BS_GROUPBOX, no tab stop).
#pragma once

#include "framework/Control.h"

class GroupBox : public Control {
 public:
  GroupBox(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  GroupBox(WindowObject* parent, int resourceId);

  const char* GetClassName() override;
};
