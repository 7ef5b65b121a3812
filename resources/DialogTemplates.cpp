// Dialog templates 4 to 10: captions, styles, positions and sizes in dialog units, and every
// item in template order (which is also the tab order). Texts are Windows-1250, written in UTF-8.
#include "resources/ConsoleResources.h"

#include <array>

#include "text/Cp1250Literal.h"

namespace {

// Holds the layouts of seven dialogs as static tables and hands them to the resource loader. Each
// dialog is an array of items, mostly made through Item, and a DialogTemplate that points at the
// array and takes its length. The array therefore has to be defined before its template and live
// as long as it. The accessors and RegisterConsoleResources give out the same objects, so what is
// compared through an accessor is what the loader was given. Item ids need to differ only within
// one dialog: 101 appears in several, and plain captions share 0.
constexpr int OkId = 1;
// Win32 also reports Esc and the system menu's close as this id, so a button carrying it is
// answered the same way as they are.
constexpr int CancelId = 2;
// The sum of 0x00C00000 for the caption, 0x00080000 for the system menu and 0x80 for the modal
// frame.
constexpr DWORD DialogStyle = 0x00C80080;  // caption, system menu, modal frame
// Used for the buttons of all the dialogs, not just OK. 0x50000000, shared by the item styles
// here, is child plus visible; 0x00010000 is the tab stop.
constexpr DWORD OkStyle = 0x50010000;      // push button, tab stop
constexpr DWORD LabelStyle = 0x50020000;   // left-aligned static text
// The lowest bits of a static text choose its alignment: 0 left, 1 centred, 2 right.
constexpr DWORD CentredStyle = 0x50020001;
constexpr DWORD RightStyle = 0x50020002;
constexpr DWORD EditStyle = 0x50810002;       // border, tab stop, right-aligned
// In Win32 the height of a drop-down list includes its opened part, which is why boxes 100 or 120
// units high may overlap the rows below them.
constexpr DWORD DegreeBoxStyle = 0x50210003;  // drop-down list, vertical scroll bar, tab stop

// Puts the arguments into the template's field order, with 0 as the last field. Positions and
// sizes are shorts, so computed values are cast by the caller. A null text marks an item that
// starts empty, such as an edit or a result line.
constexpr DialogItemTemplate Item(LPCSTR className, LPCSTR text, int id, short x, short y, short w,
                                  short h, DWORD style) {
  return DialogItemTemplate{className, text, id, x, y, w, h, style, 0};
}

// ---- template 4: "Rozsah" ----

const std::array<DialogItemTemplate, 9> RangeItems = {
    Item("BUTTON", "OK", 1, 63, 49, 50, 12, OkStyle),
    Item("STATIC", "Min", 0, 50, 4, 60, 8, CentredStyle),
    Item("STATIC", "Max", 0, 115, 4, 60, 8, CentredStyle),
    Item("STATIC", "Měření:"_cp1250, 0, 5, 17, 40, 10, LabelStyle),
    Item("EDIT", nullptr, 101, 50, 15, 60, 12, EditStyle),
    Item("EDIT", nullptr, 102, 115, 15, 60, 12, EditStyle),
    Item("STATIC", "Zobrazení:"_cp1250, 0, 5, 32, 40, 10, LabelStyle),
    Item("EDIT", nullptr, 103, 50, 30, 60, 12, EditStyle),
    Item("EDIT", nullptr, 104, 115, 30, 60, 12, EditStyle),
};

// The numbers after the style and the 0 are left, top, width and height: the right edits end at
// 115 + 60 = 175, inside the width of 182. The item count comes from the array's type, so that
// number must change with the list; one set too high would leave blank items at the end that are
// still counted.
const DialogTemplate Range = {"Rozsah",
                              DialogStyle,
                              0,
                              50,
                              50,
                              182,
                              67,
                              nullptr,
                              0,
                              RangeItems.data(),
                              static_cast<int>(RangeItems.size())};

// ---- template 5: "Teplota" ----

const std::array<DialogItemTemplate, 11> TemperatureItems = {
    Item("BUTTON", "OK", 1, 30, 68, 50, 12, OkStyle),
    Item("STATIC", "Čidlo:"_cp1250, 0, 5, 5, 30, 10, LabelStyle),
    Item("STATIC", nullptr, 101, 40, 5, 65, 10, RightStyle),
    Item("STATIC", "Rozsah:", 0, 5, 20, 30, 10, LabelStyle),
    Item("STATIC", nullptr, 102, 40, 20, 65, 10, RightStyle),
    Item("STATIC", "Min:", 0, 5, 37, 20, 10, LabelStyle),
    Item("EDIT", nullptr, 103, 30, 35, 40, 12, EditStyle),
    Item("STATIC", "Max:", 0, 5, 52, 20, 10, LabelStyle),
    Item("EDIT", nullptr, 104, 30, 50, 40, 12, EditStyle),
    Item("BUTTON", "Reset", 105, 75, 35, 30, 12, OkStyle),
    Item("BUTTON", "Reset", 106, 75, 50, 30, 12, OkStyle),
};

// The two texts with ids 101 and 102 start empty and are right-aligned to end at 40 + 65 = 105,
// level with the right edge of the Reset buttons at 75 + 30.
const DialogTemplate Temperature = {"Teplota",
                                    DialogStyle,
                                    0,
                                    50,
                                    50,
                                    110,
                                    85,
                                    nullptr,
                                    0,
                                    TemperatureItems.data(),
                                    static_cast<int>(TemperatureItems.size())};

// ---- template 6: "Uživatelská linearizace" ----

constexpr const char* CoefficientLabels[10] = {
    "k[0]:", "k[1]:", "k[2]:", "k[3]:", "k[4]:", "k[5]:", "k[6]:", "k[7]:", "k[8]:", "k[9]:"};

// OK, the two resistance rows, the degree row, then one label and one edit per coefficient,
// each row 15 units below the one before; last, the button beside OK that opens the sensor
// matching dialog.
constexpr int UserItemCount = 7 + 2 * 10 + 1;

// Builds the 28 items in three steps: seven fixed ones at 0 to 6, ten label and edit pairs at 7 to
// 26, and the sensor button at 27. UserItemCount must agree with this, since each index is
// computed from it or from the fixed seven.
std::array<DialogItemTemplate, UserItemCount> MakeUserItems() {
  // Only the first seven elements are given here; the rest start zeroed and are all assigned
  // below.
  std::array<DialogItemTemplate, UserItemCount> items = {
      Item("BUTTON", "OK", 1, 27, 202, 50, 12, OkStyle),
      Item("STATIC", "Min odpor:", 0, 5, 7, 40, 10, LabelStyle),
      Item("EDIT", nullptr, 101, 50, 5, 50, 12, EditStyle),
      Item("STATIC", "Max odpor:", 0, 5, 22, 40, 10, LabelStyle),
      Item("EDIT", nullptr, 102, 50, 20, 50, 12, EditStyle),
      Item("STATIC", "n:", 0, 5, 37, 40, 10, LabelStyle),
      Item("COMBOBOX", nullptr, 103, 50, 35, 50, 100, DegreeBoxStyle),
  };
  // For i = 9 the pair goes to items 25 and 26, with edit id 113 and top 50 + 135 = 185, ending at
  // 197, above the buttons at 202. The id after that, 114, belongs to the sensor button, so an
  // eleventh coefficient would collide with it.
  for (int i = 0; i < 10; ++i) {
    const short row = static_cast<short>(15 * i);
    // Labels sit two units lower than their edits to line up with the text inside the border.
    items[7 + 2 * i] = Item("STATIC", CoefficientLabels[i], 0, 5, static_cast<short>(52 + row), 20,
                            10, LabelStyle);
    items[8 + 2 * i] =
        Item("EDIT", nullptr, 104 + i, 30, static_cast<short>(50 + row), 70, 12, EditStyle);
  }
  // Placed last so that it comes after the coefficients in the tab order, although it is drawn
  // beside OK, which ends at 27 + 50 = 77.
  items[UserItemCount - 1] =
      Item("BUTTON", "Čidlo"_cp1250, SensorMatchButtonId, 79, 202, 23, 12, OkStyle);
  return items;
}

// A named object is needed because the template below keeps a pointer to its elements; a temporary
// would be gone by then.
const std::array<DialogItemTemplate, UserItemCount> UserItems = MakeUserItems();

// The height of 217 leaves three units under the buttons, which end at 202 + 12 = 214. Another row
// would mean moving the buttons and growing this number.
const DialogTemplate UserLinearization = {"Uživatelská linearizace"_cp1250,
                                          DialogStyle,
                                          0,
                                          50,
                                          50,
                                          105,
                                          217,
                                          nullptr,
                                          0,
                                          UserItems.data(),
                                          static_cast<int>(UserItems.size())};

// ---- template 7: "Přizpůsobení čidla" ----

constexpr DWORD ListStyle = 0x50210003;  // drop-down list, vertical scroll bar, tab stop

// The inputs fill the left column up to x = 105 and the results start at 112. The space between
// the "°C" text, ending at y = 15, and the "Chyba:" row at 113 is left empty for
// SensorMatchPlotArea, so no item may be put there. The constants' edits take ids 102 to 105 by
// adding to R0's id, just below the file edit's 106. That edit has its own style because a file
// name reads better left-aligned than a number does.
const std::array<DialogItemTemplate, 27> SensorMatchItems = {
    Item("BUTTON", "Použít"_cp1250, 1, 57, 140, 48, 12, OkStyle),
    Item("STATIC", "Čidlo:"_cp1250, 0, 5, 7, 25, 10, LabelStyle),
    Item("COMBOBOX", nullptr, SensorMatchCurveBoxId, 32, 5, 73, 120, ListStyle),
    Item("STATIC", "R0:", 0, 5, 22, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchR0EditId, 32, 20, 73, 12, EditStyle),
    Item("STATIC", "A:", 0, 5, 37, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchR0EditId + 1, 32, 35, 73, 12, EditStyle),
    Item("STATIC", "B:", 0, 5, 52, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchR0EditId + 2, 32, 50, 73, 12, EditStyle),
    Item("STATIC", "C:", 0, 5, 67, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchR0EditId + 3, 32, 65, 73, 12, EditStyle),
    Item("STATIC", "Soubor:", 0, 5, 82, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchFileEditId, 32, 80, 73, 12, 0x50810000),
    Item("STATIC", "Min:", 0, 5, 97, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchMinEditId, 32, 95, 73, 12, EditStyle),
    Item("STATIC", "Max:", 0, 5, 112, 25, 10, LabelStyle),
    Item("EDIT", nullptr, SensorMatchMaxEditId, 32, 110, 73, 12, EditStyle),
    Item("STATIC", "n:", 0, 5, 127, 25, 10, LabelStyle),
    Item("COMBOBOX", nullptr, SensorMatchDegreeBoxId, 32, 125, 73, 120, ListStyle),
    Item("BUTTON", "Spočítat"_cp1250, SensorMatchComputeButtonId, 5, 140, 48, 12, OkStyle),
    Item("STATIC", "Chyba:", 0, 112, 113, 30, 10, LabelStyle),
    Item("STATIC", nullptr, SensorMatchWorstId, 145, 113, 140, 10, LabelStyle),
    Item("STATIC", "Min:", 0, 112, 126, 30, 10, LabelStyle),
    Item("STATIC", nullptr, SensorMatchLowEndId, 145, 126, 140, 10, LabelStyle),
    Item("STATIC", "Max:", 0, 112, 139, 30, 10, LabelStyle),
    Item("STATIC", nullptr, SensorMatchHighEndId, 145, 139, 140, 10, LabelStyle),
    Item("STATIC", "°C"_cp1250, 0, 112, 5, 20, 10, LabelStyle),
};

// The width of 290 leaves five units beside the result texts and the plot, which both end at 285.
const DialogTemplate SensorMatch = {"Přizpůsobení čidla"_cp1250,
                                    DialogStyle,
                                    0,
                                    40,
                                    40,
                                    290,
                                    157,
                                    nullptr,
                                    0,
                                    SensorMatchItems.data(),
                                    static_cast<int>(SensorMatchItems.size())};

// ---- templates 8, 9 and 10: the configuration file, the history, about ----

// A border, a vertical scroll bar, a tab stop and columns at tab stops; the history's entries
// also tell their selection.
constexpr DWORD RowsStyle = 0x50A10080;
// The added bit makes the list box tell its dialog when the selection changes, which lets the
// lower list follow the chosen entry. The other lists only show rows and go without it.
constexpr DWORD NotifyingRowsStyle = RowsStyle | 0x0001;
// A heading over a column of rows whose list starts at x: the row text's own inset added.
constexpr short Column(short listX, int stop) {
  // For a list at 5, the stop 125 gives 5 + 2 + 125 = 132, and the first column, with stop 0,
  // gives 7.
  return static_cast<short>(listX + 2 + stop);
}

// The headings start at 7, 132 and 217. The middle one is 80 wide and ends at 212, so it stays
// clear of the third. They are computed from ChangeColumns, so the rows have to be set out with
// the same stops or the columns drift away from their headings.
const std::array<DialogItemTemplate, 8> DifferencesItems = {
    Item("STATIC", nullptr, DifferencesTitleId, 5, 5, 290, 10, LabelStyle),
    Item("STATIC", nullptr, DifferencesSummaryId, 5, 17, 290, 10, LabelStyle),
    Item("STATIC", "Nastavení"_cp1250, 0, Column(5, 0), 31, 100, 10, LabelStyle),
    Item("STATIC", "V převodníku"_cp1250, 0, Column(5, ChangeColumns[0]), 31, 80, 10, LabelStyle),
    Item("STATIC", "V souboru", 0, Column(5, ChangeColumns[1]), 31, 80, 10, LabelStyle),
    Item("LISTBOX", nullptr, DifferencesListId, 5, 42, 290, 110, RowsStyle),
    Item("BUTTON", "Zapsat", OkId, 185, 158, 50, 14, OkStyle),
    Item("BUTTON", "Storno", CancelId, 245, 158, 50, 14, OkStyle),
};

// The height of 177 is the buttons' lower edge, 158 + 14 = 172, plus five units of margin.
const DialogTemplate Differences = {"Rozdíly"_cp1250,
                                    DialogStyle,
                                    0,
                                    30,
                                    30,
                                    300,
                                    177,
                                    nullptr,
                                    0,
                                    DifferencesItems.data(),
                                    static_cast<int>(DifferencesItems.size())};

// The two lists have different columns: the entries use HistoryColumns, with headings at 7, 102
// and 182, while the changes below use ChangeColumns, as the differences dialog does. The revert
// button has an id of its own rather than OkId, so it is told apart from a plain confirmation;
// closing uses CancelId.
const std::array<DialogItemTemplate, 11> HistoryItems = {
    Item("STATIC", nullptr, HistoryUnitId, 5, 5, 290, 10, LabelStyle),
    Item("STATIC", "Čas"_cp1250, 0, Column(5, 0), 19, 90, 10, LabelStyle),
    Item("STATIC", "Příkaz"_cp1250, 0, Column(5, HistoryColumns[0]), 19, 75, 10, LabelStyle),
    Item("STATIC", "Změn"_cp1250, 0, Column(5, HistoryColumns[1]), 19, 60, 10, LabelStyle),
    Item("LISTBOX", nullptr, HistoryEntriesId, 5, 30, 290, 75, NotifyingRowsStyle),
    Item("STATIC", "Nastavení"_cp1250, 0, Column(5, 0), 111, 100, 10, LabelStyle),
    Item("STATIC", "Před"_cp1250, 0, Column(5, ChangeColumns[0]), 111, 80, 10, LabelStyle),
    Item("STATIC", "Po", 0, Column(5, ChangeColumns[1]), 111, 80, 10, LabelStyle),
    Item("LISTBOX", nullptr, HistoryChangesId, 5, 122, 290, 75, RowsStyle),
    Item("BUTTON", "Vrátit"_cp1250, HistoryRevertId, 185, 203, 50, 14, OkStyle),
    Item("BUTTON", "Zavřít"_cp1250, CancelId, 245, 203, 50, 14, OkStyle),
};

// 222 is the lower edge of the buttons, 203 + 14, plus five units.
const DialogTemplate History = {"Historie změn"_cp1250,
                                DialogStyle,
                                0,
                                30,
                                30,
                                300,
                                222,
                                nullptr,
                                0,
                                HistoryItems.data(),
                                static_cast<int>(HistoryItems.size())};

// The three texts with ids start empty. The last is 20 units high, twice a normal line, so a long
// location can wrap and still end at 67, above the button at 70.
const std::array<DialogItemTemplate, 5> AboutItems = {
    Item("BUTTON", "OK", OkId, 85, 70, 50, 14, OkStyle),
    Item("STATIC", nullptr, AboutNameId, 5, 7, 210, 10, LabelStyle),
    Item("STATIC", nullptr, AboutVersionId, 5, 20, 210, 10, LabelStyle),
    Item("STATIC", "Historie změn se ukládá do:"_cp1250, 0, 5, 36, 210, 10, LabelStyle),
    Item("STATIC", nullptr, AboutJournalId, 5, 47, 210, 20, LabelStyle),
};

// With a width of 220, the button's left edge at 85 centres it: (220 - 50) / 2.
const DialogTemplate About = {"O programu",
                              DialogStyle,
                              0,
                              50,
                              50,
                              220,
                              90,
                              nullptr,
                              0,
                              AboutItems.data(),
                              static_cast<int>(AboutItems.size())};

}  // namespace

// Like the accessors after it, this returns a reference to the static table itself, valid until
// the program ends and read-only for the caller.
const DialogTemplate& DifferencesDialogTemplate() {
  return Differences;
}
const DialogTemplate& HistoryDialogTemplate() {
  return History;
}
const DialogTemplate& AboutDialogTemplate() {
  return About;
}

const DialogTemplate& SensorMatchDialogTemplate() {
  return SensorMatch;
}

const DialogTemplate& RangeDialogTemplate() {
  return Range;
}
const DialogTemplate& TemperatureDialogTemplate() {
  return Temperature;
}
const DialogTemplate& UserLinearizationDialogTemplate() {
  return UserLinearization;
}

// Passes addresses, not new objects, which is why a repeated call gives the loader the same data.
// A new dialog needs its line here as well as an id and an accessor, or it cannot be found by
// number.
void RegisterConsoleResources() {
  RegisterDialogTemplate(RangeDialogTemplateId, &Range);
  RegisterDialogTemplate(TemperatureDialogTemplateId, &Temperature);
  RegisterDialogTemplate(UserLinearizationDialogTemplateId, &UserLinearization);
  RegisterDialogTemplate(SensorMatchDialogTemplateId, &SensorMatch);
  RegisterDialogTemplate(DifferencesDialogTemplateId, &Differences);
  RegisterDialogTemplate(HistoryDialogTemplateId, &History);
  RegisterDialogTemplate(AboutDialogTemplateId, &About);
  // The icon's pixels are drawn during the start-up initialisation of another source file, whose
  // order relative to this one is not fixed, so call this from main or later, not from a static
  // initialiser.
  RegisterIcon(ConsoleIconId, &ConsoleIcon());
}
