// `zavix watch`: the live values as the console's timer reads them (commands 36 to 39), one
// line per reading with the time, the four values and their fault words; a CSV copy on request;
// a port that is lost is opened again until the same converter answers; Ctrl-C (or the count)
// ends it with a summary per port.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <latch>
#include <limits>
#include <mutex>
#include <thread>

#include "cli/Commands.h"
#include "cli/Csv.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "configuration/Files.h"
#include "conversions/DisplayFormat.h"
#include "conversions/NumberText.h"
#include "link/ConverterReading.h"
#include "link/PortFacts.h"
#include "link/WireText.h"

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

// The input's unit for the CSV header, from the input wiring: resistance, current or voltage.
std::string InputUnit(const std::optional<std::uint8_t>& wiring) {
  if (!wiring) return "";
  if (IsResistanceWiring(*wiring)) return "ohm";
  switch (*wiring) {
    case 4:
      return "mA";
    case 5:
      return "mV";
    case 6:
    case 7:
      return "V";
    default:
      return "";
  }
}

class CsvFile {
 public:
  // "-" is standard output. A file is made new in place of the name, as documents are: a link
  // planted there is replaced, never followed to truncate what it points at.
  bool Open(const std::string& path, CsvDialect dialect, std::string& error) {
    Dialect = dialect;
    if (path == "-") {
      File = stdout;
      return true;
    }
    File = CreateReplacing(path, error);
    if (File == nullptr) return false;
    Owned = true;
    return true;
  }
  bool Open() const { return File != nullptr; }
  bool IsStandardOutput() const { return File == stdout; }
  CsvDialect Format() const { return Dialect; }
  // The header, once, when every port has said what its inputs measure: a unit the ports share
  // is named in it ("input1_ohm"); ports of different kinds leave it out.
  void Start(const std::vector<std::string>& units) {
    std::lock_guard<std::mutex> guard(Lock);
    if (File == nullptr || Started) return;
    Started = true;
    std::string unit;
    bool shared = true;
    for (const std::string& u : units) {
      if (u.empty()) continue;
      if (!unit.empty() && u != unit) shared = false;
      unit = u;
    }
    const std::string suffix = shared && !unit.empty() ? "_" + unit : "";
    Put(CsvStart(Dialect) +
        CsvLine({"time", "port", "status", "input1" + suffix, "input1_fault", "input2" + suffix,
                 "input2_fault", "value1", "value1_fault", "value2", "value2_fault"},
                Dialect));
  }
  void Row(const std::vector<std::string>& fields) {
    std::lock_guard<std::mutex> guard(Lock);
    if (File != nullptr) Put(CsvLine(fields, Dialect));
  }
  ~CsvFile() {
    if (Owned) std::fclose(File);
  }

 private:
  void Put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), File);
    std::fflush(File);
  }
  std::FILE* File = nullptr;
  bool Owned = false;
  bool Started = false;
  CsvDialect Dialect = CsvDialect::Plain;
  std::mutex Lock;
};

// What a watch keeps of the converter it started with, to know it again when the port comes
// back, and of the port, to tell a lost port from a silent converter.
struct Watched {
  std::optional<std::int32_t> Serial;
  std::string Device;
  unsigned long long LinkIdentity = 0;
};

void KeepPortFacts(const std::string& port, Watched& w) {
  const PortFacts facts = DescribePort(port.c_str(), false);
  w.Device = facts.Device;
  w.LinkIdentity = facts.LinkIdentity;
}

// The port went away (unplugged, the simulator ended), as the console tells it: the link says
// so, or the name leads to no device, or to another one.
bool PortLost(Session& s, const Watched& w) {
  if (s.Link.LastFailure() == LinkFailure::PortGone) return true;
  const PortFacts facts = DescribePort(s.Port.c_str(), false);
  return !facts.Exists || facts.Device != w.Device;
}

enum class Return { NotYet, Back, Other };

// One try at getting the lost port back: its name must lead to a device again (not through the
// very link whose terminal went: that number may be another terminal's now), and the same
// converter must answer on it.
Return TryBack(Session& s, Watched& w, std::string& other) {
  const PortFacts facts = DescribePort(s.Port.c_str(), false);
  if (!facts.Exists || (facts.Virtual && facts.LinkIdentity == w.LinkIdentity)) {
    return Return::NotYet;
  }
  if (!s.Link.Open(s.Port.c_str())) return Return::NotYet;
  const char* identity = s.Link.Identify();
  if (identity == nullptr) {
    s.Link.Close();
    return Return::NotYet;
  }
  const std::string family = identity;
  std::int32_t serial = 0;
  const bool haveSerial = s.Link.ReadSerialNumber(serial);
  if (family != s.Family || haveSerial != w.Serial.has_value() ||
      (haveSerial && serial != *w.Serial)) {
    s.Link.Close();
    other = Printable(Utf8FromWireText(family));
    if (haveSerial) other += ", serial number " + std::to_string(serial);
    return Return::Other;
  }
  w.Device = facts.Device;
  w.LinkIdentity = facts.LinkIdentity;
  return Return::Back;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

int WatchPort(const std::string& port, double interval, long count, CsvFile& csv,
              std::vector<std::string>& units, std::size_t index, std::latch& opened) {
  Session s;
  s.Port = port;
  int status = OpenSession(s);
  std::uint8_t format = 0;
  Watched watched;
  if (status == 0) {
    std::int32_t serial = 0;
    if (s.Link.ReadSerialNumber(serial)) watched.Serial = serial;
    std::uint8_t wiring = 0;
    if (s.Link.ReadInputWiring(wiring)) units[index] = InputUnit(wiring);
    // The console formats with the converter's display format once it has read it, else 0.
    if (!s.Link.ReadDisplayFormat(format)) format = 0;
    KeepPortFacts(port, watched);
  }
  opened.arrive_and_wait();
  csv.Start(units);
  if (status != 0) return status;
  const CsvDialect dialect = csv.Format();
  const bool lines = !csv.IsStandardOutput();
  long reads = 0, failed = 0, silent = 0, outages = 0;
  bool lost = false;
  Extremes extremes[4];
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(interval));
  auto next = std::chrono::steady_clock::now();
  int first = 0;  // a value that gets no answer does not keep the ones after it from their turn
  while (!Stopping.load() && (count <= 0 || reads < count)) {
    const auto when = std::chrono::system_clock::now();
    std::string other;
    const Return back = lost ? TryBack(s, watched, other) : Return::Back;
    if (back == Return::Other) {
      Say(port, "another converter answers on this port now (" + other +
                    "); watch the same converter again by naming the port anew");
      status = ExitLinkFailure;
      break;
    }
    if (lost && back == Return::Back) {
      lost = false;
      Say(port, "the converter is back, reading goes on");
    }
    if (!lost) {
      std::vector<CommandCode> missing;
      const LiveRound r = ReadLiveValues(s.Link, &missing, first);
      first = r.NextFirst;
      ++reads;
      if (!missing.empty()) ++failed;
      if (missing.size() == 4) ++silent;
      if (missing.size() == 4 && PortLost(s, watched)) {
        s.Link.Close();
        lost = true;
        ++outages;
        if (lines)
          Print(IsoTime(when) + "  " + port + "  port lost; opening it again every " +
                SecondsText(interval) + "\n");
        Say(port, "the port is gone; opening it again every " + SecondsText(interval));
        // The gap row: the readings that follow are after an outage.
        csv.Row({LocalIsoTime(when), port, "lost", "", "", "", "", "", "", "", ""});
      } else {
        const std::optional<std::uint32_t>* words[4] = {&r.Input1Raw, &r.Input2Raw, &r.Value1,
                                                        &r.Value2};
        std::string line = IsoTime(when) + "  " + port;
        std::vector<std::string> row = {LocalIsoTime(when), port, missing.empty() ? "ok" : "failed"};
        for (int i = 0; i < 4; ++i) {
          if (!*words[i]) {
            line += "  " + std::string(ValueNames[i]) + " (no reply)";
            row.insert(row.end(), {"", "no-reply"});
            continue;
          }
          const Shown shown = i < 2 ? ShowInput(**words[i]) : ShowComputed(**words[i], format);
          if (shown.Value) extremes[i].Take(*shown.Value);
          line += "  " + std::string(ValueNames[i]) + " " +
                  (shown.Text.empty() ? shown.Fault
                                      : shown.Text + (shown.Fault.empty() ? "" : " " + shown.Fault));
          row.insert(row.end(), {CsvNumber(shown.Text, dialect), shown.Fault});
        }
        if (lines) Print(line + "\n");
        csv.Row(row);
      }
    }
    if (count > 0 && reads >= count) break;
    next += period;
    // Sleep in short steps so Ctrl-C ends the wait at once.
    while (!Stopping.load() && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          next - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    if (std::chrono::steady_clock::now() > next + period) next = std::chrono::steady_clock::now();
  }
  std::string summary = std::to_string(reads) + " reads, " + std::to_string(failed) + " failed";
  if (outages > 0)
    summary += ", the port lost " + std::to_string(outages) + (outages == 1 ? " time" : " times") +
               (lost ? " (still gone)" : "");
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
  if (status != 0) return status;
  // Nothing at all in any reading, or the port still gone: the converter is not there; some
  // values missing: partial.
  if (lost || (reads > 0 && silent == reads)) return ExitLinkFailure;
  return failed > 0 ? ExitPartialRead : ExitOk;
}

}  // namespace

int RunWatch(const std::vector<std::string>& ports, double interval, long count,
             const std::optional<std::string>& csvPath, CsvDialect dialect) {
  if (!(interval > 0.0) || interval > 86400.0) {
    Say("", "--interval takes seconds above 0 (at most a day)");
    return ExitUsage;
  }
  CsvFile csv;
  std::string error;
  if (csvPath && !csv.Open(*csvPath, dialect, error)) {
    Say("", error);
    return ExitUsage;
  }
  Stopping.store(false);
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::vector<std::string> units(ports.size());
  std::latch opened(static_cast<std::ptrdiff_t>(ports.size()));
  const int status = ForEachPort(ports, [&](const std::string& port) {
    const auto at = static_cast<std::size_t>(std::find(ports.begin(), ports.end(), port) -
                                             ports.begin());
    return WatchPort(port, interval, count, csv, units, at, opened);
  });
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return status;
}
