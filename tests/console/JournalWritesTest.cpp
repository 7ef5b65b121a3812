// The window's own writes in the converter's journal, through the real console on the simulator
// with the real `zavix` beside it: a field's change is an entry `zavix journal` lists and
// verifies and `zavix revert` undoes, each entry starting from what the one before left; a relay
// write is kept with what the converter stored; a refused write keeps nothing, a write the
// converter took without answering is kept as it reads back; a journal that cannot be kept is
// said on the bar while the write stays done.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/Document.h"
#include "configuration/History.h"
#include "console/MainWindow.h"
#include "tests/console/ConsoleFixture.h"
#include "text/Cp1250Literal.h"

namespace consoletest {
namespace {

struct ZavixRun {
  int Status = -1;
  std::string Out;  // standard output and messages together
};

// The journal is in the test's folder (XDG_STATE_HOME, set by the fixture).
class JournalWritesTest : public ConsoleTest {
 protected:
  std::vector<HistoryEntry> History() {
    return UnitHistory(Main().ConnectedFamily, Main().ConnectedSerial);
  }
  ZavixRun Zavix(const std::string& args) {
    const std::string out = RuntimeDirectory + "/zavix.out";
    const int status = std::system((std::string(ZAVIX_PATH) + " " + args + " >" + out + " 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }
};

TEST_F(JournalWritesTest, AFilterChangeIsAnEntryZavixListsVerifiesAndReverts) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // filter 5
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FilterBox, 6));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FilterBox, 7));
  ASSERT_EQ(Sim().StateCopy().Filter, 7);
  // Each change starts from what the one before left.
  const std::vector<HistoryEntry> history = History();
  ASSERT_EQ(history.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(history[i].Entry.Note.Command, "window");
    ASSERT_EQ(history[i].Changes.size(), 1u) << history[i].Error;
    EXPECT_EQ(history[i].Changes[0].Key, DocumentPath(CommandCode::Filter));
  }
  EXPECT_EQ(history[1].Changes[0].Before, "5");
  EXPECT_EQ(history[0].Changes[0].Before, "6");
  EXPECT_EQ(history[0].Changes[0].After, "7");
  const std::string serial = std::to_string(Main().ConnectedSerial);
  CloseMainWindow();  // the port is free for zavix

  ZavixRun r = Zavix("journal " + serial);
  EXPECT_NE(r.Out.find("window on SIMT"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("settings.filter: 6 -> 7"), std::string::npos) << r.Out;
  r = Zavix("journal --verify");
  EXPECT_EQ(r.Status, 0) << r.Out;
  r = Zavix("revert SIMT");
  ASSERT_EQ(r.Status, 0) << r.Out;
  EXPECT_EQ(Sim().StateCopy().Filter, 6);
}

// The boxes and the lock: each write is kept under its own setting, with the converter's value
// before it.
TEST_F(JournalWritesTest, EachFieldsWriteIsKeptUnderItsSetting) {
  struct Case {
    CommandCode Code;
    std::function<void()> Act;
  };
  const std::vector<Case> cases = {
      {CommandCode::MeasureMode, [this] { ChooseItem(Main().MeasureModeBox, 0); }},
      {CommandCode::DisplayFormat, [this] { ChooseItem(Main().FormatBox, 2); }},
      {CommandCode::DisplayMode, [this] { ChooseItem(Main().DisplayModeBox, 2); }},
      {CommandCode::ParamLock, [this] { Click(Main().ParametersCheck->Handle); }},
  };
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  for (const Case& c : cases) {
    const std::size_t before = History().size();
    c.Act();
    const std::vector<HistoryEntry> history = History();
    ASSERT_EQ(history.size(), before + 1) << DocumentPath(c.Code);
    ASSERT_EQ(history[0].Changes.size(), 1u) << DocumentPath(c.Code) << history[0].Error;
    EXPECT_EQ(history[0].Changes[0].Key, DocumentPath(c.Code));
    EXPECT_NE(history[0].Changes[0].Before, history[0].Changes[0].After);
  }
}

TEST_F(JournalWritesTest, ARelayWriteIsKeptAsTheConverterStoredIt) {
  sim::ConverterState state = sim::DefaultState();
  state.ClampRelays = sim::RelayClamp{-100, 300};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));  // format 1
  TypeInto(Main().Relay1OnValueEdit->Handle, "45.6");
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  ASSERT_EQ(Sim().StateCopy().Relay1.OnValue, 300);
  const std::vector<HistoryEntry> history = History();
  ASSERT_EQ(history.size(), 1u);
  ASSERT_EQ(history[0].Changes.size(), 1u) << history[0].Error;
  EXPECT_EQ(history[0].Changes[0].Key, DocumentPath(CommandCode::Relay1));
  // What the converter stored (clamped), not what was typed.
  EXPECT_NE(history[0].Changes[0].After.find("30.0"), std::string::npos)
      << history[0].Changes[0].After;
}

// The range dialog's OK: the ends it read when it opened are the as-found, so a revert puts
// them back.
TEST_F(JournalWritesTest, ARangeDialogsOkIsKeptAndReverted) {
  sim::ConverterState state = sim::DefaultState();
  state.LinDegree = 0;  // "Bez linearizace": the plain range dialog
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().SensorTypeBox, 0));
  const std::vector<std::string> typed = {"10", "20", "0.0", "100.0"};
  WithModal([&] { Click(GetDlgItem(MainHandle(), RangeButtonId)); },
            {[&](HWND d) {
               for (int i = 0; i < 4; ++i) InjectTyping(Item(d, 101 + i), typed[i]);
             },
             [](HWND d) { InjectClick(d, Item(d, IDOK)); }});
  ASSERT_EQ(Sim().StateCopy().MeasureLow, 10.0f);
  const std::vector<HistoryEntry> history = History();
  ASSERT_EQ(history.size(), 1u);
  std::vector<std::string> keys;
  for (const SettingChange& c : history[0].Changes) keys.push_back(c.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{DocumentPath(CommandCode::MeasureLow),
                                            DocumentPath(CommandCode::MeasureHigh),
                                            DocumentPath(CommandCode::DisplayLow),
                                            DocumentPath(CommandCode::DisplayHigh)}))
      << history[0].Error;
  CloseMainWindow();
  const ZavixRun r = Zavix("revert SIMT");
  ASSERT_EQ(r.Status, 0) << r.Out;
  const sim::ConverterState back = Sim().StateCopy();
  EXPECT_EQ(back.MeasureLow, state.MeasureLow);
  EXPECT_EQ(back.MeasureHigh, state.MeasureHigh);
  EXPECT_EQ(back.DisplayLow, state.DisplayLow);
  EXPECT_EQ(back.DisplayHigh, state.DisplayHigh);
}

// A refused or unheard write changed nothing and keeps nothing; one the converter took without
// a reply is kept as the converter reads it back, from what it held before the failed ones.
TEST_F(JournalWritesTest, AFailedWriteKeepsWhatTheConverterHolds) {
  struct Case {
    const char* Name;
    sim::FaultKind Kind;
    std::optional<int> Arg;
    int Filter;
    bool Taken;
  };
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // filter 5
  for (const Case& c : {Case{"refused", sim::FaultKind::Negative, {}, 7, false},
                        Case{"unheard", sim::FaultKind::NoAnswer, {}, 8, false},
                        Case{"taken unanswered", sim::FaultKind::TakenLate, 0, 9, true}}) {
    Sim().SetFault(static_cast<int>(CommandCode::Filter), sim::Fault{c.Kind, c.Arg}, 1);
    ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FilterBox, c.Filter));
    const std::vector<HistoryEntry> history = History();
    EXPECT_EQ(Sim().StateCopy().Filter, c.Taken ? c.Filter : 5) << c.Name;
    ASSERT_EQ(history.size(), c.Taken ? 1u : 0u) << c.Name;
    if (!c.Taken) continue;
    ASSERT_EQ(history[0].Changes.size(), 1u) << history[0].Error;
    EXPECT_EQ(history[0].Changes[0].Before, "5");
    EXPECT_EQ(history[0].Changes[0].After, std::to_string(c.Filter));
  }
}

TEST_F(JournalWritesTest, AJournalThatCannotBeKeptIsSaidAndTheWriteStays) {
  // The journal's folder would have to be made below a plain file.
  const std::string blocker = RuntimeDirectory + "/blocker";
  std::ofstream(blocker) << "x";
  setenv("XDG_STATE_HOME", blocker.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().FilterBox, 7));
  EXPECT_EQ(Sim().StateCopy().Filter, 7);
  EXPECT_NE(Main().Status->Text().find("historie"), std::string::npos) << Main().Status->Text();
}

}  // namespace
}  // namespace consoletest
