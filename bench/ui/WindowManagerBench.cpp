// Window manager costs on the headless backend, on a window shaped like the console's main
// window: 719 x 527 client pixels and a hundred controls of the predefined classes.
#include <benchmark/benchmark.h>

#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace {

// Times posting and dispatching a message, repainting a whole window or one child, and routing a
// click, all on the same window layout. Each benchmark starts the headless platform before it
// creates the window, builds and paints that window outside the timed loop, and destroys it
// afterwards. Messages to the top window go straight to the default handling, so no application
// code is timed.
LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeMainLikeWindow() {
  static bool registered = false;
  // The benchmark library may call a benchmark several times while it settles on an iteration
  // count, but a class name can be registered only once per process.
  if (!registered) {
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.lpszClassName = "BenchWindow";
    RegisterClassA(&windowClass);
    registered = true;
  }
  HWND top = CreateWindowExA(0, "BenchWindow", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 725,
                             552, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 100; ++i) {
    // Five columns and twenty rows: control 99 starts at 570, 485 and ends at 700, 506, so the
    // grid stays inside the client area.
    int x = 10 + (i % 5) * 140;
    int y = 10 + (i / 5) * 25;
    const char* kind = i % 3 == 0 ? "Button" : (i % 3 == 1 ? "Static" : "Edit");
    DWORD style = WS_CHILD | WS_VISIBLE | (i % 3 == 0 ? BS_AUTOCHECKBOX : 0);
    DWORD exStyle = i % 3 == 2 ? WS_EX_CLIENTEDGE : 0;
    CreateWindowExA(exStyle, kind, "Hodnota 12.5", style, x, y, 130, 21, top,
                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(100 + i)), nullptr, nullptr);
  }
  platform::PaintAll();
  return top;
}

void PostedMessageRoundTrip(benchmark::State& state) {
  platform::StartHeadless();
  HWND top = MakeMainLikeWindow();
  MSG message;
  for (auto _ : state) {
    PostMessageA(top, WM_USER, 0, 0);
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    DispatchMessageA(&message);
  }
  DestroyWindow(top);
}
BENCHMARK(PostedMessageRoundTrip);

void RepaintWholeWindow(benchmark::State& state) {
  platform::StartHeadless();
  HWND top = MakeMainLikeWindow();
  for (auto _ : state) {
    InvalidateRect(top, nullptr, TRUE);
    platform::PaintAll();
  }
  DestroyWindow(top);
}
BENCHMARK(RepaintWholeWindow)->Unit(benchmark::kMillisecond);

void RepaintOneField(benchmark::State& state) {
  platform::StartHeadless();
  HWND top = MakeMainLikeWindow();
  // Id 150 is control 50, and 50 % 3 = 2 makes it an Edit.
  HWND field = GetDlgItem(top, 150);
  int n = 0;
  for (auto _ : state) {
    // The text alternates, starting with 12.5, so each pass sets a text that differs from the one
    // shown.
    SetWindowTextA(field, (n++ & 1) ? "Porucha" : "12.5");
    platform::PaintAll();
  }
  DestroyWindow(top);
}
BENCHMARK(RepaintOneField)->Unit(benchmark::kMicrosecond);

void ClickRoutedToAControl(benchmark::State& state) {
  platform::StartHeadless();
  HWND top = MakeMainLikeWindow();
  for (auto _ : state) {
    platform::ClickAt(top, 570, 460);  // a control near the end of the child list
  }
  DestroyWindow(top);
}
BENCHMARK(ClickRoutedToAControl)->Unit(benchmark::kMicrosecond);

}  // namespace
