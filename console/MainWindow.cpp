// The main window itself: its creation attributes and class, every control in creation (and
// Tab) order, the fixed contents of the combo boxes, the dispatch of its messages and its
// teardown.
#include "console/MainWindow.h"

#include <string>

#include "console/MainMenu.h"
#include "console/StatusBar.h"
#include "conversions/SensorCatalogue.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/GroupBox.h"
#include "framework/NumericEdit.h"
#include "framework/RadioButton.h"
#include "framework/StaticText.h"
#include "framework/ValueField.h"
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

namespace {

// Builds the control objects in the constructor, fills the lists and takes up the command line
// options in Setup, routes messages while the window lives and gives everything back in Done. What
// a control reports arrives in ChildNotify under the id that CreateControls gave it, so the two
// must change together. The link, the catalogue and the brush live from the constructor to Done,
// the accelerator table from Setup to Done. For the filter and the two mode boxes the selected
// index is itself the value written to the converter, which ties the order of the items in Setup
// to the protocol.
constexpr DWORD MainWindowStyle = 0x00CA0000;  // caption, system menu, minimize box; fixed size
// The client area the 70 controls are laid out in; the status bar lies below it.
constexpr int ControlsClientWidth = MainWindowWidth - 6;
// 552 - 25 = 527 and 725 - 6 = 719. The relay groups reach furthest, to y 370 + 145 = 515 and x
// 365 + 345 = 710, so a control placed beyond 527 would run into the status bar.
constexpr int ControlsClientHeight = MainWindowHeight - 25;
// The centred column headings of the relay groups; the group style ends the radio group.
constexpr DWORD HeadingStyle = 0x50020001;

// The returned object is owned by the parent's child ring, so callers may drop the pointer; only
// the relay headings use it, to change the style.
StaticText* Label(WindowObject* parent, const char* text, int x, int y, int w, int h) {
  return new StaticText(parent, text, x, y, w, h, 0, 0);
}

// A drop-down list whose items stay in the order they are added.
ComboBox* UnsortedList(WindowObject* parent, int x, int y, int w, int h, int id) {
  auto* box = new ComboBox(parent, x, y, w, h, id, 0, false);
  // Sorting would break the link between index and value: as text, "10" sorts before "2", and the
  // index of the chosen filter would no longer be the filter's number.
  box->Attributes.Style &= ~CBS_SORT;
  return box;
}

NumericEdit* DelayEdit(WindowObject* parent, int x, int y) {
  // The edit gets id 0, so what it reports matches no case in ChildNotify; typing alone writes
  // nothing to the converter.
  auto* edit = new NumericEdit(parent, nullptr, x, y, 100, 20, 0);
  // With ES_NUMBER only digits can be typed, so no sign or decimal separator; the on and off value
  // edits are created without it.
  edit->Attributes.Style |= ES_NUMBER;
  return edit;
}

}  // namespace

MainWindow::MainWindow(const char* title) : Window(nullptr, title) {
  Attributes.Style = MainWindowStyle;
  Attributes.Width = MainWindowWidth;
  Attributes.Height = MainWindowHeight + StatusBar::Height;
  // Changing Attributes.Style after a control is constructed, as the helpers above do, still works
  // here because the windows themselves are created later.
  CreateControls();
  // Created last, so it stands after every control in the child order and Tab never meets it.
  Status = new StatusBar(this, ControlsClientWidth, ControlsClientHeight);
  FaultBrush = CreateSolidBrush(RGB(255, 0, 0));
  // Must exist before Setup, which reaches through Link->Port to attach the log.
  Link = new DeviceLink();
  Catalogue = new SensorCatalogue();
  EnableKeyboardHandling();
  // The window grows by the bar's height: the controls keep their client places.
  SetMenuBar(BuildMainMenu());
}

void MainWindow::CreateControls() {
  // Header row.
  Label(this, "Port:", 530, 14, 50, 20);
  PortSelector = new PortComboBox(this, PortSelectorId, 590, 10, 120, 160);
  Label(this, "Převodník:"_cp1250, 10, 10, 120, 20);
  ConverterField = new ValueField(this, nullptr, 140, 10, 120, 20);
  Label(this, "Firmware:", 10, 35, 120, 20);
  FirmwareField = new ValueField(this, nullptr, 140, 35, 120, 20);
  Label(this, "Výrobní číslo:"_cp1250, 10, 60, 120, 20);
  SerialNumberField = new ValueField(this, nullptr, 140, 60, 120, 20);
  Label(this, "Vstupy:", 10, 85, 120, 20);
  InputsField = new ValueField(this, nullptr, 140, 85, 120, 20);
  Label(this, "Výstupy:"_cp1250, 10, 110, 120, 20);
  OutputsField = new ValueField(this, nullptr, 140, 110, 120, 20);

  new GroupBox(this, "Měření:"_cp1250, 10, 140, 300, 120, 0);
  Label(this, "Typ:", 20, 167, 80, 20);
  // Id 0 keeps a change of selection here out of ChildNotify's cases, and Setup adds no items to
  // this list.
  SensorTypeBox = UnsortedList(this, 110, 165, 150, 160, 0);
  new Button(this, "...", 268, 165, 32, 24, RangeButtonId);
  Label(this, "Filtr:", 20, 197, 80, 20);
  FilterBox = UnsortedList(this, 110, 195, 80, 200, FilterBoxId);
  Label(this, "Režim:"_cp1250, 20, 227, 80, 20);
  MeasureModeBox = UnsortedList(this, 110, 225, 80, 100, MeasureModeBoxId);

  new GroupBox(this, "Zobrazení:"_cp1250, 10, 270, 300, 90, 0);
  Label(this, "Formát:"_cp1250, 20, 297, 80, 20);
  FormatBox = UnsortedList(this, 110, 295, 80, 100, FormatBoxId);
  Label(this, "Režim:"_cp1250, 20, 327, 80, 20);
  DisplayModeBox = UnsortedList(this, 110, 325, 80, 100, DisplayModeBoxId);

  new GroupBox(this, "Paměť"_cp1250, 320, 140, 190, 120, 0);
  Label(this, "Minimum:", 330, 165, 80, 20);
  MinimumField = new ValueField(this, nullptr, 420, 165, 80, 20);
  Label(this, "Maximum:", 330, 195, 80, 20);
  MaximumField = new ValueField(this, nullptr, 420, 195, 80, 20);
  new Button(this, "Načíst"_cp1250, 330, 225, 80, 24, ReadMemoryButtonId);
  new Button(this, "Nulovat", 420, 225, 80, 24, ResetMemoryButtonId);

  new GroupBox(this, "Přístup"_cp1250, 320, 270, 190, 90, 0);
  ParametersCheck = new CheckBox(this, "Parametry", 330, 295, 120, 20, ParametersCheckId);

  new GroupBox(this, "Interní hodnoty:"_cp1250, 520, 140, 190, 220, 0);
  Label(this, "Vstup 1:", 530, 165, 80, 18);
  Input1Field = new ValueField(this, nullptr, 620, 165, 80, 20);
  Label(this, "Vstup 2:", 530, 190, 80, 18);
  Input2Field = new ValueField(this, nullptr, 620, 190, 80, 20);
  Label(this, "Hodnota 1:", 530, 215, 80, 18);
  Value1Field = new ValueField(this, nullptr, 620, 215, 80, 20);
  Label(this, "Hodnota 2:", 530, 240, 80, 18);
  Value2Field = new ValueField(this, nullptr, 620, 240, 80, 20);
  Label(this, "[Rozdíl]"_cp1250, 530, 265, 80, 18);
  DifferenceField = new ValueField(this, nullptr, 620, 265, 80, 20);
  ReadCheck = new CheckBox(this, "Číst"_cp1250, 530, 330, 90, 20, ReadCheckId);

  // The two relay groups: the same controls, the second shifted 355 pixels to the right.
  const UINT firstIds[2] = {Relay1HysteresisId, Relay2HysteresisId};
  // Addresses of the member pointers, so the loop can store each new edit in the right member: on
  // value, on delay, off value, off delay.
  NumericEdit** edits[2][4] = {
      {&Relay1OnValueEdit, &Relay1OnDelayEdit, &Relay1OffValueEdit, &Relay1OffDelayEdit},
      {&Relay2OnValueEdit, &Relay2OnDelayEdit, &Relay2OffValueEdit, &Relay2OffDelayEdit}};
  for (int relay = 0; relay < 2; ++relay) {
    const int dx = 355 * relay;
    // Each relay uses three consecutive ids: hysteresis, window, write. For the second relay dx is
    // 355 and id is 117, so its window button gets 118 and its write button 119; renumbering the
    // constants in the header must keep these runs.
    const UINT id = firstIds[relay];
    new GroupBox(this, relay == 0 ? "Relé 1:"_cp1250 : "Relé 2:"_cp1250, 10 + dx, 370, 345, 145, 0);
    new RadioButton(this, "Hystereze", 20 + dx, 395, 100, 20, id);
    new RadioButton(this, "Okno", 20 + dx, 420, 100, 20, id + 1);
    // The assignment replaces the whole style, so HeadingStyle has to carry the child and visible
    // bits as well as centring and the group bit.
    Label(this, "Hodnota", 135 + dx, 435, 100, 16)->Attributes.Style = HeadingStyle;
    Label(this, "Zpoždění"_cp1250, 245 + dx, 435, 100, 16)->Attributes.Style = HeadingStyle;
    Label(this, "Sepnutí"_cp1250, 20 + dx, 455, 100, 20);
    *edits[relay][0] = new NumericEdit(this, nullptr, 135 + dx, 455, 100, 20, 0);
    *edits[relay][1] = DelayEdit(this, 245 + dx, 455);
    Label(this, "Rozepnutí"_cp1250, 20 + dx, 480, 100, 20);
    *edits[relay][2] = new NumericEdit(this, nullptr, 135 + dx, 480, 100, 20, 0);
    *edits[relay][3] = DelayEdit(this, 245 + dx, 480);
    new Button(this, "Zápis"_cp1250, 245 + dx, 395, 100, 24, id + 2);
  }
}

void MainWindow::FillWindowClass(WNDCLASSA& windowClass) {
  Window::FillWindowClass(windowClass);
  windowClass.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ConsoleIconId));
  // A stock brush belongs to the system and is not deleted, unlike FaultBrush.
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

void MainWindow::Setup() {
  Window::Setup();
  Accelerators = BuildMainAccelerators();
  // The application gets the same handle, not a copy; Done takes it back before destroying the
  // table.
  if (TheApplication != nullptr) TheApplication->AcceleratorTable = Accelerators;
  // 31 items, "0" to "30", added in order so that the index equals the filter value: choosing "7"
  // writes 7.
  for (int filter = 0; filter <= 30; ++filter) FilterBox->AddString(std::to_string(filter).c_str());
  // The position is the code sent: Dif 0, In1 1, In2 2, 1A2 3. A new mode must go where its code
  // puts it.
  for (const char* mode : {"Dif", "In1", "In2", "1A2"}) MeasureModeBox->AddString(mode);
  for (const char* format : {"000", "00.0", "0.00"}) FormatBox->AddString(format);
  for (const char* mode : {"Dif", "In1", "In2"}) DisplayModeBox->AddString(mode);
  // No port is chosen yet: the state of choosing none (nothing to write to, the bar asks for one).
  ConnectTo("");
  if (!Options.LogFile.empty() && FrameRecord.Open(Options.LogFile.c_str())) {
    Link->Port->Log = &FrameRecord;
  }
  // Posted, not called, so that connecting starts from the message loop after Setup has returned.
  // A requested trend window needs the message even when no port was named.
  if (!Options.Port.empty() || Options.Trend) PostMessageA(Handle, StartConnectMessage, 0, 0);
  if (Options.Port.empty()) OfferLastPort();
}

void MainWindow::Done() {
  // The timer goes first, while the handle is valid and before Link is cleared, so no tick is
  // started during the teardown.
  if (TimerActive != 0) KillTimer(Handle, ReadTimerId);
  TimerActive = 0;
  Window::Done();
  // Only this window's own table is withdrawn; one that something else has set in the meantime
  // stays.
  if (TheApplication != nullptr && TheApplication->AcceleratorTable == Accelerators)
    TheApplication->AcceleratorTable = nullptr;
  DestroyAcceleratorTable(Accelerators);
  Accelerators = nullptr;
  DeleteObject(FaultBrush);
  FaultBrush = nullptr;
  // The log is a member of this window, so the port lets go of it before the link is released.
  Link->Port->Log = nullptr;
  Link->Free();
  Link = nullptr;
  delete Catalogue;
  Catalogue = nullptr;
}

void MainWindow::Dispatch(WindowMessage& msg) {
  switch (msg.Message) {
    case WM_TIMER:
      // The timer id in WParam is not compared: a second timer on this window would run LiveTick
      // too.
      LiveTick();
      break;
    case StartConnectMessage:
      // Connecting comes before the trend, because opening the trend switches live reading on only
      // while a converter is connected.
      StartFromCommandLine();
      if (Options.Trend) ShowTrend();
      break;
    case WM_CTLCOLORSTATIC:
      ColourValueField(msg);
      break;
    case WM_INITMENUPOPUP:
      // WParam holds the menu about to open. Greying at this moment means that connecting and
      // disconnecting need not touch the menu.
      GreyMenuItems(reinterpret_cast<HMENU>(msg.WParam));
      break;
    default:
      Window::Dispatch(msg);
  }
}


void MainWindow::ChildNotify(WindowMessage& msg, UINT id) {
  const WORD code = HIWORD(msg.WParam);
  // Combo boxes also report opening, closing and focus, so their cases wait for this code. Windows
  // does not send it when a program sets the selection with CB_SETCURSEL, only when the user does.
  const bool selectionChanged = code == CBN_SELCHANGE;
  switch (id) {
    case PortSelectorId:
      PortListNotify(code);
      break;
    case RangeButtonId:
      OpenRangeDialog();
      break;
    case FilterBoxId:
      if (selectionChanged)
        WriteField("Filtr", CommandCode::Filter, static_cast<int>(FilterBox->GetSelIndex()));
      break;
    case MeasureModeBoxId:
      if (selectionChanged)
        WriteField("Režim měření"_cp1250, CommandCode::MeasureMode,
                   static_cast<int>(MeasureModeBox->GetSelIndex()));
      break;
    case FormatBoxId:
      if (selectionChanged) ChangeDisplayFormat();
      break;
    case DisplayModeBoxId:
      if (selectionChanged)
        WriteField("Režim zobrazení"_cp1250, CommandCode::DisplayMode,
                   static_cast<int>(DisplayModeBox->GetSelIndex()));
      break;
    case ReadMemoryButtonId:
      ReadMemory();
      break;
    case ResetMemoryButtonId:
      ResetMemory();
      break;
    case ParametersCheckId:
      // The box and the lock are opposites: checked (1) writes 0, unchecked (0) writes 1.
      WriteField("Parametry", CommandCode::ParamLock,
                 static_cast<int>(1 - ParametersCheck->GetCheck()));
      break;
    case ReadCheckId:
      SwitchReadTimer();
      break;
    case Relay1HysteresisId:
      // The click only stores the mode; the call that writes to the converter comes from the
      // relay's write button.
      Relay1Mode = 0;
      break;
    case Relay1WindowId:
      Relay1Mode = 1;
      break;
    case Relay1WriteId:
      // Relays are numbered from 1 here, while the loop in CreateControls counts them from 0.
      WriteRelaySettings(1);
      break;
    case Relay2HysteresisId:
      Relay2Mode = 0;
      break;
    case Relay2WindowId:
      Relay2Mode = 1;
      break;
    case Relay2WriteId:
      WriteRelaySettings(2);
      break;
    case StatusBar::Id:
      if (code == STN_CLICKED) ShowWholeStatus();
      break;
    default:
      DefaultChildNotify(msg);
  }
}
