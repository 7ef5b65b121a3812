// What the controls write: the boxes and the access check box with their exact frames, the
// memory read and reset, and the relay settings read, written and shown as echoed.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

using sim::ConverterState;
using Bytes = std::vector<uint8_t>;

// One choice in a combo box and the whole frame it must send. The test takes the request code from
// byte 1 of Expected, so a case needs at least two bytes there.
struct BoxCase {
  const char* Name;
  // GoogleTest finds this function by argument-dependent lookup and uses it to print the
  // parameter, so a failure shows the case name instead of a dump of the struct's bytes.
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.Name; }
  UINT Id;
  int Index;
  Bytes Expected;
};

class BoxWriteTest : public ConsoleTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxWriteTest, SendsTheChosenIndexOnceAndKeepsTheChoice) {
  const BoxCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  HWND box = GetDlgItem(MainHandle(), static_cast<int>(c.Id));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(box, c.Index));
  const std::vector<int> codes = Codes();
  ASSERT_FALSE(codes.empty());
  // Frames carry the request code in their second byte, so Frame(57, {7, 0}) gives 57 here and the
  // code need not be stated again in the case.
  const int code = c.Expected[1];
  EXPECT_EQ(codes.front(), code);
  // at(0) throws when no frame with this code was logged, which fails the test instead of reading
  // past the end of an empty vector.
  EXPECT_EQ(FramesOf(code).at(0), c.Expected);
  // An accepted display format is followed by further requests, because values are read again at
  // the new scale. For that box the test therefore asks just that the write comes first; the other
  // boxes must send one request and no more.
  if (c.Id != FormatBoxId) {
    EXPECT_EQ(codes.size(), 1u);
  }
  EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), c.Index);
}

// The filter goes out as two data bytes with the index in the first, the other boxes as one byte.
// The index is sent unchanged, so item 30 becomes {30, 0}. The lambda turns Name into part of the
// test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxWriteTest,
    ::testing::Values(BoxCase{"Filter", FilterBoxId, 7, Frame(57, {7, 0})},
                      BoxCase{"FilterThirty", FilterBoxId, 30, Frame(57, {30, 0})},
                      BoxCase{"MeasureMode", MeasureModeBoxId, 3, Frame(59, {3})},
                      BoxCase{"DisplayMode", DisplayModeBoxId, 0, Frame(60, {0})},
                      BoxCase{"Format", FormatBoxId, 2, Frame(58, {2})}),
    [](const auto& info) { return info.param.Name; });

// A notification code sent for one control, with the exact list of requests it must cause. An
// empty Expected means that the notification must be ignored.
struct NotifyCase {
  const char* Name;
  friend void PrintTo(const NotifyCase& c, std::ostream* os) { *os << c.Name; }
  UINT Id;
  WORD Code;
  std::vector<int> Expected;  // the requests the command sends
};

class NotifyCodeTest : public ConsoleTest, public ::testing::WithParamInterface<NotifyCase> {};

// The boxes act on a selection change alone; the buttons and check boxes on any code.
TEST_P(NotifyCodeTest, CommandActsOnlyOnTheCodesOfItsControl) {
  const NotifyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  HWND control = GetDlgItem(MainHandle(), static_cast<int>(c.Id));
  ASSERT_NE(control, nullptr);
  // The message goes straight to the main window, with the id in the low word of WPARAM and the
  // notification code in the high word. The control itself gets no input, so its selection or tick
  // stays as it was and the window's handling of the code is tested alone.
  SendMessageA(MainHandle(), WM_COMMAND, MAKEWPARAM(c.Id, c.Code),
               reinterpret_cast<LPARAM>(control));
  EXPECT_EQ(Codes(), c.Expected);
}

// The port list case spells out the whole connect sequence, so adding, dropping or moving a
// request made on connecting means changing this list. The button cases use 5, 6 and 7 because
// none of them equals BN_CLICKED, which is 0. Reading and resetting the memory give the same codes
// here; their frames are told apart in the memory button test below.
INSTANTIATE_TEST_SUITE_P(
    Codes, NotifyCodeTest,
    ::testing::Values(
        NotifyCase{"PortListFocusDoesNotConnect", PortSelectorId, CBN_SETFOCUS, {}},
        NotifyCase{
            "PortListChangeConnects", PortSelectorId, CBN_SELCHANGE, {33, 34, 35, 45, 51, 52, 59,
                                                                      60, 46, 57, 58, 61, 41, 40,
                                                                      36, 37, 38, 39, 53, 54}},
        NotifyCase{"FilterDropDownWritesNothing", FilterBoxId, CBN_DROPDOWN, {}},
        NotifyCase{"MeasureModeCloseUpWritesNothing", MeasureModeBoxId, CBN_CLOSEUP, {}},
        NotifyCase{"FormatEndOkWritesNothing", FormatBoxId, CBN_SELENDOK, {}},
        NotifyCase{"DisplayModeFocusWritesNothing", DisplayModeBoxId, CBN_KILLFOCUS, {}},
        NotifyCase{"ReadMemoryOnAnyCode", ReadMemoryButtonId, 5, {41, 40}},
        NotifyCase{"ResetMemoryOnAnyCode", ResetMemoryButtonId, 6, {41, 40}},
        NotifyCase{"ParametersOnAnyCode", ParametersCheckId, 5, {61}},
        NotifyCase{"RelayOneWriteOnAnyCode", Relay1WriteId, 6, {53}},
        NotifyCase{"RelayTwoWriteOnAnyCode", Relay2WriteId, 7, {54}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(ConsoleTest, RadioButtonsSetTheModeOnAnyCode) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // relay 1 hysteresis, relay 2 window
  const struct {
    UINT Id;
    int Relay;
    int Mode;
  } rows[] = {{Relay1WindowId, 1, 1},
              {Relay1HysteresisId, 1, 0},
              {Relay2HysteresisId, 2, 0},
              {Relay2WindowId, 2, 1}};
  // The order of the rows makes each message change a mode: relay 1 goes from 0 to 1 and back to
  // 0, relay 2 from 1 to 0 and back to 1. In another order a row could pass without its message
  // having had any effect.
  for (const auto& row : rows) {
    SendMessageA(MainHandle(), WM_COMMAND, MAKEWPARAM(row.Id, 5),
                 reinterpret_cast<LPARAM>(GetDlgItem(MainHandle(), static_cast<int>(row.Id))));
    EXPECT_EQ(row.Relay == 1 ? Main().Relay1Mode : Main().Relay2Mode, row.Mode) << row.Id;
  }
  // Choosing a mode changes state in the window alone; the mode travels later, as part of the
  // record that the relay's write button sends.
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ConsoleTest, ArrowKeysThroughTheFilterWriteEveryValuePassed) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // filter 5
  // Key presses go to the window with the focus, so the box must have it before the first key.
  SetFocus(Main().FilterBox->Handle);
  platform::PressKey(VK_DOWN);
  platform::PressKey(VK_DOWN);
  platform::PressKey(VK_UP);
  // Starting from 5, the keys select 6, 7 and 6 again. Comparing the whole vector checks order and
  // count too, so steps that were merged or skipped would fail, as would dropping the second 6 as
  // a repeat.
  EXPECT_EQ(FramesOf(57),
            (std::vector<Bytes>{Frame(57, {6, 0}), Frame(57, {7, 0}), Frame(57, {6, 0})}));
}

TEST_F(ConsoleTest, FailedBoxWriteKeepsTheUsersChoice) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  // The simulator answers request 59 with a refusal. The box still keeps the new choice, and the
  // single 59 in the log shows that the write is neither repeated nor followed by a read. The
  // display format box behaves differently: it returns to the converter's format.
  Sim().SetFault(59, sim::Fault{sim::FaultKind::Negative, {}});
  ASSERT_NO_FATAL_FAILURE(ChooseItem(Main().MeasureModeBox, 0));
  EXPECT_EQ(Main().MeasureModeBox->GetSelIndex(), 0);
  EXPECT_EQ(Codes(), (std::vector<int>{59}));
}

TEST_F(ConsoleTest, ParametersBoxWritesOneMinusItsState) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // access 0: the box is ticked
  // The tick and the value sent are opposites: lock 0 is shown as ticked. The first click clears
  // the tick and sends 1 - 0 = 1, the second sets it and sends 1 - 1 = 0, which leaves the
  // simulator where it began.
  ASSERT_EQ(Main().ParametersCheck->GetCheck(), 1);
  Click(Main().ParametersCheck->Handle);
  Click(Main().ParametersCheck->Handle);
  EXPECT_EQ(FramesOf(61), (std::vector<Bytes>{Frame(61, {1}), Frame(61, {0})}));
  EXPECT_EQ(Sim().StateCopy().ParamLock, 0);
}

TEST_F(ConsoleTest, MemoryButtonsReadAndResetWithTheirFrames) {
  ConverterState state = sim::DefaultState();
  state.MemoryTracks = false;
  state.MemoryMin = -5;
  state.MemoryMax = 1234;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // The memory is changed after connecting, so the fields still hold -0.5 and 123.4 until the
  // button is pressed. At one decimal the new counts -7 and 40 must then appear as -0.7 and 4.0,
  // which proves a fresh read.
  Sim().WithState([](ConverterState& s) {
    s.MemoryMin = -7;
    s.MemoryMax = 40;
  });
  Click(GetDlgItem(MainHandle(), ReadMemoryButtonId));
  EXPECT_EQ(Codes(), (std::vector<int>{41, 40}));
  EXPECT_EQ(Text(Main().MinimumField->Handle), "-0.7");
  EXPECT_EQ(Text(Main().MaximumField->Handle), "4.0");
  // The read above used the same two codes, so without clearing the log its frames would be
  // counted with those of the reset.
  ClearLog();
  Click(GetDlgItem(MainHandle(), ResetMemoryButtonId));
  EXPECT_EQ(FramesOf(41), (std::vector<Bytes>{Frame(41, {0, 0})}));
  // This frame is written out byte by byte so that the check does not depend on the Frame helper.
  // 0x28 is code 40, 0x02 matches the two data bytes that follow, and 0xD5 brings the sum of all
  // the bytes to 0x100, that is, to zero in the low byte.
  EXPECT_EQ(FramesOf(40), (std::vector<Bytes>{{0x01, 0x28, 0x02, 0x00, 0x00, 0xD5}}));
  EXPECT_EQ(Codes(), (std::vector<int>{41, 40}));
  // The fields show what the replies say the memory holds after the reset. The simulator logs
  // a reply once it has written it, so the console may have read it before it is in the log.
  auto replyWord = [&](int code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      const std::vector<sim::LogEntry> log = Sim().Log();
      // Testing i + 1 < size() keeps the pair inside the log and also copes with an empty one,
      // where size() - 1 would wrap round to a huge unsigned number.
      for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        // A reply is recognised as the sent entry directly after the received request with this
        // code. Its word is in bytes 2 and 3, low byte first: 0xF9 0xFF gives 0xFFF9, which the
        // cast to int16_t turns into -7.
        if (log[i].Dir == sim::LogEntry::Direction::Received && log[i].Code == code &&
            log[i + 1].Dir == sim::LogEntry::Direction::Sent && log[i + 1].Bytes.size() == 5)
          return static_cast<int16_t>(log[i + 1].Bytes[2] | (log[i + 1].Bytes[3] << 8));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    // ADD_FAILURE records the failure and lets the function go on to return a value; the ASSERT
    // macros cannot be used in a lambda that returns one.
    ADD_FAILURE() << "no reply to " << code;
    // The type is spelled out because the lambda's return type is deduced, and both return
    // statements must agree on int16_t.
    return int16_t{0};
  };
  auto oneDecimal = [](int16_t counts) {
    char text[16];
    // The sign is printed separately because integer division loses it for small values: -7 / 10
    // is 0, yet the text must be "-0.7". The absolute value is taken as an int, so -32768 also
    // works and gives "-3276.8".
    std::snprintf(text, sizeof text, "%s%d.%d", counts < 0 ? "-" : "", std::abs(counts) / 10,
                  std::abs(counts) % 10);
    return std::string(text);
  };
  EXPECT_EQ(Text(Main().MinimumField->Handle), oneDecimal(replyWord(41)));
  EXPECT_EQ(Text(Main().MaximumField->Handle), oneDecimal(replyWord(40)));
}

TEST_F(ConsoleTest, FailedMemoryReadKeepsTheField) {
  ConverterState state = sim::DefaultState();
  state.MemoryTracks = false;
  state.MemoryMin = 11;
  state.MemoryMax = 22;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  // Both values differ from those read on connecting, so each field tells whether its own read
  // succeeded. The unanswered 41 leaves the minimum at 1.1, while the maximum moves to 9.9, so one
  // failed read must not stop the next.
  Sim().WithState([](ConverterState& s) { s.MemoryMin = s.MemoryMax = 99; });
  Sim().SetFault(41, sim::Fault{sim::FaultKind::NoAnswer, {}});
  Click(GetDlgItem(MainHandle(), ReadMemoryButtonId));
  EXPECT_EQ(Text(Main().MinimumField->Handle), "1.1");
  EXPECT_EQ(Text(Main().MaximumField->Handle), "9.9");
}

bool Checked(HWND main, UINT id) {
  return SendMessageA(GetDlgItem(main, static_cast<int>(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The relay's edits: on value, on delay, off value, off delay.
std::array<NumericEdit*, 4> RelayEditsOf(MainWindow& w, int relay) {
  // The order returned here is the order of the Typed lists and of the Wrong index in the cases
  // below. It differs from the record on the wire, which holds both values before both delays.
  if (relay == 1)
    return {w.Relay1OnValueEdit, w.Relay1OnDelayEdit, w.Relay1OffValueEdit, w.Relay1OffDelayEdit};
  return {w.Relay2OnValueEdit, w.Relay2OnDelayEdit, w.Relay2OffValueEdit, w.Relay2OffDelayEdit};
}

std::vector<std::string> RelayTexts(MainWindow& w, int relay) {
  std::vector<std::string> texts;
  for (NumericEdit* edit : RelayEditsOf(w, relay)) texts.push_back(Text(edit->Handle));
  return texts;
}

TEST_F(ConsoleTest, RelaysAreShownAsRead) {
  ConverterState state = sim::DefaultState();
  // The fields are on value, off value, on delay, off delay and mode, so the second and third
  // change places in the texts below. Values are signed and scaled by the display format, 450
  // becoming 45.0, while delays are unsigned whole numbers that the format does not touch.
  state.Relay1 = {-5, 450, 0, 65535, 0};
  state.Relay2 = {1000, -32768, 2, 7, 1};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));  // format 1
  EXPECT_EQ(RelayTexts(Main(), 1), (std::vector<std::string>{"-0.5", "0", "45.0", "65535"}));
  EXPECT_EQ(RelayTexts(Main(), 2), (std::vector<std::string>{"100.0", "2", "-3276.8", "7"}));
  EXPECT_TRUE(Checked(MainHandle(), Relay1HysteresisId));
  EXPECT_FALSE(Checked(MainHandle(), Relay1WindowId));
  EXPECT_FALSE(Checked(MainHandle(), Relay2HysteresisId));
  EXPECT_TRUE(Checked(MainHandle(), Relay2WindowId));
  EXPECT_EQ(Main().Relay1Mode, 0);
  EXPECT_EQ(Main().Relay2Mode, 1);
}

// One set of typed entries and the record it must produce: on value, off value, on delay and off
// delay as 16-bit words, low byte first, then one byte for the mode.
struct RelayWriteCase {
  const char* Name;
  friend void PrintTo(const RelayWriteCase& c, std::ostream* os) { *os << c.Name; }
  int Relay;
  uint8_t Format;
  std::vector<std::string> Typed;  // on value, on delay, off value, off delay
  Bytes Record;                    // the 9 bytes sent
};

class RelayWriteTest : public ConsoleTest, public ::testing::WithParamInterface<RelayWriteCase> {};

TEST_P(RelayWriteTest, SendsTheRecordOfTheEdits) {
  const RelayWriteCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = c.Format;
  // The test does not touch the radio buttons, so the modes read here on connecting supply the
  // last byte of the record: 1 for relay 1 and 0 for relay 2.
  state.Relay1 = {0, 0, 0, 0, 1};
  state.Relay2 = {0, 0, 0, 0, 0};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  const std::array<NumericEdit*, 4> edits = RelayEditsOf(Main(), c.Relay);
  for (int i = 0; i < 4; ++i) TypeInto(edits[i]->Handle, c.Typed[i]);
  ClearLog();
  Click(GetDlgItem(MainHandle(), c.Relay == 1 ? Relay1WriteId : Relay2WriteId));
  const int code = c.Relay == 1 ? 53 : 54;
  EXPECT_EQ(Codes(), (std::vector<int>{code}));
  EXPECT_EQ(FramesOf(code).at(0), Frame(code, c.Record));
}

// At one decimal 12.5 is 125 counts, or 0x007D, sent as 7D 00; -0.5 is -5, or 0xFFFB, sent as FB
// FF; the delay 300 is 0x012C, sent as 2C 01. The last two cases reach the limits of the signed
// values, once in plain counts and once at two decimals, where 327.67 is 32767.
INSTANTIATE_TEST_SUITE_P(
    Records, RelayWriteTest,
    ::testing::Values(RelayWriteCase{"OneDecimal",
                                     1,
                                     1,
                                     {"12.5", "300", "-0.5", "7"},
                                     {0x7D, 0x00, 0xFB, 0xFF, 0x2C, 0x01, 0x07, 0x00, 0x01}},
                      RelayWriteCase{"DecimalCommaReadsAsAPoint",
                                     1,
                                     1,
                                     {"12,5", "300", "-0,5", "7"},
                                     {0x7D, 0x00, 0xFB, 0xFF, 0x2C, 0x01, 0x07, 0x00, 0x01}},
                      RelayWriteCase{"EndsOfTheWireRanges",
                                     2,
                                     0,
                                     {"32767", "65535", "-32768", "0"},
                                     {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF, 0, 0, 0}},
                      RelayWriteCase{"EndsInShownUnits",
                                     1,
                                     2,
                                     {"327.67", "1", "-327.68", "0"},
                                     {0xFF, 0x7F, 0x00, 0x80, 1, 0, 0, 0, 1}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(ConsoleTest, RelayWriteShowsTheRecordTheConverterEchoes) {
  ConverterState state = sim::DefaultState();
  // The simulator limits relay values to -100 and 300 counts. The typed 45.6 is 456 counts and
  // comes back as 300, shown as 30.0; -20.0 is -200 and comes back as -100, shown as -10.0. The
  // edits must therefore be filled from the reply and not from what was typed.
  state.ClampRelays = sim::RelayClamp{-100, 300};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));  // format 1
  TypeInto(Main().Relay1OnValueEdit->Handle, "45.6");
  TypeInto(Main().Relay1OffValueEdit->Handle, "-20.0");
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "30.0");
  EXPECT_EQ(Text(Main().Relay1OffValueEdit->Handle), "-10.0");
  EXPECT_EQ(Sim().StateCopy().Relay1.OnValue, 300);
}

TEST_F(ConsoleTest, FailedRelayWriteLeavesTheEntries) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  Sim().SetFault(53, sim::Fault{sim::FaultKind::Negative, {}});
  // The entry has two decimals although the format shows one, so rewriting the edit from counts
  // would change the text and be noticed.
  TypeInto(Main().Relay1OnValueEdit->Handle, "1.23");
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "1.23");
}

TEST_F(ConsoleTest, RelayModeTwoClearsBothButtonsAndIsWrittenBackAsTwo) {
  ConverterState state = sim::DefaultState();
  // The last field is the mode. Neither radio button stands for 2, so the mode to be written
  // cannot be worked out from the buttons; it has to be kept as read, or writing the relay would
  // silently change it.
  state.Relay1 = {10, 5, 1, 1, 2};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  EXPECT_FALSE(Checked(MainHandle(), Relay1HysteresisId));
  EXPECT_FALSE(Checked(MainHandle(), Relay1WindowId));
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  ASSERT_EQ(FramesOf(53).size(), 1u);
  // Index 8 is the mode, after the four two-byte words in bytes 0 to 7.
  EXPECT_EQ(DataOf(FramesOf(53)[0]).at(8), 2);
}

TEST_F(ConsoleTest, RadioButtonsChooseTheModeThatIsWritten) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());  // relay 1 hysteresis, relay 2 window
  Click(GetDlgItem(MainHandle(), Relay1WindowId));
  Click(GetDlgItem(MainHandle(), Relay2HysteresisId));
  EXPECT_TRUE(Codes().empty()) << "the radio buttons send nothing";
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  Click(GetDlgItem(MainHandle(), Relay2WriteId));
  // Both modes are the reverse of those read on connecting, so a record that ignored the clicks
  // would fail.
  EXPECT_EQ(DataOf(FramesOf(53).at(0)).at(8), 1);
  EXPECT_EQ(DataOf(FramesOf(54).at(0)).at(8), 0);
}

// ---- entries that cannot be sent ----

const std::string RelayOne = " relé 1"_cp1250;
const std::string RelayTwo = " relé 2"_cp1250;
// A refusal message is put together from the name of the value, the relay and the reason, as in
// OnValue + RelayOne + NotANumber. The relay texts begin with a space for that reason.
const std::string OnValue = "Hodnota sepnutí"_cp1250;
const std::string OnDelay = "Zpoždění sepnutí"_cp1250;
const std::string OffValue = "Hodnota rozepnutí"_cp1250;
const std::string OffDelay = "Zpoždění rozepnutí"_cp1250;

// Entries that must be refused. Wrong is an index into Typed, and so also into the edits of the
// relay; it has to point to the value that Message names.
struct RefusedRelayCase {
  const char* Name;
  friend void PrintTo(const RefusedRelayCase& c, std::ostream* os) { *os << c.Name; }
  int Relay;
  uint8_t Format;
  std::vector<std::string> Typed;  // on value, on delay, off value, off delay
  int Wrong;                       // the edit the message names
  std::string Message;
};

class RefusedRelayTest : public ConsoleTest,
                         public ::testing::WithParamInterface<RefusedRelayCase> {};

// Nothing is written that the user did not enter, and nothing wraps: the message names the
// value, the focus goes to its edit with the text selected, and the entries stay as typed.
TEST_P(RefusedRelayTest, TellsWhichValueAndWritesNothing) {
  const RefusedRelayCase& c = GetParam();
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = c.Format;
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  const ConverterState before = Sim().StateCopy();
  const std::array<NumericEdit*, 4> edits = RelayEditsOf(Main(), c.Relay);
  for (int i = 0; i < 4; ++i) TypeInto(edits[i]->Handle, c.Typed[i]);
  ClearLog();
  std::string caption;
  bool named = false;
  HWND owner = nullptr;
  bool okButton = false;
  // The click does not return while the message box is open, and the box is gone afterwards. The
  // handler therefore copies what it sees into local variables and then presses Return to close
  // the box; the checks follow once the click has returned.
  WithModal([&] { Click(GetDlgItem(MainHandle(), c.Relay == 1 ? Relay1WriteId : Relay2WriteId)); },
            {[&](HWND box) {
              caption = Text(box);
              named = FindChildWithText(box, c.Message) != nullptr;
              owner = GetWindow(box, GW_OWNER);
              okButton = FindChildWithText(box, "OK") != nullptr;
              InjectPress(VK_RETURN);
            }});
  EXPECT_TRUE(named) << "no message " << c.Message;
  EXPECT_EQ(caption, "ZAVIX Config");
  EXPECT_EQ(owner, MainHandle());
  EXPECT_TRUE(okButton);
  EXPECT_TRUE(Codes().empty()) << "nothing of the write goes out";
  HWND wrong = edits[c.Wrong]->Handle;
  EXPECT_EQ(GetFocus(), wrong);
  // Starting both ends at 99 makes an unanswered EM_GETSEL visible, since neither the expected
  // start of 0 nor the length of any typed text comes near it.
  DWORD start = 99;
  DWORD end = 99;
  SendMessageA(wrong, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  // For an empty entry the length is 0, so the start and the end of the selection are both 0.
  EXPECT_EQ(end, c.Typed[static_cast<size_t>(c.Wrong)].size()) << "the whole text selected";
  EXPECT_EQ(RelayTexts(Main(), c.Relay), c.Typed);
  EXPECT_EQ(Sim().StateCopy().Relay1.OnValue, before.Relay1.OnValue);
  EXPECT_EQ(Sim().StateCopy().Relay2.OnValue, before.Relay2.OnValue);
}

// The limits in a message follow the display format: -3276.9 at one decimal is -32769 counts, one
// below the lowest, and the range is given as -3276.8 to 3276.7. 40000 would fit an unsigned word
// but not a signed value, and 65536 would wrap to 0 as a delay. In the last case two entries are
// wrong and the earlier one in edit order, index 2, is named.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedRelayTest,
    ::testing::Values(
        RefusedRelayCase{
            "NotANumber", 1, 1, {"abc", "1", "2", "3"}, 0, OnValue + RelayOne + NotANumber},
        RefusedRelayCase{"EmptyValue", 2, 2, {"1", "2", "", "3"}, 2, OffValue + RelayTwo + Missing},
        RefusedRelayCase{"EmptyDelay", 1, 0, {"1", "", "2", "3"}, 1, OnDelay + RelayOne + Missing},
        RefusedRelayCase{"DelayBeyondSixteenBits",
                         2,
                         0,
                         {"1", "2", "3", "65536"},
                         3,
                         OffDelay + RelayTwo + OutsideOf("0", "65535")},
        RefusedRelayCase{"CountsBeyondSixteenBits",
                         1,
                         0,
                         {"40000", "1", "2", "3"},
                         0,
                         OnValue + RelayOne + OutsideOf("-32768", "32767")},
        RefusedRelayCase{"CountsBeyondAtOneDecimal",
                         1,
                         1,
                         {"1", "1", "-3276.9", "3"},
                         2,
                         OffValue + RelayOne + OutsideOf("-3276.8", "3276.7")},
        RefusedRelayCase{"FirstWrongEntryIsNamed",
                         2,
                         2,
                         {"1", "1", "x", "99999"},
                         2,
                         OffValue + RelayTwo + NotANumber}),
    [](const auto& info) { return info.param.Name; });

// A display format the converter refused is not applied: nothing is rescaled or read again, and
// relay values keep being written at the converter's own scale.
TEST_F(ConsoleTest, RefusedDisplayFormatIsNotApplied) {
  ConverterState state = sim::DefaultState();
  state.DisplayFormat = 1;
  state.LinDegree = 5;
  state.Relay1 = {123, 0, 0, 0, 0};
  ASSERT_NO_FATAL_FAILURE(StartConnected(state));
  const std::vector<std::string> relayBefore = RelayTexts(Main(), 1);
  const std::string valueBefore = Text(Main().Value1Field->Handle);
  // The held number is compared exactly, without a tolerance, because a refused format must leave
  // it untouched; scaling it there and back could already alter it.
  const float heldBefore = Main().HeldValue1;
  ClearLog();
  Sim().SetFault(58, sim::Fault{sim::FaultKind::Negative, {}});
  SetFocus(Main().FormatBox->Handle);
  platform::PressKey(VK_DOWN);  // from "00.0" to "0.00"
  EXPECT_EQ(Codes(), (std::vector<int>{58})) << "nothing read after the refused write";
  EXPECT_EQ(Main().CurrentFormat, 1);
  EXPECT_EQ(Main().FormatBox->GetSelIndex(), 1) << "the box shows the converter's format";
  EXPECT_EQ(Main().HeldValue1, heldBefore);
  EXPECT_EQ(Text(Main().Value1Field->Handle), valueBefore);
  EXPECT_EQ(RelayTexts(Main(), 1), relayBefore);
  EXPECT_EQ(Sim().StateCopy().DisplayFormat, 1);

  Sim().ClearFaults();
  ClearLog();
  // This shows which scale the next write uses. At the format still in force 50.0 is 500 counts,
  // or 0x01F4, sent as F4 01; at the refused two decimals it would be 5000, or 0x1388, sent as 88
  // 13.
  TypeInto(Main().Relay1OnValueEdit->Handle, "50.0");
  Click(GetDlgItem(MainHandle(), Relay1WriteId));
  ASSERT_EQ(FramesOf(53).size(), 1u);
  EXPECT_EQ(DataOf(FramesOf(53)[0])[0], 0xF4) << "500 counts at one decimal";
  EXPECT_EQ(DataOf(FramesOf(53)[0])[1], 0x01);
}

}  // namespace
}  // namespace consoletest
