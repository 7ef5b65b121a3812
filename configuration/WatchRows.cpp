// The watch's CSV rows, as `zavix watch` and the trend window write them.
#include "configuration/WatchRows.h"

#include <bit>

#include "configuration/TimeTexts.h"
#include "conversions/DisplayFormat.h"
#include "conversions/NumberText.h"
#include "link/ConverterReading.h"

// Turns raw converter words into the text and fault columns of the watch's CSV. The header and
// both kinds of row must keep the same 11 columns: time, port and status, then a value and its
// fault for each of four words. WatchRowFields sends the first two words through ShowInputWord and
// the last two through ShowComputedWord.
ShownValue ShowInputWord(std::uint32_t raw) {
  if (raw == FaultMarker) return {"", "fault", std::nullopt};
  const float v = std::bit_cast<float>(raw);
  return {FixedText(2, v), "", v};
}

ShownValue ShowComputedWord(std::uint32_t raw, int format) {
  // The marker is compared as raw bits, before the word is taken as a float. An over-range value
  // keeps its text beside the fault, while an invalid one has none.
  if (raw == FaultMarker) return {"", "invalid", std::nullopt};
  const float v = std::bit_cast<float>(raw);
  return {ComputedValueText(v, format), IsOverRange(v) ? "over-range" : "",
          ComputedToShownValue(v, format)};
}

std::string InputUnitOf(const std::optional<std::uint8_t>& wiring) {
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

std::vector<std::string> WatchHeaderFields(const std::vector<std::string>& units) {
  std::string unit;
  bool shared = true;
  // Unknown units are passed over: "mA", "" and "mA" give "input1_mA", while "mA" and "V" give
  // plain "input1". Once two units differ, shared stays false.
  for (const std::string& u : units) {
    if (u.empty()) continue;
    if (!unit.empty() && u != unit) shared = false;
    unit = u;
  }
  const std::string suffix = shared && !unit.empty() ? "_" + unit : "";
  return {"time",         "port",
          "status",       "input1" + suffix,
          "input1_fault", "input2" + suffix,
          "input2_fault", "value1",
          "value1_fault", "value2",
          "value2_fault"};
}

std::vector<std::string> WatchRowFields(std::chrono::system_clock::time_point when,
                                        const std::string& port,
                                        const std::optional<std::uint32_t> (&words)[4], int format,
                                        CsvDialect dialect) {
  bool all = true;
  // One missing word makes the status "failed", yet the words that did arrive are still written.
  for (const std::optional<std::uint32_t>& w : words) all = all && w.has_value();
  std::vector<std::string> row = {LocalIsoTime(when), port, all ? "ok" : "failed"};
  for (int i = 0; i < 4; ++i) {
    if (!words[i]) {
      row.insert(row.end(), {"", "no-reply"});
      continue;
    }
    const ShownValue shown = i < 2 ? ShowInputWord(*words[i]) : ShowComputedWord(*words[i], format);
    row.insert(row.end(), {CsvNumber(shown.Text, dialect), shown.Fault});
  }
  return row;
}

std::vector<std::string> WatchLostRowFields(std::chrono::system_clock::time_point when,
                                            const std::string& port) {
  // The eight empty fields keep the row as wide as the header.
  return {LocalIsoTime(when), port, "lost", "", "", "", "", "", "", "", ""};
}
