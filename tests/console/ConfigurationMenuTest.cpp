// The menu bar's whole-configuration commands through the real console on the simulator: the
// save writes the document the converter reads as; a file from another converter is asked
// about, its differences listed, and "Zapsat" puts its settings on the converter with both
// documents in the journal; without a converter the items are refused with a word.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "configuration/ApplyPath.h"
#include "configuration/Document.h"
#include "configuration/Journal.h"
#include "console/MainWindow.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/FileDialog.h"
#include "resources/ConsoleResources.h"
#include "tests/console/ConsoleFixture.h"
#include "text/Cp1250Literal.h"

namespace consoletest {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConfigurationMenuTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    setenv("XDG_STATE_HOME", (RuntimeDirectory + "/state").c_str(), 1);
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    unsetenv("XDG_STATE_HOME");
  }
  void Send(UINT id) { SendMessageA(MainHandle(), WM_COMMAND, id, 0); }
  // A step that types a path into the open or save dialog's name field and presses Enter.
  static std::function<void(HWND)> ChoosePath(const std::string& path) {
    return [path](HWND d) {
      InjectTyping(Item(d, platform::filedialog::Name), path);
      InjectPress(VK_RETURN);
    };
  }
  // The document without its time stamp and live values, which differ between any two reads.
  static nlohmann::json Untimed(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object()) {
      j.erase("time");
      j.erase("live");
    }
    return j;
  }
};

TEST_F(ConfigurationMenuTest, SaveWritesTheDocumentTheConverterReadsAs) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  const std::string path = RuntimeDirectory + "/ulozeno.json";
  WithModal([&] { Send(SaveConfigurationId); }, {ChoosePath(path)});
  const nlohmann::json saved = Untimed(FileText(path));
  const ConverterDocument read = ReadWhole(*Main().Link, "SIMT", Main().ConnectedFamily);
  ASSERT_TRUE(saved.is_object()) << FileText(path);
  EXPECT_EQ(saved, Untimed(DocumentText(read)));
  EXPECT_NE(Text(Main().Status->Handle).find(path), std::string::npos);
}

TEST_F(ConfigurationMenuTest, AFileFromAnotherConverterIsAskedListedAndWrittenWithTheJournal) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  // The file: this converter's document with another serial number and another filter.
  const ConverterDocument here = ReadWhole(*Main().Link, "SIMT", Main().ConnectedFamily);
  nlohmann::ordered_json other = nlohmann::ordered_json::parse(DocumentText(here));
  const int serial = other["identity"]["serial_number"].get<int>();
  const int filter = other["settings"]["filter"].get<int>();
  other["identity"]["serial_number"] = serial + 1;
  other["settings"]["filter"] = filter == 9 ? 8 : 9;
  const std::string path = RuntimeDirectory + "/jiny.json";
  std::ofstream(path) << other.dump(2) << "\n";
  ClearLog();
  bool asked = false;
  std::vector<std::string> rows;
  WithModal([&] { Send(LoadConfigurationId); },
            {ChoosePath(path),
             [&](HWND box) {
               asked = FindChildWithText(box, "Soubor je z jiného převodníku. Přesto jej použít?"_cp1250) !=
                       nullptr;
               InjectClick(box, FindChildWithText(box, "Ano"));
             },
             [&](HWND d) {
               rows = ListRows(Item(d, DifferencesListId));
               InjectClick(d, Item(d, IDOK));
             }});
  EXPECT_TRUE(asked);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rfind("Filtr\t", 0), 0u) << rows[0];
  const int held = Sim().WithState([](sim::ConverterState& s) { return static_cast<int>(s.Filter); });
  EXPECT_EQ(held, filter == 9 ? 8 : 9);
  const std::vector<JournalEntry> journal = ListJournal(std::to_string(serial));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].Note.Command, "window");
  EXPECT_EQ(journal[0].State, EntryState::Complete);
  EXPECT_EQ(Untimed(FileText(journal[0].FoundPath)), Untimed(DocumentText(here)));
  const nlohmann::json left = Untimed(FileText(journal[0].LeftPath));
  EXPECT_EQ(left["settings"]["filter"], filter == 9 ? 8 : 9);
}

// A change written from a file, then reverted from the history: the converter holds its old
// filter again and the journal keeps the revert as an entry of its own. Ctrl+O opens the load.
TEST_F(ConfigurationMenuTest, TheHistoryRevertsAChangeAfterItsConfirmation) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  const ConverterDocument here = ReadWhole(*Main().Link, "SIMT", Main().ConnectedFamily);
  nlohmann::ordered_json changed = nlohmann::ordered_json::parse(DocumentText(here));
  const int filter = changed["settings"]["filter"].get<int>();
  changed["settings"]["filter"] = filter + 1;
  const std::string path = RuntimeDirectory + "/filtr.json";
  std::ofstream(path) << changed.dump(2) << "\n";
  // The program's loop: the accelerators first (the test's pump has none of its own).
  WithModal(
      [this] {
        platform::InjectKey(VK_CONTROL, true);
        platform::InjectKey('O', true);
        platform::InjectKey('O', false);
        platform::InjectKey(VK_CONTROL, false);
        platform::PumpPending([this](MSG& m) { return Application.FilterMessage(m); });
      },
            {ChoosePath(path), [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  auto held = [this] {
    return Sim().WithState([](sim::ConverterState& s) { return static_cast<int>(s.Filter); });
  };
  ASSERT_EQ(held(), filter + 1);
  std::vector<std::string> changes;
  WithModal([&] { Send(HistoryId); },
            {[&](HWND d) {
               changes = ListRows(Item(d, HistoryChangesId));
               InjectClick(d, Item(d, HistoryRevertId));
             },
             [](HWND box) { InjectClick(box, FindChildWithText(box, "Ano")); }});
  EXPECT_EQ(changes, (std::vector<std::string>{"Filtr\t" + std::to_string(filter) + "\t" +
                                               std::to_string(filter + 1)}));
  EXPECT_EQ(held(), filter);
  const std::vector<JournalEntry> journal = ListJournal(std::nullopt);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].Note.Command, "revert");
  EXPECT_EQ(journal[1].Note.Reverts, journal[0].Stamp);
}

TEST_F(ConfigurationMenuTest, WithoutAConverterTheItemsAreRefusedWithAWord) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (UINT id : {SaveConfigurationId, LoadConfigurationId, CompareConfigurationId, HistoryId}) {
    SetWindowTextA(Main().Status->Handle, "");
    Send(id);  // no dialog opens: a modal loop would hang here
    EXPECT_NE(Text(Main().Status->Handle).find("Nejprve vyberte port převodníku."_cp1250),
              std::string::npos)
        << id;
  }
}

}  // namespace
}  // namespace consoletest
