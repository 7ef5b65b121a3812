// The window's configuration dialogs through the real console: the differences a file would make
// (rows under their headings, "Zapsat" only where something can be written, "Zavřít" for a
// comparison), the history of changes (selection shows what an entry changed, "Vrátit" only
// after its confirmation), "O programu", the Czech names of the document's settings and the menu
// table's mnemonics and accelerators.
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ZavixVersion.h"
#include "configuration/Document.h"
#include "console/AboutDialog.h"
#include "console/ChangeLists.h"
#include "console/DifferencesDialog.h"
#include "console/HistoryDialog.h"
#include "console/MainMenu.h"
#include "framework/Application.h"
#include "resources/ConsoleResources.h"
#include "tests/console/ConsoleFixture.h"
#include "text/Cp1250Literal.h"

namespace consoletest {
namespace {

bool Shown(HWND window) {
  return IsWindowVisible(window) != FALSE;
}
bool Enabled(HWND window) {
  return IsWindowEnabled(window) != FALSE;
}

// One key has the "settings." prefix and the other has not, so the rows built from them also check
// that ChangeRow names both forms. The values are text: "60.0" has to keep its zero.
const std::vector<ShownChange> TwoChanges = {
    {"settings.filter", "3", "5"},
    {"relay1.on_value", "55.5", "60.0"},
};

// Starts the console without connecting a converter: the dialogs get made-up views and the main
// window as their parent. The test that needs a converter's document connects on its own.
class ConfigurationDialogsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Start());
  }
  // The left edges of the dark runs (text) along a band of a dialog's rows, in dialog client
  // pixels; runs closer than `gap` are one.
  std::vector<int> TextStarts(HWND dialog, RECT band, int gap) const {
    std::vector<int> starts;
    // Far enough left that the first dark column starts a run even at x = 0: 0 - (-1000) exceeds a
    // gap of a few characters.
    int lastDark = -1000;
    // A column is dark if one of its pixels in the band is. lastDark moves with each dark column,
    // so the gap is measured from the end of a run: with a gap of 18 and dark columns at 5 to 9,
    // 20 and 40, the starts are 5 and 40, since 20 - 9 = 11 joins the run and 40 - 20 = 20 does
    // not.
    for (int x = band.left; x < band.right; ++x) {
      bool dark = false;
      for (int y = band.top; y < band.bottom && !dark; ++y) {
        const std::uint32_t p = PixelAt(dialog, x, y);
        // The three low bytes must all be below 96, so light grey does not count as text. The last
        // comparison is not masked: a pixel with a nonzero top byte gives at least 256 there and
        // is not dark.
        dark = (p & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p >> 16) < 96;
      }
      if (!dark) continue;
      if (x - lastDark > gap) starts.push_back(x);
      lastDark = x;
    }
    return starts;
  }
};

// RunDialog returns once the dialog has closed, so the step reads the controls while it is open,
// keeps what it read in locals and closes the dialog last. The expectations then work on those
// copies.
TEST_F(ConfigurationDialogsTest, DifferencesShowEachSettingAndWriteOnlyWhereThereIsSomething) {
  struct Case {
    const char* Name;
    DifferencesView View;
    std::string Summary;
    bool WriteShown, WriteEnabled;
    std::string CancelText;
    int Key;  // what the user presses or clicks: IDOK, IDCANCEL (clicks) or VK_RETURN
    int Result;
  };
  // The view's last flag decides whether "Zapsat" is shown, the changes whether it can be pressed.
  // An empty list with the flag set leaves it shown but grey, and Enter then ends as IDCANCEL.
  // With the flag off it is hidden and disabled even for two changes, and the cancel button reads
  // "Zavřít".
  const Case cases[] = {
      {"load", {"/tmp/jiny.json", TwoChanges, true}, "Rozdílů: 2"_cp1250, true, true, "Storno",
       IDOK, IDOK},
      {"load, cancelled", {"/tmp/jiny.json", TwoChanges, true}, "Rozdílů: 2"_cp1250, true, true,
       "Storno", IDCANCEL, IDCANCEL},
      {"load, nothing to change", {"/tmp/stejny.json", {}, true},
       "Soubor se shoduje s převodníkem."_cp1250, true, false, "Storno", VK_RETURN, IDCANCEL},
      {"compare", {"/tmp/jiny.json", TwoChanges, false}, "Rozdílů: 2"_cp1250, false, false,
       "Zavřít"_cp1250, VK_RETURN, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::string title, summary, cancel;
    std::vector<std::string> rows;
    bool writeShown = false, writeEnabled = false;
    int result = 0;
    WithModal([&] { result = TheApplication->RunDialog(new DifferencesDialog(&Main(), c.View)); },
              {[&](HWND d) {
                title = Text(Item(d, DifferencesTitleId));
                summary = Text(Item(d, DifferencesSummaryId));
                rows = ListRows(Item(d, DifferencesListId));
                writeShown = Shown(Item(d, IDOK));
                writeEnabled = Enabled(Item(d, IDOK));
                cancel = Text(Item(d, IDCANCEL));
                if (c.Key == VK_RETURN)
                  InjectPress(VK_RETURN);
                else
                  InjectClick(d, Item(d, c.Key));
              }});
    EXPECT_EQ(title, "Soubor: " + c.View.File) << c.Name;
    EXPECT_EQ(summary, c.Summary) << c.Name;
    // The expected rows come from ChangeRow itself, so this compares their number and order. Their
    // wording is pinned by the literal strings after the loop.
    std::vector<std::string> expected;
    for (const ShownChange& change : c.View.Changes) expected.push_back(ChangeRow(change));
    EXPECT_EQ(rows, expected) << c.Name;
    EXPECT_EQ(writeShown, c.WriteShown) << c.Name;
    EXPECT_EQ(writeEnabled, c.WriteEnabled) << c.Name;
    EXPECT_EQ(cancel, c.CancelText) << c.Name;
    EXPECT_EQ(result, c.Result) << c.Name;
  }
  EXPECT_EQ(ChangeRow(TwoChanges[0]), "Filtr\t3\t5");
  EXPECT_EQ(ChangeRow(TwoChanges[1]), "Hodnota sepnutí relé 1\t55.5\t60.0"_cp1250);
}

// A grey "Zapsat" takes no click: the dialog stays open until "Storno".
TEST_F(ConfigurationDialogsTest, AGreyZapsatDoesNotClose) {
  const DifferencesView view{"/tmp/stejny.json", {}, true};
  int result = 0;
  bool openAfterClick = false;
  WithModal([&] { result = TheApplication->RunDialog(new DifferencesDialog(&Main(), view)); },
            {[&](HWND d) { InjectClick(d, Item(d, IDOK)); },
             [&](HWND d) {
               // This step is handed the dialog after the click on the grey button, so reaching it
               // is the proof that the click closed nothing.
               openAfterClick = true;
               InjectClick(d, Item(d, IDCANCEL));
             }});
  EXPECT_TRUE(openAfterClick);
  EXPECT_EQ(result, IDCANCEL);
}

// The columns of the rows start under their headings, the tab stops and the headings being set
// in the same dialog units.
TEST_F(ConfigurationDialogsTest, TheRowsColumnsStandUnderTheirHeadings) {
  const DifferencesView view{"/tmp/jiny.json", {{"filter", "3", "5"}}, true};
  std::vector<int> headings, columns;
  int tolerance = 0;
  WithModal([&] { TheApplication->RunDialog(new DifferencesDialog(&Main(), view)); },
            {[&](HWND d) {
              SetFocus(Item(d, IDCANCEL));  // no focus frame across the row
              const RECT list = ClientRectOf(Item(d, DifferencesListId), d);
              // Four horizontal dialog units are the average character width and eight vertical
              // ones the character height, so the mapped right and bottom are one character's size
              // in pixels, whatever the dialog's font.
              RECT unit{0, 0, 4, 8};
              MapDialogRect(d, &unit);
              tolerance = unit.right;  // about one character
              // Has to bridge the spaces inside a heading but not the distance between columns.
              // With characters 6 pixels wide, dark columns up to 18 pixels apart belong to one
              // run.
              const int gap = 3 * unit.right;
              // One character high and drawn in from the list's edges: a dark line of a frame
              // inside the band would be counted as a column of its own.
              const RECT firstRow{list.left + 2, list.top + 2, list.right - 20,
                                  list.top + 2 + unit.bottom};
              columns = TextStarts(d, firstRow, gap);
              const RECT headingBand{list.left, list.top - unit.bottom - 2, list.right,
                                     list.top - 1};
              headings = TextStarts(d, headingBand, gap);
              InjectPress(VK_ESCAPE);
            }});
  // Name, old value and new value. Asserted rather than expected, because the loop below would
  // read past the end of a shorter vector.
  ASSERT_EQ(columns.size(), 3u);
  ASSERT_EQ(headings.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(columns[i], headings[i], tolerance) << "column " << i;
  }
}

// The steps run in turn, and each meets what the input at the end of the one before has caused:
// keys move the selection, a click on "Vrátit" brings up the confirmation, "Ne" leads back to the
// history and "Ano" ends it.
TEST_F(ConfigurationDialogsTest, HistoryShowsTheSelectedEntryAndRevertsOnlyAfterConfirmation) {
  HistoryView view;
  view.Unit = "ZAVIX 2x, výr. č. 12345"_cp1250;
  // The first flag decides the last column of the entry's row: the number of changes when set,
  // "nedokončeno" when not. The second decides whether "Vrátit" is enabled. The unfinished entry
  // can be reverted and the oldest, finished one cannot, so the flags are checked independently.
  view.Entries = {
      {"21.12.2026 14:03:07", "okno", TwoChanges, true, true},
      {"21.12.2026 13:00:00", "apply", {}, false, true},
      {"20.12.2026 09:15:00", "revert", {{"filter", "5", "3"}}, true, false},
  };
  // The -2 here and the true in revertLast are values the test rejects, so it fails if the steps
  // that set them do not run.
  int chosen = -1, chosenBeforeConfirming = -2, result = 0;
  std::string unit;
  std::vector<std::string> entries, firstChanges, lastChanges, middleChanges;
  bool revertFirst = false, revertLast = true, revertMiddle = false, asked = false,
       stillOpenAfterEnter = false;
  WithModal(
      [&] { result = TheApplication->RunDialog(new HistoryDialog(&Main(), view, &chosen)); },
      {[&](HWND d) {
         unit = Text(Item(d, HistoryUnitId));
         entries = ListRows(Item(d, HistoryEntriesId));
         firstChanges = ListRows(Item(d, HistoryChangesId));
         revertFirst = Enabled(Item(d, HistoryRevertId));
         SetFocus(Item(d, HistoryEntriesId));
         InjectPress(VK_DOWN);
         InjectPress(VK_DOWN);
         InjectPress(VK_RETURN);  // Enter reverts nothing
       },
       [&](HWND d) {
         stillOpenAfterEnter = true;
         lastChanges = ListRows(Item(d, HistoryChangesId));
         revertLast = Enabled(Item(d, HistoryRevertId));
         InjectPress(VK_UP);
       },
       [&](HWND d) {
         middleChanges = ListRows(Item(d, HistoryChangesId));
         revertMiddle = Enabled(Item(d, HistoryRevertId));
         InjectClick(d, Item(d, HistoryRevertId));
       },
       [](HWND box) { InjectClick(box, FindChildWithText(box, "Ne")); },
       [&](HWND d) {
         chosenBeforeConfirming = chosen;
         InjectClick(d, Item(d, HistoryRevertId));
       },
       [&](HWND box) {
         asked = FindChildWithText(box, "Vrátit převodník do stavu před touto změnou?"_cp1250) !=
                 nullptr;
         InjectClick(box, FindChildWithText(box, "Ano"));
       }});
  EXPECT_EQ(unit, view.Unit);
  EXPECT_EQ(entries, (std::vector<std::string>{"21.12.2026 14:03:07\tokno\t2",
                                               "21.12.2026 13:00:00\tapply\tnedokončeno"_cp1250,
                                               "20.12.2026 09:15:00\trevert\t1"}));
  EXPECT_EQ(firstChanges, (std::vector<std::string>{ChangeRow(TwoChanges[0]),
                                                    ChangeRow(TwoChanges[1])}));
  EXPECT_TRUE(revertFirst);
  EXPECT_TRUE(stillOpenAfterEnter);
  EXPECT_EQ(lastChanges, (std::vector<std::string>{"Filtr\t5\t3"}));
  EXPECT_FALSE(revertLast);
  EXPECT_TRUE(middleChanges.empty());
  EXPECT_TRUE(revertMiddle);
  EXPECT_EQ(chosenBeforeConfirming, -1) << "a cancelled confirmation chooses nothing";
  EXPECT_TRUE(asked);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, 1);
}

TEST_F(ConfigurationDialogsTest, AnEmptyHistorySaysSoAndOffersNothingToRevert) {
  // With no entries, the line that otherwise names the unit says that nothing is recorded, and the
  // "ZAVIX 2x" given here does not appear.
  const HistoryView view{"ZAVIX 2x", {}};
  int chosen = -1, result = 0;
  std::string unit;
  bool revert = true;
  WithModal([&] { result = TheApplication->RunDialog(new HistoryDialog(&Main(), view, &chosen)); },
            {[&](HWND d) {
              unit = Text(Item(d, HistoryUnitId));
              revert = Enabled(Item(d, HistoryRevertId));
              InjectClick(d, Item(d, IDCANCEL));
            }});
  EXPECT_EQ(unit, "Žádné změny nejsou zapsány."_cp1250);
  EXPECT_FALSE(revert);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(chosen, -1);
}

TEST_F(ConfigurationDialogsTest, AboutTellsNameVersionAndTheJournalsFolder) {
  for (const std::string folder : {"/home/technik/.local/state/zavix/journal", ""}) {
    const AboutFacts facts{folder};
    std::string caption, name, version, journal;
    int result = 0;
    WithModal([&] { result = TheApplication->RunDialog(new AboutDialog(&Main(), facts)); },
              {[&](HWND d) {
                caption = Text(d);
                name = Text(Item(d, AboutNameId));
                version = Text(Item(d, AboutVersionId));
                journal = Text(Item(d, AboutJournalId));
                InjectPress(VK_RETURN);
              }});
    EXPECT_EQ(caption, "O programu");
    EXPECT_EQ(name, "ZAVIX Config");
    EXPECT_EQ(version, std::string("Verze ") + ZavixVersion);
    EXPECT_EQ(journal, folder.empty() ? std::string("není známo (chybí HOME)"_cp1250) : folder);
    EXPECT_EQ(result, IDOK);
  }
}

// Every setting a document read from the converter holds has a Czech name of its own.
TEST_F(ConfigurationDialogsTest, EverySettingOfADocumentHasItsCzechName) {
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  const ConverterDocument document = ReadDocument(*Main().Link, "SIMT", Main().ConnectedFamily);
  const nlohmann::ordered_json settings = ToJson(document)["settings"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : settings.items()) {
    // These names are opened into their fields. A setting of another name counts as one key even
    // if it holds an object, so a new group has to be added here for its fields to be checked.
    const bool group = key == "relay1" || key == "relay2" || key == "linearization" ||
                       key == "measuring_range" || key == "display_range";
    if (!group) {
      keys.push_back(key);
      continue;
    }
    for (const auto& [field, inner] : value.items()) {
      if (field == "comment") continue;  // a note for the reader, not a setting
      if (field == "coefficients")
        for (std::size_t i = 0; i < inner.size(); ++i)
          keys.push_back(key + "." + field + "[" + std::to_string(i) + "]");
      else
        keys.push_back(key + "." + field);
    }
  }
  // Guards the loop below, which would pass without checking anything if the document came back
  // empty.
  EXPECT_GT(keys.size(), 20u) << "the document holds every setting";
  std::set<std::string> labels;
  for (const std::string& key : keys) {
    // SettingLabel hands an unknown key back unchanged, as the last expectation shows, so a label
    // equal to its key means the setting has no name.
    const std::string label = SettingLabel("settings." + key);
    EXPECT_NE(label, "settings." + key) << key << " has no name";
    EXPECT_TRUE(labels.insert(label).second) << key << " shares its name: " << label;
  }
  EXPECT_EQ(SettingLabel("linearization.coefficients[3]"), "Linearizace k[3]");
  EXPECT_EQ(SettingLabel("relay2.off_delay"), "Zpoždění rozepnutí relé 2"_cp1250);
  EXPECT_EQ(SettingLabel("settings.nonsense"), "settings.nonsense");
}

// Each menu's mnemonics differ, and so do the bar's; an accelerator named in an item's text is
// one the window has, for that item.
TEST(MainMenuTable, MnemonicsDoNotClashAndAcceleratorsMatchTheirItems) {
  // Gives the letter after the first '&' in lower case, so "&Soubor" would give 's', and '\0' when
  // there is none. The cast is needed because tolower is undefined for the negative values that
  // accented letters have in a signed char.
  auto mnemonic = [](const char* text) {
    const std::string t = text;
    const std::size_t at = t.find('&');
    return at == std::string::npos || at + 1 >= t.size()
               ? '\0'
               : static_cast<char>(std::tolower(static_cast<unsigned char>(t[at + 1])));
  };
  std::set<char> bar;
  int accelerated = 0;
  for (const MenuEntry& menu : MainMenuTable()) {
    EXPECT_TRUE(bar.insert(mnemonic(menu.Title)).second) << menu.Title;
    std::set<char> letters;
    for (const MenuItemEntry& item : menu.Items) {
      if (item.Id == 0) continue;
      const char letter = mnemonic(item.Text);
      EXPECT_NE(letter, '\0') << item.Text;
      EXPECT_TRUE(letters.insert(letter).second) << item.Text;
      const std::string text = item.Text;
      const std::size_t tab = text.find("\tCtrl+");
      if (tab == std::string::npos) continue;
      ++accelerated;
      bool found = false;
      // "\tCtrl+" is six characters, so the key stands at tab + 6: the 'O' of "\tCtrl+O". It
      // compares directly with the key code because the virtual key codes of letters and digits
      // are their capital ASCII codes.
      for (const AcceleratorEntry& a : MainAccelerators())
        found |= a.Id == item.Id && a.Key == static_cast<WORD>(text[tab + 6]);
      EXPECT_TRUE(found) << item.Text;
    }
  }
  // The loop has found an accelerator for each item that names one. Equal counts add that no
  // accelerator is left unmentioned by the menus.
  EXPECT_EQ(accelerated, static_cast<int>(MainAccelerators().size()));
  for (UINT id : {SaveConfigurationId, LoadConfigurationId, CompareConfigurationId, HistoryId})
    EXPECT_TRUE(CommandNeedsConnection(id)) << id;
  for (UINT id : {ExitId, AboutId, FindConverterId, ShowTrendId})
    EXPECT_FALSE(CommandNeedsConnection(id)) << id;
}

}  // namespace
}  // namespace consoletest
