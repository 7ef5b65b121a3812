// Keyboard accelerators: tables of keys with their modifiers and commands, and the translation
// of a key message into WM_COMMAND (1 in the high word) sent to the window at once.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

struct HACCEL__ {
  std::vector<ACCEL> Entries;
};

namespace platform {
namespace {

std::unordered_map<HACCEL, std::unique_ptr<HACCEL__>>& Tables() {
  static std::unordered_map<HACCEL, std::unique_ptr<HACCEL__>> tables;
  return tables;
}

bool Down(int key) {
  return (GetKeyState(key) & 0x8000) != 0;
}

bool Matches(const ACCEL& entry, const MSG& message) {
  const bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool charMessage = message.message == WM_CHAR || message.message == WM_SYSCHAR;
  if (entry.fVirt & FVIRTKEY) {
    if (!keyMessage || (message.wParam & 0xFF) != entry.key) return false;
    return Down(VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0) &&
           Down(VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) &&
           Down(VK_MENU) == ((entry.fVirt & FALT) != 0);
  }
  // A character entry: the character typed, Alt as it says.
  return charMessage && message.wParam == entry.key &&
         (message.message == WM_SYSCHAR) == ((entry.fVirt & FALT) != 0);
}

// The drop-down of the window's menu that holds the command, and its position on the bar.
HMENU DropDownHolding(HMENU bar, UINT command, int* position) {
  MenuRecord* menu = FindMenu(bar);
  if (!menu) return nullptr;
  for (std::size_t i = 0; i < menu->Items.size(); ++i) {
    const MenuItemRecord& title = menu->Items[i];
    if ((title.Flags & MF_POPUP) && GetMenuState(title.SubMenu, command, MF_BYCOMMAND) !=
                                        0xFFFFFFFFu) {
      *position = static_cast<int>(i);
      return title.SubMenu;
    }
  }
  return nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<HACCEL__>();
  table->Entries.assign(entries, entries + count);
  HACCEL handle = table.get();
  Tables()[handle] = std::move(table);
  return handle;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return Tables().erase(table) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG message) {
  if (!message || !IsWindow(window) || !Tables().count(table) || !IsWindowEnabled(window)) {
    return 0;
  }
  const ACCEL* hit = nullptr;
  for (const ACCEL& entry : table->Entries) {
    if (Matches(entry, *message)) {
      hit = &entry;
      break;
    }
  }
  if (!hit) return 0;
  const WORD command = hit->cmd;
  // A command of the window's menu: the window hears of it as if the menu opened, so that it
  // can grey it; a grey item sends nothing, and neither does a minimized window.
  HMENU bar = GetMenu(window);
  const UINT state = bar ? GetMenuState(bar, command, MF_BYCOMMAND) : 0xFFFFFFFFu;
  if (state != 0xFFFFFFFFu) {
    if (IsIconic(window)) return 1;
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    int position = 0;
    if (HMENU dropDown = DropDownHolding(bar, command, &position)) {
      SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(dropDown),
                   MAKELPARAM(static_cast<WORD>(position), FALSE));
    }
    if (!IsWindow(window)) return 1;
    HMENU now = GetMenu(window);
    const UINT after = now ? GetMenuState(now, command, MF_BYCOMMAND) : 0xFFFFFFFFu;
    if (after != 0xFFFFFFFFu && (after & (MF_GRAYED | MF_DISABLED))) return 1;
  }
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
