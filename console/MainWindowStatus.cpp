// Choosing a port and what the status bar says about it: why a port did not open, who holds
// it, what is behind it; the controls that need a converter; the live reading's failures, a
// port that went away and the converter coming back; the port list read again when opened.
#include <cstdio>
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
#include "link/PortDescription.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* IncompatibleText = "Převodník není kompatibilní s tímto nástrojem."_cp1250;

// The status bar's texts.
constexpr const char* ChoosePortText = "Vyberte port převodníku."_cp1250;
constexpr const char* ConnectedText = "připojeno"_cp1250;
constexpr const char* ResumedText = "převodník opět odpovídá, čtení pokračuje"_cp1250;
constexpr const char* SerialShort = "výr. č. "_cp1250;
constexpr const char* ReadAtText = "čteno v "_cp1250;
constexpr const char* LastReadText = "naposledy čteno v "_cp1250;
constexpr const char* InterruptedText = "spojení přerušeno"_cp1250;
constexpr const char* NoAnswerCount = "× bez platné odpovědi"_cp1250;
constexpr const char* PortGoneText =
    "port není k dispozici (adaptér odpojen?); každou sekundu jej zkouším znovu otevřít"_cp1250;
constexpr const char* RetryText = "; zkouším znovu"_cp1250;
constexpr const char* OtherConverterText = "na portu je jiný převodník"_cp1250;
constexpr const char* PickAgainText = "; vyberte port znovu";
constexpr const char* NotFoundText = "port nenalezen (je adaptér připojen?)"_cp1250;
constexpr const char* DeniedText = "přístup odepřen"_cp1250;
constexpr const char* AddToGroupText = "; přidejte uživatele do skupiny "_cp1250;
constexpr const char* LoginAgainText = " a přihlaste se znovu"_cp1250;
constexpr const char* MemberAfterLoginText =
    "; členství ve skupině %s platí až po novém přihlášení"_cp1250;
constexpr const char* OnlyOwnerText = "; číst i zapisovat jej smí jen vlastník "_cp1250;
constexpr const char* OnlyRootText = "; číst i zapisovat jej smí jen root"_cp1250;
constexpr const char* ModeWordText = ", práva "_cp1250;
constexpr const char* UdevRuleText = "; adaptéru dejte skupinu pravidlem udev (viz README)"_cp1250;
constexpr const char* AdministratorText = "; skupinu nebo práva uzlu může změnit správce"_cp1250;
constexpr const char* UsedByText = "port používá program "_cp1250;
constexpr const char* BusyText = "port je obsazen jiným programem"_cp1250;
constexpr const char* NoAnswerText = "převodník neodpovídá"_cp1250;
constexpr const char* BackNoAnswerText = "port je zpět, převodník neodpovídá"_cp1250;
constexpr const char* ForeignText = "převodník jiné řady: "_cp1250;
constexpr const char* CannotOpenText = "port nelze otevřít (chyba "_cp1250;

std::string ProcessText(const PortProcess& process) {
  std::string name = process.Program.empty() ? "?" : PrintableText(process.Program);
  return name + " (PID " + std::to_string(process.Pid) + ")";
}

// The port's name and, in brackets, what is behind it where the system knows.
std::string LabelOf(const std::string& port, const PortFacts& facts) {
  const std::string about = PortDescription(facts);
  return about.empty() ? port : port + " (" + about + ")";
}

// What would let this user open the node, in the words of the status bar.
std::string AccessRemedyText(const PortFacts& facts) {
  const std::string group = PrintableText(facts.Group);
  const std::string node = PrintableText(facts.Device) + " " + PrintableText(facts.Owner) + ":" +
                           group + ModeWordText + ModeText(facts.Mode);
  std::string text;
  switch (RemedyFor(facts)) {
    case AccessRemedy::None:
    case AccessRemedy::Unknown:
      return {};
    case AccessRemedy::NewLogin: {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, MemberAfterLoginText, group.c_str());
      return buffer;
    }
    case AccessRemedy::JoinGroup:
      return AddToGroupText + group + " (sudo usermod -aG " + group + " $USER)" + LoginAgainText;
    case AccessRemedy::OwnerOnly:
      text = OnlyOwnerText + PrintableText(facts.Owner) + " (" + node + ")";
      break;
    case AccessRemedy::RootOnly:
      text = OnlyRootText + std::string(" (") + node + ")";
      break;
    case AccessRemedy::NotByMode:
      text = "; " + node;
      break;
  }
  return text + (facts.Usb ? UdevRuleText : AdministratorText);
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
  if (!FormatKnown) text += "; " + std::string(FormatUnknownText());
  text += "; " + ConnectedFamily;
  const std::string firmware = FieldText(FirmwareField);
  if (!firmware.empty()) text += ", firmware " + firmware;
  if (HaveSerial) text += ", " + std::string(SerialShort) + std::to_string(ConnectedSerial);
  ShowStatus(text);
}

void MainWindow::ShowWholeStatus() {
  const std::string text = Status->Text();
  if (text.empty()) return;
  char title[64] = {};
  GetWindowTextA(Handle, title, sizeof title);
  MessageBoxA(Handle, text.c_str(), title, MB_OK | MB_ICONINFORMATION);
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
  NoteConnectedPort(port);
}

void MainWindow::ReportOpenFailure(const std::string& port, DWORD error, const PortFacts& facts) {
  std::string text = PortLabel + ": ";
  switch (ClassifyOpenFailure(error)) {
    case OpenFailure::NoSuchDevice:
      text += NotFoundText;
      break;
    case OpenFailure::PermissionDenied:
      text += DeniedText + AccessRemedyText(facts);
      break;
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
  Kept.reset();  // no converter: no document to change
  for (ValueField* field :
       {ConverterField, FirmwareField, SerialNumberField, InputsField, OutputsField, MinimumField,
        MaximumField, Input1Field, Input2Field, Value1Field, Value2Field, DifferenceField}) {
    field->Clear();
  }
  SensorTypeBox->ClearList();
  for (ComboBox* box : {FilterBox, MeasureModeBox, FormatBox, DisplayModeBox}) box->SetSelIndex(-1);
  ParametersCheck->SetCheck(0);
  ClearRelay(1);
  ClearRelay(2);
  FaultBits = 0;
  StaleBits = 0;
  HeldValue1 = 0.0f;
  HeldValue2 = 0.0f;
  HaveSerial = false;
  InputWiring.reset();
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
  const LiveRound reading = ReadInternalValues();
  int read = 0;
  int answered = 0;  // a refusal is an answer too: the converter is there
  for (const std::optional<LinkFailure>& outcome : reading.Outcome) {
    if (!outcome) continue;
    read += *outcome == LinkFailure::None ? 1 : 0;
    answered += *outcome == LinkFailure::None || *outcome == LinkFailure::Negative ? 1 : 0;
  }
  if (answered > 0) {
    FailedTicks = 0;
    if (read > 0) LastGoodRead = ClockText();
    SetLiveFailing(false);
    const std::string gaps = LiveGapsText(reading);
    if (gaps.empty()) {
      ShowConnected(ConnectedText);
      return;
    }
    std::string text = PortLabel + ": " + gaps;
    if (!LastGoodRead.empty()) text += ", " + std::string(ReadAtText) + LastGoodRead;
    ShowStatus(text);
    return;
  }
  ++FailedTicks;
  SetLiveFailing(true);
  const std::string since =
      LastGoodRead.empty() ? "" : ", " + std::string(LastReadText) + LastGoodRead;
  if (PortGone()) {
    Link->Close();
    State = LinkState::Lost;
    FeedTrendLost();
    // What was behind the port went with it: a program at its far end is named no more.
    PortLabel = LabelOf(ConnectedPort, DescribePort(ConnectedPort.c_str(), false));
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
  PortLabel = LabelOf(ConnectedPort, facts);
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
  const std::string family = identity != nullptr ? identity : "";
  int32_t serial = 0;
  // One lost reply is no other converter: the serial number is asked once more (after the
  // guard, so a late reply of the first request cannot answer the second).
  const bool haveSerial = identity != nullptr &&
                          (Link->ReadSerialNumber(serial) || Link->ReadSerialNumber(serial));
  if (identity == nullptr || (!haveSerial && HaveSerial && family == ConnectedFamily)) {
    // Nothing tells who is there: the port is tried again next time. (A converter whose
    // serial number was never read cannot be told by it: its family must do.)
    Link->Close();
    ShowStatus(PortLabel + ": " + BackNoAnswerText + RetryText);
    return;
  }
  // Another converter is one that says so: another family, or a serial number read that is
  // not the one read before.
  if (family != ConnectedFamily || (HaveSerial && serial != ConnectedSerial)) {
    // Another converter on this name is not taken over: its parameters were never read.
    Link->Close();
    State = LinkState::Closed;
    SetLiveFailing(false);
    ClearConverterFields();
    std::string what = PrintableText(family);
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
  SetLiveFailing(false);
  // What the window showed is from before the loss: everything is read again, as at a connect.
  ReadAll();
  bool allRead = true;
  for (int i = 0; i < LiveValueCount; ++i) allRead = allRead && (StaleBits & (1u << i)) == 0;
  if (allRead) LastGoodRead = ClockText();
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
      // The port already selected, chosen again: connect again when it is not connected (it
      // failed, was lost or refused; after an adapter came back).
      // With nothing selected (the port went from the list) the choice changes nothing, and a
      // port being tried again stays tried.
      // A live connection on that port stays as it is: reconnecting would overwrite what the
      // user typed and has not written yet.
      if (!PickedByChange && !PortSelector->SelectedName().empty() &&
          !(State == LinkState::Connected && PortSelector->SelectedName() == ConnectedPort))
        Connect();
      PickedByChange = false;
      break;
    default:
      break;
  }
}

void MainWindow::SelectPortInList(const std::string& port) {
  PortSelector->SetSelIndex(PortSelector->IndexOf(port));
}

void MainWindow::StartFromCommandLine() {
  if (Options.Port.empty()) return;
  // "/dev/ttyUSB0", a by-id link or the terminal of a virtual port name a listed port too.
  const std::string listed = ListedPortName(Options.Port);
  const std::string port = listed.empty() ? Options.Port : listed;
  SelectPortInList(port);
  ConnectTo(port);
}
