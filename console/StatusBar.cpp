// The status bar: a static text with a thin sunken edge, its text one blank in from the edge.
#include "console/StatusBar.h"

#include <vector>

StatusBar::StatusBar(WindowObject* parent, int clientWidth, int clientHeight)
    : StaticText(parent, "", 2, clientHeight + 2, clientWidth - 4, Height - 4, Id, 0) {
  Attributes.Style |= SS_NOPREFIX | SS_NOTIFY;
  Attributes.Style &= ~WS_GROUP;
  Attributes.ExStyle |= WS_EX_STATICEDGE;
}

void StatusBar::Show(const std::string& text) {
  const std::string shown = " " + text;
  if (Text() == text) return;  // no flicker when a tick says the same again
  SetText(shown.c_str());
}

std::string StatusBar::Text() {
  if (Handle == nullptr) return {};
  const int length = GetWindowTextLengthA(Handle);
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  GetWindowTextA(Handle, buffer.data(), length + 1);
  std::string text(buffer.data());
  return text.empty() ? text : text.substr(1);
}
