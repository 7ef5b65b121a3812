// The control base: the common created style, no class to register, painting by the class.
#include "framework/Control.h"

Control::Control(WindowObject* parent, const char* title, int x, int y, int width, int height,
                 int id)
    : Window(parent, title) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
  Attributes.X = x;
  Attributes.Y = y;
  Attributes.Width = width;
  Attributes.Height = height;
  Attributes.Id = id;
}

Control::Control(WindowObject* parent, int resourceId) : Window(parent, resourceId) {}

bool Control::RegisterWindowClass() {
  return true;
}

void Control::OnPaint(WindowMessage& msg) {
  DefaultHandler(msg);
}
