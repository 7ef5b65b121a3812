// The main window's menus: "Soubor", "Převodník", "Zobrazit", "Nápověda".
#include "console/MainMenu.h"

#include "console/MainWindow.h"
#include "text/Cp1250Literal.h"

namespace {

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
    {ShowTrendId, "&Průběh hodnot…"_cp1250, true},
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

bool CommandNeedsConnection(UINT id) {
  for (const MenuEntry& menu : Menus)
    for (const MenuItemEntry& item : menu.Items)
      if (item.Id == id) return item.NeedsConnection;
  return false;
}
