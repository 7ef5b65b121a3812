// The combo box: its styles, its text (a matching item is selected before any text is
// written), its text limit and its transfer.
#include "framework/ComboBox.h"

#include <cstring>
#include <string>

UINT ListMessageFor(int base, int operation);

ComboBox::ComboBox(WindowObject* parent, int x, int y, int width, int height, int id,
                   UINT textLimit, bool editable)
    : ListBox(parent, x, y, width, height, id), TextLimit(textLimit) {
  Attributes.Style = editable ? WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP |
                                    CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT
                              : WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP |
                                    CBS_DROPDOWNLIST | CBS_SORT;
}

ComboBox::ComboBox(WindowObject* parent, int resourceId, UINT textLimit)
    : ListBox(parent, resourceId), TextLimit(textLimit) {}

const char* ComboBox::GetClassName() {
  return "Combobox";
}

UINT ComboBox::Transfer(void* buffer, int direction) {
  const UINT size = TextLimit + static_cast<UINT>(sizeof(const StringList*));
  // A size query may come without a buffer.
  if (direction != TransferGet && direction != TransferSet) return size;
  const StringList* strings;
  std::memcpy(&strings, buffer, sizeof strings);
  char* field = static_cast<char*>(buffer) + sizeof strings;
  if (direction == TransferGet) {
    GetText(field, static_cast<int>(TextLimit));
  } else if (direction == TransferSet) {
    FillFrom(strings);
    // The text is read from its TextLimit bytes only; a field of 0 bytes holds none.
    if (TextLimit != 0) {
      const void* end = std::memchr(field, '\0', TextLimit - 1);
      const std::size_t length =
          end != nullptr ? static_cast<const char*>(end) - field : TextLimit - 1;
      SetText(std::string(field, length).c_str());
    }
  }
  return size;
}

void ComboBox::Setup() {
  ListBox::Setup();
  if (TextLimit != 0) SendMessageA(Handle, CB_LIMITTEXT, TextLimit - 1, 0);
}

UINT ComboBox::MessageFor(int operation) {
  return ListMessageFor(ListOperationCount, operation);
}

int ComboBox::GetText(char* buffer, int maxCount) {
  return GetWindowTextA(Handle, buffer, maxCount);
}

void ComboBox::SetText(const char* text) {
  if (SelectString(text, -1) < 0) SetWindowTextA(Handle, text);
}
