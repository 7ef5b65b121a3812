// The main window's menu bar as data: its drop-down menus in order, their items (text with the
// mnemonic after '&' and an accelerator's name after a tab; id 0 is a separator), which items
// need a connected converter (grey without one), and the keyboard accelerators.
#pragma once

#include <span>

#include "platform/Windows.h"

struct MenuItemEntry {
  UINT Id;           // WM_COMMAND id; 0: a separator
  const char* Text;  // Windows-1250
  bool NeedsConnection;
};

struct MenuEntry {
  const char* Title;  // Windows-1250, with its mnemonic
  std::span<const MenuItemEntry> Items;
};

struct AcceleratorEntry {
  WORD Key;  // virtual key, pressed with Ctrl
  UINT Id;
};

std::span<const MenuEntry> MainMenuTable();
std::span<const AcceleratorEntry> MainAccelerators();
// An item that is grey while no converter is connected.
bool CommandNeedsConnection(UINT id);

// The bar with its drop-downs, and the accelerator table, made from the tables above.
HMENU BuildMainMenu();
HACCEL BuildMainAccelerators();
