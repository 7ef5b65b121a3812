// A recording window class and a fixture that starts every test on a clean headless display.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/Resources.h"
#include "platform/Windows.h"
#include "platform/ui/Clock.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace uitest {

struct LoggedMessage {
  HWND Window;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
};

// Every message that reaches a window of the recording class, in order.
std::vector<LoggedMessage>& Log();
// Log entries of one message number (optionally for one window).
std::vector<LoggedMessage> Only(UINT message, HWND window = nullptr);

// A handler for one message of the recording class: it answers instead of DefWindowProcA.
using Handler = std::function<LRESULT(HWND, WPARAM, LPARAM)>;
void OnMessage(UINT message, Handler handler);
// As above, for one window only (takes precedence).
void OnMessage(HWND window, UINT message, Handler handler);

void ClearHandlers();

constexpr char RecordingClass[] = "UiTestWindow";
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HWND MakeTopLevel(int x, int y, int width, int height,
                  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND owner = nullptr);
HWND MakeChild(HWND parent, int id, int x, int y, int width, int height,
               DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace uitest
