// The base of the control kinds: a Window bound to a window of one of the system's predefined
// control classes, created at a position or attached to an item of a dialog template.
#pragma once

#include "framework/Window.h"

class Control : public Window {
 public:
  // Created: WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP at the given place with the given id.
  Control(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  // Attached to the template item with this id.
  Control(WindowObject* parent, int resourceId);

  const char* GetClassName() override = 0;
  // The classes are the system's: nothing to register.
  bool RegisterWindowClass() override;
  // The control's own class procedure paints it.
  void OnPaint(WindowMessage& msg) override;
};
