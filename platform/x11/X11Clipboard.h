// The desktop's CLIPBOARD selection for the edit commands: owned on copy and answered as
// UTF8_STRING or STRING, requested on paste with a bounded wait for the owner's answer.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace platform {

class X11Clipboard {
 public:
  // `window` is the backend's own unmapped window that owns the selection and receives the
  // answers; it must outlive this object.
  X11Clipboard(Display* display, Window window);

  // Text in Windows-1250; `time` is the server time of the event that asked for the copy.
  void Set(const std::string& text, Time time);
  // Our own text while we own the selection, else the owner's answer converted to
  // Windows-1250; empty when nobody owns it or the owner does not answer in time.
  std::string Get();

  void OnSelectionRequest(const XSelectionRequestEvent& request);
  void OnSelectionClear(const XSelectionClearEvent& clear);

 private:
  bool WaitForNotify(XEvent* event);
  std::string ReadProperty(Atom type) const;

  Display* display_;
  Window window_;
  Atom clipboard_, targets_, utf8_, string_, property_;
  bool owned_ = false;
  std::string text_;  // Windows-1250
};

}  // namespace platform
