// What a display backend hears from the window manager, and a WaitMessage that wakes on the
// backend's connection.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/gdi/Surface.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Runs the window manager against a recording display backend and compares what it was told with
// what was done to the windows. Each callback becomes a name and a window in a vector that belongs
// to the test, so the vector has to outlive the backend; each test calls StartHeadless while its
// vector still exists. Input goes the other way: a byte written to a pipe makes the backend's
// connection readable, and ProcessEvents turns it into a mouse press. The last test uses a backend
// that keeps no surfaces and reads the painted buffer directly.
struct Heard {
  std::string What;
  HWND Window;
};

// A backend that writes down every call; its connection is a pipe the test writes to.
class RecordingBackend : public DisplayBackend {
 public:
  // The list is borrowed and written to by nearly every callback, so it must stay alive as long as
  // the backend does.
  explicit RecordingBackend(std::vector<Heard>* heard, bool keepsSurfaces = true)
      : heard_(heard), keepsSurfaces_(keepsSurfaces) {
    // Without O_NONBLOCK the read loop in ProcessEvents would hang on an empty pipe. If the pipe
    // cannot be made, both ends become -1, which the destructor and the read loop check for.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~RecordingBackend() override {
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }
  void TopLevelCreated(HWND w) override { heard_->push_back({"created", w}); }
  void TopLevelDestroyed(HWND w) override { heard_->push_back({"destroyed", w}); }
  void TopLevelShown(HWND w, bool visible) override {
    heard_->push_back({visible ? "shown" : "hidden", w});
  }
  void TopLevelMovedOrResized(HWND w) override { heard_->push_back({"moved", w}); }
  void TitleChanged(HWND w) override { heard_->push_back({"title", w}); }
  void Present(HWND w, const RECT&) override { heard_->push_back({"present", w}); }
  // This call names no window, so it is recorded with a null one.
  void PresentPending() override { heard_->push_back({"present pending", nullptr}); }
  void FocusTopLevel(HWND w) override { heard_->push_back({"focus", w}); }
  int ConnectionFd() override { return pipe_[0]; }
  bool KeepsSurfaces() override { return keepsSurfaces_; }
  // Each byte on the connection is a click at the client point (byte, byte) of `Target`.
  void ProcessEvents() override {
    unsigned char byte;
    // Reads until the pipe is empty, so several waiting bytes become several presses; a byte of 7
    // presses at (7, 7).
    while (pipe_[0] >= 0 && read(pipe_[0], &byte, 1) == 1) {
      platform::InjectMouseButton(Target, byte, byte, 0, true);
    }
  }
  int WriteEnd() const { return pipe_[1]; }
  // The window can only be made after the backend is installed in these tests, so the target is
  // filled in later, before the first byte is written.
  HWND Target = nullptr;

 private:
  std::vector<Heard>* heard_;
  bool keepsSurfaces_;
  int pipe_[2] = {-1, -1};
};

class Backends : public UiTest {};

// Finds a record anywhere in the list, whatever its place or number; tests that care about order
// build their own list of names.
bool HeardOf(const std::vector<Heard>& heard, const std::string& what, HWND window) {
  for (const Heard& h : heard) {
    if (h.What == what && h.Window == window) return true;
  }
  return false;
}

TEST_F(Backends, TheBackendHearsWhatHappensToTopLevelWindows) {
  std::vector<Heard> heard;
  // Made before the backend exists, so its "created" and "shown" can only come from installing the
  // backend.
  HWND early = MakeTopLevel(0, 0, 100, 100);
  platform::SetDisplayBackend(std::make_unique<RecordingBackend>(&heard));
  EXPECT_TRUE(HeardOf(heard, "created", early)) << "windows made before are announced";
  EXPECT_TRUE(HeardOf(heard, "shown", early));
  heard.clear();
  HWND top = MakeTopLevel(0, 0, 200, 100);
  HWND child = MakeChild(top, 1, 0, 0, 10, 10);
  EXPECT_TRUE(HeardOf(heard, "created", top));
  EXPECT_FALSE(HeardOf(heard, "created", child)) << "children are the window manager's own";
  EXPECT_TRUE(HeardOf(heard, "shown", top));
  EXPECT_TRUE(HeardOf(heard, "focus", top)) << "activation gives the keyboard focus";
  heard.clear();
  platform::PaintAll();
  EXPECT_TRUE(HeardOf(heard, "present", top));
  heard.clear();
  SetWindowTextA(top, "Nov\xFD");
  SetWindowTextA(child, "no title");
  MoveWindow(top, 10, 10, 300, 150, TRUE);
  ShowWindow(top, SW_HIDE);
  DestroyWindow(top);
  // The list is compared exactly, so it also shows that none of these calls presents the window on
  // the spot, though MoveWindow asks for a repaint.
  std::vector<std::string> order;
  for (const Heard& h : heard) {
    if (h.Window == top) order.push_back(h.What);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"title", "moved", "hidden", "destroyed"}));
  EXPECT_FALSE(HeardOf(heard, "title", child));
  platform::StartHeadless();
}

// Counts processor time of the whole process, not elapsed time, so a thread asleep in a wait adds
// almost nothing.
double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

TEST_F(Backends, WaitMessageWakesOnTheConnectionWithoutSpinning) {
  std::vector<Heard> heard;
  auto owned = std::make_unique<RecordingBackend>(&heard);
  // Ownership moves to the platform on the next line; the raw pointer is kept to set the target
  // and reach the pipe.
  RecordingBackend* backend = owned.get();
  platform::SetDisplayBackend(std::move(owned));
  HWND top = MakeTopLevel(0, 0, 200, 100);
  backend->Target = top;
  // Clears away the messages left by making the window, so that GetMessageA below really has to
  // wait for the click.
  platform::PumpPending();
  int writeEnd = backend->WriteEnd();
  ASSERT_GE(writeEnd, 0);
  // Writes after a delay, when the main thread should already be waiting. The thread copies the
  // descriptor and touches neither the backend nor the windows.
  std::thread sender([writeEnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    unsigned char at = 7;
    (void)!write(writeEnd, &at, 1);
  });
  double cpuBefore = ProcessCpuMs();
  MSG message;
  ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
  double cpu = ProcessCpuMs() - cpuBefore;
  sender.join();
  EXPECT_EQ(message.message, WM_LBUTTONDOWN);
  EXPECT_EQ(message.hwnd, top);
  EXPECT_EQ(GET_X_LPARAM(message.lParam), 7);
  // A loop that polled without sleeping would use up about the sender's 250 ms, far above this
  // limit.
  EXPECT_LT(cpu, 60.0) << "the wait sleeps in poll";
  platform::StartHeadless();
}

// The paints of one turn of the loop reach the screen together: each paint tells the backend
// what changed, and the backend is asked to show it all once, when the loop is about to wait.
TEST_F(Backends, APaintedTurnIsShownOnceWhenTheLoopWaits) {
  std::vector<Heard> heard;
  auto owned = std::make_unique<RecordingBackend>(&heard);
  RecordingBackend* backend = owned.get();
  platform::SetDisplayBackend(std::move(owned));
  HWND top = MakeTopLevel(0, 0, 300, 100);
  HWND fields[3];
  for (int i = 0; i < 3; ++i) fields[i] = MakeChild(top, 10 + i, 10 + 90 * i, 10, 80, 20);
  // Gets the first paint of the new windows out of the way, so that only the three fields
  // invalidated below are recorded.
  platform::PumpPending();
  backend->Target = top;
  heard.clear();
  for (HWND field : fields) InvalidateRect(field, nullptr, TRUE);
  int writeEnd = backend->WriteEnd();
  ASSERT_GE(writeEnd, 0);
  std::thread sender([writeEnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    unsigned char at = 7;
    (void)!write(writeEnd, &at, 1);
  });
  MSG message;
  // Dispatching the WM_PAINT messages does the painting; the sender's click arrives after the
  // queue has run dry and ends the loop.
  while (GetMessageA(&message, nullptr, 0, 0) && message.message != WM_LBUTTONDOWN) {
    DispatchMessageA(&message);
  }
  sender.join();
  std::vector<std::string> order;
  for (const Heard& h : heard) order.push_back(h.What);
  const std::vector<std::string> expected{"present", "present", "present", "present pending"};
  // The size is asserted first because begin() + 4 must not pass the end. Later records are
  // allowed, but the count below still holds "present" to three.
  ASSERT_GE(order.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), expected)
      << "three paints, then one showing before the wait";
  EXPECT_EQ(std::count(order.begin(), order.end(), "present"), 3);

  // UpdateWindow asks for the picture now, so it is shown at once.
  heard.clear();
  InvalidateRect(fields[0], nullptr, TRUE);
  // No message loop runs here, so both records must come from inside this call.
  UpdateWindow(fields[0]);
  order.clear();
  for (const Heard& h : heard) order.push_back(h.What);
  EXPECT_EQ(order, (std::vector<std::string>{"present", "present pending"}));
  platform::StartHeadless();
}

// Where the display server keeps the picture, no top-level keeps a copy of itself: a turn paints
// into a buffer that covers only what changed, which the backend shows and then lets go.
TEST_F(Backends, WithoutKeptSurfacesATurnPaintsOnlyWhatChangedIntoABufferOfThatSize) {
  std::vector<Heard> heard;
  platform::SetDisplayBackend(std::make_unique<RecordingBackend>(&heard, false));
  HWND top = MakeTopLevel(0, 0, 300, 100);
  HWND left = MakeChild(top, 1, 10, 10, 80, 20);
  HWND right = MakeChild(top, 2, 200, 40, 80, 20);
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 200)};
  for (int i = 0; i < 2; ++i) {
    const COLORREF colour = colours[i];
    // The handler fills just rcPaint, so a pixel gets the colour only where the window manager
    // asked for painting.
    OnMessage(i == 0 ? left : right, WM_PAINT, [colour](HWND window, WPARAM, LPARAM) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(colour);
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return LRESULT{0};
    });
  }
  platform::PumpPending();
  ASSERT_NE(platform::WindowSurface(top), nullptr);
  EXPECT_TRUE(platform::WindowSurface(top)->Pixels.empty()) << "no whole copy of the window";
  POINT origin{};
  const Surface* first = platform::PaintedPixels(top, &origin);
  ASSERT_NE(first, nullptr) << "the first turn paints the whole window";
  EXPECT_EQ(first->Width, platform::WindowSurface(top)->Width);
  // Releasing empties the slot, so the next turn starts a new buffer instead of growing the one
  // that covers the whole window.
  platform::ReleasePaintedPixels();
  EXPECT_EQ(platform::PaintedPixels(top, &origin), nullptr);

  InvalidateRect(right, nullptr, TRUE);
  platform::PumpPending();
  const Surface* turn = platform::PaintedPixels(top, &origin);
  ASSERT_NE(turn, nullptr);
  // The origin is in the top-level's client coordinates, here exactly the right field's corner;
  // pixel (40, 10) is then the middle of its 80 by 20 area.
  EXPECT_EQ(origin.x, 200);
  EXPECT_EQ(origin.y, 40);
  EXPECT_EQ(turn->Width, 80);
  EXPECT_EQ(turn->Height, 20);
  EXPECT_EQ(turn->At(40, 10), 0x000000C8u) << "the right field's colour";
  // A second field in the same turn grows the buffer to cover both, keeping what was painted.
  InvalidateRect(left, nullptr, TRUE);
  platform::PumpPending();
  // The buffer was not released after the last turn, so it now spans both fields, x from 10 to 280
  // and y from 10 to 60. Its origin moves, and the pointer has to be fetched again.
  turn = platform::PaintedPixels(top, &origin);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 10);
  EXPECT_EQ(turn->At(40, 10), 0x00C80000u) << "the left field, at the buffer's start";
  // The middle of the right field is at (240, 50) in the window; less the origin (10, 10) that is
  // (230, 40) in the buffer.
  EXPECT_EQ(turn->At(190 + 40, 30 + 10), 0x000000C8u) << "the right field, kept when it grew";
  platform::ReleasePaintedPixels();
  platform::StartHeadless();
}

}  // namespace
