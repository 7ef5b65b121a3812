// The cost of reaching an object through its entry: the machine-code entry and stub, the
// window manager's SendMessageA on top, the object lookup by handle, and the entry free list.
#include <benchmark/benchmark.h>

#include "framework/InstanceEntries.h"
#include "framework/Window.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace {

// Answers every message without default processing.
class Quiet : public Window {
 public:
  using Window::Window;
  void Dispatch(WindowMessage& msg) override {
    if (msg.Message == WM_USER) {
      msg.Result = static_cast<LRESULT>(msg.WParam);
      return;
    }
    Window::Dispatch(msg);
  }
};

Quiet* MakeWindow() {
  static Quiet* window = [] {
    platform::StartHeadless();
    StartFramework();
    auto* made = new Quiet(nullptr, "bench");
    made->Create();
    return made;
  }();
  return window;
}

void EntryCalledDirectly(benchmark::State& state) {
  Quiet* window = MakeWindow();
  WPARAM n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(window->Instance(window->Handle, WM_USER, ++n, 0));
}
BENCHMARK(EntryCalledDirectly);

void SendMessageToABoundWindow(benchmark::State& state) {
  Quiet* window = MakeWindow();
  WPARAM n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(window->Handle, WM_USER, ++n, 0));
}
BENCHMARK(SendMessageToABoundWindow);

void ObjectFromHandleOfABoundWindow(benchmark::State& state) {
  Quiet* window = MakeWindow();
  for (auto _ : state) benchmark::DoNotOptimize(ObjectFromHandle(window->Handle));
}
BENCHMARK(ObjectFromHandleOfABoundWindow);

void AllocateAndReleaseAnEntry(benchmark::State& state) {
  MakeWindow();
  for (auto _ : state) {
    InstanceEntry entry = AllocateInstance(nullptr);
    benchmark::DoNotOptimize(entry);
    ReleaseInstance(entry);
  }
}
BENCHMARK(AllocateAndReleaseAnEntry);

}  // namespace
