// Menu records and the calls that build and change them: menu bars and drop-downs, their items,
// grey and checked states, and the menu bar a top-level window carries.
#include "platform/ui/Menus.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"

// Menu records live in one table keyed by handle value, and windows, items and the tracking refer
// to a menu by its handle and look it up again with FindMenu. A bar and its window point at each
// other, through MenuRecord::Window and WindowRecord::Menu, and SetMenu keeps both ends in step.
// Changes to items do not paint: they mark the bar dirty or invalidate the open drop-down.
// Destroying a menu takes the drop-downs below it along.
struct HMENU__ {};

namespace platform {
namespace {

// Built on first use, so it does not depend on the order in which files are initialised. The
// unique_ptr keeps a record at one address when the table rehashes, so a MenuRecord pointer holds
// until that menu is destroyed.
std::unordered_map<std::uintptr_t, std::unique_ptr<MenuRecord>>& Menus() {
  static std::unordered_map<std::uintptr_t, std::unique_ptr<MenuRecord>> menus;
  return menus;
}

// Handles count up and are never given out twice, as window handles are.
std::uintptr_t nextMenu = 0x20010;

HMENU MakeMenu(bool popup) {
  auto record = std::make_unique<MenuRecord>();
  record->Handle = reinterpret_cast<HMENU>(nextMenu);
  record->Popup = popup;
  nextMenu += 2;
  HMENU handle = record->Handle;
  Menus()[reinterpret_cast<std::uintptr_t>(handle)] = std::move(record);
  return handle;
}

// The item named by command (searching the drop-downs too) or by position.
MenuItemRecord* FindItem(HMENU menu, UINT item, UINT flags, int depth = 0) {
  MenuRecord* record = FindMenu(menu);
  // The depth limit ends the search even if drop-downs lead back to one another.
  if (!record || depth > 16) return nullptr;
  if (flags & MF_BYPOSITION) {
    // A position counts separators too and stays within this menu; drop-downs are not searched.
    return item < record->Items.size() ? &record->Items[item] : nullptr;
  }
  // The menu's own items are tried before any drop-down, so where a command occurs twice the one
  // at this level wins, even if the drop-down stands earlier.
  for (MenuItemRecord& entry : record->Items) {
    if (!(entry.Flags & MF_POPUP) && !entry.IsSeparator() && entry.Command == item) return &entry;
  }
  for (MenuItemRecord& entry : record->Items) {
    if (!(entry.Flags & MF_POPUP)) continue;
    if (MenuItemRecord* found = FindItem(entry.SubMenu, item, flags, depth + 1)) return found;
  }
  return nullptr;
}

// The bar a change shows on: the window of the menu or of the bar holding it as a drop-down.
void RedrawMenu(HMENU menu) {
  // DrawMenuBar only sets a flag, so the table cannot change under this loop. Only a bar itself
  // and the drop-downs directly on it are matched.
  for (auto& [key, record] : Menus()) {
    if (!record->Window) continue;
    bool holds = record->Handle == menu;
    for (const MenuItemRecord& entry : record->Items) holds = holds || entry.SubMenu == menu;
    if (holds) DrawMenuBar(record->Window);
  }
  const MenuTrackState& track = MenuTracking();
  if (track.Popup && track.PopupMenu == menu) InvalidateRect(track.Popup, nullptr, FALSE);
}

void DestroyTree(HMENU menu, int depth) {
  auto found = Menus().find(reinterpret_cast<std::uintptr_t>(menu));
  if (found == Menus().end() || depth > 16) return;
  // The record leaves the table before its drop-downs are visited, so a menu reached a second time
  // is no longer found and is not destroyed twice.
  std::unique_ptr<MenuRecord> record = std::move(found->second);
  Menus().erase(found);
  for (const MenuItemRecord& entry : record->Items) {
    if (entry.Flags & MF_POPUP) DestroyTree(entry.SubMenu, depth + 1);
  }
}

}  // namespace

MenuRecord* FindMenu(HMENU menu) {
  if (!menu) return nullptr;
  auto found = Menus().find(reinterpret_cast<std::uintptr_t>(menu));
  return found == Menus().end() ? nullptr : found->second.get();
}

unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  // Windows-1250: the capitals with diacritics lie 0x20 below their small letters, except
  // for a few pairs of the upper half's first rows.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  // These pairs lie 0x10 apart, as 0x8A and 0x9A, or at odd distances, as 0xA5 and 0xB9. Anything
  // else, small letters included, comes back unchanged.
  switch (c) {
    case 0x8A: case 0x8C: case 0x8D: case 0x8E: case 0x8F:
      return static_cast<unsigned char>(c + 0x10);
    case 0xA3: return 0xB3;
    case 0xA5: return 0xB9;
    case 0xAA: return 0xBA;
    case 0xAF: return 0xBF;
    case 0xBC: return 0xBE;
    default: return c;
  }
}

// Finds the folded letter after the first single '&'; a doubled one is a literal ampersand and is
// skipped. "A && &B" gives 'b', while an '&' at the very end marks nothing. The result 0 means no
// mnemonic.
unsigned char MnemonicOf(const std::string& label) {
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    return FoldCase(static_cast<unsigned char>(label[i + 1]));
  }
  return 0;
}

void DestroyWindowMenu(WindowRecord& record) {
  if (!record.Menu) return;
  HMENU menu = record.Menu;
  // Cleared first, so the window does not name a menu that is being destroyed.
  record.Menu = nullptr;
  DestroyTree(menu, 0);
}

}  // namespace platform

using namespace platform;

HMENU CreateMenu() {
  return MakeMenu(false);
}

HMENU CreatePopupMenu() {
  return MakeMenu(true);
}

BOOL IsMenu(HMENU menu) {
  return FindMenu(menu) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU menu) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return FALSE;
  // A bar still shown on a window goes from it first.
  if (record->Window) {
    if (WindowRecord* window = FindWindowRecord(record->Window); window && window->Menu == menu) {
      // SetMenu also ends menu mode on that window and sends WM_SIZE, whose handler may run other
      // menu calls. DestroyTree therefore looks the handle up afresh instead of using the record
      // found above.
      SetMenu(record->Window, nullptr);
    }
  }
  DestroyTree(menu, 0);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return FALSE;
  MenuItemRecord entry;
  // Only state and kind are stored; other bits, such as MF_BYPOSITION, are dropped.
  entry.Flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(newItem);
    // A drop-down belongs to one place, and never to itself.
    if (!FindMenu(sub) || sub == menu) return FALSE;
    entry.SubMenu = sub;
  } else if (!(flags & MF_SEPARATOR)) {
    entry.Command = newItem;
  }
  if (!(flags & MF_SEPARATOR)) {
    std::string all = text ? text : "";
    std::size_t tab = all.find('\t');
    // "&Open\tCtrl+O" becomes the label "&Open" and the shortcut "Ctrl+O". Without a tab the whole
    // text is the label.
    entry.Label = all.substr(0, tab);
    if (tab != std::string::npos) entry.Shortcut = all.substr(tab + 1);
  }
  record->Items.push_back(std::move(entry));
  if (record->Window) DrawMenuBar(record->Window);
  return TRUE;
}

// The one argument carries both the way to find the item and its new state; with neither state bit
// set the item is enabled. The old bits are returned, or -1 for no such item. Greying an enabled
// item returns 0, and greying it again returns MF_GRAYED without a redraw.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuItemRecord* entry = FindItem(menu, item, enable);
  if (!entry) return -1;
  UINT old = entry->Flags & (MF_GRAYED | MF_DISABLED);
  entry->Flags = (entry->Flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (old != (entry->Flags & (MF_GRAYED | MF_DISABLED))) RedrawMenu(menu);
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuItemRecord* entry = FindItem(menu, item, check);
  if (!entry) return 0xFFFFFFFFu;
  DWORD old = entry->Flags & MF_CHECKED;
  entry->Flags = (entry->Flags & ~MF_CHECKED) | (check & MF_CHECKED);
  if (old != (entry->Flags & MF_CHECKED)) RedrawMenu(menu);
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItemRecord* entry = FindItem(menu, item, flags);
  return entry ? entry->Flags : 0xFFFFFFFFu;
}

int GetMenuItemCount(HMENU menu) {
  MenuRecord* record = FindMenu(menu);
  return record ? static_cast<int>(record->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRecord* record = FindMenu(menu);
  if (!record || position < 0 || static_cast<std::size_t>(position) >= record->Items.size()) {
    return 0xFFFFFFFFu;
  }
  const MenuItemRecord& entry = record->Items[static_cast<std::size_t>(position)];
  if (entry.Flags & MF_POPUP) return 0xFFFFFFFFu;
  return static_cast<UINT>(entry.Command);
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRecord* record = FindMenu(menu);
  if (!record || position < 0 || static_cast<std::size_t>(position) >= record->Items.size()) {
    return nullptr;
  }
  const MenuItemRecord& entry = record->Items[static_cast<std::size_t>(position)];
  // An item keeps its handle when its drop-down is destroyed separately, hence the lookup before
  // handing it out.
  return (entry.Flags & MF_POPUP) && FindMenu(entry.SubMenu) ? entry.SubMenu : nullptr;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
  MenuItemRecord* entry = FindItem(menu, item, flags);
  if (!entry) return 0;
  std::string text = entry->Label;
  if (!entry->Shortcut.empty()) text += "\t" + entry->Shortcut;
  // Without a usable buffer the full length is returned, not counting the terminator. Otherwise
  // the text is cut to fit: "&Open\tCtrl+O" has 12 characters, and a maxCount of 8 copies 7 and a
  // terminator and returns 7.
  if (!buffer || maxCount <= 0) return static_cast<int>(text.size());
  std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

BOOL SetMenu(HWND window, HMENU menu) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || record->IsChild()) return FALSE;
  MenuRecord* bar = nullptr;
  if (menu) {
    bar = FindMenu(menu);
    // A bar can be on one window at a time; setting it again on the same window is allowed.
    if (!bar || (bar->Window && bar->Window != window)) return FALSE;
  }
  // Menu mode ends while the window still has its old bar, since the tracking finds its titles
  // through the window's menu.
  ForgetMenuWindow(window);
  // The old link is cut before the new one is made: when both are the same menu, the reverse order
  // would leave it without its window.
  if (MenuRecord* old = FindMenu(record->Menu)) old->Window = nullptr;
  record->Menu = menu;
  if (bar) bar->Window = window;
  // The outer rectangle stays; the client area moves under the bar and is that much shorter.
  ResizeTopSurface(*record);
  InvalidateWhole(window);
  RECT client = ClientRectOf(*record);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  // The WM_SIZE handler has run by now and may have destroyed the window, so it is looked up again
  // and the earlier record is not used.
  if (Backend() && FindWindowRecord(window)) Backend()->TopLevelMovedOrResized(window);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && !record->IsChild() && FindMenu(record->Menu) ? record->Menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || MenuBarHeightOf(*record) == 0) return FALSE;
  // Nothing is drawn here, so several changes in a row cost one flag. A window without a visible
  // bar gives FALSE.
  record->NonClientDirty = true;
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CYCAPTION:
      return CaptionHeight;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return FrameWidth;
    case SM_CYMENU:
      return MenuBarHeight;
    default:
      return 0;
  }
}

// Grows a client rectangle to the outer one. The bar adds height at the top only, and not for
// WS_CHILD, matching SetMenu's refusal of child windows.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  Edges e = NonClientEdges(style, exStyle);
  if (menu && !(style & WS_CHILD)) e.Top += MenuBarHeight;
  rect->left -= e.Left;
  rect->top -= e.Top;
  rect->right += e.Right;
  rect->bottom += e.Bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}
