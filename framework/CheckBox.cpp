// The automatic check box and its check-state transfer.
#include "framework/CheckBox.h"

#include <cstdint>
#include <cstring>

CheckBox::CheckBox(WindowObject* parent, const char* title, int x, int y, int width, int height,
                   int id)
    : Button(parent, title, x, y, width, height, id) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX;
}

CheckBox::CheckBox(WindowObject* parent, int resourceId) : Button(parent, resourceId) {}

UINT CheckBox::Transfer(void* buffer, int direction) {
  // The parts of a transfer buffer lie back to back, so the state may sit at any address.
  if (direction == TransferGet) {
    const std::int32_t state = GetCheck();
    std::memcpy(buffer, &state, sizeof state);
  } else if (direction == TransferSet) {
    std::int32_t state;
    std::memcpy(&state, buffer, sizeof state);
    SetCheck(state);
  }
  return sizeof(std::int32_t);
}

int CheckBox::GetCheck() {
  return static_cast<int>(SendMessageA(Handle, BM_GETCHECK, 0, 0));
}

void CheckBox::SetCheck(int state) {
  SendMessageA(Handle, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}
