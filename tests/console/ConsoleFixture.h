// A fresh simulator on a pseudo-terminal and the real console on the headless backend, with the
// helpers the console tests act and look through: clicks and keys at the controls, the texts of
// the fields, the pixels of the window and the simulator's request log.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/ConsoleApplication.h"
#include "console/MainWindow.h"
#include "console/StatusBar.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DisplayBackend.h"
#include "simulator/Simulator.h"
#include "text/Cp1250Literal.h"

class ComboBox;

namespace consoletest {

// Windows-1250 texts of the console, spelled once.
inline const std::string NoLinearization = "Bez linearizace";
inline const std::string UserLinearization = "U\x9Eivatelsk\xFD";
inline const std::string InputFault = "Porucha";
inline const std::string InvalidValue = "Neplatn\xE1";
inline const std::string InvalidDifference = "Neplatn\xFD";
// What a refused entry's message says after the value's name.
inline const std::string Missing = " chybí!"_cp1250;
inline const std::string NotANumber = " není číslo!"_cp1250;
inline const std::string NotAWholeNumber = " není celé číslo!"_cp1250;
inline std::string OutsideOf(const std::string& low, const std::string& high) {
  return " je mimo rozsah " + low + " až "_cp1250 + high + "!";
}

constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t LightGrey = 0xC0C0C0;

std::string Text(HWND window);
// The items of a list box, in order.
std::vector<std::string> ListRows(HWND list);
std::uint32_t Bits(float value);
// The data bytes of a request frame (after code and length, before the checksum).
std::vector<std::uint8_t> DataOf(const std::vector<std::uint8_t>& frame);
std::vector<std::uint8_t> Frame(int code, std::vector<std::uint8_t> data);

// Starts a program that holds the terminal device open (as a terminal program that takes no
// lock would) and returns once it does; its pid, or 0 when it could not be started.
pid_t HoldDevice(const std::string& devicePath);
// Ends that program and waits for it.
void EndHolder(pid_t holder);

// A fake sysfs in which the terminal at devicePath sits under a USB adapter (vendor 0403,
// product 6001, serial number A10K3), as a USB-serial driver files its port: device, interface,
// tty. The device map reads it while this lives.
class FakeUsbAdapter {
 public:
  FakeUsbAdapter(const std::string& folder, const std::string& devicePath,
                 const std::string& manufacturer, const std::string& product);
  ~FakeUsbAdapter();
  FakeUsbAdapter(const FakeUsbAdapter&) = delete;
  FakeUsbAdapter& operator=(const FakeUsbAdapter&) = delete;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the simulator with the state, then the console (which reads the port list now);
  // beforeConsole runs in between, once the simulator's terminal is known.
  void Start(const sim::ConverterState& state = sim::DefaultState(),
             const std::function<void()>& beforeConsole = {});
  // Chooses the simulator's port in the port list as a user would (an arrow key on the closed
  // list); the console connects and reads everything.
  void ConnectToSimulator();
  // Start and connect, then forget the requests of the connection.
  void StartConnected(const sim::ConverterState& state = sim::DefaultState());

  MainWindow& Main() { return *Window; }
  HWND MainHandle() const { return MainHandleValue; }
  sim::Simulator& Sim() { return Simulator; }

  // Requests received since the last ClearLog, by command code, and the last frame of a code.
  std::vector<int> Codes() const;
  std::vector<std::vector<std::uint8_t>> FramesOf(int code) const;
  void ClearLog() { Simulator.ClearLog(); }

  // A click in the middle of a child of the main window (or of any top-level's descendant).
  void Click(HWND control);
  // Selects item index of a closed drop-down list with the arrow keys, one step from the item
  // next to it, so exactly one selection change is notified.
  void ChooseItem(ComboBox* box, int index);
  void ChooseItem(HWND box, int index);
  // Replaces an edit's text as typing would (select all, then the characters).
  void TypeInto(HWND edit, const std::string& text);

  // The rectangle of a child in its top-level's client coordinates.
  RECT ClientRectOf(HWND child, HWND top) const;
  // Paints what is pending and gives the pixel at top-level client coordinates.
  std::uint32_t PixelAt(HWND top, int x, int y) const;
  // How many pixels of the child's inside (its edge left out) have the colour.
  int CountPixels(HWND child, std::uint32_t colour) const;

  // Runs trigger (a click that opens a modal loop); each time that loop would wait, the next
  // step runs with the loop's top-level window (the dialog or the message box). Steps inject
  // input or advance the test clock; they do not pump. A loop still open after the last step
  // is closed and the test fails.
  void WithModal(const std::function<void()>& trigger,
                 std::vector<std::function<void(HWND modal)>> steps);
  // Helpers for modal steps (inject only).
  static void InjectClick(HWND top, HWND control);
  static void InjectPress(int virtualKey);
  static void InjectTyping(HWND edit, const std::string& text);
  // A child of the window (or one of its descendants) whose text is text; null when none.
  static HWND FindChildWithText(HWND parent, const std::string& text);
  // The child of a dialog with the id.
  static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

  // Closes the main window as the close box would.
  void CloseMainWindow();
  // Closes the console and starts it again in this process, as a next run would (it reads the
  // port list and its settings anew); the simulator stays.
  void RestartConsole();

  std::string PortsDirectory;
  sim::Simulator Simulator;
  ConsoleApplication Application;
  MainWindow* Window = nullptr;
  HWND MainHandleValue = nullptr;
  bool Closed = false;
  std::string RuntimeDirectory;
  std::string ConfigDirectory;  // XDG_CONFIG_HOME: the console's settings file lives below it
};

}  // namespace consoletest
