// The push button.
#include "framework/Button.h"

// Makes a push button, either created with its own style in place of Control's or attached to a
// dialog template item.
Button::Button(WindowObject* parent, const char* title, int x, int y, int width, int height, int id)
    : Control(parent, title, x, y, width, height, id) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON;
}

Button::Button(WindowObject* parent, int resourceId) : Control(parent, resourceId) {}

const char* Button::GetClassName() {
  return "Button";
}
