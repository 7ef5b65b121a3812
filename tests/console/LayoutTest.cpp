// The main window as it starts: its attributes, every control in creation order with its id,
// text, place and style, the fixed contents of the combo boxes, and that nothing is sent.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "link/PortComboBox.h"
#include "link/PortNameList.h"
#include "resources/ConsoleResources.h"
#include "tests/console/ConsoleFixture.h"

namespace consoletest {
namespace {

// One expected child of the main window. The control at the same position in the child chain is
// checked against it, so a control added, removed or created in another order needs the same
// change in the table, or each later row is compared with the wrong control. Places are in the
// main window's client coordinates.
struct ControlRow {
  int Id;
  const char* Text;
  int X, Y, W, H;
  DWORD Style;   // the whole style word; 0 = not compared
  bool IsCombo;  // combo boxes: the height includes the list, so it is not compared
};

// These are whole Win32 style words. All of them hold WS_CHILD and WS_VISIBLE (0x50000000), and
// the low bits pick the kind or alignment: 0x50020002 is a visible child that starts a group
// (0x00020000) with its text to the right (2).
constexpr DWORD Label = 0x50020000;
constexpr DWORD Field = 0x50020002;
constexpr DWORD Group = 0x50020007;
constexpr DWORD Push = 0x50030000;
constexpr DWORD Check = 0x50030003;
// The only kind here without WS_GROUP (0x00020000). The group box before each pair of radio
// buttons and the heading after it do carry that bit, so Windows treats each pair as a group of
// its own. With the bit on a radio button, checking one of the pair would no longer clear the
// other.
constexpr DWORD Radio = 0x50010009;
constexpr DWORD Heading = 0x50020001;
constexpr DWORD List = 0x50230003;  // drop-down list without the sorting bit
constexpr DWORD Edit = 0x50030002;
// Edit plus ES_NUMBER (0x2000), which makes Windows refuse typed characters other than digits.
constexpr DWORD DelayEdit = 0x50032002;

// Every control of the main window in creation (z) order.
const std::vector<ControlRow> Rows = {
    {0, "Port:", 530, 14, 50, 20, Label, false},
    {101, "", 590, 10, 120, 160, 0x50230103, true},
    {0,
     "P\xF8"
     "evodn\xEDk:",
     10, 10, 120, 20, Label, false},
    {0, "", 140, 10, 120, 20, Field, false},
    {0, "Firmware:", 10, 35, 120, 20, Label, false},
    {0, "", 140, 35, 120, 20, Field, false},
    {0, "V\xFDrobn\xED \xE8\xEDslo:", 10, 60, 120, 20, Label, false},
    {0, "", 140, 60, 120, 20, Field, false},
    {0, "Vstupy:", 10, 85, 120, 20, Label, false},
    {0, "", 140, 85, 120, 20, Field, false},
    {0, "V\xFDstupy:", 10, 110, 120, 20, Label, false},
    {0, "", 140, 110, 120, 20, Field, false},
    {0,
     "M\xEC\xF8"
     "en\xED:",
     10, 140, 300, 120, Group, false},
    {0, "Typ:", 20, 167, 80, 20, Label, false},
    {0, "", 110, 165, 150, 160, List, true},
    {105, "...", 268, 165, 32, 24, Push, false},
    {0, "Filtr:", 20, 197, 80, 20, Label, false},
    {106, "", 110, 195, 80, 200, List, true},
    {0, "Re\x9Eim:", 20, 227, 80, 20, Label, false},
    {107, "", 110, 225, 80, 100, List, true},
    {0, "Zobrazen\xED:", 10, 270, 300, 90, Group, false},
    {0, "Form\xE1t:", 20, 297, 80, 20, Label, false},
    {108, "", 110, 295, 80, 100, List, true},
    {0, "Re\x9Eim:", 20, 327, 80, 20, Label, false},
    {109, "", 110, 325, 80, 100, List, true},
    {0, "Pam\xEC\x9D", 320, 140, 190, 120, Group, false},
    {0, "Minimum:", 330, 165, 80, 20, Label, false},
    {0, "", 420, 165, 80, 20, Field, false},
    {0, "Maximum:", 330, 195, 80, 20, Label, false},
    {0, "", 420, 195, 80, 20, Field, false},
    {110, "Na\xE8\xEDst", 330, 225, 80, 24, Push, false},
    {111, "Nulovat", 420, 225, 80, 24, Push, false},
    {0, "P\xF8\xEDstup", 320, 270, 190, 90, Group, false},
    {112, "Parametry", 330, 295, 120, 20, Check, false},
    {0, "Intern\xED hodnoty:", 520, 140, 190, 220, Group, false},
    {0, "Vstup 1:", 530, 165, 80, 18, Label, false},
    {0, "", 620, 165, 80, 20, Field, false},
    {0, "Vstup 2:", 530, 190, 80, 18, Label, false},
    {0, "", 620, 190, 80, 20, Field, false},
    {0, "Hodnota 1:", 530, 215, 80, 18, Label, false},
    {0, "", 620, 215, 80, 20, Field, false},
    {0, "Hodnota 2:", 530, 240, 80, 18, Label, false},
    {0, "", 620, 240, 80, 20, Field, false},
    {0, "[Rozd\xEDl]", 530, 265, 80, 18, Label, false},
    {0, "", 620, 265, 80, 20, Field, false},
    {113, "\xC8\xEDst", 530, 330, 90, 20, Check, false},
    {0, "Rel\xE9 1:", 10, 370, 345, 145, Group, false},
    {114, "Hystereze", 20, 395, 100, 20, Radio, false},
    {115, "Okno", 20, 420, 100, 20, Radio, false},
    {0, "Hodnota", 135, 435, 100, 16, Heading, false},
    {0,
     "Zpo\x9E"
     "d\xEC"
     "n\xED",
     245, 435, 100, 16, Heading, false},
    {0, "Sepnut\xED", 20, 455, 100, 20, Label, false},
    {0, "", 135, 455, 100, 20, Edit, false},
    {0, "", 245, 455, 100, 20, DelayEdit, false},
    {0, "Rozepnut\xED", 20, 480, 100, 20, Label, false},
    {0, "", 135, 480, 100, 20, Edit, false},
    {0, "", 245, 480, 100, 20, DelayEdit, false},
    {116, "Z\xE1pis", 245, 395, 100, 24, Push, false},
    {0, "Rel\xE9 2:", 365, 370, 345, 145, Group, false},
    {117, "Hystereze", 375, 395, 100, 20, Radio, false},
    {118, "Okno", 375, 420, 100, 20, Radio, false},
    {0, "Hodnota", 490, 435, 100, 16, Heading, false},
    {0,
     "Zpo\x9E"
     "d\xEC"
     "n\xED",
     600, 435, 100, 16, Heading, false},
    {0, "Sepnut\xED", 375, 455, 100, 20, Label, false},
    {0, "", 490, 455, 100, 20, Edit, false},
    {0, "", 600, 455, 100, 20, DelayEdit, false},
    {0, "Rozepnut\xED", 375, 480, 100, 20, Label, false},
    {0, "", 490, 480, 100, 20, Edit, false},
    {0, "", 600, 480, 100, 20, DelayEdit, false},
    {119, "Z\xE1pis", 600, 395, 100, 24, Push, false},
};

// Reads a combo box's entries through window messages, in list order, so the tests see what the
// control really holds. If the count fails, it comes back negative, the loop does not run and the
// result is empty.
std::vector<std::string> Items(HWND box) {
  std::vector<std::string> items;
  const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXT is given no buffer size and copies the whole entry, so the buffer must stay
    // longer than the longest entry and its closing zero.
    char buffer[512] = {};  // a port's item holds what is behind it too
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

class LayoutTest : public ConsoleTest {};

TEST_F(LayoutTest, MainWindowHasItsTitleStyleAndOuterSize) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Text(MainHandle()), "ZAVIX Config");
  // The mask keeps only the frame bits, so visibility and other state do not matter. 0xCA is a
  // caption (0xC0), a system menu (0x08) and a minimize box (0x02); a sizing border (0x04) or a
  // maximize box (0x01) would fail the check.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(MainHandle(), GWL_STYLE)) & 0x00FF0000u, 0x00CA0000u);
  RECT r;
  GetWindowRect(MainHandle(), &r);
  EXPECT_EQ(r.right - r.left, 725);
  // 552 for the controls' area, 22 for the status bar below it and 19 for the menu bar.
  EXPECT_EQ(r.bottom - r.top, 593);
  EXPECT_NE(GetMenu(MainHandle()), nullptr);
}

TEST_F(LayoutTest, EveryControlInCreationOrderWithIdTextPlaceAndStyle) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::size_t row = 0;
  HWND child = GetWindow(MainHandle(), GW_CHILD);
  // Child and row advance together and the loop stops when either runs out. After a full match,
  // row equals the table's size and child is left on the first control past the table, which the
  // checks below the loop rely on.
  for (; child != nullptr && row < Rows.size(); child = GetWindow(child, GW_HWNDNEXT), ++row) {
    const ControlRow& want = Rows[row];
    const RECT r = ClientRectOf(child, MainHandle());
    SCOPED_TRACE("control #" + std::to_string(row + 1) + " \"" + want.Text + "\"");
    EXPECT_EQ(GetDlgCtrlID(child), want.Id);
    // A combo box's window text is left out as well as its height; its entries are checked in the
    // test of the starting lists.
    if (!want.IsCombo) {
      EXPECT_EQ(Text(child), want.Text);
    }
    EXPECT_EQ(r.left, want.X);
    EXPECT_EQ(r.top, want.Y);
    EXPECT_EQ(r.right - r.left, want.W);
    if (!want.IsCombo) {
      EXPECT_EQ(r.bottom - r.top, want.H);
    }
    // Some controls are disabled until a converter is connected, so that bit is cleared first: a
    // disabled edit with 0x58030002 becomes 0x50030002 and matches its row. Every other bit must
    // be equal.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)) & ~WS_DISABLED, want.Style);
    // Value fields, edits and combo boxes are sunken; labels, groups and buttons are flat.
    const bool sunken =
        want.Style == Field || want.Style == Edit || want.Style == DelayEdit || want.IsCombo;
    // The extended style is compared whole, so one more bit on any control fails here even if its
    // edge is right.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)),
              sunken ? WS_EX_CLIENTEDGE : 0u);
  }
  // Catches a window with too few children, where the loop ended early without a failed
  // comparison. It has to stop the test, because child would then be null.
  ASSERT_EQ(row, Rows.size());
  // Then the status bar, the last child: across the bottom, under every control, no tab stop.
  ASSERT_NE(child, nullptr) << "no status bar after the controls";
  EXPECT_EQ(child, Main().Status->Handle);
  const RECT bar = ClientRectOf(child, MainHandle());
  // The lowest controls in the table, the relay groups, end at 370 + 145 = 515, so the bar begins
  // at least 12 pixels below them.
  EXPECT_GE(bar.top, 527);
  EXPECT_LE(bar.left, 4);
  EXPECT_GE(bar.right, 715);
  EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
}

// A menu bar on the main window: the window grows by the bar, every control keeps its client
// place and the status bar stays inside the client area.
TEST_F(LayoutTest, AMenuBarGrowsTheWindowAndEveryControlKeepsItsPlace) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The window starts with a menu bar, so setting another over it would not change the height.
  // Only from a window without one can the growth of 19 be measured.
  ASSERT_TRUE(Main().SetMenuBar(nullptr));  // the window as it is without its own bar
  // Kept in child order, the status bar included, so that the second walk can compare by index.
  std::vector<RECT> before;
  for (HWND child = GetWindow(MainHandle(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    before.push_back(ClientRectOf(child, MainHandle()));
  }
  RECT clientBefore, outerBefore;
  GetClientRect(MainHandle(), &clientBefore);
  GetWindowRect(MainHandle(), &outerBefore);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 40001, "&Konec");
  // With MF_POPUP the item's id argument carries the submenu's handle, hence the cast.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Soubor");
  ASSERT_TRUE(Main().SetMenuBar(bar));
  RECT client, outer;
  GetClientRect(MainHandle(), &client);
  GetWindowRect(MainHandle(), &outer);
  // Windows takes a menu bar's height out of the client area unless the window grows by as much,
  // so the client size must stay equal while the outer height gains exactly the bar.
  EXPECT_EQ(client.right, clientBefore.right);
  EXPECT_EQ(client.bottom, clientBefore.bottom);
  EXPECT_EQ(outer.bottom - outer.top, outerBefore.bottom - outerBefore.top + 19);
  std::size_t index = 0;
  for (HWND child = GetWindow(MainHandle(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT), ++index) {
    // Stops the test before an extra child would index past the saved places; the count after the
    // loop catches a child that went missing.
    ASSERT_LT(index, before.size());
    const RECT r = ClientRectOf(child, MainHandle());
    SCOPED_TRACE("child #" + std::to_string(index + 1));
    EXPECT_EQ(r.left, before[index].left);
    EXPECT_EQ(r.top, before[index].top);
    EXPECT_EQ(r.right, before[index].right);
    EXPECT_EQ(r.bottom, before[index].bottom);
  }
  EXPECT_EQ(index, before.size());
  const RECT status = ClientRectOf(Main().Status->Handle, MainHandle());
  EXPECT_LE(status.bottom, client.bottom) << "the status bar stays inside the client area";
}

TEST_F(LayoutTest, StartsEmptyWithFixedListsAndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  MainWindow& w = Main();
  // Only the window is started here, with no connection made, so whatever a field showed would
  // have come from the window itself.
  for (ValueField* field : {w.ConverterField, w.FirmwareField, w.SerialNumberField, w.InputsField,
                            w.OutputsField, w.MinimumField, w.MaximumField, w.Input1Field,
                            w.Input2Field, w.Value1Field, w.Value2Field, w.DifferenceField}) {
    EXPECT_EQ(Text(field->Handle), "");
  }
  // The braced list needs one element type, and the port selector has a class of its own, so it is
  // cast to the common ComboBox.
  for (ComboBox* box : {static_cast<ComboBox*>(w.PortSelector), w.SensorTypeBox, w.FilterBox,
                        w.MeasureModeBox, w.FormatBox, w.DisplayModeBox}) {
    // A combo box without a selection answers a negative index.
    EXPECT_LT(box->GetSelIndex(), 0);
  }
  EXPECT_EQ(w.SensorTypeBox->GetCount(), 0);
  std::vector<std::string> filters;
  // 31 entries, "0" to "30", so an entry's index is also the filter value it shows.
  for (int i = 0; i <= 30; ++i) filters.push_back(std::to_string(i));
  EXPECT_EQ(Items(w.FilterBox->Handle), filters);
  EXPECT_EQ(Items(w.MeasureModeBox->Handle),
            (std::vector<std::string>{"Dif", "In1", "In2", "1A2"}));
  EXPECT_EQ(Items(w.FormatBox->Handle), (std::vector<std::string>{"000", "00.0", "0.00"}));
  EXPECT_EQ(Items(w.DisplayModeBox->Handle), (std::vector<std::string>{"Dif", "In1", "In2"}));
  EXPECT_EQ(w.ParametersCheck->GetCheck(), 0);
  EXPECT_EQ(w.ReadCheck->GetCheck(), 0);
  for (int id = 114; id <= 118; ++id) {
    // Ids 114, 115, 117 and 118 are the radio buttons; 116 between them is relay 1's write button,
    // which has no check state.
    if (id == 116) continue;
    EXPECT_EQ(SendMessageA(GetDlgItem(MainHandle(), id), BM_GETCHECK, 0, 0), 0) << id;
  }
  // Messages still waiting are handled first, so a request that one of them would cause is counted
  // too.
  platform::PumpPending();
  EXPECT_TRUE(Codes().empty());
}

TEST_F(LayoutTest, PortListOffersTheSimulatorsPortInListOrder) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::vector<std::string> items = Items(Main().PortSelector->Handle);
  std::vector<std::string> ports;
  for (int i = 0; i < Main().PortSelector->PortNames->GetCount(); ++i)
    ports.emplace_back(Main().PortSelector->PortNames->At(i));
  // Must stop the test on a difference, because the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(items.size(), ports.size());
  EXPECT_NE(std::find(ports.begin(), ports.end(), "SIMT"), ports.end());
  // Shorter names first, then byte order: the list keeps the port list's order, each item its
  // port's name and, after a dash, what is behind it.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // \x96 is the dash in code page 1250. Searching backwards from position 0 can only match at
    // the start, so this asks whether the entry begins with the name and the dash, while a bare
    // name must match entirely.
    EXPECT_TRUE(items[i] == ports[i] || items[i].rfind(ports[i] + " \x96 ", 0) == 0) << items[i];
  }
  for (std::size_t i = 1; i < ports.size(); ++i) {
    // The length is compared before the bytes, so "COM9" comes before "COM10", which plain byte
    // order would turn round. The order is strict: the same name twice in a row fails as well.
    const bool ordered = ports[i - 1].size() < ports[i].size() ||
                         (ports[i - 1].size() == ports[i].size() && ports[i - 1] < ports[i]);
    EXPECT_TRUE(ordered) << ports[i - 1] << " before " << ports[i];
  }
}

TEST_F(LayoutTest, DelayEditsTakeDigitsOnlyAndValueEditsAnyText) {
  // The edits, radio buttons and write controls take input once a converter is connected.
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  // The letter is dropped and the digits on both sides of it stay, giving "12"; the same keys in
  // the value edit below all arrive.
  TypeInto(Main().Relay1OnDelayEdit->Handle, "1a2");
  EXPECT_EQ(Text(Main().Relay1OnDelayEdit->Handle), "12");
  TypeInto(Main().Relay1OnValueEdit->Handle, "1a2");
  EXPECT_EQ(Text(Main().Relay1OnValueEdit->Handle), "1a2");
}

TEST_F(LayoutTest, OknoOfRelayOneClearsHysterezeOfRelayOneOnly) {
  // The edits, radio buttons and write controls take input once a converter is connected.
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  Click(GetDlgItem(MainHandle(), Relay1HysteresisId));
  // Relay 2 is set between relay 1's two clicks, so if the two relays shared one radio group, the
  // last click would clear this button and the check below would fail.
  Click(GetDlgItem(MainHandle(), Relay2HysteresisId));
  Click(GetDlgItem(MainHandle(), Relay1WindowId));
  auto checked = [&](UINT id) {
    return SendMessageA(GetDlgItem(MainHandle(), static_cast<int>(id)), BM_GETCHECK, 0, 0);
  };
  EXPECT_EQ(checked(Relay1HysteresisId), 0);
  EXPECT_EQ(checked(Relay1WindowId), 1);
  EXPECT_EQ(checked(Relay2HysteresisId), 1);
  // The window's own fields must follow the buttons: 1 stands for the Okno button, 0 for
  // Hystereze.
  EXPECT_EQ(Main().Relay1Mode, 1);
  EXPECT_EQ(Main().Relay2Mode, 0);
}

TEST_F(LayoutTest, TabMovesThroughTheControlsInCreationOrder) {
  // The edits, radio buttons and write controls take input once a converter is connected.
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  std::vector<HWND> stops;
  for (HWND child = GetWindow(MainHandle(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Looks at the style only, so a disabled control would be counted too. Tab skips disabled
    // controls, and the two lists would then differ, which is why a converter has to be connected.
    if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0) stops.push_back(child);
  }
  ASSERT_EQ(stops.size(), 25u);  // boxes, buttons, check boxes, radio buttons and edits
  SetFocus(stops.front());
  std::vector<HWND> visited = {GetFocus()};
  // The first stop already has the focus, so 25 stops take 24 presses. Each press is handled
  // before the next, so the focus is read after every single step.
  for (std::size_t i = 1; i < stops.size(); ++i) {
    platform::InjectKey(VK_TAB, true);
    platform::InjectKey(VK_TAB, false);
    // The main loop's filter: the main window's keys go through the dialog keyboard handling.
    platform::PumpPending([&](MSG& m) { return Application.FilterMessage(m); });
    visited.push_back(GetFocus());
  }
  EXPECT_EQ(visited, stops);
}

TEST_F(LayoutTest, ClassIconIsTheConverterIcon) {
  ASSERT_NO_FATAL_FAILURE(Start());
  WNDCLASSA windowClass;
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "FwWindow", &windowClass));
  EXPECT_EQ(windowClass.hIcon, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
  // Guards the check above: it would prove little if the program's icon were just the system's
  // stock one.
  EXPECT_NE(windowClass.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_EQ(platform::WindowIconImage(MainHandle()), &ConsoleIcon());
  // Every control in the table starts at 10 or more in both directions, so this point shows the
  // window's own background.
  EXPECT_EQ(PixelAt(MainHandle(), 5, 5), LightGrey);
}

}  // namespace
}  // namespace consoletest
