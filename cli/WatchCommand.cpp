// `zavix watch`: the live values as the console's timer reads them (commands 36 to 39), one
// line per reading with the time, the four values and their fault words; a CSV copy on request;
// Ctrl-C (or the count) ends it with a summary per port.
#include <atomic>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

#include "cli/Commands.h"
#include "cli/Files.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "conversions/DisplayFormat.h"
#include "conversions/NumberText.h"
#include "link/ConverterReading.h"

namespace {

std::atomic<bool> Stopping{false};

extern "C" void OnInterrupt(int) {
  Stopping.store(true);
}

constexpr const char* ValueNames[4] = {"input1", "input2", "value1", "value2"};

struct Extremes {
  float Min = std::numeric_limits<float>::infinity();
  float Max = -std::numeric_limits<float>::infinity();
  void Take(float v) {
    if (v < Min) Min = v;
    if (v > Max) Max = v;
  }
};

struct Shown {
  std::string Text;            // the value as the console shows it, empty for a marker
  std::string Fault;           // "fault", "invalid", "over-range" or empty
  std::optional<float> Value;  // the shown quantity, for the summary
};

Shown ShowInput(std::uint32_t raw) {
  if (raw == FaultMarker) return {"", "fault", std::nullopt};
  const float v = std::bit_cast<float>(raw);
  return {FixedText(2, v), "", v};
}

Shown ShowComputed(std::uint32_t raw, int format) {
  if (raw == FaultMarker) return {"", "invalid", std::nullopt};
  const float v = std::bit_cast<float>(raw);
  return {ComputedValueText(v, format), IsOverRange(v) ? "over-range" : "",
          ComputedToShownValue(v, format)};
}

class CsvFile {
 public:
  bool Open(const std::string& path) {
    // A new file put in place of the name, as documents are: a link planted there is replaced,
    // never followed to truncate what it points at.
    std::string error;
    File = CreateReplacing(path, error);
    if (File == nullptr) return false;
    std::fputs(
        "time,port,status,input1,input1_fault,input2,input2_fault,value1,value1_fault,"
        "value2,value2_fault\n",
        File);
    std::fflush(File);
    return true;
  }
  void Row(const std::string& row) {
    if (File == nullptr) return;
    std::lock_guard<std::mutex> guard(Lock);
    std::fputs(row.c_str(), File);
    std::fflush(File);
  }
  ~CsvFile() {
    if (File != nullptr) std::fclose(File);
  }

 private:
  std::FILE* File = nullptr;
  std::mutex Lock;
};

int WatchPort(const std::string& port, double interval, long count, CsvFile& csv) {
  Session s;
  s.Port = port;
  if (int status = OpenSession(s); status != 0) return status;
  std::uint8_t format = 0;
  // The console formats with the converter's display format once it has read it, else 0.
  if (!s.Link.ReadDisplayFormat(format)) format = 0;
  long reads = 0, failed = 0, silent = 0;
  Extremes extremes[4];
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(interval));
  auto next = std::chrono::steady_clock::now();
  while (!Stopping.load() && (count <= 0 || reads < count)) {
    const auto when = std::chrono::system_clock::now();
    std::vector<CommandCode> missing;
    const LiveReading r = ReadLiveValues(s.Link, &missing);
    ++reads;
    const std::optional<std::uint32_t>* words[4] = {&r.Input1Raw, &r.Input2Raw, &r.Value1,
                                                    &r.Value2};
    std::string line = IsoTime(when) + "  " + port;
    std::string row = IsoTime(when) + "," + port + "," + (missing.empty() ? "ok" : "failed");
    for (int i = 0; i < 4; ++i) {
      if (!*words[i]) {
        line += "  " + std::string(ValueNames[i]) + " (no reply)";
        row += ",,no-reply";
        continue;
      }
      const Shown shown = i < 2 ? ShowInput(**words[i]) : ShowComputed(**words[i], format);
      if (shown.Value) extremes[i].Take(*shown.Value);
      line += "  " + std::string(ValueNames[i]) + " " +
              (shown.Text.empty() ? shown.Fault
                                  : shown.Text + (shown.Fault.empty() ? "" : " " + shown.Fault));
      row += "," + shown.Text + "," + shown.Fault;
    }
    if (!missing.empty()) ++failed;
    if (missing.size() == 4) ++silent;
    Print(line + "\n");
    csv.Row(row + "\n");
    if (count > 0 && reads >= count) break;
    next += period;
    // Sleep in short steps so Ctrl-C ends the wait at once.
    while (!Stopping.load() && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          next - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    if (std::chrono::steady_clock::now() > next + period) next = std::chrono::steady_clock::now();
  }
  std::string summary = std::to_string(reads) + " reads, " + std::to_string(failed) + " failed";
  for (int i = 0; i < 4; ++i) {
    if (extremes[i].Min > extremes[i].Max) {
      summary += "; " + std::string(ValueNames[i]) + " no value";
      continue;
    }
    const int decimals = i < 2 ? 2 : format + 2;
    summary += "; " + std::string(ValueNames[i]) + " min " + FixedText(decimals, extremes[i].Min) +
               " max " + FixedText(decimals, extremes[i].Max);
  }
  Say(port, summary);
  // Nothing at all in any reading: the converter is not there; some values missing: partial.
  if (reads > 0 && silent == reads) return ExitLinkFailure;
  return failed > 0 ? ExitPartialRead : ExitOk;
}

}  // namespace

int RunWatch(const std::vector<std::string>& ports, double interval, long count,
             const std::optional<std::string>& csvPath) {
  if (!(interval > 0.0) || interval > 86400.0) {
    Say("", "--interval takes seconds above 0 (at most a day)");
    return ExitUsage;
  }
  CsvFile csv;
  if (csvPath && !csv.Open(*csvPath)) {
    Say("", "cannot write " + *csvPath);
    return ExitUsage;
  }
  Stopping.store(false);
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const int status = ForEachPort(
      ports, [&](const std::string& port) { return WatchPort(port, interval, count, csv); });
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return status;
}
