// The console test fixture: a per-test runtime folder for the virtual ports, the simulator on
// its pseudo-terminal, the headless display with the test clock, and the console itself.
#include "tests/console/ConsoleFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "framework/ComboBox.h"
#include "framework/WindowObject.h"
#include "link/PortComboBox.h"
#include "platform/Windows.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/ui/Clock.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/WindowManager.h"
#include "resources/ConsoleResources.h"

namespace consoletest {

namespace {

// Start gives the simulator this name and ConnectToSimulator searches the port list for it, so
// both depend on the one constant.
constexpr const char* SimulatorPort = "SIMT";

// Climbs only while the window has WS_CHILD. For a dialog or message box GetParent returns the
// owner, so an unconditional climb would end at the main window instead of the dialog. A null
// window gives null.
HWND TopLevelOf(HWND window) {
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0) {
    window = GetParent(window);
  }
  return window;
}

// The corners go through screen coordinates because control may sit several levels below top. A
// control that spans 10 to 50 across and 20 to 40 down in top's client area gives the point 30,
// 30.
POINT CentreIn(HWND top, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  ScreenToClient(top, &topLeft);
  ScreenToClient(top, &bottomRight);
  return POINT{(topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2};
}

}  // namespace

// The result is cut at 255 characters, the last byte being kept for the terminator. The buffer
// starts zeroed, so a window without text gives an empty string.
std::string Text(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> rows;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // LB_GETTEXT is told no buffer size, so a row has to be shorter than 256 characters. An error
  // count of -1 skips the loop and gives no rows.
  for (LRESULT i = 0; i < count; ++i) {
    char text[256] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

// Comparing bit patterns tells -0.0 from 0.0 and lets a not-a-number value equal itself, which
// comparing floats does not.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Four bytes is a whole frame without data: lead byte, code, length and checksum. Anything shorter
// is answered with no data, since the two iterators below would cross. The length byte itself is
// not consulted.
std::vector<std::uint8_t> DataOf(const std::vector<std::uint8_t>& frame) {
  if (frame.size() < 4) return {};
  return std::vector<std::uint8_t>(frame.begin() + 3, frame.end() - 1);
}

// The checksum brings the sum of all the bytes to zero modulo 256. Frame(51, {0}) starts 01 33 01
// 00, which adds up to 35 hex, so the last byte is CB. The length field is one byte, so data may
// hold at most 255 bytes.
std::vector<std::uint8_t> Frame(int code, std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> frame;
  frame.reserve(data.size() + 4);
  frame.push_back(0x01);
  frame.push_back(static_cast<std::uint8_t>(code));
  frame.push_back(static_cast<std::uint8_t>(data.size()));
  for (std::uint8_t b : data) frame.push_back(b);
  std::uint8_t sum = 0;
  for (std::uint8_t b : frame) sum = static_cast<std::uint8_t>(sum + b);
  // A sum of 0 gives 0x100 here, which the cast brings back to 0.
  frame.push_back(static_cast<std::uint8_t>(0x100 - sum));
  return frame;
}

// The exec makes sleep take over the shell's process, so the pid returned is the one that holds
// the device open and EndHolder needs no search for a child. The 60 seconds bound its life if
// nobody ends it.
pid_t HoldDevice(const std::string& devicePath) {
  const std::string command = "exec sleep 60 <>" + devicePath;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t holder = 0;
  if (posix_spawn(&holder, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return 0;
  // Once the shell has become sleep, the redirection is open.
  for (int i = 0; i < 2000; ++i) {
    // The name is read afresh in each round. A shell that cannot open the device never turns into
    // sleep, so the loop runs out after 2000 waits of 5 ms, about ten seconds, and the child is
    // ended below.
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "sleep") return holder;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EndHolder(holder);
  return 0;
}

// The check lets a failed HoldDevice's 0 be passed in. It also matters for kill itself, where 0
// means the caller's own process group and -1 nearly every process. The waitpid collects the child
// so that no zombie stays behind.
void EndHolder(pid_t holder) {
  if (holder <= 0) return;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

FakeUsbAdapter::FakeUsbAdapter(const std::string& folder, const std::string& devicePath,
                               const std::string& manufacturer, const std::string& product) {
  namespace fs = std::filesystem;
  const std::string sys = folder + "/sys";
  const std::string usb = sys + "/devices/pci0000:00/usb1/1-2";
  const std::string tty = usb + "/1-2:1.0/ttyUSB0";
  fs::create_directories(tty);
  // These attribute files belong to the USB device's folder, two levels above the tty folder that
  // the link below points to.
  for (const auto& [file, text] : {std::pair<std::string, std::string>{"idVendor", "0403"},
                                   {"idProduct", "6001"},
                                   {"manufacturer", manufacturer},
                                   {"product", product},
                                   {"serial", "A10K3"}}) {
    std::ofstream(usb + "/" + file) << text << "\n";
  }
  // Drops the leading "/dev/" and writes slashes the way sysfs does: "/dev/pts/3" becomes "pts/3"
  // and then "pts!3". A path shorter than five characters makes substr throw.
  std::string entry = devicePath.substr(5);
  std::replace(entry.begin(), entry.end(), '/', '!');
  fs::create_directories(sys + "/class/tty/" + entry);
  // The folder must be an absolute path, because a relative link target would be looked up from
  // the link's own place.
  fs::create_directory_symlink(tty, sys + "/class/tty/" + entry + "/device");
  // The roots are switched last, when the tree is complete. They are not kept per object, so two
  // adapters alive at once would replace each other's.
  platform::SetSerialDeviceMapRoots(sys + "/class/tty", "");
}

// Only the roots are set back; the files stay in the folder, which is the caller's to remove.
FakeUsbAdapter::~FakeUsbAdapter() {
  platform::SetSerialDeviceMapRoots("", "");
}

void ConsoleTest::SetUp() {
  char pattern[] = "/tmp/zavix-console-test-XXXXXX";
  // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array and is
  // copied to RuntimeDirectory only after the call.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  RuntimeDirectory = pattern;
  // The console reads the port list when its main window object is built, from this folder.
  setenv("XDG_RUNTIME_DIR", RuntimeDirectory.c_str(), 1);
  // The console's settings (the last port) stay in the test's folder too.
  ConfigDirectory = RuntimeDirectory + "/config";
  setenv("XDG_CONFIG_HOME", ConfigDirectory.c_str(), 1);
  // And the journal the window's writes go into.
  setenv("XDG_STATE_HOME", (RuntimeDirectory + "/state").c_str(), 1);
  platform::StartHeadless();
  // TearDown switches the test clock off again, so each test begins from the same setting.
  platform::UseTestClock(true);
  StartFramework();
  InitCommonControls();
  RegisterConsoleResources();
}

void ConsoleTest::TearDown() {
  // A hook left behind may refer to locals of a test body that has ended, so it goes before the
  // closing below pumps messages.
  platform::SetIdleHook({});
  // Window is null when Start failed before the console was built, and Closed is set when the test
  // closed the window itself. In both cases there is nothing left to close.
  if (Window != nullptr && !Closed) CloseMainWindow();
  Application.Done();
  // The main window's end posts the quit message; the next test starts with an empty queue.
  MSG left;
  while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
  }
  // The simulator outlives the console, so the port does not disappear under a console that is
  // still connected.
  Simulator.Stop();
  platform::UseTestClock(false);
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(RuntimeDirectory, ignored);
}

void ConsoleTest::Start(const sim::ConverterState& state,
                        const std::function<void()>& beforeConsole) {
  sim::SimulatorOptions options;
  options.Name = SimulatorPort;
  options.State = state;
  // A fatal assertion returns from this function only. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE, or they would go on with a null Window.
  ASSERT_TRUE(Simulator.Start(options)) << Simulator.LastError();
  if (beforeConsole) beforeConsole();
  Application.Init("ZAVIX Config");
  Window = static_cast<MainWindow*>(Application.MainWindow);
  ASSERT_NE(Window, nullptr);
  // Kept apart from Window because WithModal compares handles to tell the main window from a
  // dialog.
  MainHandleValue = Window->Handle;
  ASSERT_NE(MainHandleValue, nullptr);
  platform::PumpPending();
}

void ConsoleTest::ConnectToSimulator() {
  const LRESULT index = Window->PortSelector->IndexOf(SimulatorPort);
  // A negative index has to stop here, since ChooseItem checks only the upper bound.
  ASSERT_GE(index, 0) << "the simulator's port is not in the list";
  ChooseItem(Window->PortSelector, static_cast<int>(index));
}

void ConsoleTest::StartConnected(const sim::ConverterState& state) {
  ASSERT_NO_FATAL_FAILURE(Start(state));
  ASSERT_NO_FATAL_FAILURE(ConnectToSimulator());
  ClearLog();
}

std::vector<int> ConsoleTest::Codes() const {
  return Simulator.RequestCodes();
}

std::vector<std::vector<std::uint8_t>> ConsoleTest::FramesOf(int code) const {
  std::vector<std::vector<std::uint8_t>> frames;
  // Reads and writes with the same code are both returned, in log order, so back() is the latest
  // one.
  for (const sim::LogEntry& entry : Simulator.Log()) {
    if (entry.Dir == sim::LogEntry::Direction::Received && entry.Code == code)
      frames.push_back(entry.Bytes);
  }
  return frames;
}

void ConsoleTest::Click(HWND control) {
  HWND top = TopLevelOf(control);
  const POINT p = CentreIn(top, control);
  platform::ClickAt(top, p.x, p.y);
}

void ConsoleTest::ChooseItem(ComboBox* box, int index) {
  ChooseItem(box->Handle, index);
}

// CB_SETCURSEL sends no notification, so it can move to the neighbour silently and leave the one
// change to the arrow key. Item 4 is reached by setting 3 and pressing Down, item 0 by setting 1
// and pressing Up. A list of one item has no neighbour, so its selection is cleared first.
void ConsoleTest::ChooseItem(HWND box, int index) {
  const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
  ASSERT_LT(index, count);
  SetFocus(box);
  if (index > 0) {
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    platform::PressKey(VK_DOWN);
  } else if (count > 1) {
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    platform::PressKey(VK_UP);
  } else {
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    platform::PressKey(VK_DOWN);
  }
  ASSERT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), index);
}

void ConsoleTest::TypeInto(HWND edit, const std::string& text) {
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Typing replaces the selected text, but an empty string has no character to do that, so Delete
  // clears the edit.
  if (text.empty()) {
    platform::PressKey(VK_DELETE);
  } else {
    platform::TypeText(text);
  }
  platform::PumpPending();
}

RECT ConsoleTest::ClientRectOf(HWND child, HWND top) const {
  RECT r;
  GetWindowRect(child, &r);
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  ScreenToClient(top, &topLeft);
  ScreenToClient(top, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

std::uint32_t ConsoleTest::PixelAt(HWND top, int x, int y) const {
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(top);
  // The surface holds the menu bar above the client area.
  const POINT origin = platform::ClientOriginOnSurface(top);
  x += origin.x;
  y += origin.y;
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->Width || y >= surface->Height)
    return 0xFF000000u;  // no such pixel: matches no colour
  // The top byte is masked off so that the result compares directly with constants such as Red.
  return surface->At(x, y) & 0xFFFFFF;
}

int ConsoleTest::CountPixels(HWND child, std::uint32_t colour) const {
  platform::PaintAll();
  HWND top = TopLevelOf(child);
  Surface* surface = platform::WindowSurface(top);
  if (surface == nullptr) return 0;
  RECT r = ClientRectOf(child, top);
  const POINT origin = platform::ClientOriginOnSurface(top);
  OffsetRect(&r, origin.x, origin.y);
  int count = 0;
  // Two pixels are left out on each side, so a child of 20 by 10 is counted over 16 by 6. A child
  // under five pixels wide or high gives 0, and parts beyond the surface are skipped.
  for (int y = r.top + 2; y < r.bottom - 2; ++y) {
    for (int x = r.left + 2; x < r.right - 2; ++x) {
      if (x >= 0 && y >= 0 && x < surface->Width && y < surface->Height &&
          (surface->At(x, y) & 0xFFFFFF) == colour)
        ++count;
    }
  }
  return count;
}

void ConsoleTest::WithModal(const std::function<void()>& trigger,
                            std::vector<std::function<void(HWND modal)>> steps) {
  std::size_t next = 0;
  platform::SetIdleHook([&]() -> bool {
    HWND modal = nullptr;
    // While a message box stands over a dialog both windows qualify, and the last one listed is
    // handed to the step.
    for (HWND top : platform::TopLevelWindows()) {
      if (top != MainHandleValue && IsWindowVisible(top)) modal = top;
    }
    if (modal == nullptr) return false;
    if (next < steps.size()) {
      // The index moves on before the step runs, so a step is never repeated, even when it leaves
      // the window open.
      steps[next++](modal);
      return true;
    }
    ADD_FAILURE() << "the modal window is still open after the last step";
    PostMessageA(modal, WM_CLOSE, 0, 0);
    return true;
  });
  trigger();
  // The hook captures next and steps by reference, so it must be gone before this function
  // returns.
  platform::SetIdleHook({});
  // Also fails when trigger opened no window at all, because next is then still 0.
  EXPECT_EQ(next, steps.size()) << "not every step of the modal window ran";
}

void ConsoleTest::InjectClick(HWND top, HWND control) {
  const POINT p = CentreIn(top, control);
  platform::InjectMouseButton(top, p.x, p.y, 0, true);
  platform::InjectMouseButton(top, p.x, p.y, 0, false);
}

void ConsoleTest::InjectPress(int virtualKey) {
  platform::InjectKey(virtualKey, true);
  platform::InjectKey(virtualKey, false);
}

void ConsoleTest::InjectTyping(HWND edit, const std::string& text) {
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (text.empty()) {
    InjectPress(VK_DELETE);
  } else {
    platform::InjectText(text);
  }
}

// Searches depth first, each child before its own descendants, and takes the first exact match.
// Text cuts at 255 characters, so a longer text is never found.
HWND ConsoleTest::FindChildWithText(HWND parent, const std::string& text) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (Text(child) == text) return child;
    if (HWND inner = FindChildWithText(child, text)) return inner;
  }
  return nullptr;
}

void ConsoleTest::RestartConsole() {
  if (!Closed) CloseMainWindow();
  Application.Done();
  MSG left;
  // The queue is emptied before Init, or the quit message from the old window's end could reach
  // the new console.
  while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
  }
  Application.Init("ZAVIX Config");
  Window = static_cast<MainWindow*>(Application.MainWindow);
  ASSERT_NE(Window, nullptr);
  MainHandleValue = Window->Handle;
  // Cleared so that TearDown closes the new window as well.
  Closed = false;
  platform::PumpPending();
}

void ConsoleTest::CloseMainWindow() {
  // The close is only injected; the pump on the next line carries it out. Afterwards Main() must
  // not be used until RestartConsole has set Window again, while MainHandle() still returns the
  // old handle.
  platform::InjectClose(MainHandleValue);
  platform::PumpPending();
  Closed = true;
  Window = nullptr;
}

}  // namespace consoletest
