// The menu that is open: the bar in menu mode and its drop-down, opened by a click on the bar,
// by F10 or a lone Alt, and by Alt+letter; steered by the arrows, Enter, Esc and the mnemonic
// letters; closed by a choice (WM_COMMAND with the item's id), by Esc or by a click elsewhere.
// The queue hands the menu the keys and clicks before anyone else sees them, as the menu loop
// of the interface this stands in for takes them while it runs.
#include <algorithm>

#include "platform/ui/DisplayBackend.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

MenuTrackState track;
bool swallowButtonUp = false;  // the release of a press that closed the menu
bool loneAlt = false;          // Alt went down and nothing else has happened since

MenuRecord* BarMenu() {
  WindowRecord* window = FindWindowRecord(track.Owner);
  return window ? FindMenu(window->Menu) : nullptr;
}

MenuRecord* OpenMenu() {
  return track.Popup ? FindMenu(track.PopupMenu) : nullptr;
}

bool CanUseMenu(HWND top) {
  WindowRecord* window = FindWindowRecord(top);
  MenuRecord* menu = window ? FindMenu(window->Menu) : nullptr;
  return menu && !menu->Items.empty() && !window->IsChild() && (window->Style & WS_VISIBLE) &&
         !(window->Style & WS_MINIMIZE) && IsEnabledChain(top);
}

void ClosePopup() {
  HWND popup = track.Popup;
  track.Popup = nullptr;
  track.PopupMenu = nullptr;
  track.Item = -1;
  if (popup) DestroyWindow(popup);
}

void EndTracking() {
  HWND owner = track.Owner;
  ClosePopup();
  track = MenuTrackState{};
  if (owner) DrawMenuBar(owner);
}

void StartTracking(HWND top, int title) {
  if (track.Owner && track.Owner != top) EndTracking();
  if (!track.Owner) {
    track.Owner = top;
    SendMessageA(top, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(top)), 0);
    if (track.Owner != top || !IsWindow(top)) return;
  }
  track.Title = title;
  DrawMenuBar(top);
}

// The next item from `from` in the direction `step` that can be chosen, round the end; -1 when
// the drop-down has none.
int NextChoosable(const MenuRecord& menu, int from, int step) {
  const int count = static_cast<int>(menu.Items.size());
  if (from < 0 && step < 0) from = count;
  for (int k = 1; k <= count; ++k) {
    int i = ((from + step * k) % count + count) % count;
    if (menu.Items[static_cast<std::size_t>(i)].Choosable()) return i;
  }
  return -1;
}

void Command(HWND owner, UINT_PTR command) {
  EndTracking();
  PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

void ChooseItem(int index) {
  MenuRecord* menu = OpenMenu();
  if (!menu || index < 0 || static_cast<std::size_t>(index) >= menu->Items.size()) return;
  const MenuItemRecord& item = menu->Items[static_cast<std::size_t>(index)];
  // A grey item is refused and the menu stays open; drop-downs inside drop-downs are not kept.
  if (!item.Choosable() || (item.Flags & MF_POPUP)) return;
  Command(track.Owner, item.Command);
}

// Highlights a title and opens its drop-down under it; a title that is a command is chosen.
void OpenTitle(int index, bool selectFirst) {
  MenuRecord* bar = BarMenu();
  if (!bar || index < 0 || static_cast<std::size_t>(index) >= bar->Items.size()) return;
  HWND owner = track.Owner;
  ClosePopup();
  track.Title = index;
  DrawMenuBar(owner);
  const MenuItemRecord title = bar->Items[static_cast<std::size_t>(index)];
  if (!title.Choosable()) return;
  if (!(title.Flags & MF_POPUP)) {
    Command(owner, title.Command);
    return;
  }
  // The window may grey what does not apply before the drop-down is measured and shown.
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(title.SubMenu),
               MAKELPARAM(static_cast<WORD>(index), FALSE));
  MenuRecord* sub = FindMenu(title.SubMenu);
  if (track.Owner != owner || !IsWindow(owner) || !sub) return;
  std::vector<RECT> titles = BarTitleRects(owner);
  if (static_cast<std::size_t>(index) >= titles.size()) return;
  PopupLayout layout = LayOutPopup(owner, *sub);
  POINT client = ClientOriginOnScreen(owner);  // the bar's lower edge
  RECT place{client.x + titles[static_cast<std::size_t>(index)].left, client.y, 0, 0};
  place.right = place.left + layout.Width;
  place.bottom = place.top + layout.Height;
  track.PopupMenu = title.SubMenu;
  track.Item = selectFirst ? NextChoosable(*sub, -1, 1) : -1;
  track.Popup = CreateMenuPopupWindow(owner, place);
  if (!track.Popup) track.PopupMenu = nullptr;
}

int TitleCount() {
  MenuRecord* bar = BarMenu();
  return bar ? static_cast<int>(bar->Items.size()) : 0;
}

void MoveTitle(int step) {
  const int count = TitleCount();
  if (count == 0) return;
  const int next = ((track.Title + step) % count + count) % count;
  if (track.Popup) {
    OpenTitle(next, true);
  } else {
    track.Title = next;
    DrawMenuBar(track.Owner);
  }
}

void MoveItem(int step) {
  MenuRecord* menu = OpenMenu();
  if (!menu) return;
  int next = NextChoosable(*menu, track.Item, step);
  if (next < 0 || next == track.Item) return;
  track.Item = next;
  InvalidateRect(track.Popup, nullptr, FALSE);
}

// The items (or titles) whose mnemonic is `letter`.
std::vector<int> WithMnemonic(const MenuRecord& menu, unsigned char letter) {
  std::vector<int> found;
  for (std::size_t i = 0; i < menu.Items.size(); ++i) {
    if (!menu.Items[i].IsSeparator() && MnemonicOf(menu.Items[i].Label) == letter) {
      found.push_back(static_cast<int>(i));
    }
  }
  return found;
}

// A letter in a drop-down chooses the one item it marks; where several share it, it moves the
// highlight to the next of them.
void ItemMnemonic(unsigned char letter) {
  MenuRecord* menu = OpenMenu();
  if (!menu) return;
  std::vector<int> found = WithMnemonic(*menu, letter);
  if (found.size() == 1) {
    ChooseItem(found[0]);
    return;
  }
  if (found.empty()) return;
  auto after = std::upper_bound(found.begin(), found.end(), track.Item);
  track.Item = after == found.end() ? found.front() : *after;
  InvalidateRect(track.Popup, nullptr, FALSE);
}

// The title marked by the letter on this bar, or -1.
int TitleMnemonic(HWND top, unsigned char letter) {
  WindowRecord* window = FindWindowRecord(top);
  MenuRecord* menu = window ? FindMenu(window->Menu) : nullptr;
  if (!menu || letter == 0) return -1;
  std::vector<int> found = WithMnemonic(*menu, letter);
  return found.empty() ? -1 : found.front();
}

unsigned char LetterOf(const std::string& text) {
  return text.empty() ? 0 : FoldCase(static_cast<unsigned char>(text[0]));
}

void TrackingKeyDown(int key, const std::string& text) {
  switch (key) {
    case VK_MENU:
    case VK_F10:
      EndTracking();
      return;
    case VK_ESCAPE:
      if (track.Popup) {
        ClosePopup();
        DrawMenuBar(track.Owner);
      } else {
        EndTracking();
      }
      return;
    case VK_LEFT:
      MoveTitle(-1);
      return;
    case VK_RIGHT:
      MoveTitle(1);
      return;
    case VK_DOWN:
    case VK_UP:
      if (track.Popup) {
        MoveItem(key == VK_DOWN ? 1 : -1);
      } else {
        OpenTitle(track.Title, true);
      }
      return;
    case VK_RETURN:
      if (track.Popup) {
        ChooseItem(track.Item);
      } else {
        OpenTitle(track.Title, true);
      }
      return;
    default:
      break;
  }
  const unsigned char letter = LetterOf(text);
  if (letter == 0 || letter < 0x20) return;
  if (track.Popup) {
    ItemMnemonic(letter);
  } else if (int title = TitleMnemonic(track.Owner, letter); title >= 0) {
    OpenTitle(title, true);
  }
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDOWN;
}

bool IsButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP;
}

bool IsKeyboard(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR;
}

// A press on a bar: its title opens, or closes when it is the one open.
void PressOnBar(HWND top, POINT screen) {
  const int title = BarTitleAt(top, screen);
  if (track.Owner && track.Owner != top) EndTracking();
  if (track.Owner == top && track.Popup && title == track.Title) {
    EndTracking();
    return;
  }
  if (title < 0 || !CanUseMenu(top)) {
    EndTracking();
    return;
  }
  StartTracking(top, title);
  if (track.Owner == top) OpenTitle(title, false);
}

// The pointer over the bar of the open menu: the drop-down follows it from title to title.
void MoveOnBar(POINT screen) {
  const int title = BarTitleAt(track.Owner, screen);
  if (title < 0 || title == track.Title) return;
  if (track.Popup) {
    OpenTitle(title, false);
  } else {
    track.Title = title;
    DrawMenuBar(track.Owner);
  }
}

bool TakeWhileTracking(const MSG& message, const std::string& text) {
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    TrackingKeyDown(static_cast<int>(message.wParam), text);
    return true;
  }
  if (IsKeyboard(message.message)) return true;
  if (message.message == WM_NCLBUTTONDOWN && message.wParam == HTMENU) {
    PressOnBar(message.hwnd, POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
    return true;
  }
  if (message.message == WM_NCMOUSEMOVE && message.hwnd == track.Owner) {
    MoveOnBar(POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
    return true;
  }
  if (message.hwnd == track.Popup && message.hwnd) return false;  // the drop-down's own mouse
  if (IsButtonDown(message.message)) {
    // A click elsewhere closes the menu and does nothing else.
    EndTracking();
    swallowButtonUp = true;
    return true;
  }
  return false;
}

// Outside menu mode: the keys and clicks that start it.
bool TakeToStart(const MSG& message, const std::string& text) {
  const UINT kind = message.message;
  const int key = static_cast<int>(message.wParam & 0xFF);
  HWND top = TopLevelOf(message.hwnd ? message.hwnd : GetActiveWindow());
  if (kind == WM_NCLBUTTONDOWN && message.wParam == HTMENU) {
    loneAlt = false;
    PressOnBar(message.hwnd, POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
    return true;
  }
  if (IsButtonDown(kind)) loneAlt = false;
  if (kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN) {
    if (key == VK_MENU) {
      loneAlt = true;
      return false;
    }
    loneAlt = false;
    if (kind != WM_SYSKEYDOWN || !CanUseMenu(top)) return false;
    if (key == VK_F10 && !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL)) {
      StartTracking(top, 0);
      return true;
    }
    // Alt with a letter opens the drop-down of the title it marks.
    if ((message.lParam & (1 << 29)) && !IsKeyDown(VK_CONTROL)) {
      const int title = TitleMnemonic(top, LetterOf(text));
      if (title < 0) return false;
      StartTracking(top, title);
      if (track.Owner == top) OpenTitle(title, true);
      return true;
    }
    return false;
  }
  if ((kind == WM_SYSKEYUP || kind == WM_KEYUP) && key == VK_MENU) {
    const bool lone = loneAlt;
    loneAlt = false;
    if (!lone || !CanUseMenu(top)) return false;
    StartTracking(top, 0);
    return true;
  }
  return false;
}

}  // namespace

const MenuTrackState& MenuTracking() {
  return track;
}

bool MenuTakesMessage(const MSG& message, const std::string& text) {
  if (track.Owner && !IsWindow(track.Owner)) track = MenuTrackState{};
  if (swallowButtonUp && IsButtonUp(message.message)) {
    swallowButtonUp = false;
    return true;
  }
  if (IsButtonDown(message.message)) swallowButtonUp = false;
  if (track.Owner) return TakeWhileTracking(message, text);
  return TakeToStart(message, text);
}

void MenuPopupMouse(UINT message, POINT screen) {
  MenuRecord* menu = OpenMenu();
  if (!menu) return;
  RECT outer;
  GetWindowRect(track.Popup, &outer);
  if (!PtInRect(&outer, screen)) {
    // Reported here while the display server holds the pointer for the drop-down.
    RECT barRect = SurfaceRectOnScreen(track.Owner);
    barRect.bottom = barRect.top + MenuBarHeight;
    const bool onBar = PtInRect(&barRect, screen) != FALSE;
    if (message == WM_MOUSEMOVE && onBar) {
      MoveOnBar(screen);
    } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
      if (onBar) {
        PressOnBar(track.Owner, screen);
      } else {
        EndTracking();
      }
    }
    return;
  }
  POINT local{screen.x - outer.left, screen.y - outer.top};
  PopupLayout layout = LayOutPopup(track.Popup, *menu);
  int row = -1;
  for (std::size_t i = 0; i < layout.Rows.size() && i < menu->Items.size(); ++i) {
    if (PtInRect(&layout.Rows[i], local) && !menu->Items[i].IsSeparator()) {
      row = static_cast<int>(i);
    }
  }
  if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
    if (row >= 0) ChooseItem(row);
    return;
  }
  if (row >= 0 && row != track.Item) {
    track.Item = row;
    InvalidateRect(track.Popup, nullptr, FALSE);
  }
}

void ForgetMenuWindow(HWND window) {
  if (!window || !track.Owner) return;
  if (window == track.Owner) {
    EndTracking();
  } else if (window == track.Popup) {
    // The drop-down went by itself (its owner's tree going): the bar stays in menu mode.
    track.Popup = nullptr;
    track.PopupMenu = nullptr;
    track.Item = -1;
  }
}

}  // namespace platform
