// What opening the port list costs with 64 ports: reading the serial device map, refilling the
// drop-down list as the main window does each time it opens, and opening it for real (the
// refill, the popup and its painting); and describing a port that another process holds, with the
// scan for holders.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Window.h"
#include "link/PortComboBox.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"
#include "platform/kernel/SerialDeviceMap.h"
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

// A virtual port of the fake system's ports folder on a pseudo-terminal that another process
// holds open, as a terminal program would: describing it scans every process and finds that one.
struct HeldPort {
  int Master = -1;
  pid_t Holder = -1;
  ~HeldPort() {
    if (Holder > 0) {
      kill(Holder, SIGKILL);
      waitpid(Holder, nullptr, 0);
    }
    if (Master >= 0) close(Master);
  }
};

const char* MakeHeldPort(HeldPort& port) {
  port.Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port.Master < 0 || grantpt(port.Master) != 0 || unlockpt(port.Master) != 0) return nullptr;
  const std::string terminal = ptsname(port.Master);
  const std::string link = FakeSystem() + "/ports/HELD1";
  fs::remove(link);
  fs::create_symlink(terminal, link);
  int ready[2];
  if (pipe(ready) != 0) return nullptr;
  port.Holder = fork();
  if (port.Holder == 0) {
    // The far end of the line stays with this benchmark; the child is the program holding it.
    close(port.Master);
    int held = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    char byte = held >= 0 ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  bool opened = read(ready[0], &byte, 1) == 1 && byte == 1;
  close(ready[0]);
  return opened ? "HELD1" : nullptr;
}

// What selecting a port adds before it is opened: sysfs, the device node, and every readable
// process's open files scanned for another holder.
void DescribeAPortWithTheHolderScan(benchmark::State& state) {
  HeldPort port;
  const char* name = MakeHeldPort(port);
  if (!name) {
    state.SkipWithError("no held pseudo-terminal could be made");
    return;
  }
  if (DescribePort(name, true).Holders.empty()) {
    state.SkipWithError("the scan did not find the process holding the port");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(DescribePort(name, true));
}
BENCHMARK(DescribeAPortWithTheHolderScan)->Unit(benchmark::kMicrosecond);

}  // namespace
