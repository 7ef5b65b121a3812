// The configuration document: built from a reading, written as JSON, and read back strictly.
#include "cli/Document.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "conversions/DisplayFormat.h"
#include "conversions/Linearization.h"
#include "conversions/NumberText.h"
#include "conversions/SensorCatalogue.h"
#include "link/DeviceLink.h"
#include "link/WireText.h"

using Json = nlohmann::ordered_json;

namespace {

// In this table and the three below, the position is the code on the wire, so the order must not
// change: display format 1 is "00.0" and measure mode 3 is "1A2".
constexpr const char* FormatTexts[] = {"000", "00.0", "0.00"};
constexpr const char* MeasureModeNames[] = {"Dif", "In1", "In2", "1A2"};
constexpr const char* DisplayModeNames[] = {"Dif", "In1", "In2"};
constexpr const char* RelayModeNames[] = {"hysteresis", "window"};

// Built at the first call and kept for the life of the program, so the model pointers taken from
// it stay valid and the catalogue is not rebuilt for each document.
const SensorCatalogue& Catalogue() {
  static const SensorCatalogue catalogue;
  return catalogue;
}

// The array's length comes from its type, so a table can grow without a separate count. A code
// beyond the table gives null instead of reading past the end: measure mode 2 is "In2", 4 is null,
// and the code itself still stands beside it in the document.
template <std::size_t N>
Json NameOf(const char* const (&names)[N], unsigned code) {
  return code < N ? Json(names[code]) : Json(nullptr);
}

Json CodeAndName(unsigned code, Json name) {
  Json j;
  j["code"] = code;
  j["name"] = std::move(name);
  return j;
}

std::string Hex8(std::uint32_t bits) {
  return HexDigits(bits, 8);
}

// The double whose shortest text is the float's shortest text, so the document shows "18.52"
// for 18.52f; when that double would not come back to the same float, the float's exact value.
double DocumentNumber(float value) {
  // to_chars writes no terminating zero; written.ptr marks the end for from_chars. The shortest
  // text of any float fits well within 32 characters.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double d = 0.0;
  std::from_chars(text, written.ptr, d);
  // Compared by bits, not with ==, so that a zero of the wrong sign counts as different and a NaN
  // is not judged by a comparison that can never be true. Widening the float directly is the
  // fallback because it loses nothing.
  if (std::bit_cast<std::uint32_t>(static_cast<float>(d)) != std::bit_cast<std::uint32_t>(value))
    d = value;
  return d;
}

}  // namespace

// Without a precision, to_chars gives the fewest digits that identify the float, and it ignores
// the locale, so the decimal point is always a point.
std::string ShortestText(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

namespace {

// JSON has no NaN or infinity, so such a value becomes null and only "bits" tells what the
// converter held. For a finite value both are given: the bits exact, the number for the reader.
Json FloatJson(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  Json j;
  j["bits"] = Hex8(bits);
  j["value"] = std::isfinite(value) ? Json(DocumentNumber(value)) : Json(nullptr);
  return j;
}

// Goes through the bits so that a setting held as a float and a live word held raw come out in the
// same shape.
Json FloatJson(float value) {
  return FloatJson(std::bit_cast<std::uint32_t>(value));
}

// "counts" is the raw value and does not depend on the format; "shown" is derived from it and
// changes with the display format.
Json CountsJson(std::int16_t counts, int format) {
  Json j;
  j["counts"] = counts;
  j["shown"] = CountsText(counts, format);
  return j;
}

// The two thresholds are shown with the document's display format; the delays are written as the
// plain numbers the converter holds.
Json RelayJson(const RelaySettings& r, int format) {
  Json j;
  j["mode"] = CodeAndName(r.RelayMode, NameOf(RelayModeNames, r.RelayMode));
  j["on_value"] = CountsJson(r.OnValue, format);
  j["off_value"] = CountsJson(r.OffValue, format);
  j["on_delay"] = r.OnDelay;
  j["off_delay"] = r.OffDelay;
  return j;
}

// A live word with its shown text and its fault word (null when there is none), as the console
// marks it: an input's all-ones word is a fault; a computed value's is invalid, and a computed
// value beyond +-999.5 counts is over range.
Json InputJson(std::uint32_t raw) {
  Json j = FloatJson(raw);
  // The raw word is compared, not the float: all ones is a NaN as a float, and a NaN equals
  // nothing, not even itself.
  const bool fault = raw == FaultMarker;
  j["shown"] = fault ? Json(nullptr) : Json(FixedText(2, std::bit_cast<float>(raw)));
  j["fault"] = fault ? Json("fault") : Json(nullptr);
  return j;
}

Json ComputedJson(std::uint32_t raw, int format) {
  Json j = FloatJson(raw);
  const float value = std::bit_cast<float>(raw);
  const bool invalid = raw == FaultMarker;
  j["shown"] = invalid ? Json(nullptr) : Json(ComputedValueText(value, format));
  // The marker is tested before the range so that an invalid word is never judged as a number. An
  // over-range value keeps its shown text; only an invalid one loses it.
  j["fault"] = invalid ? Json("invalid") : IsOverRange(value) ? Json("over-range") : Json(nullptr);
  return j;
}

// Gives a temperature only when a linearization is in force: the range end, a degree other than 0
// and the table must all have been read. Otherwise it is empty and the caller leaves the key out.
std::optional<std::int32_t> Celsius(const ConverterDocument& d, const std::optional<float>& end) {
  const WiringReading& w = d.Reading.Wiring;
  if (!end || !w.LinDegree || *w.LinDegree == 0 || !w.LinTable) return std::nullopt;
  return RoundToNearestEven(EvaluateLinearization(*w.LinTable, *w.LinDegree, *end));
}

}  // namespace

// The paths repeat the keys ToJson writes, so renaming a key there means changing it here, or the
// errors list and the messages point to a place that does not exist. Relays and coefficients are
// named as a whole, since each is read with one command.
const char* DocumentPath(CommandCode code) {
  switch (code) {
    case CommandCode::Identify:
      return "identity.family";
    case CommandCode::FirmwareVersion:
      return "identity.firmware_word";
    case CommandCode::SerialNumber:
      return "identity.serial_number";
    case CommandCode::Input1Raw:
      return "live.input1";
    case CommandCode::Input2Raw:
      return "live.input2";
    case CommandCode::Value1:
      return "live.value1";
    case CommandCode::Value2:
      return "live.value2";
    case CommandCode::MemoryMax:
      return "memory.max";
    case CommandCode::MemoryMin:
      return "memory.min";
    case CommandCode::InputWiring:
      return "fitting.input_wiring";
    case CommandCode::OutputConfig:
      return "fitting.output_config";
    case CommandCode::MeasureLow:
      return "settings.measuring_range.low";
    case CommandCode::MeasureHigh:
      return "settings.measuring_range.high";
    case CommandCode::LinDegree:
      return "settings.linearization.degree";
    case CommandCode::LinTable:
      return "settings.linearization.coefficients";
    case CommandCode::Relay1:
      return "settings.relay1";
    case CommandCode::Relay2:
      return "settings.relay2";
    case CommandCode::DisplayLow:
      return "settings.display_range.low";
    case CommandCode::DisplayHigh:
      return "settings.display_range.high";
    case CommandCode::Filter:
      return "settings.filter";
    case CommandCode::DisplayFormat:
      return "settings.display_format";
    case CommandCode::MeasureMode:
      return "settings.measure_mode";
    case CommandCode::DisplayMode:
      return "settings.display_mode";
    case CommandCode::ParamLock:
      return "settings.param_lock";
  }
  return "?";
}

// A value that cannot be read does not end the reading: its field stays empty and its command goes
// into Failed, so the caller gets whatever the converter did answer. Time is left empty here for
// the caller to set.
ConverterDocument ReadDocument(DeviceLink& link, const std::string& port,
                               const std::string& family) {
  ConverterDocument d;
  d.Port = port;
  d.Family = family;
  d.Reading = ReadConverter(link);
  // A reference into the document, so the failures noted below join those of the read-all in one
  // list.
  std::vector<CommandCode>& failed = d.Reading.Failed;
  // The table is a setting even while no degree puts it in force; a degree that could not be
  // read has already been noted.
  if (!d.Reading.Wiring.LinTable && d.Reading.Wiring.LinDegree) {
    LinearizationTable table;
    if (link.ReadLinTable(table)) {
      d.Reading.Wiring.LinTable = table;
    } else {
      failed.push_back(CommandCode::LinTable);
    }
  }
  // Scratch variables shared by the reads below. They are copied only after a successful read, so
  // a failed one cannot leave a stale or zero value in the document.
  float f = 0.0f;
  std::int16_t counts = 0;
  if (link.ReadMeasureLow(f))
    d.MeasureLow = f;
  else
    failed.push_back(CommandCode::MeasureLow);
  if (link.ReadMeasureHigh(f))
    d.MeasureHigh = f;
  else
    failed.push_back(CommandCode::MeasureHigh);
  if (link.ReadDisplayLow(counts))
    d.DisplayLow = counts;
  else
    failed.push_back(CommandCode::DisplayLow);
  if (link.ReadDisplayHigh(counts))
    d.DisplayHigh = counts;
  else
    failed.push_back(CommandCode::DisplayHigh);
  return d;
}

// Brings together the values of the read-all and the four range ends the document keeps beside it.
// A value that was not read stays empty and so differs from one that was read as 0. A new setting
// has to be copied here as well, or it is missing from what is compared and written.
ConverterSettings SettingsOf(const ConverterDocument& d) {
  const ConverterReading& r = d.Reading;
  ConverterSettings s;
  s.Filter = r.Filter;
  s.MeasureMode = r.Wiring.MeasureMode;
  s.DisplayFormat = r.DisplayFormat;
  s.DisplayMode = r.Wiring.DisplayMode;
  s.MeasureLow = d.MeasureLow;
  s.MeasureHigh = d.MeasureHigh;
  s.DisplayLow = d.DisplayLow;
  s.DisplayHigh = d.DisplayHigh;
  s.LinTable = r.Wiring.LinTable;
  s.LinDegree = r.Wiring.LinDegree;
  s.Relay1 = r.Relays.Relay1;
  s.Relay2 = r.Relays.Relay2;
  s.ParamLock = r.ParamLock;
  return s;
}

int FormatOf(const ConverterDocument& d) {
  return d.Reading.DisplayFormat.value_or(0);
}

// Keys appear in the order they are assigned, because ordered_json keeps insertion order; moving a
// statement changes the document's layout. A value that was not read is left out instead of
// written as null, and its command is listed under "errors".
Json ToJson(const ConverterDocument& d) {
  const ConverterReading& r = d.Reading;
  const int format = FormatOf(d);
  Json j;
  j["schema"] = DocumentSchema;
  j["document"] = DocumentKind;
  j["port"] = d.Port;
  j["time"] = d.Time;

  // Made an object explicitly, as are the other sections: a default Json is null, so a section
  // with nothing read would come out as null and not as {}.
  Json identity = Json::object();
  // The converter's text is in Windows-1250 and JSON strings must be UTF-8, hence the conversion.
  if (d.Family) identity["family"] = Utf8FromWireText(*d.Family);
  if (r.FirmwareVersion) {
    // The readable version is derived from the word; the word is kept beside it so that the raw
    // value is not lost.
    identity["firmware"] = VersionText(*r.FirmwareVersion);
    identity["firmware_word"] = *r.FirmwareVersion;
  }
  if (r.SerialNumber) identity["serial_number"] = *r.SerialNumber;
  j["identity"] = identity;

  Json fitting = Json::object();
  if (r.InputWiring)
    fitting["input_wiring"] =
        CodeAndName(*r.InputWiring, Utf8FromWireText(InputWiringName(*r.InputWiring)));
  if (r.OutputConfig)
    fitting["output_config"] =
        CodeAndName(*r.OutputConfig, Utf8FromWireText(OutputConfigName(*r.OutputConfig)));
  j["fitting"] = fitting;

  Json settings = Json::object();
  if (r.Filter) settings["filter"] = *r.Filter;
  if (r.DisplayFormat) {
    Json f;
    f["code"] = *r.DisplayFormat;
    f["text"] = NameOf(FormatTexts, *r.DisplayFormat);
    settings["display_format"] = f;
  }
  if (r.Wiring.MeasureMode)
    settings["measure_mode"] =
        CodeAndName(*r.Wiring.MeasureMode, NameOf(MeasureModeNames, *r.Wiring.MeasureMode));
  if (r.Wiring.DisplayMode)
    settings["display_mode"] =
        CodeAndName(*r.Wiring.DisplayMode, NameOf(DisplayModeNames, *r.Wiring.DisplayMode));
  if (r.ParamLock) {
    Json lock;
    lock["code"] = *r.ParamLock;
    // Any code other than 0 counts as locked; the code is kept in case it is not simply 1.
    lock["locked"] = *r.ParamLock != 0;
    settings["param_lock"] = lock;
  }
  const WiringReading& w = r.Wiring;
  if (w.LinDegree || w.LinTable) {
    Json lin = Json::object();
    if (w.LinDegree) lin["degree"] = *w.LinDegree;
    // Degree 0 needs no table to be described, as its model is null. For any other degree the
    // table has to be present, because the match below dereferences it.
    if (w.LinDegree && (*w.LinDegree == 0 || w.LinTable)) {
      const SensorModel* model =
          *w.LinDegree == 0 ? nullptr : MatchSensorModel(Catalogue(), *w.LinTable, *w.LinDegree);
      // Three cases: null when no linearization is in force, the catalogue's name when degree and
      // table match a model, and "user" for coefficients the catalogue does not know.
      lin["model"] = *w.LinDegree == 0  ? Json(nullptr)
                     : model != nullptr ? Json(model->ModelName)
                                        : Json("user");
    }
    // Written at degree 0 too, since the converter keeps its table then and the document should
    // hold it.
    if (w.LinTable) {
      Json k = Json::array();
      for (float c : w.LinTable->K) k.push_back(FloatJson(c));
      lin["coefficients"] = k;
    }
    settings["linearization"] = lin;
  }
  if (d.MeasureLow || d.MeasureHigh) {
    Json range = Json::object();
    if (d.MeasureLow) range["low"] = FloatJson(*d.MeasureLow);
    if (d.MeasureHigh) range["high"] = FloatJson(*d.MeasureHigh);
    // The temperatures are derived from the range end, the degree and the table, so they appear
    // only when all three were read.
    if (auto t = Celsius(d, d.MeasureLow)) range["low_celsius"] = *t;
    if (auto t = Celsius(d, d.MeasureHigh)) range["high_celsius"] = *t;
    settings["measuring_range"] = range;
  }
  if (d.DisplayLow || d.DisplayHigh) {
    Json range = Json::object();
    if (d.DisplayLow) range["low"] = CountsJson(*d.DisplayLow, format);
    if (d.DisplayHigh) range["high"] = CountsJson(*d.DisplayHigh, format);
    settings["display_range"] = range;
  }
  if (r.Relays.Relay1) settings["relay1"] = RelayJson(*r.Relays.Relay1, format);
  if (r.Relays.Relay2) settings["relay2"] = RelayJson(*r.Relays.Relay2, format);
  j["settings"] = settings;

  Json memory = Json::object();
  if (r.Memory.Min) memory["min"] = CountsJson(*r.Memory.Min, format);
  if (r.Memory.Max) memory["max"] = CountsJson(*r.Memory.Max, format);
  j["memory"] = memory;

  Json live = Json::object();
  const LiveReading& l = r.Live;
  if (l.Input1Raw) live["input1"] = InputJson(*l.Input1Raw);
  if (l.Input2Raw) live["input2"] = InputJson(*l.Input2Raw);
  if (l.Value1) live["value1"] = ComputedJson(*l.Value1, format);
  if (l.Value2) live["value2"] = ComputedJson(*l.Value2, format);
  // The console's difference: invalid while either input is faulty or either value invalid.
  if (l.Input1Raw && l.Input2Raw && l.Value1 && l.Value2) {
    const bool inputFault = *l.Input1Raw == FaultMarker || *l.Input2Raw == FaultMarker;
    const bool marker = *l.Value1 == FaultMarker || *l.Value2 == FaultMarker;
    // A fault is passed on as the marker word, so ComputedJson marks the difference invalid just
    // as it does a single value. Otherwise the floats are subtracted and turned back into bits:
    // 120.5 and 20.5 give 100, the word 42C80000.
    const std::uint32_t word = inputFault || marker
                                   ? FaultMarker
                                   : std::bit_cast<std::uint32_t>(std::bit_cast<float>(*l.Value1) -
                                                                  std::bit_cast<float>(*l.Value2));
    // The difference is checked for range on its own: 600 and -500 are each within range, but
    // their difference of 1100 is not.
    live["difference"] = ComputedJson(word, format);
  }
  j["live"] = live;

  Json errors = Json::array();
  // Follows the order in which the reads failed. When none did, "errors" is still written, as an
  // empty array.
  for (CommandCode code : r.Failed) {
    Json e;
    e["field"] = DocumentPath(code);
    e["command"] = static_cast<int>(code);
    e["message"] = "no valid reply";
    errors.push_back(e);
  }
  j["errors"] = errors;
  return j;
}

// Text beyond ASCII stays readable instead of being escaped, and bytes that are not valid UTF-8
// are replaced where the default handler would throw.
std::string DocumentText(const ConverterDocument& d) {
  return ToJson(d).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The format is passed in because ConverterSettings may not hold one, or may hold a different one
// from the converter whose counts are being shown.
std::string SettingText(const ConverterSettings& s, CommandCode code, int format) {
  auto floatText = [](float v) {
    // The bits follow the number because two NaNs can differ in their bits and still both read
    // "nan".
    return ShortestText(v) + " (0x" + Hex8(std::bit_cast<std::uint32_t>(v)) + ")";
  };
  auto countsText = [&](std::int16_t c) {
    return CountsText(c, format) + " (" + std::to_string(c) + " counts)";
  };
  // A code without a name is shown alone: measure mode 1 gives "In1 (1)", 7 gives "(7)".
  auto codeText = [](unsigned c, Json name) {
    return (name.is_string() ? name.get<std::string>() + " " : std::string()) + "(" +
           std::to_string(c) + ")";
  };
  // Has to stay ahead of the switch: each case dereferences its optional without a further test.
  if (!HasSetting(s, code)) return "(not read)";
  switch (code) {
    case CommandCode::Filter:
      return std::to_string(*s.Filter);
    case CommandCode::MeasureMode:
      return codeText(*s.MeasureMode, NameOf(MeasureModeNames, *s.MeasureMode));
    case CommandCode::DisplayFormat:
      return codeText(*s.DisplayFormat, NameOf(FormatTexts, *s.DisplayFormat));
    case CommandCode::DisplayMode:
      return codeText(*s.DisplayMode, NameOf(DisplayModeNames, *s.DisplayMode));
    case CommandCode::MeasureLow:
      return floatText(*s.MeasureLow);
    case CommandCode::MeasureHigh:
      return floatText(*s.MeasureHigh);
    case CommandCode::DisplayLow:
      return countsText(*s.DisplayLow);
    case CommandCode::DisplayHigh:
      return countsText(*s.DisplayHigh);
    case CommandCode::LinTable: {
      std::string text;
      for (float k : s.LinTable->K) {
        // The separator goes before every coefficient but the first, so the text neither starts
        // nor ends with a space.
        if (!text.empty()) text += ' ';
        text += ShortestText(k);
      }
      return text;
    }
    case CommandCode::LinDegree:
      return std::to_string(*s.LinDegree);
    case CommandCode::Relay1:
    case CommandCode::Relay2: {
      // Both relays share one wording; the reference picks the one the code names, so only that
      // relay has to have been read.
      const RelaySettings& r = code == CommandCode::Relay1 ? *s.Relay1 : *s.Relay2;
      return codeText(r.RelayMode, NameOf(RelayModeNames, r.RelayMode)) + " on " +
             countsText(r.OnValue) + " after " + std::to_string(r.OnDelay) + ", off " +
             countsText(r.OffValue) + " after " + std::to_string(r.OffDelay);
    }
    case CommandCode::ParamLock:
      return std::to_string(*s.ParamLock) + (*s.ParamLock ? " (locked)" : " (open)");
    // Codes for identity, fitting, memory and live values are not settings and have no text here.
    default:
      return "?";
  }
}
