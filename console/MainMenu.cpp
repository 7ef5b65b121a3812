// The main window's menus: "Soubor", "Převodník", "Zobrazit", "Nápověda".
#include "console/MainMenu.h"

#include <vector>

#include "console/MainWindow.h"
#include "text/Cp1250Literal.h"

namespace {

// Holds the menu bar and its keys as constant tables and builds the Windows menu and accelerator
// table from them. The ids tie the parts together: an accelerator sends the same id as its menu
// item, and CommandNeedsConnection looks the id up in the same tables. Each call of a Build
// function makes a new handle.
constexpr MenuItemEntry FileItems[] = {
    {SaveConfigurationId, "&Uložit konfiguraci…\tCtrl+S"_cp1250, true},
    {LoadConfigurationId, "&Načíst konfiguraci…\tCtrl+O"_cp1250, true},
    {CompareConfigurationId, "&Porovnat se souborem…"_cp1250, true},
    {0, nullptr, false},
    {ExitId, "&Konec", false},
};

constexpr MenuItemEntry ConverterItems[] = {
    {HistoryId, "&Historie změn…"_cp1250, true},
    {FindConverterId, "&Najít převodník"_cp1250, false},
};

constexpr MenuItemEntry ViewItems[] = {
    {ShowTrendId, "&Průběh hodnot…"_cp1250, false},
};

constexpr MenuItemEntry HelpItems[] = {
    {AboutId, "&O programu…"_cp1250, false},
};

constexpr MenuEntry Menus[] = {
    {"&Soubor", FileItems},
    {"&Převodník"_cp1250, ConverterItems},
    {"&Zobrazit", ViewItems},
    {"&Nápověda"_cp1250, HelpItems},
};

// The "Ctrl+S" in an item's text is only shown; the key works through this table, so change both
// together.
constexpr AcceleratorEntry Accelerators[] = {
    {'S', SaveConfigurationId},
    {'O', LoadConfigurationId},
};

}  // namespace

std::span<const MenuEntry> MainMenuTable() {
  return Menus;
}

std::span<const AcceleratorEntry> MainAccelerators() {
  return Accelerators;
}

// The first item with the id decides; an id in no menu, and a separator's 0, answer false.
bool CommandNeedsConnection(UINT id) {
  for (const MenuEntry& menu : Menus)
    for (const MenuItemEntry& item : menu.Items)
      if (item.Id == id) return item.NeedsConnection;
  return false;
}

HMENU BuildMainMenu() {
  HMENU bar = CreateMenu();
  for (const MenuEntry& menu : Menus) {
    HMENU popup = CreatePopupMenu();
    for (const MenuItemEntry& item : menu.Items) {
      if (item.Id == 0)
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
      else
        AppendMenuA(popup, MF_STRING, item.Id, item.Text);
    }
    // The popup now belongs to the bar and is destroyed with it.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), menu.Title);
  }
  return bar;
}

HACCEL BuildMainAccelerators() {
  std::vector<ACCEL> entries;
  // FVIRTKEY makes Key a virtual key code, which for letters is the capital's character. The cast
  // keeps 16 bits, so ids must fit in a WORD.
  for (const AcceleratorEntry& a : Accelerators)
    entries.push_back(ACCEL{FVIRTKEY | FCONTROL, a.Key, static_cast<WORD>(a.Id)});
  return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}
