// What opening the port list costs with 64 ports: reading the serial device map, refilling the
// drop-down list as the main window does each time it opens, and opening it for real (the
// refill, the popup and its painting); and describing one port with the scan for holders.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Window.h"
#include "link/PortComboBox.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace {

namespace fs = std::filesystem;

constexpr int Ports = 64;

// A sysfs tty class folder as a machine with 64 adapters has it: 64 ports with a device, plus
// 64 virtual consoles and 32 legacy ttyS entries (type 0) that are no ports.
std::string FakeSystem() {
  static std::string root = [] {
    char pattern[] = "/tmp/zavix-bench-ports-XXXXXX";
    std::string made = mkdtemp(pattern);
    const std::string tty = made + "/class/tty";
    for (int i = 0; i < Ports; ++i) {
      fs::create_directories(tty + "/ttyUSB" + std::to_string(i) + "/device");
      fs::create_directories(tty + "/tty" + std::to_string(i));
    }
    for (int i = 0; i < 32; ++i) {
      const std::string entry = tty + "/ttyS" + std::to_string(i);
      fs::create_directories(entry + "/device");
      std::ofstream(entry + "/type") << "0\n";
    }
    fs::create_directories(made + "/ports");
    platform::SetSerialDeviceMapRoots(tty, made + "/ports");
    return made;
  }();
  return root;
}

// The main window's part: the list is read again when it drops down.
class Host : public Window {
 public:
  using Window::Window;
  PortComboBox* Ports = nullptr;
  void ChildNotify(WindowMessage& msg, UINT id) override {
    if (id == 101 && HIWORD(msg.WParam) == CBN_DROPDOWN) Ports->Refresh();
    Window::ChildNotify(msg, id);
  }
};

Host* MakeHost() {
  static Host* host = [] {
    FakeSystem();
    platform::StartHeadless();
    StartFramework();
    InitCommonControls();
    auto* made = new Host(nullptr, "bench");
    made->Attributes.Width = 400;
    made->Attributes.Height = 300;
    made->Ports = new PortComboBox(made, 101, 10, 10, 120, 160);
    made->Create();
    made->Ports->SetSelIndex(Ports - 1);
    return made;
  }();
  return host;
}

void ReadTheDeviceMap(benchmark::State& state) {
  FakeSystem();
  for (auto _ : state) {
    PortNameList names;
    if (names.GetCount() != Ports) state.SkipWithError("not 64 ports");
    benchmark::DoNotOptimize(names.At(0));
  }
}
BENCHMARK(ReadTheDeviceMap)->Unit(benchmark::kMicrosecond);

void RefillTheDropDown(benchmark::State& state) {
  Host* host = MakeHost();
  for (auto _ : state) host->Ports->Refresh();
  if (host->Ports->SelectedName() != "ttyUSB63") state.SkipWithError("the selection moved");
}
BENCHMARK(RefillTheDropDown)->Unit(benchmark::kMicrosecond);

void OpenAndCloseTheList(benchmark::State& state) {
  Host* host = MakeHost();
  for (auto _ : state) {
    SendMessageA(host->Ports->Handle, CB_SHOWDROPDOWN, TRUE, 0);
    platform::PaintAll();
    SendMessageA(host->Ports->Handle, CB_SHOWDROPDOWN, FALSE, 0);
  }
}
BENCHMARK(OpenAndCloseTheList)->Unit(benchmark::kMicrosecond);

// What selecting a port adds before it is opened: sysfs, the device node, and every readable
// process's open files scanned for another holder.
void DescribeAPortWithTheHolderScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DescribePort("tty", true));
}
BENCHMARK(DescribeAPortWithTheHolderScan)->Unit(benchmark::kMicrosecond);

}  // namespace
