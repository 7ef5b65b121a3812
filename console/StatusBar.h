// The status bar along the bottom of the main window: one line that says what the console is
// doing with the port and the converter. It takes no focus; a click on it tells the main window,
// which shows the whole text (a long one is cut at the bar's right edge).
#pragma once

#include <string>

#include "framework/StaticText.h"

class StatusBar : public StaticText {
 public:
  static constexpr int Height = 22;
  static constexpr int Id = 120;

  // Below a client area of clientWidth x clientHeight; the window grows by Height.
  StatusBar(WindowObject* parent, int clientWidth, int clientHeight);

  void Show(const std::string& text);
  std::string Text();
};
