// The static text, its text operations and its text transfer.
#include "framework/StaticText.h"

#include <cstring>
#include <string>

StaticText::StaticText(WindowObject* parent, const char* title, int x, int y, int width, int height,
                       int id, UINT textLimit)
    : Control(parent, title, x, y, width, height, id), TextLimit(textLimit) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
}

StaticText::StaticText(WindowObject* parent, int resourceId, UINT textLimit)
    : Control(parent, resourceId), TextLimit(textLimit) {
  EnableTransfer();
}

const char* StaticText::GetClassName() {
  return "Static";
}

UINT StaticText::Transfer(void* buffer, int direction) {
  if (direction == TransferGet) {
    GetText(static_cast<char*>(buffer), static_cast<int>(TextLimit));
  } else if (direction == TransferSet && TextLimit != 0) {
    // The field is TextLimit bytes: the text is read from it only, even when the owner left it
    // without a terminating zero (and a field of 0 bytes holds no text at all).
    const char* field = static_cast<const char*>(buffer);
    const void* end = std::memchr(field, '\0', TextLimit - 1);
    const std::size_t length =
        end != nullptr ? static_cast<const char*>(end) - field : TextLimit - 1;
    SetText(std::string(field, length).c_str());
  }
  return TextLimit;
}

int StaticText::GetText(char* buffer, int maxCount) {
  return GetWindowTextA(Handle, buffer, maxCount);
}

void StaticText::SetText(const char* text) {
  SetWindowTextA(Handle, text);
}

void StaticText::Clear() {
  SetWindowTextA(Handle, "");
}
