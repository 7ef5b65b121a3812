// A push button ("Button", BS_PUSHBUTTON).
#pragma once

#include "framework/Control.h"

// Gives Control the system's Button class; CheckBox builds on it with a different style.
class Button : public Control {
 public:
  Button(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  Button(WindowObject* parent, int resourceId);

  const char* GetClassName() override;
};
