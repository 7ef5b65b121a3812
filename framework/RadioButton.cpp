// The automatic radio button: a check box with a tab stop and no group flag.
#include "framework/RadioButton.h"

RadioButton::RadioButton(WindowObject* parent, const char* title, int x, int y, int width,
                         int height, int id)
    : CheckBox(parent, title, x, y, width, height, id) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
}

RadioButton::RadioButton(WindowObject* parent, int resourceId) : CheckBox(parent, resourceId) {}
