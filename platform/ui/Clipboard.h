// The clipboard the edit commands use. Headless it is a text held in the process; the X11
// backend connects it to the desktop's CLIPBOARD selection through the hooks below.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Text in Windows-1250.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

struct ClipboardHooks {
  std::function<std::string()> Get;
  std::function<void(const std::string&)> Set;
};
// Installed by a display backend; empty hooks fall back to the in-process text.
void SetClipboardHooks(ClipboardHooks hooks);

}  // namespace platform
