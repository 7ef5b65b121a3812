// The console's main window: every control through which the user connects to a converter,
// reads its parameters and writes changes, and the actions behind those controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "configuration/Document.h"
#include "console/CommandLine.h"
#include "framework/Window.h"
#include "link/ConverterReading.h"
#include "link/FrameLog.h"
#include "link/PortFacts.h"
#include "platform/Windows.h"

class PortComboBox;
class StatusBar;
class ValueField;
class ComboBox;
class CheckBox;
class NumericEdit;
class DeviceLink;
class SensorCatalogue;
struct RelaySettings;
struct WiringReading;
struct MemoryReading;
struct LiveReading;
struct LiveRound;
struct RelayReading;
class TrendWindow;
struct DialogWrites;

// Control ids the main window acts on.
// The window's outer size in units, the status bar below it adding its own height.
inline constexpr int MainWindowWidth = 725;
inline constexpr int MainWindowHeight = 552;

inline constexpr UINT PortSelectorId = 101;
inline constexpr UINT RangeButtonId = 105;
inline constexpr UINT FilterBoxId = 106;
inline constexpr UINT MeasureModeBoxId = 107;
inline constexpr UINT FormatBoxId = 108;
inline constexpr UINT DisplayModeBoxId = 109;
inline constexpr UINT ReadMemoryButtonId = 110;
inline constexpr UINT ResetMemoryButtonId = 111;
inline constexpr UINT ParametersCheckId = 112;
inline constexpr UINT ReadCheckId = 113;
inline constexpr UINT Relay1HysteresisId = 114;
inline constexpr UINT Relay1WindowId = 115;
inline constexpr UINT Relay1WriteId = 116;
inline constexpr UINT Relay2HysteresisId = 117;
inline constexpr UINT Relay2WindowId = 118;
inline constexpr UINT Relay2WriteId = 119;

// Commands without a control of their own (the menu bar's items; see console/MainMenu.h).
inline constexpr UINT SaveConfigurationId = 201;
inline constexpr UINT LoadConfigurationId = 202;
inline constexpr UINT CompareConfigurationId = 203;
inline constexpr UINT ExitId = 204;
inline constexpr UINT HistoryId = 205;
inline constexpr UINT ShowTrendId = 207;  // opens the trend window, or raises it when it is open
inline constexpr UINT AboutId = 208;
// "Najít převodník": the first listed port, not held by another program, where a converter of
// this family answers is selected and connected.
inline constexpr UINT FindConverterId = 240;

// Posted once the window is up, to connect to the port the command line named and open the
// trend window it asked for.
inline constexpr UINT StartConnectMessage = WM_USER + 1;

// The one-second read timer.
inline constexpr UINT_PTR ReadTimerId = 1;
inline constexpr UINT ReadTimerPeriodMs = 1000;

// FaultBits: one bit per value field.
inline constexpr uint32_t Input1Fault = 1;
inline constexpr uint32_t Input2Fault = 2;
inline constexpr uint32_t Value1Fault = 4;
inline constexpr uint32_t Value2Fault = 8;
inline constexpr uint32_t DifferenceFault = 16;

class MainWindow : public Window {
 public:
  // The controls the window keeps references to; the child ring owns them.
  PortComboBox* PortSelector = nullptr;
  ValueField* ConverterField = nullptr;
  ValueField* FirmwareField = nullptr;
  ValueField* SerialNumberField = nullptr;
  ValueField* InputsField = nullptr;
  ValueField* OutputsField = nullptr;
  ComboBox* SensorTypeBox = nullptr;
  ComboBox* FilterBox = nullptr;
  ComboBox* MeasureModeBox = nullptr;
  ComboBox* FormatBox = nullptr;
  ComboBox* DisplayModeBox = nullptr;
  ValueField* MinimumField = nullptr;
  ValueField* MaximumField = nullptr;
  CheckBox* ParametersCheck = nullptr;
  ValueField* Input1Field = nullptr;
  ValueField* Input2Field = nullptr;
  ValueField* Value1Field = nullptr;
  ValueField* Value2Field = nullptr;
  ValueField* DifferenceField = nullptr;
  CheckBox* ReadCheck = nullptr;
  NumericEdit* Relay1OnValueEdit = nullptr;
  NumericEdit* Relay1OnDelayEdit = nullptr;
  NumericEdit* Relay1OffValueEdit = nullptr;
  NumericEdit* Relay1OffDelayEdit = nullptr;
  NumericEdit* Relay2OnValueEdit = nullptr;
  NumericEdit* Relay2OnDelayEdit = nullptr;
  NumericEdit* Relay2OffValueEdit = nullptr;
  NumericEdit* Relay2OffDelayEdit = nullptr;
  HBRUSH FaultBrush = nullptr;
  DeviceLink* Link = nullptr;
  SensorCatalogue* Catalogue = nullptr;
  float HeldValue1 = 0.0f;
  float HeldValue2 = 0.0f;
  uint8_t CurrentFormat = 0;
  uint8_t Relay1Mode = 0;
  uint8_t Relay2Mode = 0;
  uint32_t TimerActive = 0;
  uint32_t FaultBits = 0;

  // ---- what the status bar tells: the connection and the live reading ----
  enum class LinkState : uint8_t {
    Closed,     // no converter: nothing is read, nothing can be written
    Connected,  // identified and read
    Lost,       // the port went away during live reading: it is tried again each tick
  };
  StatusBar* Status = nullptr;
  ConsoleOptions Options;
  FrameLog FrameRecord;
  LinkState State = LinkState::Closed;
  std::string ConnectedPort;
  std::string ConnectedDevice;           // the device the name led to when it connected
  unsigned long long ConnectedLink = 0;  // which ports-folder link, for a virtual port
  std::string PortLabel;                 // the port's name and what is behind it
  std::string ConnectedFamily;
  int32_t ConnectedSerial = 0;
  bool HaveSerial = false;
  uint32_t FailedTicks = 0;
  std::string LastGoodRead;  // "14:03:07"
  bool LiveFailing = false;  // the value fields are greyed
  bool PickedByChange = false;
  bool SingleInput = false;  // the converter's wiring fits one input: its mode boxes stay off
  std::optional<uint8_t> InputWiring;  // the connected converter's, when it was read
  // The converter's display format is known: false after a format write or read that failed
  // without a refusal (the converter may hold either format), until it has been read again.
  bool FormatKnown = true;
  // The value fields (FaultBits' bits) whose last read failed: drawn grey.
  uint32_t StaleBits = 0;
  // The live value the next tick starts with: the one after a value that got no answer.
  int LiveFirst = 0;

  // Init: the window with its title, every control object, the brush, the link and the
  // catalogue; the windows appear when the Application creates the main window.
  explicit MainWindow(const char* title);

  // ---- Window's operations that the main window changes, in slot order ----
  void Done() override;
  void Dispatch(WindowMessage& msg) override;
  void ChildNotify(WindowMessage& msg, UINT id) override;
  void Command(WindowMessage& msg, UINT id) override;
  void FillWindowClass(WNDCLASSA& windowClass) override;
  void Setup() override;

  // ---- connect and read-all ----
  void Connect();
  void ConnectTo(const std::string& port);
  void ReadAll();
  void ApplyInputWiring(uint8_t code, const WiringReading& reading);

  // ---- the status bar, the port list and the live reading's failures ----
  void ShowStatus(const std::string& text);
  void ShowConnected(const char* state);
  // The whole status text in a message box, for a text longer than the bar.
  void ShowWholeStatus();
  // facts: what was known of the port before the open failed.
  void ReportOpenFailure(const std::string& port, DWORD error, const PortFacts& facts);
  void ClearConverterFields();
  void EnableConverterControls(bool enable);
  void SetLiveFailing(bool failing);
  void LiveTick();
  void TryReconnect();
  bool PortGone();
  void PortListNotify(WORD code);
  void StartFromCommandLine();
  // Selects the item of that name (none when it is not listed); nothing is notified.
  void SelectPortInList(const std::string& port);

  // ---- the last port and the search for a converter ----
  void FindConverter();
  // Selects the port remembered from the last run, when it is listed; connects to nothing.
  void OfferLastPort();
  // Remembers the port just connected to for the next start.
  void NoteConnectedPort(const std::string& port);
  bool LastPortUnsaved = false;  // the bar has said the port could not be kept

  // ---- live values ----
  LiveRound ReadInternalValues();
  // emptyFailed: a value whose read failed is emptied (a read-all), else it keeps its text.
  void ShowInternalValues(const LiveRound& reading, bool emptyFailed = false);
  void ShowInputValue(uint32_t bit, ValueField* field, uint32_t raw);
  void ShowComputedValue(uint32_t bit, ValueField* field, uint32_t raw);
  void ColourValueField(WindowMessage& msg);
  void SwitchReadTimer();
  void ChangeDisplayFormat();
  // The format the converter holds now takes effect: the held values rescaled (when the old
  // format was known and the values are linearized), the memory and the relays read again.
  void ApplyDisplayFormat(uint8_t format);

  // ---- what a write did, and the display format when it is not known ----
  // The bar tells the write's outcome: written, refused, or not confirmed (no answer).
  void ReportWrite(const char* name, bool written);
  // The format unknown: the box shows none, the bar says so.
  void LoseDisplayFormat();
  static const char* FormatUnknownText();
  // The format is read again when it is not known; true when it is known and unchanged, so an
  // entry that depends on it can be taken. Otherwise a message box says why nothing is done.
  bool DisplayFormatReady();
  // The bar's text for a live reading in which the converter answered but not every value
  // was read: which values it refused, which got no answer.
  std::string LiveGapsText(const LiveRound& reading) const;

  // ---- memory and relays ----
  void ReadMemory();
  void ShowMemory(const MemoryReading& reading, bool emptyFailed = false);
  void ResetMemory();
  void ReadRelays(bool emptyFailed = false);
  void ShowRelays(const RelayReading& reading, bool emptyFailed = false);
  void ClearRelay(int relay);
  void ShowRelay(int relay, const RelaySettings& settings);
  void WriteRelaySettings(int relay);

  // ---- the trend window ----
  // Opens or raises it; opening switches live reading on while a converter is connected.
  void ShowTrend();
  // The open trend window, or null.
  TrendWindow* TrendView();
  // A reading of the live values joins the trend (a value that failed is a gap in its line).
  void FeedTrend(const LiveRound& reading);
  // The port went away: the lines break here.
  void FeedTrendLost();

  // ---- the window's writes in the journal (console/MainWindowJournal.cpp) ----
  // The connected converter as the window knows it: its read-all, brought up to date after each
  // write; the as-found of the window's next change.
  std::optional<ConverterDocument> Kept;
  void KeepDocument(const ConverterReading& reading);
  // A write of `code` from `wanted` ended: what the converter holds now (the value written, or
  // for an unanswered write what it reads back; a refusal changed nothing) goes into the journal.
  void JournalWrite(const ConverterSettings& wanted, CommandCode code, bool written, bool refused);
  // What the converter is known to hold now, kept as a change when it differs from Kept; a
  // journal that cannot keep it is told on the bar.
  void KeepWrite(const ConverterSettings& held);
  // The converter holds the display format (written, or read back after an unanswered write).
  void KeepFormat(uint8_t format);
  // A range dialog closed: what it read completes the as-found, what its OK wrote and the
  // converter took is kept as a change.
  void KeepDialogWrites(const DialogWrites& writes);
  // A box's or the lock's write (Filter, MeasureMode, DisplayMode, ParamLock) of `value`, told on
  // the bar and kept in the journal.
  bool WriteField(const char* name, CommandCode code, int value);

  // ---- the "..." button ----
  void OpenRangeDialog();

  // ---- the menu bar: whole configurations, the history, about ----
  // Before a drop-down opens: its items that need a converter grey without one.
  void GreyMenuItems(HMENU popup);
  // The converter whole into a document file, as `zavix read` writes it.
  void SaveConfiguration();
  // A document file's differences from the converter; `write`: offered for writing through the
  // apply path, with the journal, after which the window reads the converter again.
  void LoadConfiguration(bool write);
  void ShowHistory();
  void ShowAbout();
  HACCEL Accelerators = nullptr;

  // The fault bits a control reacts to when it is drawn (0 for every other control).
  uint32_t FaultMaskOf(HWND control) const;
  // The one bit of StaleBits a value field stands for (0 for every other control).
  uint32_t FieldBitOf(HWND control) const;

 private:
  void CreateControls();
  void ShowCounts(ValueField* field, int16_t counts);
  // The relay's four edits: on value, on delay, off value, off delay.
  struct RelayEdits {
    NumericEdit* OnValue;
    NumericEdit* OnDelay;
    NumericEdit* OffValue;
    NumericEdit* OffDelay;
  };
  RelayEdits EditsOf(int relay) const;
};
