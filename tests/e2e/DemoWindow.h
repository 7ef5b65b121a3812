// The demonstration window, built on the platform layer alone: every control kind in each of
// the states the console uses, and a modal dialog. It reports what it receives, one line per
// event, so that a test can follow it (on standard output when it runs as its own program).
#pragma once

#include <functional>
#include <string>

#include "platform/Windows.h"

namespace demo {

// Control ids.
enum : int {
  kPush = 101,
  kDefault = 102,
  kOpenDialog = 103,
  kChecked = 104,
  kUnchecked = 105,
  kGroup = 106,
  kFirstRadio = 107,
  kSecondRadio = 108,
  kLeftText = 109,
  kCentreText = 110,
  kRightText = 111,
  kFaultValue = 112,
  kEdit = 113,
  kDisabledEdit = 114,
  kDropList = 115,
  kDisabledCombo = 116,
  kCzechText = 117,
  kOpenMessage = 118,
  kDialogTemplate = 200,
  kDialogEdit = 201,
};

// The UTF-8 form of the titles, for finding the windows on the X server.
constexpr const char* kTitleUtf8 = "Demo window \xC5\x99";  // ends in r with caron
// The title while the "Unchecked" box is checked.
constexpr const char* kCheckedTitleUtf8 = "Demo window \xC5\xBE";  // ends in z with caron
constexpr const char* kDialogTitle = "Demo dialog";
constexpr const char* kMessageTitle = "Demo message";

// Every line the window reports goes here ("command 101 0", "edit 41EC", "focus 113", ...).
void SetReportSink(std::function<void(const std::string&)> sink);

// Registers the window class, the dialog template and icon 1, then creates and shows the
// window. Null on failure.
HWND CreateDemoWindow();

// The program's loop: dialog keys, then focus changes reported after each message.
int RunDemoLoop(HWND window);

// Each control's rectangle in the window's client coordinates.
RECT ControlRect(int id);

}  // namespace demo
