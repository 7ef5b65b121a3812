// The control kinds: their styles and classes, the list message table, the typed operations
// (check state, texts, lists, GetSelString, the combo box's SetText), the text limit, the edit
// commands, the transfer records and drawing by the control classes.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/EditBox.h"
#include "framework/GroupBox.h"
#include "framework/ListBox.h"
#include "framework/RadioButton.h"
#include "framework/StaticText.h"
#include "platform/gdi/Surface.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Drives the controls through real window handles: a test builds controls under one main window,
// creates them, works on them with their own methods or raw window messages, and checks the
// outcome at the object, the handle or the drawn surface. Style bits that a test changes are set
// between construction and `Create`, because the window takes its style at creation. Tests that
// care which messages were sent use `Recording`, which notes them on their way through `Dispatch`.
// The transfer tests pack records by hand into byte buffers, so their offsets have to follow the
// order in which the controls were constructed.
class ControlsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Main = MakeMainWindow();
    Main->AllowClose = false;  // only TearDown ends it
  }
  void TearDown() override {
    // Has to come before the base tear-down, which ends the main window; with `AllowClose` still
    // false the window would refuse to close.
    Main->AllowClose = true;
    FrameworkTest::TearDown();
  }
  // Lets construction and creation share one expression by returning the pointer it was given.
  // ASSERT_TRUE cannot stand in a function that returns a value, so a failed `Create` is only
  // recorded and the test goes on with a control that may have no window.
  template <class Kind>
  Kind* Made(Kind* control) {
    EXPECT_TRUE(control->Create());
    return control;
  }
  // Asks the window rather than the control object, so a check does not lean on the control's own
  // `GetText`. The buffer takes 63 characters and the zero; a longer text comes back cut.
  std::string TextOf(HWND handle) {
    char text[64] = {};
    GetWindowTextA(handle, text, sizeof text);
    return text;
  }
  ProbeWindow* Main = nullptr;
};

// Records the messages that reach a control through its object.
template <class Kind>
class Recording : public Kind {
 public:
  using Kind::Kind;
  // Message and WParam in order of arrival, with LParam left out. It grows from construction on,
  // so a test that wants only later messages clears it first.
  std::vector<std::pair<UINT, WPARAM>> Seen;
  // Notes the message before the base class handles it, so messages that the handling itself sends
  // to the control are listed after the one that caused them.
  void Dispatch(WindowMessage& msg) override {
    Seen.emplace_back(msg.Message, msg.WParam);
    Kind::Dispatch(msg);
  }
  bool Saw(UINT message) const {
    for (const auto& [m, w] : Seen) {
      if (m == message) return true;
    }
    return false;
  }
};

// ---- styles and classes ---------------------------------------------------------------------

struct StyleRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const StyleRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  // A factory instead of a finished control: the rows are built when the tests are registered,
  // long before `SetUp` has made the parent window.
  std::function<Window*(WindowObject*)> make;
  // Expected twice, in `Attributes.Style` after construction and in GWL_STYLE after `Create`, so
  // creation may neither add nor drop a bit.
  DWORD style;
  DWORD exStyle;
  // Compared with case, so the row has to repeat the framework's spelling ("Listbox"), although
  // the system ignores case in class names.
  const char* className;
};

// Adds the row through WithParamInterface, since the fixture already derives from the test base
// class and TestWithParam would bring in a second one.
class ControlStyleTest : public ControlsTest, public ::testing::WithParamInterface<StyleRow> {};

TEST_P(ControlStyleTest, InitLeavesTheStyleAndCreateMakesTheWindow) {
  const StyleRow& row = GetParam();
  Window* control = row.make(Main);
  EXPECT_EQ(control->Attributes.Style, row.style) << row.name;
  EXPECT_EQ(control->Attributes.ExStyle, row.exStyle) << row.name;
  EXPECT_STREQ(control->GetClassName(), row.className) << row.name;
  EXPECT_FALSE(control->HasFlag(TransferEnabled)) << "created controls do not transfer";
  ASSERT_TRUE(control->Create()) << row.name;
  // GetWindowLongA returns a signed value; the cast makes the comparison with the unsigned row
  // value one between equal types.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control->Handle, GWL_STYLE)), row.style) << row.name;
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control->Handle, GWL_EXSTYLE)), row.exStyle)
      << row.name;
  // Each row's factory passes 7 as the control id.
  EXPECT_EQ(GetWindowLongA(control->Handle, GWL_ID), 7) << row.name;
  EXPECT_EQ(ObjectFromHandle(control->Handle), control) << row.name;
  // `PreviousProc` keeps the procedure of the window class, so a handle that still pointed to it
  // would bypass the object and its `Dispatch`.
  EXPECT_NE(GetWindowLongA(control->Handle, GWL_WNDPROC),
            reinterpret_cast<LONG_PTR>(control->PreviousProc))
      << "subclassed";
}

// The two edit rows differ in height and in the last constructor argument, the two combo rows in
// the last argument alone; class name and extended style stay the same within each pair. The row
// name becomes part of the test name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlStyleTest,
    ::testing::Values(
        StyleRow{"GroupBox", [](WindowObject* p) { return new GroupBox(p, "g", 1, 1, 90, 60, 7); },
                 0x50020007, 0, "Button"},
        StyleRow{"Button", [](WindowObject* p) { return new Button(p, "b", 1, 1, 60, 20, 7); },
                 0x50030000, 0, "Button"},
        StyleRow{"CheckBox", [](WindowObject* p) { return new CheckBox(p, "c", 1, 1, 60, 20, 7); },
                 0x50030003, 0, "Button"},
        StyleRow{"RadioButton",
                 [](WindowObject* p) { return new RadioButton(p, "r", 1, 1, 60, 20, 7); },
                 0x50010009, 0, "Button"},
        StyleRow{"StaticText",
                 [](WindowObject* p) { return new StaticText(p, "s", 1, 1, 60, 20, 7, 0); },
                 0x50020000, 0, "Static"},
        StyleRow{"EditBox",
                 [](WindowObject* p) { return new EditBox(p, "e", 1, 1, 60, 20, 7, 0, false); },
                 0x50030080, 0x200, "Edit"},
        StyleRow{"EditBoxMultiline",
                 [](WindowObject* p) { return new EditBox(p, "e", 1, 1, 60, 60, 7, 0, true); },
                 0x50331004, 0x200, "Edit"},
        StyleRow{"ListBox", [](WindowObject* p) { return new ListBox(p, 1, 1, 60, 60, 7); },
                 0x50230003, 0x200, "Listbox"},
        StyleRow{"ComboBox",
                 [](WindowObject* p) { return new ComboBox(p, 1, 1, 60, 80, 7, 0, false); },
                 0x50230103, 0x200, "Combobox"},
        StyleRow{"ComboBoxEditable",
                 [](WindowObject* p) { return new ComboBox(p, 1, 1, 60, 80, 7, 0, true); },
                 0x50230142, 0x200, "Combobox"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ListsHaveNoTitleAndAttachedControlsTransfer) {
  // None of the controls in this test is created; what the constructors leave behind is all that
  // is looked at.
  EXPECT_EQ((new ListBox(Main, 1, 1, 60, 60, 1))->Attributes.Title, nullptr);
  EXPECT_EQ((new ComboBox(Main, 1, 1, 60, 60, 2, 9, true))->Attributes.Title, nullptr);
  // The 9 passed before the editable flag is kept unchanged; one is taken off for the zero only
  // when the limit is sent to the window.
  EXPECT_EQ((new ComboBox(Main, 1, 1, 60, 60, 3, 9, true))->TextLimit, 9u);
  struct Row {
    const char* name;
    WindowObject* control;
    bool transfers;
  };
  // These constructors take an id but no position, for controls that a dialog template creates.
  // They set `FromResource`, and all but the button and the check box switch transfer on by
  // themselves.
  const Row rows[] = {
      {"Button", new Button(Main, 40), false},
      {"CheckBox", new CheckBox(Main, 41), false},
      {"StaticText", new StaticText(Main, 42, 8), true},
      {"EditBox", new EditBox(Main, 43, 8), true},
      {"ListBox", new ListBox(Main, 44), true},
      {"ComboBox", new ComboBox(Main, 45, 8), true},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(row.control->HasFlag(FromResource)) << row.name;
    EXPECT_EQ(row.control->HasFlag(TransferEnabled), row.transfers) << row.name;
  }
}

// ---- the list message table -----------------------------------------------------------------

TEST_F(ControlsTest, MessageForLooksUpTheListTable) {
  // The lookup needs no window, so neither control is created.
  auto* list = new ListBox(Main, 1, 1, 60, 60, 1);
  auto* combo = new ComboBox(Main, 1, 1, 60, 60, 2, 0, false);
  // Position is the contract here: entry n belongs to list operation n. Operation 8,
  // `ListGetSelection`, is 0x0188 for the list box and 0x0147 in the same place of the combo
  // array. An operation added to the enumeration needs an entry in both arrays, or the loop reads
  // past their ends.
  const UINT listMessages[] = {0x0180, 0x0181, 0x0182, 0x0184, 0x018B, 0x0189,
                               0x018A, 0x018C, 0x0188, 0x0186, 0x0199, 0x019A};
  const UINT comboMessages[] = {0x0143, 0x014A, 0x0144, 0x014B, 0x0146, 0x0148,
                                0x0149, 0x014D, 0x0147, 0x014E, 0x0150, 0x0151};
  for (int op = 0; op < ListOperationCount; ++op) {
    EXPECT_EQ(list->MessageFor(op), listMessages[op]) << "list operation " << op;
    EXPECT_EQ(combo->MessageFor(op), comboMessages[op]) << "combo operation " << op;
  }
  EXPECT_EQ(list->MessageFor(ListGetSelection), 0x0188u);
  EXPECT_EQ(combo->MessageFor(ListGetSelection), 0x0147u);
  // 12 is the first number past the last entry and -1 the one before the first; both give 0
  // instead of a neighbouring message.
  EXPECT_EQ(list->MessageFor(12), 0u) << "outside the table";
  EXPECT_EQ(combo->MessageFor(-1), 0u);
}

// ---- typed operations ---------------------------------------------------------------------

TEST_F(ControlsTest, CheckStatesGoThroughTheButtonMessages) {
  auto* check = Made(new CheckBox(Main, "c", 1, 1, 80, 20, 1));
  auto* radio = Made(new RadioButton(Main, "r", 1, 30, 80, 20, 2));
  EXPECT_EQ(check->GetCheck(), 0);
  check->SetCheck(1);
  EXPECT_EQ(check->GetCheck(), 1);
  radio->SetCheck(1);
  EXPECT_EQ(radio->GetCheck(), 1);
  // The box was checked before the radio button, so this second look shows that checking the radio
  // button did not clear it.
  EXPECT_EQ(check->GetCheck(), 1) << "separate groups";
}

// GetSelString on the selected item COM10 of a list box and of a combo box.
struct SelStringRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const SelStringRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  // Counts characters without the zero, so the call may write up to `maxCount` + 1 bytes.
  int maxCount;
  // The number of characters copied, which is the smaller of `maxCount` and the 5 characters of
  // "COM10".
  int expected;
  const char* text;
};

class SelStringTest : public ControlsTest, public ::testing::WithParamInterface<SelStringRow> {};

TEST_P(SelStringTest, CopiesAtMostMaxCountCharacters) {
  const SelStringRow& row = GetParam();
  // A combo box is handled through a `ListBox` pointer, so the same calls run on both and differ
  // only in the messages looked up for them.
  ListBox* kinds[] = {Made(new ListBox(Main, 1, 1, 80, 80, 1)),
                      Made(new ComboBox(Main, 100, 1, 80, 80, 2, 0, false))};
  for (ListBox* list : kinds) {
    list->AddString("COM1");
    list->AddString("COM10");
    list->AddString("COM2");
    char buffer[16];
    // The filler makes each write visible. With `maxCount` 3 the call writes "COM" and a zero at
    // index 3, and index 4 must still hold '#'.
    std::memset(buffer, '#', sizeof buffer);
    // Also holds for the row with `maxCount` 0: -1 means no selection, while 0 means a selection
    // of which no character was copied.
    EXPECT_EQ(list->GetSelString(buffer, row.maxCount), -1) << "nothing selected";
    EXPECT_EQ(buffer[0], '#') << "buffer untouched";
    // The search goes by the beginning of an item, so "COM10" fits one item while "COM1" would fit
    // two. Only success is asserted, because the position depends on sorting.
    ASSERT_GE(list->SelectString("COM10", -1), 0);
    EXPECT_EQ(list->GetSelString(buffer, row.maxCount), row.expected) << row.name;
    EXPECT_STREQ(buffer, row.text) << row.name;
    // Index length + 1 is the first byte behind the zero. In the "Long" row this is index 6,
    // inside the permitted 10, so the rest of the buffer must not be padded with zeros either.
    EXPECT_EQ(buffer[std::strlen(row.text) + 1], '#') << row.name << ": nothing beyond the zero";
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, SelStringTest,
                         ::testing::Values(SelStringRow{"Short", 3, 3, "COM"},
                                           SelStringRow{"OneShort", 4, 4, "COM1"},
                                           SelStringRow{"Exact", 5, 5, "COM10"},
                                           SelStringRow{"Long", 10, 5, "COM10"},
                                           SelStringRow{"Empty", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ListOperationsPassTheResultsThrough) {
  auto* list = new ListBox(Main, 1, 1, 80, 80, 1);
  // Without sorting, items stay where they are put, which the indexes below depend on: "b", "c",
  // then "a" at 0 and "z" at the end give a, b, c, z.
  list->Attributes.Style &= ~LBS_SORT;
  ASSERT_TRUE(list->Create());
  EXPECT_EQ(list->AddString("b"), 0);
  EXPECT_EQ(list->AddString("c"), 1);
  EXPECT_EQ(list->InsertString("a", 0), 0);
  EXPECT_EQ(list->InsertString("z", -1), 3) << "-1 appends";
  EXPECT_EQ(list->GetCount(), 4);
  char text[8] = {};
  EXPECT_EQ(list->GetString(text, 1), 1);
  EXPECT_STREQ(text, "b");
  EXPECT_EQ(list->GetStringLen(3), 1);
  // The system's negative error code comes back unchanged, so callers must test for a value below
  // 0 before using the result as a length.
  EXPECT_LT(list->GetStringLen(9), 0) << "a bad index";
  EXPECT_LT(list->GetSelIndex(), 0);
  list->SetSelIndex(2);
  EXPECT_EQ(list->GetSelIndex(), 2);
  // No item begins with "q"; the failed search is reported by a negative result.
  EXPECT_LT(list->SelectString("q", -1), 0);
  list->ClearList();
  EXPECT_EQ(list->GetCount(), 0);
}

// `SetText` first tries to select an item that begins with the text and writes to the window only
// when there is none. Callers can therefore end up with a longer text than they passed.
TEST_F(ControlsTest, ComboSetTextSelectsAMatchBeforeWritingText) {
  auto* combo = new Recording<ComboBox>(Main, 1, 1, 100, 90, 1, 0, true);
  // Keeps "COM1" at index 0, in the order of the AddString calls.
  combo->Attributes.Style &= ~CBS_SORT;
  ASSERT_TRUE(combo->Create());
  combo->AddString("COM1");
  combo->AddString("COM2");
  // Drops what creation and filling sent, so that a WM_SETTEXT found below can only come from
  // `SetText`.
  combo->Seen.clear();
  combo->SetText("COM");
  EXPECT_EQ(combo->GetSelIndex(), 0) << "the first item that begins with the text";
  EXPECT_FALSE(combo->Saw(WM_SETTEXT)) << "no SetWindowTextA";
  // "X" begins neither item, so the text itself has to be written.
  combo->SetText("X");
  EXPECT_TRUE(combo->Saw(WM_SETTEXT));
  char text[8] = {};
  EXPECT_EQ(combo->GetText(text, sizeof text), 1);
  EXPECT_STREQ(text, "X") << "shown in the edit field";
}

TEST_F(ControlsTest, TheTextLimitLeavesRoomForTheZero) {
  // The limit counts the bytes of the field with its zero: 16 lets 15 characters in. The box must
  // be `Recording`, as the limit message is sent during `Create`.
  auto* limited = new Recording<EditBox>(Main, "", 1, 1, 300, 22, 1, 16, false);
  auto* open = new Recording<EditBox>(Main, "", 1, 30, 300, 22, 2, 0, false);
  ASSERT_TRUE(limited->Create());
  ASSERT_TRUE(open->Create());
  EXPECT_TRUE(limited->Saw(EM_LIMITTEXT));
  EXPECT_FALSE(open->Saw(EM_LIMITTEXT)) << "TextLimit 0 keeps the system's limit";
  // Typed characters go to the window with the focus.
  SetFocus(limited->Handle);
  // Twenty letters are typed; "a" to "o" fit and the last five are refused.
  platform::TypeText("abcdefghijklmnopqrst");
  EXPECT_EQ(TextOf(limited->Handle), "abcdefghijklmno") << "15 characters";

  auto* combo = new Recording<ComboBox>(Main, 1, 60, 100, 90, 3, 5, true);
  ASSERT_TRUE(combo->Create());
  // Asserted before the loop, which would otherwise pass without checking anything if the message
  // had never been sent.
  ASSERT_TRUE(combo->Saw(CB_LIMITTEXT));
  for (const auto& [m, w] : combo->Seen) {
    if (m == CB_LIMITTEXT) {
      // `TextLimit` 5 less one for the zero.
      EXPECT_EQ(w, 4u);
    }
  }
}

TEST_F(ControlsTest, EditCommandsActOnTheEditBox) {
  auto* edit = Made(new EditBox(Main, "abc", 1, 1, 200, 22, 1, 0, false));
  // Selects the whole text, since a cut takes only what is selected.
  SendMessageA(edit->Handle, EM_SETSEL, 0, -1);
  // The command goes to the edit box itself, with the id in WParam and no control handle in
  // LParam, as a menu command would arrive.
  SendMessageA(edit->Handle, WM_COMMAND, CutCommandId, 0);
  EXPECT_EQ(TextOf(edit->Handle), "");
  SendMessageA(edit->Handle, WM_COMMAND, PasteCommandId, 0);
  EXPECT_EQ(TextOf(edit->Handle), "abc") << "cut, then pasted back";
  SendMessageA(edit->Handle, WM_COMMAND, UndoCommandId, 0);
  EXPECT_EQ(TextOf(edit->Handle), "") << "the paste undone";
  edit->SetText("xyz");
  // No selection is made beforehand: this command empties the whole field.
  SendMessageA(edit->Handle, WM_COMMAND, ClearCommandId, 0);
  EXPECT_EQ(TextOf(edit->Handle), "") << "65284 empties the text";
  Log.clear();  // the edit's change notifications
  SendMessageA(edit->Handle, WM_COMMAND, ExitCommandId, 0);
  // The log is compared as a whole, so the main window must have received this one command and
  // nothing else since the log was cleared.
  EXPECT_EQ(Log, (EventLog{"main Command 65300"})) << "65300 goes on to ExitCommand and up";
}

TEST_F(ControlsTest, ControlsAreDrawnByTheirClass) {
  auto* button = Made(new Button(Main, "WWWW", 20, 20, 100, 30, 1));
  // Painting has to be forced before the surface is read, since creating the button only leaves
  // its area to be painted.
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(Main->Handle);
  ASSERT_NE(surface, nullptr);
  int dark = 0;
  // The button covers x 20 to 119 and y 20 to 49. The sampled area stays 5 pixels inside, so that
  // the dark lines of its frame are not counted as caption.
  for (int y = 25; y < 45; ++y) {
    // The caption's glyphs are smoothed: dark, not necessarily black.
    for (int x = 25; x < 115; ++x) dark += (surface->At(x, y) & 0xFF) < 0x60 ? 1 : 0;
  }
  EXPECT_GT(dark, 10) << "the caption was drawn by the Button class";
  EXPECT_NE(button->Handle, nullptr);
}

// ---- transfer records ---------------------------------------------------------------------

TEST_F(ControlsTest, PartsLieBackToBackInTheTransferBuffer) {
  auto* check = Made(new CheckBox(Main, "c", 1, 1, 80, 20, 1));
  auto* edit = Made(new EditBox(Main, "", 1, 30, 200, 22, 2, 6, false));
  auto* list = Made(new ListBox(Main, 1, 60, 100, 80, 3));
  auto* combo = Made(new ComboBox(Main, 120, 60, 100, 90, 4, 8, true));
  // Controls made with a position start with transfer off; without this step `TransferAll` would
  // pass them by and the offsets below would not hold.
  for (WindowObject* control :
       {static_cast<WindowObject*>(check), static_cast<WindowObject*>(edit),
        static_cast<WindowObject*>(list), static_cast<WindowObject*>(combo)}) {
    control->EnableTransfer();
  }
  const StringList items{"gamma", "alpha", "beta"};
  // check state (4), edit text (6), list record (16), combo record (8 + 8)
  unsigned char buffer[4 + 6 + 16 + 16] = {};
  const std::int32_t checked = 1;
  std::memcpy(buffer, &checked, 4);
  std::memcpy(buffer + 4, "hello", 6);
  ListTransferRecord listPart;
  listPart.Strings = &items;
  // Sorted, the items read alpha, beta, gamma, so 1 means "beta" although "alpha" stands at 1 in
  // `items`.
  listPart.Selection.Index = 1;
  // Offset 10 is not aligned for a record that holds a pointer, so it is copied in and out as
  // bytes instead of being accessed in place.
  std::memcpy(buffer + 10, &listPart, sizeof listPart);
  const StringList* comboItems = &items;
  std::memcpy(buffer + 26, &comboItems, sizeof comboItems);
  // Three letters and the zero. "bet" begins only "beta", so the combo box selects that item and
  // shows its full text.
  std::memcpy(buffer + 34, "bet", 4);

  Main->TransferBuffer = buffer;
  Main->TransferAll(TransferSet);
  EXPECT_EQ(check->GetCheck(), 1);
  EXPECT_EQ(TextOf(edit->Handle), "hello");
  EXPECT_EQ(list->GetCount(), 3);
  char text[16] = {};
  list->GetString(text, 1);
  EXPECT_STREQ(text, "beta") << "indexes refer to the sorted list";
  EXPECT_EQ(list->GetSelIndex(), 1);
  EXPECT_EQ(TextOf(combo->Handle), "beta") << "the text selected its item";

  check->SetCheck(0);
  edit->SetText("a longer text");
  list->SetSelIndex(2);
  combo->SetText("zeta");
  // Wipes the values put in above, so that whatever is found afterwards was written by the get.
  // The pointers to the strings go too; reading back has to work without them.
  std::memset(buffer, 0, sizeof buffer);
  Main->TransferAll(TransferGet);
  std::int32_t state;
  std::memcpy(&state, buffer, 4);
  EXPECT_EQ(state, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer + 4), "a lon") << "cut to TextLimit - 1";
  std::memcpy(&listPart, buffer + 10, sizeof listPart);
  EXPECT_EQ(listPart.Selection.Index, 2);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer + 34), "zeta");
  // The sizes 4, 6, 16 and 16 add up to the 42 bytes of the buffer; they are the steps from one
  // control's part to the next.
  EXPECT_EQ(check->Transfer(buffer, 0), 4u) << "any other direction gives the size";
  EXPECT_EQ(edit->Transfer(buffer, 0), 6u);
  EXPECT_EQ(list->Transfer(buffer, 0), sizeof(ListTransferRecord));
  EXPECT_EQ(combo->Transfer(buffer, 0), 16u);
  // The buffer is a local array while the main window lives on until `TearDown`, so the pointer
  // must not stay behind.
  Main->TransferBuffer = nullptr;
}

// A size query (any direction but get and set) reads and writes no buffer, so it may be asked
// with none.
TEST_F(ControlsTest, ASizeQueryNeedsNoBuffer) {
  struct Row {
    const char* name;
    WindowObject* control;
    UINT size;
  };
  // Text controls report their `TextLimit`, the combo box its limit plus one pointer, and a plain
  // button holds no data and reports 0.
  const Row rows[] = {
      {"Button", Made(new Button(Main, "b", 1, 1, 60, 20, 1)), 0},
      {"CheckBox", Made(new CheckBox(Main, "c", 1, 30, 60, 20, 2)), 4},
      {"StaticText", Made(new StaticText(Main, "s", 1, 60, 60, 20, 3, 6)), 6},
      {"EditBox", Made(new EditBox(Main, "e", 1, 90, 60, 22, 4, 9, false)), 9},
      {"ListBox", Made(new ListBox(Main, 100, 1, 60, 60, 5)), sizeof(ListTransferRecord)},
      {"ComboBox", Made(new ComboBox(Main, 100, 70, 60, 80, 6, 8, true)),
       8 + sizeof(const StringList*)},
  };
  for (const Row& row : rows) {
    for (int direction : {0, 3}) {
      EXPECT_EQ(row.control->Transfer(nullptr, direction), row.size)
          << row.name << ", direction " << direction;
    }
  }
}

TEST_F(ControlsTest, AMultipleSelectionListTransfersASelectionRecord) {
  auto* list = new ListBox(Main, 1, 1, 100, 120, 1);
  // Both bits must be settled before `Create`. With sorting off, the indexes in the selection
  // record are those of `items`.
  list->Attributes.Style = (list->Attributes.Style & ~LBS_SORT) | LBS_MULTIPLESEL;
  ASSERT_TRUE(list->Create());
  const StringList items{"a", "b", "c", "d", "e"};
  ListTransferRecord record;
  record.Strings = &items;
  // In a multiple-selection list the record's selection is a pointer to a counted array of
  // indexes, where a single-selection list keeps one index.
  record.Selection.Items = nullptr;
  list->Transfer(&record, TransferSet);
  EXPECT_EQ(list->GetCount(), 5);
  EXPECT_EQ(SendMessageA(list->Handle, LB_GETSELCOUNT, 0, 0), 0);
  list->Transfer(&record, TransferGet);
  EXPECT_EQ(record.Selection.Items, nullptr) << "nothing selected";

  // Room for the count and two indexes, three 32-bit numbers. It comes from malloc because the
  // list takes the record over and releases it at the next get.
  auto* chosen = static_cast<MultiSelection*>(std::malloc(3 * sizeof(std::int32_t)));
  chosen->Count = 2;
  chosen->Items()[0] = 1;
  chosen->Items()[1] = 4;
  SendMessageA(list->Handle, LB_SETSEL, TRUE, 2);  // cleared by the transfer
  record.Selection.Items = chosen;
  list->Transfer(&record, TransferSet);
  EXPECT_EQ(SendMessageA(list->Handle, LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(list->Handle, LB_GETSEL, 2, 0), 0);
  EXPECT_EQ(SendMessageA(list->Handle, LB_GETSEL, 4, 0), 1);

  list->Transfer(&record, TransferGet);  // releases chosen, stores a new record
  // `chosen` is no longer valid from here on; only the pointer now stored in the record may be
  // followed.
  ASSERT_NE(record.Selection.Items, nullptr);
  EXPECT_EQ(record.Selection.Items->Count, 2);
  EXPECT_EQ(record.Selection.Items->Items()[0], 1);
  EXPECT_EQ(record.Selection.Items->Items()[1], 4);
  // Index -1 addresses all items, so this removes the entire selection.
  SendMessageA(list->Handle, LB_SETSEL, FALSE, -1);
  list->Transfer(&record, TransferGet);
  EXPECT_EQ(record.Selection.Items, nullptr) << "the last record released, none stored";
}

// A record left at its default: the multiple-selection default is nil, and a record still at the
// single-selection default (-1) is never freed or read as a selection record.
TEST_F(ControlsTest, AMultipleSelectionListTakesADefaultRecord) {
  auto* list = new ListBox(Main, 1, 1, 100, 120, 1);
  list->Attributes.Style = (list->Attributes.Style & ~LBS_SORT) | LBS_MULTIPLESEL;
  ASSERT_TRUE(list->Create());
  const StringList items{"a", "b", "c"};
  ListTransferRecord multiple(true);
  EXPECT_EQ(multiple.Selection.Items, nullptr);
  ListTransferRecord single;
  EXPECT_EQ(single.Selection.Index, -1);
  for (ListTransferRecord* record : {&multiple, &single}) {
    record->Strings = &items;
    // In the first round the list is still empty and there is nothing to select. In the second,
    // "b" is selected here and must be deselected by the set.
    SendMessageA(list->Handle, LB_SETSEL, TRUE, 1);
    list->Transfer(record, TransferSet);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(SendMessageA(list->Handle, LB_GETSELCOUNT, 0, 0), 0) << "no selection set";
    SendMessageA(list->Handle, LB_SETSEL, TRUE, 2);
    // For the second record this get replaces the -1 left from construction by a newly allocated
    // record, without treating the -1 as a pointer to release.
    list->Transfer(record, TransferGet);
    ASSERT_NE(record->Selection.Items, nullptr);
    EXPECT_EQ(record->Selection.Items->Count, 1);
    EXPECT_EQ(record->Selection.Items->Items()[0], 2);
    SendMessageA(list->Handle, LB_SETSEL, FALSE, -1);
    list->Transfer(record, TransferGet);  // releases the record it stored
    EXPECT_EQ(record->Selection.Items, nullptr);
  }
}

TEST_F(ControlsTest, ATextFieldIsReadWithinItsLimit) {
  auto* text = Made(new StaticText(Main, "old", 1, 1, 200, 20, 1, 4));
  // With a limit of 4 only the first 4 bytes belong to the field. One is reserved for the zero, so
  // "wxy" is taken and neither the "z" nor the bytes behind it show up.
  char field[8] = {'w', 'x', 'y', 'z', 'q', 'q', 'q', '\0'};  // no zero within 4 bytes
  text->Transfer(field, TransferSet);
  EXPECT_EQ(TextOf(text->Handle), "wxy");
  auto* none = Made(new StaticText(Main, "kept", 1, 30, 200, 20, 2, 0));
  EXPECT_EQ(none->Transfer(field, TransferSet), 0u);
  EXPECT_EQ(TextOf(none->Handle), "kept") << "a field of 0 bytes holds no text";
}

}  // namespace
