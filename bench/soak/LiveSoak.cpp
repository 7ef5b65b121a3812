// A soak of live reading: the real console on the headless display, its one-second read timer
// on the real clock, against the simulator in this process with a fault on every n-th request
// (the kind changing from one fault to the next). Before each reading the simulator's four live
// words change, so every field shown can be checked against what the converter had: a field
// may keep its previous value only in a reading that met a fault, and never shows anything else.
// Reports resident memory and open descriptors at the start and the end, the longest gap
// between readings, and the readings whose values differ from the simulator's.
//
//   bench_soak [--minutes M] [--seconds S] [--every N]   (default: 10 minutes, every 7th request)
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/ConsoleApplication.h"
#include "console/MainWindow.h"
#include "conversions/NumberText.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "framework/WindowObject.h"
#include "link/PortComboBox.h"
#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"
#include "resources/ConsoleResources.h"
#include "simulator/Simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int OpenDescriptors() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n - 1;  // the directory being listed
}

std::string Text(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

void ClickCentre(HWND top, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(top, &p);
  platform::ClickAt(top, p.x, p.y);
}

// The live words of reading k: distinct for every k, each a value the fields show exactly.
struct LiveWords {
  float Word[4];  // input 1, input 2, value 1, value 2
};
LiveWords WordsFor(long k) {
  const float step = static_cast<float>(k % 4000);
  return {{100.0f + step * 0.25f, 80.0f + step * 0.5f, -400.0f + step * 0.125f,
           300.0f - step * 0.0625f}};
}

// What the field of word i shows for the value.
std::string Shown(int i, float value, int format) {
  return i < 2 ? FixedText(2, value) : ScaledText(2, format, value);
}

constexpr sim::FaultKind Kinds[] = {sim::FaultKind::NoAnswer,    sim::FaultKind::Negative,
                                    sim::FaultKind::BadChecksum, sim::FaultKind::Cut,
                                    sim::FaultKind::Noise,       sim::FaultKind::Delay,
                                    sim::FaultKind::WrongLength};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 600;
  unsigned every = 7;
  constexpr const char* Usage =
      "usage: bench_soak [--minutes M] [--seconds S] [--every N]\n"
      "Live reading against the simulator for M minutes (default 10) with a fault on every N-th\n"
      "request (default 7); prints memory and descriptors at the start and the end, the longest\n"
      "gap between readings and the readings that differ from the simulator's.\n";
  bool usable = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Usage, stdout);
      return 0;
    }
    const bool known = std::strcmp(argv[i], "--minutes") == 0 ||
                       std::strcmp(argv[i], "--seconds") == 0 ||
                       std::strcmp(argv[i], "--every") == 0;
    // An option it does not know, or one without its value, starts no soak of the wrong length.
    if (!known || i + 1 >= argc) {
      usable = false;
      break;
    }
    const char* value = argv[++i];
    if (std::strcmp(argv[i - 1], "--minutes") == 0) seconds = 60 * std::atof(value);
    if (std::strcmp(argv[i - 1], "--seconds") == 0) seconds = std::atof(value);
    if (std::strcmp(argv[i - 1], "--every") == 0) every = static_cast<unsigned>(std::atoi(value));
  }
  if (!usable || seconds <= 0 || every == 0) {
    std::fputs(Usage, stderr);
    return 2;
  }

  char folder[] = "/tmp/zavix-soak-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  // The console's settings (its last port) stay in the soak's folder.
  setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
  platform::StartHeadless();
  StartFramework();
  InitCommonControls();
  RegisterConsoleResources();

  sim::SimulatorOptions options;
  options.Name = "SOAK";
  options.State.MemoryTracks = false;
  sim::Simulator simulator;
  if (!simulator.Start(options)) {
    std::fprintf(stderr, "simulator: %s\n", simulator.LastError().c_str());
    return 1;
  }
  auto setWords = [&](long k) {
    const LiveWords w = WordsFor(k);
    simulator.WithState([&](sim::ConverterState& s) {
      s.Input1.FixedWord = std::bit_cast<uint32_t>(w.Word[0]);
      s.Input2.FixedWord = std::bit_cast<uint32_t>(w.Word[1]);
      s.Value1Word = std::bit_cast<uint32_t>(w.Word[2]);
      s.Value2Word = std::bit_cast<uint32_t>(w.Word[3]);
    });
  };
  setWords(0);

  ConsoleApplication application;
  application.Init("ZAVIX Config");
  auto* window = static_cast<MainWindow*>(application.MainWindow);
  HWND main = window->Handle;
  platform::PumpPending();
  HWND ports = window->PortSelector->Handle;
  const LRESULT index = SendMessageA(ports, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("SOAK"));
  if (index < 0) {
    std::fprintf(stderr, "the simulator's port is not listed\n");
    return 1;
  }
  SetFocus(ports);
  SendMessageA(ports, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
  platform::PressKey(VK_DOWN);
  if (Text(window->ConverterField->Handle) != "ZAVIX") {
    std::fprintf(stderr, "the console did not connect\n");
    return 1;
  }
  const int format = window->CurrentFormat;

  const long rssStart = ResidentKiB();
  const int fdsStart = OpenDescriptors();
  simulator.ClearLog();
  long reading = 0;
  long faultedRequests = 0, readingsWithFault = 0, keptFields = 0, wrongReadings = 0;
  double longestGapMs = 0;
  LiveWords previous = WordsFor(0);
  simulator.ClearFaults();
  simulator.AddFault({-1, every, {Kinds[0], std::nullopt}, 0});
  setWords(1);
  ClickCentre(main, window->ReadCheck->Handle);

  const auto start = Clock::now();
  auto last = start;
  const ValueField* fields[] = {window->Input1Field, window->Input2Field, window->Value1Field,
                                window->Value2Field};
  MSG msg;
  while (Clock::now() - start < std::chrono::duration<double>(seconds) &&
         GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (msg.message != WM_TIMER || msg.hwnd != main) continue;

    ++reading;
    const auto now = Clock::now();
    longestGapMs =
        std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    long faults = 0;
    for (const sim::LogEntry& e : simulator.Log()) {
      faults += e.Dir == sim::LogEntry::Direction::Received && e.Note.rfind("fault", 0) == 0;
    }
    faultedRequests += faults;
    readingsWithFault += faults > 0;

    const LiveWords want = WordsFor(reading);
    bool wrong = false;
    for (int i = 0; i < 4; ++i) {
      const std::string shown = Text(fields[i]->Handle);
      if (shown == Shown(i, want.Word[i], format)) {
        previous.Word[i] = want.Word[i];
        continue;
      }
      // A field may keep what it showed, in a reading that met a fault, and nothing else.
      if (faults > 0 && shown == Shown(i, previous.Word[i], format)) {
        ++keptFields;
      } else {
        wrong = true;
        std::fprintf(stderr, "reading %ld: field %d shows \"%s\", the simulator has \"%s\"\n",
                     reading, i + 1, shown.c_str(), Shown(i, want.Word[i], format).c_str());
      }
    }
    wrongReadings += wrong;
    simulator.ClearLog();
    simulator.ClearFaults();
    simulator.AddFault({-1, every, {Kinds[reading % 7], std::nullopt}, 0});
    setWords(reading + 1);
  }
  const double ran = std::chrono::duration<double>(Clock::now() - start).count();
  const long rssEnd = ResidentKiB();
  const int fdsEnd = OpenDescriptors();

  std::printf("soak: %.0f s of live reading, a fault on every %u-th request (kinds in turn)\n", ran,
              every);
  std::printf("readings: %ld; with a fault: %ld; faulted requests: %ld; fields kept: %ld\n",
              reading, readingsWithFault, faultedRequests, keptFields);
  std::printf("readings whose values differ from the simulator's, not explained by a fault: %ld\n",
              wrongReadings);
  std::printf("longest gap between readings: %.1f ms\n", longestGapMs);
  std::printf("resident memory: %ld KiB at the start, %ld KiB at the end\n", rssStart, rssEnd);
  std::printf("open descriptors: %d at the start, %d at the end\n", fdsStart, fdsEnd);

  application.Done();
  simulator.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return wrongReadings == 0 ? 0 : 1;
}
