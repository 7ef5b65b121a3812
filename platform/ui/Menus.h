// The menus of the window manager as its files share them: the menu records, the layout of a
// menu bar and of a drop-down, and the state of the menu that is open.
#pragma once

#include <string>
#include <vector>

#include "platform/WinGdi.h"
#include "platform/WinUser.h"

namespace platform {

struct MenuItemRecord {
  UINT Flags = 0;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT_PTR Command = 0;  // the command id; 0 for a drop-down
  HMENU SubMenu = nullptr;
  std::string Label;     // the text before "\t", '&' prefixes included
  std::string Shortcut;  // the accelerator's text, after "\t"

  bool IsSeparator() const { return (Flags & MF_SEPARATOR) != 0; }
  bool IsGrey() const { return (Flags & (MF_GRAYED | MF_DISABLED)) != 0; }
  // Keys and clicks can choose it.
  bool Choosable() const { return !IsSeparator() && !IsGrey(); }
};

struct MenuRecord {
  HMENU Handle = nullptr;
  bool Popup = false;
  std::vector<MenuItemRecord> Items;
  HWND Window = nullptr;  // the window whose bar it is
};

MenuRecord* FindMenu(HMENU menu);
// The mnemonic letter of a label, case folded; 0 for none.
unsigned char MnemonicOf(const std::string& label);
// Windows-1250 letters, capitals taken to small ones; other bytes unchanged.
unsigned char FoldCase(unsigned char c);

// ---- layout (MenuBar.cpp) ----
// The titles of the top-level's bar in units of its surface, one per item of its menu.
std::vector<RECT> BarTitleRects(HWND topLevel);
// The title under a screen point, or -1.
int BarTitleAt(HWND topLevel, POINT screen);
// A drop-down's size and its rows, in its client units.
struct PopupLayout {
  int Width = 0;
  int Height = 0;
  std::vector<RECT> Rows;  // one per item
  int ShortcutLeft = 0;    // where the accelerators' texts start
};
PopupLayout LayOutPopup(HWND measuringWindow, const MenuRecord& menu);
// Draws the drop-down's frame and items with `highlight` (an index or -1) highlighted.
void PaintPopupItems(HDC dc, const MenuRecord& menu, const PopupLayout& layout, int highlight);
HFONT MenuFont();

// ---- the open menu (MenuTracking.cpp) ----
struct MenuTrackState {
  HWND Owner = nullptr;    // the top-level whose bar is in menu mode; null when none is
  int Title = -1;          // the highlighted title
  HWND Popup = nullptr;    // the open drop-down's window; null in bar mode
  HMENU PopupMenu = nullptr;
  int Item = -1;           // the highlighted item of the drop-down
};
const MenuTrackState& MenuTracking();
// From the drop-down's window: the pointer at a screen point moved, was pressed or released.
void MenuPopupMouse(UINT message, POINT screen);

// ---- the drop-down's window (MenuPopup.cpp) ----
HWND CreateMenuPopupWindow(HWND owner, const RECT& screenRect);

}  // namespace platform
