// `zavix read` and `zavix diff`: a converter's configuration document, and two configurations
// compared setting by setting.
#include <algorithm>
#include <bit>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "configuration/ApplyPath.h"
#include "configuration/Document.h"
#include "configuration/Files.h"
#include "conversions/DisplayFormat.h"
#include "conversions/NumberText.h"
#include "link/PortNameList.h"

namespace {

// Reads one port into a document; the status says whether it is whole.
int ReadPort(const std::string& port, ConverterDocument& document) {
  Session session;
  session.Port = port;
  if (int status = OpenSession(session); status != 0) return status;
  // The document is handed over before the check for failed commands, so a caller that gets
  // ExitPartialRead still has everything that was read.
  document = ReadWhole(session.Link, port, session.Family);
  if (!document.Reading.Failed.empty()) {
    std::string fields;
    for (CommandCode code : document.Reading.Failed)
      fields += (fields.empty() ? "" : ", ") + std::string(DocumentPath(code));
    Say(port, "no valid reply for " + fields);
    return ExitPartialRead;
  }
  return 0;
}

// Puts the port's name in place of the first "{port}", whose length is the 6 below:
// "unit-{port}.json" with ttyUSB0 gives "unit-ttyUSB0.json". A pattern without it is returned
// unchanged.
std::string OutputPath(const std::string& pattern, const std::string& port) {
  std::string path = pattern;
  const std::size_t at = path.find("{port}");
  if (at != std::string::npos) path.replace(at, 6, port);
  return path;
}

// One side of a diff: a document file, or a port read now ("port:NAME" forces a port).
int LoadSide(const std::string& what, ConverterDocument& document) {
  std::error_code ec;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  const bool forcedPort = what.rfind("port:", 0) == 0;
  // The overload with an error code reports a failed lookup as false instead of throwing. The
  // "port:" prefix skips this test, so a port can be named even when a file has the same name.
  if (!forcedPort && std::filesystem::is_regular_file(what, ec)) {
    DocumentResult result = LoadDocument(what);
    if (!result.Document) {
      Say("", result.Error);
      return ExitUsage;
    }
    document = *result.Document;
    return 0;
  }
  const std::string name = forcedPort ? what.substr(5) : what;
  const std::string listed = ListedPortName(name);
  // A forced name is tried even when it is not listed; an unforced one must be in the list.
  if (forcedPort || !listed.empty()) return ReadPort(listed.empty() ? name : listed, document);
  // Neither a document nor a port: a mistyped file name is not tried as a port.
  Say("", std::filesystem::exists(what, ec)
              ? Printable(what) + " is not a document file"
              : Printable(what) + " names no file and no listed port (see: zavix ports)");
  return ExitUsage;
}

// One setting on one side of the diff. Path pairs it with the other side, and a setting that was
// not read has no Line at all, which RunDiff shows as "(not read)".
struct Line {
  std::string Path;
  std::string Raw;    // compared
  std::string Shown;  // printed
};

// Uses the bit pattern so that values are compared exactly: 1.0 becomes 3F800000, the next float
// up differs in its last digit, and 0 and -0 count as different.
std::string FloatRaw(float v) {
  return HexDigits(std::bit_cast<std::uint32_t>(v), 8);
}

void AddFloat(std::vector<Line>& lines, const std::string& path, const std::optional<float>& v) {
  if (v) lines.push_back({path, FloatRaw(*v), ShortestText(*v) + " (0x" + FloatRaw(*v) + ")"});
}

// The raw counts are compared and the display format shapes only the printed text, so equal counts
// are no difference even if the two sides show them with other decimals.
void AddCounts(std::vector<Line>& lines, const std::string& path,
               const std::optional<std::int16_t>& v, int format) {
  if (v)
    lines.push_back({path, std::to_string(*v),
                     CountsText(*v, format) + " (" + std::to_string(*v) + " counts)"});
}

template <class T>
void AddNumber(std::vector<Line>& lines, const std::string& path, const std::optional<T>& v) {
  if (v) lines.push_back({path, std::to_string(*v), std::to_string(*v)});
}

// The settings and the fitting, one line each, as diff compares them.
std::vector<Line> SettingLines(const ConverterDocument& d) {
  const int format = FormatOf(d);
  const ConverterReading& r = d.Reading;
  std::vector<Line> lines;
  AddNumber(lines, "fitting.input_wiring", r.InputWiring);
  AddNumber(lines, "fitting.output_config", r.OutputConfig);
  const ConverterSettings s = SettingsOf(d);
  for (CommandCode code :
       {CommandCode::Filter, CommandCode::MeasureMode, CommandCode::DisplayFormat,
        CommandCode::DisplayMode, CommandCode::ParamLock, CommandCode::LinDegree}) {
    if (HasSetting(s, code)) {
      const std::string text = SettingText(s, code, format);
      // The text holds the code itself; the names in it follow from the code.
      lines.push_back({DocumentPath(code), text, text});
    }
  }
  if (s.LinTable)
    for (int i = 0; i < 10; ++i)
      AddFloat(lines, "settings.linearization.coefficients[" + std::to_string(i) + "]",
               s.LinTable->K[i]);
  AddFloat(lines, "settings.measuring_range.low", s.MeasureLow);
  AddFloat(lines, "settings.measuring_range.high", s.MeasureHigh);
  AddCounts(lines, "settings.display_range.low", s.DisplayLow, format);
  AddCounts(lines, "settings.display_range.high", s.DisplayHigh, format);
  for (int relay = 1; relay <= 2; ++relay) {
    const std::optional<RelaySettings>& rs = relay == 1 ? s.Relay1 : s.Relay2;
    if (!rs) continue;
    const std::string base = "settings.relay" + std::to_string(relay) + ".";
    // AddNumber deduces its type from a std::optional, hence the wrapping; unsigned makes the
    // value print as a plain number.
    AddNumber(lines, base + "mode", std::optional<unsigned>(rs->RelayMode));
    AddCounts(lines, base + "on_value", rs->OnValue, format);
    AddCounts(lines, base + "off_value", rs->OffValue, format);
    AddNumber(lines, base + "on_delay", std::optional<unsigned>(rs->OnDelay));
    AddNumber(lines, base + "off_delay", std::optional<unsigned>(rs->OffDelay));
  }
  return lines;
}

}  // namespace

int RunRead(const std::vector<std::string>& ports, const std::optional<std::string>& output) {
  // Without the placeholder every port would be saved under the same name and replace the one
  // before it. A single port needs none.
  if (ports.size() > 1 && output && output->find("{port}") == std::string::npos) {
    Say("", "several ports need {port} in the -o file name (e.g. -o unit-{port}.json)");
    return ExitUsage;
  }
  // One slot per port, filled by position, so the output order does not depend on which worker
  // finishes first.
  std::vector<std::string> texts(ports.size());
  std::mutex textsLock;
  const int status = ForEachPort(ports, [&](const std::string& port) {
    ConverterDocument document;
    int result = ReadPort(port, document);
    // A partial read is still written or printed and keeps its status. Any other failure yields no
    // document and leaves the slot empty.
    if (result != 0 && result != ExitPartialRead) return result;
    const std::string text = DocumentText(document);
    if (output) {
      std::string error;
      if (!SaveReplacing(OutputPath(*output, port), text, error)) {
        Say(port, error);
        // The port may already carry a partial-read status, so the two are merged instead of one
        // hiding the other.
        return WorstStatus(result, ExitUsage);
      }
    } else {
      std::lock_guard<std::mutex> guard(textsLock);
      // The callback receives only the name, so the position is searched for. A port given twice
      // fills its first slot twice, and the empty second slot is skipped when the list is built.
      texts[static_cast<std::size_t>(std::find(ports.begin(), ports.end(), port) - ports.begin())] =
          text;
    }
    return result;
  });
  if (!output) {
    if (ports.size() == 1) {
      Print(texts[0]);
    } else {
      // Several documents: one JSON list, in the order the ports were given.
      std::string list = "[\n";
      bool first = true;
      for (std::string& text : texts) {
        if (text.empty()) continue;
        if (!first) list += ",\n";
        // Drops the document's last character, its closing newline, so that the comma can follow
        // directly. Two documents give "[", the first, ",", the second and "]"; if none was read,
        // the result is still a valid empty list.
        text.pop_back();
        list += text;
        first = false;
      }
      Print(list + "\n]\n");
    }
  }
  return status;
}

int RunDiff(const std::string& a, const std::string& b) {
  ConverterDocument left, right;
  const int statusA = LoadSide(a, left);
  // A partial read is still worth comparing; any other failure ends the command before the second
  // side is touched.
  if (statusA != 0 && statusA != ExitPartialRead) return statusA;
  const int statusB = LoadSide(b, right);
  if (statusB != 0 && statusB != ExitPartialRead) return statusB;
  // Display values a document gives without its own format are counted at the other side's.
  std::string error;
  // Must come before SettingLines, which takes the display and relay values as counts. Each side
  // is given the other's format to fall back on.
  if (!ResolveDisplayValues(left, FormatOf(right), error) ||
      !ResolveDisplayValues(right, FormatOf(left), error)) {
    Say("", error);
    return ExitUsage;
  }
  const std::vector<Line> la = SettingLines(left), lb = SettingLines(right);
  struct Row {
    std::string Path, A, B;
  };
  std::vector<Row> rows;
  auto find = [](const std::vector<Line>& lines, const std::string& path) -> const Line* {
    for (const Line& l : lines)
      if (l.Path == path) return &l;
    return nullptr;
  };
  // The left side's order leads, and paths found only on the right follow at the end.
  std::vector<std::string> paths;
  for (const Line& l : la) paths.push_back(l.Path);
  for (const Line& l : lb)
    if (find(la, l.Path) == nullptr) paths.push_back(l.Path);
  for (const std::string& path : paths) {
    const Line* x = find(la, path);
    const Line* y = find(lb, path);
    // Each path comes from at least one side, so x and y are never both null. A setting present on
    // one side only is listed as a difference.
    if (x != nullptr && y != nullptr && x->Raw == y->Raw) continue;
    rows.push_back({path, x ? x->Shown : "(not read)", y ? y->Shown : "(not read)"});
  }
  if (!rows.empty()) {
    // 7 is the length of the heading "setting", so the column is never narrower than its title.
    std::size_t wp = 7, wa = std::max<std::size_t>(a.size(), 1);
    for (const Row& r : rows) {
      wp = std::max(wp, r.Path.size());
      wa = std::max(wa, r.A.size());
    }
    auto pad = [](std::string s, std::size_t w) {
      // The min keeps the unsigned subtraction from wrapping when the text is wider than the
      // column; "mode" at width 7 gets three spaces.
      return s + std::string(w - std::min(w, s.size()), ' ');
    };
    std::string out = pad("setting", wp) + "  " + pad(a, wa) + "  " + b + "\n";
    for (const Row& r : rows) out += pad(r.Path, wp) + "  " + pad(r.A, wa) + "  " + r.B + "\n";
    Print(out);
  }
  // An incomplete read outranks the comparison: neither "equal" nor "different" is reported as the
  // status unless both sides were read whole.
  if (statusA == ExitPartialRead || statusB == ExitPartialRead) return ExitPartialRead;
  return rows.empty() ? ExitOk : ExitDifferences;
}
