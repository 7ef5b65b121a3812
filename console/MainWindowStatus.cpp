// Choosing a port and what the status bar says about it: why a port did not open, who holds
// it, what is behind it; the controls that need a converter; the live reading's failures, a
// port that went away and the converter coming back; the port list read again when opened.
#include <cstring>

#include "console/MainWindow.h"
#include "console/StatusBar.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"
#include "link/PortFacts.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* IncompatibleText = "Převodník není kompatibilní s tímto nástrojem."_cp1250;

// The status bar's texts.
constexpr const char* ChoosePortText = "Vyberte port převodníku."_cp1250;
constexpr const char* ConnectedText = "připojeno"_cp1250;
constexpr const char* ResumedText = "převodník je zpět, čtení pokračuje"_cp1250;
constexpr const char* SerialShort = "výr. č. "_cp1250;
constexpr const char* ReadAtText = "čteno v "_cp1250;
constexpr const char* LastReadText = "naposledy čteno v "_cp1250;
constexpr const char* InterruptedText = "spojení přerušeno"_cp1250;
constexpr const char* NoAnswerCount = "× bez odpovědi"_cp1250;
constexpr const char* PortGoneText = "port zmizel, zkouším jej znovu otevřít každou sekundu"_cp1250;
constexpr const char* RetryText = "; zkouším znovu"_cp1250;
constexpr const char* OtherConverterText = "na portu je jiný převodník"_cp1250;
constexpr const char* PickAgainText = "; vyberte port znovu";
constexpr const char* NotFoundText = "port nenalezen (je adaptér připojen?)"_cp1250;
constexpr const char* DeniedText = "přístup odepřen"_cp1250;
constexpr const char* AddToGroupText = "; přidejte uživatele do skupiny "_cp1250;
constexpr const char* LoginAgainText = " a přihlaste se znovu"_cp1250;
constexpr const char* MemberAfterLoginText =
    "; členství ve skupině %s platí až po novém přihlášení"_cp1250;
constexpr const char* UsedByText = "port používá program "_cp1250;
constexpr const char* BusyText = "port je obsazen jiným programem"_cp1250;
constexpr const char* NoAnswerText = "převodník neodpovídá"_cp1250;
constexpr const char* BackNoAnswerText = "port je zpět, převodník neodpovídá"_cp1250;
constexpr const char* ForeignText = "převodník jiné řady: "_cp1250;
constexpr const char* CannotOpenText = "port nelze otevřít (chyba "_cp1250;
constexpr const char* SerialNumberLong = "sériové číslo "_cp1250;
constexpr const char* VirtualPortText = "virtuální port na "_cp1250;

// Device strings from sysfs are UTF-8; what is not plain ASCII is shown as '?', never as
// Windows-1250 letters it does not mean.
std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else if (c < 0x80 || c >= 0xC0) {
      shown += '?';  // one mark per character: continuation bytes add none
    }
  }
  return shown;
}

std::string ProcessText(const PortProcess& process) {
  std::string name = process.Program.empty() ? "?" : Printable(process.Program);
  return name + " (PID " + std::to_string(process.Pid) + ")";
}

// The port's name and, in brackets, what is behind it where the system knows.
std::string LabelOf(const std::string& port, const PortFacts& facts) {
  std::string about;
  if (facts.Usb) {
    about =
        Printable(facts.Product.empty() ? facts.VendorId + ":" + facts.ProductId : facts.Product);
    if (!facts.Manufacturer.empty()) about += ", " + Printable(facts.Manufacturer);
    if (!facts.SerialNumber.empty())
      about += ", " + std::string(SerialNumberLong) + Printable(facts.SerialNumber);
  } else if (facts.Virtual && facts.Exists) {
    about = VirtualPortText + facts.Device;
    // The program at the line's far end, such as the simulator.
    if (facts.Peer.Pid != 0) {
      about += ", " +
               (facts.Peer.Program.empty() ? std::string("?") : Printable(facts.Peer.Program)) +
               " PID " + std::to_string(facts.Peer.Pid);
    }
  }
  return about.empty() ? port : port + " (" + about + ")";
}

std::string ClockText() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  return text;
}

std::string FieldText(ValueField* field) {
  char buffer[64] = {};
  field->GetText(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

void MainWindow::ShowStatus(const std::string& text) {
  if (Status != nullptr) Status->Show(text);
}

void MainWindow::ShowConnected(const char* state) {
  // The time of the last good read comes before the converter's facts, which the fields above
  // show too, so that a narrow bar cuts those first.
  std::string text = PortLabel + ": " + state;
  if (!LastGoodRead.empty()) text += ", " + std::string(ReadAtText) + LastGoodRead;
  text += "; " + ConnectedFamily;
  const std::string firmware = FieldText(FirmwareField);
  if (!firmware.empty()) text += ", firmware " + firmware;
  if (HaveSerial) text += ", " + std::string(SerialShort) + std::to_string(ConnectedSerial);
  ShowStatus(text);
}

void MainWindow::Connect() {
  ConnectTo(PortSelector->SelectedName());
}

void MainWindow::ConnectTo(const std::string& port) {
  State = LinkState::Closed;
  FailedTicks = 0;
  LastGoodRead.clear();
  SetLiveFailing(false);
  if (port.empty()) {
    Link->Close();
    ClearConverterFields();
    ShowStatus(ChoosePortText);
    return;
  }
  // The facts and the open look for holders in one pass over the processes.
  HolderScanScope scan;
  const PortFacts facts = DescribePort(port.c_str(), true);
  PortLabel = LabelOf(port, facts);
  if (!Link->Open(port.c_str())) {
    ClearConverterFields();
    ReportOpenFailure(port, Link->Port->OpenError, facts);
    return;
  }
  const char* identity = Link->Identify();
  if (identity == nullptr) {
    Link->Close();
    ClearConverterFields();
    ShowStatus(PortLabel + ": " + NoAnswerText);
    return;
  }
  // The text lives in the link's frame buffer until the next transfer: keep a copy.
  const std::string family = identity;
  if (!IsCompatibleFamily(family.c_str())) {
    MessageBoxA(Handle, IncompatibleText, family.c_str(), MB_OK | MB_ICONERROR);
    Link->Close();
    ClearConverterFields();
    ShowStatus(PortLabel + ": " + ForeignText + family);
    return;
  }
  ConverterField->SetText(family.c_str());
  ConnectedPort = port;
  ConnectedDevice = facts.Device;
  ConnectedLink = facts.LinkIdentity;
  ConnectedFamily = family;
  HaveSerial = false;
  SingleInput = false;
  EnableConverterControls(true);
  ReadAll();
  State = LinkState::Connected;
  ShowConnected(ConnectedText);
}

void MainWindow::ReportOpenFailure(const std::string& port, DWORD error, const PortFacts& facts) {
  std::string text = PortLabel + ": ";
  switch (ClassifyOpenFailure(error)) {
    case OpenFailure::NoSuchDevice:
      text += NotFoundText;
      break;
    case OpenFailure::PermissionDenied: {
      text += DeniedText;
      if (facts.Group.empty()) break;
      if (facts.GroupListed && !facts.GroupActive) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, MemberAfterLoginText, facts.Group.c_str());
        text += buffer;
      } else {
        text += AddToGroupText + facts.Group + " (sudo usermod -aG " + facts.Group + " $USER)" +
                LoginAgainText;
      }
      break;
    }
    case OpenFailure::Busy: {
      // The facts taken before the open may not have looked for holders.
      const std::vector<PortProcess> holders =
          facts.Holders.empty() ? DescribePort(port.c_str(), true).Holders : facts.Holders;
      text += holders.empty() ? std::string(BusyText) : UsedByText + ProcessText(holders.front());
      break;
    }
    default:
      text += CannotOpenText + std::to_string(error) + ")";
      break;
  }
  ShowStatus(text);
}

void MainWindow::ClearConverterFields() {
  for (ValueField* field :
       {ConverterField, FirmwareField, SerialNumberField, InputsField, OutputsField, MinimumField,
        MaximumField, Input1Field, Input2Field, Value1Field, Value2Field, DifferenceField}) {
    field->Clear();
  }
  SensorTypeBox->ClearList();
  for (ComboBox* box : {FilterBox, MeasureModeBox, FormatBox, DisplayModeBox}) box->SetSelIndex(-1);
  ParametersCheck->SetCheck(0);
  for (int relay = 1; relay <= 2; ++relay) {
    const RelayEdits edits = EditsOf(relay);
    for (NumericEdit* edit : {edits.OnValue, edits.OnDelay, edits.OffValue, edits.OffDelay}) {
      edit->Clear();
    }
  }
  for (UINT id : {Relay1HysteresisId, Relay1WindowId, Relay2HysteresisId, Relay2WindowId}) {
    SendMessageA(GetDlgItem(Handle, static_cast<int>(id)), BM_SETCHECK, BST_UNCHECKED, 0);
  }
  FaultBits = 0;
  HeldValue1 = 0.0f;
  HeldValue2 = 0.0f;
  HaveSerial = false;
  EnableConverterControls(false);
}

void MainWindow::EnableConverterControls(bool enable) {
  // Every control that writes to the converter; reading ("Načíst", "Číst") harms nothing.
  for (UINT id : {RangeButtonId, FilterBoxId, MeasureModeBoxId, FormatBoxId, DisplayModeBoxId,
                  ResetMemoryButtonId, ParametersCheckId, Relay1HysteresisId, Relay1WindowId,
                  Relay1WriteId, Relay2HysteresisId, Relay2WindowId, Relay2WriteId}) {
    EnableWindow(GetDlgItem(Handle, static_cast<int>(id)), enable ? TRUE : FALSE);
  }
  for (int relay = 1; relay <= 2; ++relay) {
    const RelayEdits edits = EditsOf(relay);
    for (NumericEdit* edit : {edits.OnValue, edits.OnDelay, edits.OffValue, edits.OffDelay}) {
      EnableWindow(edit->Handle, enable ? TRUE : FALSE);
    }
  }
  // Both modes can only be "In1" on a single input: they stay as the wiring left them.
  if (enable && SingleInput) {
    MeasureModeBox->Disable();
    DisplayModeBox->Disable();
  }
}

void MainWindow::SetLiveFailing(bool failing) {
  if (LiveFailing == failing) return;
  LiveFailing = failing;
  for (ValueField* field : {Input1Field, Input2Field, Value1Field, Value2Field, DifferenceField}) {
    InvalidateRect(field->Handle, nullptr, TRUE);
  }
}

bool MainWindow::PortGone() {
  if (Link->LastFailure() == LinkFailure::PortGone) return true;
  // A converter that stopped answering on a port still there is silence, not a lost port;
  // the name leading elsewhere now is.
  const PortFacts facts = DescribePort(ConnectedPort.c_str(), false);
  return !facts.Exists || facts.Device != ConnectedDevice;
}

void MainWindow::LiveTick() {
  switch (State) {
    case LinkState::Closed:
      // While the message box about another family is open, its port still is: ticks read
      // through it as they always did. With no port open there is nothing to read.
      if (Link->Port->IsOpen()) ReadInternalValues();
      return;
    case LinkState::Lost:
      TryReconnect();
      return;
    case LinkState::Connected:
      break;
  }
  if (ReadInternalValues()) {
    FailedTicks = 0;
    LastGoodRead = ClockText();
    SetLiveFailing(false);
    ShowConnected(ConnectedText);
    return;
  }
  ++FailedTicks;
  SetLiveFailing(true);
  const std::string since =
      LastGoodRead.empty() ? "" : ", " + std::string(LastReadText) + LastGoodRead;
  if (PortGone()) {
    Link->Close();
    State = LinkState::Lost;
    // No converter to write to until it is back; the fields keep its last values, greyed.
    EnableConverterControls(false);
    ShowStatus(PortLabel + ": " + PortGoneText + since);
    return;
  }
  ShowStatus(PortLabel + ": " + InterruptedText + " (" + std::to_string(FailedTicks) +
             NoAnswerCount + ")" + since);
}

void MainWindow::TryReconnect() {
  ++FailedTicks;
  const std::string since =
      LastGoodRead.empty() ? "" : ", " + std::string(LastReadText) + LastGoodRead;
  const PortFacts facts = DescribePort(ConnectedPort.c_str(), false);
  // The same link as before its terminal went: the number is another terminal's now (a program
  // that publishes the port again makes a new link). Nothing is sent to it.
  const bool staleLink = facts.Virtual && facts.LinkIdentity == ConnectedLink;
  if (!facts.Exists || staleLink) {
    ShowStatus(PortLabel + ": " + PortGoneText + since);
    return;
  }
  if (!Link->Open(ConnectedPort.c_str())) {
    ReportOpenFailure(ConnectedPort, Link->Port->OpenError, facts);
    ShowStatus(Status->Text() + RetryText);
    return;
  }
  const char* identity = Link->Identify();
  if (identity == nullptr) {
    Link->Close();
    ShowStatus(PortLabel + ": " + BackNoAnswerText + RetryText);
    return;
  }
  const std::string family = identity;
  int32_t serial = 0;
  const bool haveSerial = Link->ReadSerialNumber(serial);
  if (family != ConnectedFamily || haveSerial != HaveSerial ||
      (haveSerial && serial != ConnectedSerial)) {
    // Another converter on this name is not taken over: its parameters were never read.
    Link->Close();
    State = LinkState::Closed;
    SetLiveFailing(false);
    ClearConverterFields();
    std::string what = Printable(family);
    if (haveSerial) what += ", " + std::string(SerialShort) + std::to_string(serial);
    ShowStatus(PortLabel + ": " + OtherConverterText + " (" + what + ")" + PickAgainText);
    return;
  }
  State = LinkState::Connected;
  EnableConverterControls(true);
  ConnectedDevice = facts.Device;
  ConnectedLink = facts.LinkIdentity;
  PortLabel = LabelOf(ConnectedPort, DescribePort(ConnectedPort.c_str(), true));
  FailedTicks = 0;
  if (ReadInternalValues()) {
    LastGoodRead = ClockText();
    SetLiveFailing(false);
  }
  // The list may have been opened while the port was away, and have lost it: show it again.
  if (PortSelector->SelectedName() != ConnectedPort) {
    PortSelector->Refresh();
    SelectPortInList(ConnectedPort);
  }
  ShowConnected(ResumedText);
}

void MainWindow::PortListNotify(WORD code) {
  switch (code) {
    case CBN_DROPDOWN:
      // An adapter plugged in after start appears as soon as the list opens.
      PortSelector->Refresh();
      PickedByChange = false;
      break;
    case CBN_SELCHANGE:
      PickedByChange = true;
      Connect();
      break;
    case CBN_SELENDOK:
      // The port already selected, chosen again: connect again (after an adapter came back).
      // With nothing selected (the port went from the list) the choice changes nothing, and a
      // port being tried again stays tried.
      if (!PickedByChange && !PortSelector->SelectedName().empty()) Connect();
      PickedByChange = false;
      break;
    default:
      break;
  }
}

void MainWindow::SelectPortInList(const std::string& port) {
  const LRESULT index =
      SendMessageA(PortSelector->Handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(port.c_str()));
  PortSelector->SetSelIndex(static_cast<int>(index));
}

void MainWindow::StartFromCommandLine() {
  if (Options.Port.empty()) return;
  SelectPortInList(Options.Port);
  ConnectTo(Options.Port);
}
