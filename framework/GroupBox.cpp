// The group frame: a "Button" of the group box style, without a tab stop.
#include "framework/GroupBox.h"

GroupBox::GroupBox(WindowObject* parent, const char* title, int x, int y, int width, int height,
                   int id)
    : Control(parent, title, x, y, width, height, id) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
}

GroupBox::GroupBox(WindowObject* parent, int resourceId) : Control(parent, resourceId) {}

const char* GroupBox::GetClassName() {
  return "Button";
}
