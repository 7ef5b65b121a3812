// The clipboard of the edit commands: a text held in the process, or the desktop's clipboard
// when a display backend has installed its hooks.
#include "platform/ui/Clipboard.h"

namespace platform {
namespace {

std::string& HeldText() {
  static std::string text;
  return text;
}

ClipboardHooks& Hooks() {
  static ClipboardHooks hooks;
  return hooks;
}

}  // namespace

std::string GetClipboardText() {
  return Hooks().Get ? Hooks().Get() : HeldText();
}

void SetClipboardText(const std::string& text) {
  HeldText() = text;
  if (Hooks().Set) Hooks().Set(text);
}

void SetClipboardHooks(ClipboardHooks hooks) {
  Hooks() = std::move(hooks);
}

}  // namespace platform
