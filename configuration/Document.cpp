// The configuration document: built from a reading, written as JSON, and read back strictly.
#include "configuration/Document.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "configuration/Entries.h"
#include "conversions/DisplayFormat.h"
#include "conversions/EntryLimits.h"
#include "conversions/Linearization.h"
#include "conversions/NumberText.h"
#include "conversions/SensorCatalogue.h"
#include "link/DeviceLink.h"
#include "link/WireText.h"

using Json = nlohmann::ordered_json;

namespace {


// Built at the first call and kept for the life of the program, so each ModelJson call searches
// the same catalogue.
const SensorCatalogue& Catalogue() {
  static const SensorCatalogue catalogue;
  return catalogue;
}

// A code's name from the entry rules' list, or null.
Json NameOf(const SettingChoices& choices, unsigned code) {
  const char* name = choices.NameOf(code);
  return name != nullptr ? Json(name) : Json(nullptr);
}

// Schema 1 keeps the number beside the name, so a code the lists do not know still goes out, with
// a null name.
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
  // to_chars writes no terminating zero; the pointer it returns marks the end of the text for
  // from_chars. Callers pass finite values only, since the result goes into the JSON as a number.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double d = 0.0;
  std::from_chars(text, written.ptr, d);
  // Compares bit patterns, because == would take -0.0 and 0.0 for the same value. Widening the
  // float directly is the fallback only: it is exact, but 18.52f would then show as
  // 18.520000457...
  if (std::bit_cast<std::uint32_t>(static_cast<float>(d)) != std::bit_cast<std::uint32_t>(value))
    d = value;
  return d;
}

}  // namespace

// Gives text for a person to read, where DocumentNumber gives a number for the JSON. A
// not-a-number or an infinity gets a text too, so callers need no check first.
std::string ShortestText(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

namespace {

// JSON has no not-a-number or infinity, so such a word has a null value and only its bits tell
// what was read. For 1.0f the bits are those of 0x3F800000.
Json FloatJson(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  Json j;
  j["bits"] = Hex8(bits);
  j["value"] = std::isfinite(value) ? Json(DocumentNumber(value)) : Json(nullptr);
  return j;
}

// Without this overload a float argument would be converted to an integer: 1.0f would become the
// word 1 and be shown as a tiny number instead of 1.
Json FloatJson(float value) {
  return FloatJson(std::bit_cast<std::uint32_t>(value));
}

// The counts are the stored value; the format shapes only the shown text, so a missing format
// (taken as 0) cannot falsify them.
Json CountsJson(std::int16_t counts, int format) {
  Json j;
  j["counts"] = counts;
  j["shown"] = CountsText(counts, format);
  return j;
}

Json RelayJson(const RelaySettings& r, int format) {
  Json j;
  j["mode"] = CodeAndName(r.RelayMode, NameOf(RelayModeChoices, r.RelayMode));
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
  // The raw word is compared, not the float: all ones is a not-a-number as a float, and that
  // compares unequal even to itself.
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
  // The marker is tested before the range. An over-range value keeps its shown text beside the
  // fault word, while an invalid one has a null text.
  j["fault"] = invalid ? Json("invalid") : IsOverRange(value) ? Json("over-range") : Json(nullptr);
  return j;
}

// The model a table and degree name: null for no linearization, "user" for none of the
// catalogue's.
Json ModelJson(const WiringReading& w) {
  // The caller must have the degree, and the table too unless the degree is 0; degree 0 returns
  // before the table is touched.
  if (*w.LinDegree == 0) return Json(nullptr);
  const SensorModel* model = MatchSensorModel(Catalogue(), *w.LinTable, *w.LinDegree);
  return model != nullptr ? Json(model->ModelName) : Json("user");
}

// The console's difference of the two values: invalid while either input is faulty or either
// value invalid.
std::optional<std::uint32_t> DifferenceWord(const LiveReading& l) {
  // A word that was not read gives no difference at all, so its key is left out of the document.
  // Words that were read but are faulty give the marker, which the document shows as "invalid".
  // With 12.5 and 10.0 the result is the word of 2.5f.
  if (!l.Input1Raw || !l.Input2Raw || !l.Value1 || !l.Value2) return std::nullopt;
  const bool inputFault = *l.Input1Raw == FaultMarker || *l.Input2Raw == FaultMarker;
  const bool marker = *l.Value1 == FaultMarker || *l.Value2 == FaultMarker;
  if (inputFault || marker) return FaultMarker;
  return std::bit_cast<std::uint32_t>(std::bit_cast<float>(*l.Value1) -
                                      std::bit_cast<float>(*l.Value2));
}

// Keeps the order in which the reads failed; when none failed the document still has the key, with
// an empty array.
Json ErrorsJson(const std::vector<CommandCode>& failed) {
  Json errors = Json::array();
  for (CommandCode code : failed) {
    Json e;
    e["field"] = DocumentPath(code);
    e["command"] = static_cast<int>(code);
    e["message"] = "no valid reply";
    errors.push_back(e);
  }
  return errors;
}

// Evaluates the document's own table at one end of the range. Without that end, the degree or the
// table, or with degree 0, there is no temperature and the caller leaves the key out.
std::optional<std::int32_t> Celsius(const ConverterDocument& d, const std::optional<float>& end) {
  const WiringReading& w = d.Reading.Wiring;
  if (!end || !w.LinDegree || *w.LinDegree == 0 || !w.LinTable) return std::nullopt;
  return RoundToNearestEven(EvaluateLinearization(*w.LinTable, *w.LinDegree, *end));
}

// The linearization (degree, the model it names, a comment the reader ignores, and the
// coefficients) and the measuring range (its ends and, through the converter's own table, their
// temperatures, comments too), each real written by `real`.
template <class Real>
void AddLinearizationAndRange(Json& settings, const ConverterDocument& d, Real real) {
  // Both schemas share this layout and differ only in `real`: schema 1 passes FloatJson, the
  // current one RealJson.
  const WiringReading& w = d.Reading.Wiring;
  if (w.LinDegree || w.LinTable) {
    Json lin = Json::object();
    if (w.LinDegree) lin["degree"] = *w.LinDegree;
    // The condition matches what ModelJson dereferences: degree 0 needs no table, any other does.
    // A document with degree 2 and no table therefore gets the degree alone.
    if (w.LinDegree && (*w.LinDegree == 0 || w.LinTable)) lin["model"] = ModelJson(w);
    if (w.LinTable) {
      Json k = Json::array();
      for (float c : w.LinTable->K) k.push_back(real(c));
      lin["coefficients"] = k;
    }
    settings["linearization"] = lin;
  }
  // Either end may be missing on its own; the object is written when at least one is there.
  if (d.MeasureLow || d.MeasureHigh) {
    Json range = Json::object();
    if (d.MeasureLow) range["low"] = real(*d.MeasureLow);
    if (d.MeasureHigh) range["high"] = real(*d.MeasureHigh);
    if (auto t = Celsius(d, d.MeasureLow)) range["low_celsius"] = *t;
    if (auto t = Celsius(d, d.MeasureHigh)) range["high_celsius"] = *t;
    settings["measuring_range"] = range;
  }
}

}  // namespace

// These keys name a value in the document, in the errors list, and in the refusal and write fault
// texts of the apply path, so they have to follow the layout the JSON writers use. A relay's key
// is for the relay as a whole; PendingPath adds which of its two values is meant. A code without a
// case here gives "?".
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

// A failed read does not stop the rest: the value stays empty and its code is added to
// Reading.Failed, behind those ReadConverter noted. CheckFound refuses an as-found with anything
// in that list, so each read added here must note its failure too.
ConverterDocument ReadDocument(DeviceLink& link, const std::string& port,
                               const std::string& family) {
  ConverterDocument d;
  d.Port = port;
  d.Family = family;
  d.Reading = ReadConverter(link);
  std::vector<CommandCode>& failed = d.Reading.Failed;
  // The table is a setting even while no degree puts it in force; a degree that could not be
  // read has already been noted.
  if (!d.Reading.Wiring.LinTable && d.Reading.Wiring.LinDegree) {
    // Stored only after a successful read, so a failed one leaves the table empty rather than full
    // of defaults.
    LinearizationTable table;
    if (link.ReadLinTable(table)) {
      d.Reading.Wiring.LinTable = table;
    } else {
      failed.push_back(CommandCode::LinTable);
    }
  }
  // Shared by the reads below; each value is copied out only when its own read succeeded, so what
  // an earlier read left here is never stored as a later setting.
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

// Copies the optionals as they are, so what was not read or not given stays empty and is no
// setting to write. Identity, fitting, memory and live values are left out. Display values still
// in d.Pending are not looked at, which is why CheckFound calls ResolveDisplayValues first.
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

// A missing format counts as 0 here; code that must tell a missing format from a real 0 tests
// Reading.DisplayFormat itself, as DisplayJson does.
int FormatOf(const ConverterDocument& d) {
  return d.Reading.DisplayFormat.value_or(0);
}

// The wider form of the document: codes beside names, bits beside values and counts beside shown
// texts, where ToJson writes most of these once. It does not look at d.Pending, so display values
// come out from their counts.
Json ToJsonSchema1(const ConverterDocument& d) {
  const ConverterReading& r = d.Reading;
  const int format = FormatOf(d);
  Json j;
  j["schema"] = 1;
  j["document"] = DocumentKind;
  j["port"] = d.Port;
  j["time"] = d.Time;

  // A value that was not read is left out rather than written as null; the group itself is written
  // even when it is empty.
  Json identity = Json::object();
  // The family is held in the converter's own text encoding, and JSON text has to be UTF-8.
  if (d.Family) identity["family"] = Utf8FromWireText(*d.Family);
  if (r.FirmwareVersion) {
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
    // Built by hand rather than with CodeAndName because the second key here is "text", not
    // "name".
    Json f;
    f["code"] = *r.DisplayFormat;
    f["text"] = NameOf(DisplayFormatChoices, *r.DisplayFormat);
    settings["display_format"] = f;
  }
  if (r.Wiring.MeasureMode)
    settings["measure_mode"] =
        CodeAndName(*r.Wiring.MeasureMode, NameOf(MeasureModeChoices, *r.Wiring.MeasureMode));
  if (r.Wiring.DisplayMode)
    settings["display_mode"] =
        CodeAndName(*r.Wiring.DisplayMode, NameOf(DisplayModeChoices, *r.Wiring.DisplayMode));
  if (r.ParamLock) {
    Json lock;
    lock["code"] = *r.ParamLock;
    // Any code other than 0 counts as locked, the same test CheckFound makes before it refuses
    // with ApplyStop::Locked.
    lock["locked"] = *r.ParamLock != 0;
    settings["param_lock"] = lock;
  }
  AddLinearizationAndRange(settings, d, [](float v) { return FloatJson(v); });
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
  if (auto word = DifferenceWord(l)) live["difference"] = ComputedJson(*word, format);
  j["live"] = live;
  j["errors"] = ErrorsJson(r.Failed);
  return j;
}

// Non-ASCII characters go out as UTF-8, not as escapes. Bytes that are not valid UTF-8 become the
// replacement character; with the library's default handler dump would throw, and the apply path
// calls this both before the first write and after the last.
std::string DocumentText(const ConverterDocument& d) {
  return ToJson(d).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// CheckFound keeps these texts as each change's Before and After, and SameChanges compares them to
// learn whether the converter changed since the list was shown. Both lists must therefore be made
// with the same wording and precision.
std::string SettingText(const ConverterSettings& s, CommandCode code, int format) {
  // The bits stand beside the decimal, as in "1.5 (0x3FC00000)", so the exact stored value can be
  // read off.
  auto floatText = [](float v) {
    return ShortestText(v) + " (0x" + Hex8(std::bit_cast<std::uint32_t>(v)) + ")";
  };
  auto countsText = [&](std::int16_t c) {
    return CountsText(c, format) + " (" + std::to_string(c) + " counts)";
  };
  // A code without a name shows as the number alone, "(9)", with no space before it.
  auto codeText = [](unsigned c, Json name) {
    return (name.is_string() ? name.get<std::string>() + " " : std::string()) + "(" +
           std::to_string(c) + ")";
  };
  // Every case below dereferences its optional, so this test has to stay ahead of the switch.
  if (!HasSetting(s, code)) return "(not read)";
  switch (code) {
    case CommandCode::Filter:
      return std::to_string(*s.Filter);
    case CommandCode::MeasureMode:
      return codeText(*s.MeasureMode, NameOf(MeasureModeChoices, *s.MeasureMode));
    case CommandCode::DisplayFormat:
      return codeText(*s.DisplayFormat, NameOf(DisplayFormatChoices, *s.DisplayFormat));
    case CommandCode::DisplayMode:
      return codeText(*s.DisplayMode, NameOf(DisplayModeChoices, *s.DisplayMode));
    case CommandCode::MeasureLow:
      return floatText(*s.MeasureLow);
    case CommandCode::MeasureHigh:
      return floatText(*s.MeasureHigh);
    case CommandCode::DisplayLow:
      return countsText(*s.DisplayLow);
    case CommandCode::DisplayHigh:
      return countsText(*s.DisplayHigh);
    // The coefficients follow in table order with one space between them; a space is added only
    // once there is text, so none leads.
    case CommandCode::LinTable: {
      std::string text;
      for (float k : s.LinTable->K) {
        if (!text.empty()) text += ' ';
        text += ShortestText(k);
      }
      return text;
    }
    case CommandCode::LinDegree:
      return std::to_string(*s.LinDegree);
    case CommandCode::Relay1:
    case CommandCode::Relay2: {
      // HasSetting was asked about this very code, so the relay picked here is present; the other
      // one may be empty and is not touched.
      const RelaySettings& r = code == CommandCode::Relay1 ? *s.Relay1 : *s.Relay2;
      return codeText(r.RelayMode, NameOf(RelayModeChoices, r.RelayMode)) + " on " +
             countsText(r.OnValue) + " after " + std::to_string(r.OnDelay) + ", off " +
             countsText(r.OffValue) + " after " + std::to_string(r.OffDelay);
    }
    case CommandCode::ParamLock:
      return std::to_string(*s.ParamLock) + (*s.ParamLock ? " (locked)" : " (open)");
    default:
      return "?";
  }
}

namespace {

// A real number once: the shortest decimal that reads back to the same float32; a value that
// has none (a not-a-number, an infinity) as its bit pattern.
Json RealJson(float value) {
  // A reader can tell the two forms apart by type: a plain number for a finite value, an object
  // with "bits" for the rest.
  if (std::isfinite(value)) return Json(DocumentNumber(value));
  Json j;
  j["bits"] = Hex8(std::bit_cast<std::uint32_t>(value));
  return j;
}

// Takes a raw word as a bit pattern. Without this overload the word would be converted by its
// numeric value, and 0x3F800000 would come out as 1065353216 instead of 1.
Json RealJson(std::uint32_t bits) {
  return RealJson(std::bit_cast<float>(bits));
}

// An unknown code goes out as a number where a name would be a string, so it is not lost and
// cannot be mistaken for a name.
Json ChoiceJson(const SettingChoices& choices, unsigned code) {
  const char* name = choices.NameOf(code);
  return name != nullptr ? Json(name) : Json(code);
}

template <std::size_t N>
Json NamedCode(const char* const (&names)[N], unsigned code) {
  // The array's length is deduced, so the bound follows the list when names are added. With three
  // names, code 2 gives the third and code 3 is written as the number 3.
  return code < N ? Json(Utf8FromWireText(names[code])) : Json(code);
}

// Finds a display value that is still text. `offValue` tells a relay's two values apart and is
// false for all other codes. The pointer leads into d.Pending and holds only until that list
// changes.
const ConverterDocument::PendingCounts* PendingOf(const ConverterDocument& d, CommandCode code,
                                                  bool offValue) {
  for (const auto& p : d.Pending)
    if (p.Code == code && p.OffValue == offValue) return &p;
  return nullptr;
}

// A display value as the display shows it; its counts when the document knows no format.
Json DisplayJson(const ConverterDocument& d, CommandCode code, bool offValue,
                 std::int16_t counts) {
  // The pending text comes first: until ResolveDisplayValues has run, the counts passed in do not
  // yet come from it.
  if (const auto* pending = PendingOf(d, code, offValue)) return Json(pending->Text);
  // Tests the format itself instead of calling FormatOf, whose 0 for a missing format would
  // present the counts as a text at a format nobody gave. Without a format, 1250 counts are
  // written as an object with "counts" 1250.
  if (d.Reading.DisplayFormat) return Json(CountsText(counts, *d.Reading.DisplayFormat));
  Json j;
  j["counts"] = counts;
  return j;
}

// A null `fault` means the value is good and `shown` is used; with a fault word `shown` is
// dropped, so callers may pass any text for it.
Json LiveJson(std::uint32_t raw, const std::string& shown, const char* fault) {
  Json j;
  j["raw"] = RealJson(raw);
  j["shown"] = fault == nullptr ? Json(shown) : Json(nullptr);
  j["fault"] = fault == nullptr ? Json(nullptr) : Json(fault);
  return j;
}

Json ComputedLive(std::uint32_t raw, int format) {
  const float value = std::bit_cast<float>(raw);
  // The marker has to be caught before the value is formatted or compared with the range, since as
  // a float it is not a number.
  if (raw == FaultMarker) return LiveJson(raw, "", "invalid");
  Json j = LiveJson(raw, ComputedValueText(value, format), nullptr);
  // Set afterwards rather than passed to LiveJson, which would null the shown text; an over-range
  // value keeps both its text and its fault word.
  if (IsOverRange(value)) j["fault"] = "over-range";
  return j;
}

// Both values are looked up under the same relay code, and the flag says which is meant; swapping
// the flags would swap the pending texts of the on and off values.
Json RelayJson2(const ConverterDocument& d, CommandCode code, const RelaySettings& r) {
  Json j;
  j["mode"] = ChoiceJson(RelayModeChoices, r.RelayMode);
  j["on_value"] = DisplayJson(d, code, false, r.OnValue);
  j["off_value"] = DisplayJson(d, code, true, r.OffValue);
  j["on_delay"] = r.OnDelay;
  j["off_delay"] = r.OffDelay;
  return j;
}

}  // namespace

// Builds what DocumentText saves. The JSON type keeps keys in the order they are first assigned,
// so the order of the statements here is the order in the file. Values that were not read have no
// key; their codes are listed under "errors" when the read failed.
Json ToJson(const ConverterDocument& d) {
  const ConverterReading& r = d.Reading;
  const int format = FormatOf(d);
  Json j;
  j["schema"] = DocumentSchema;
  j["document"] = DocumentKind;
  j["port"] = d.Port;
  j["time"] = d.Time;

  Json identity = Json::object();
  if (d.Family) identity["family"] = Utf8FromWireText(*d.Family);
  if (r.FirmwareVersion) identity["firmware"] = VersionText(*r.FirmwareVersion);
  if (r.SerialNumber) identity["serial_number"] = *r.SerialNumber;
  j["identity"] = identity;

  Json fitting = Json::object();
  if (r.InputWiring) fitting["input_wiring"] = NamedCode(InputWiringNames, *r.InputWiring);
  // A code beyond the end of the name list goes out as its number, as NamedCode decides.
  if (r.OutputConfig) fitting["output_config"] = NamedCode(OutputConfigNames, *r.OutputConfig);
  j["fitting"] = fitting;

  Json settings = Json::object();
  if (r.Filter) settings["filter"] = *r.Filter;
  if (r.DisplayFormat) settings["display_format"] = ChoiceJson(DisplayFormatChoices, *r.DisplayFormat);
  if (r.Wiring.MeasureMode)
    settings["measure_mode"] = ChoiceJson(MeasureModeChoices, *r.Wiring.MeasureMode);
  if (r.Wiring.DisplayMode)
    settings["display_mode"] = ChoiceJson(DisplayModeChoices, *r.Wiring.DisplayMode);
  if (r.ParamLock) settings["param_lock"] = ChoiceJson(ParamLockChoices, *r.ParamLock);
  AddLinearizationAndRange(settings, d, [](float v) { return RealJson(v); });
  // As with the measuring range, one end is enough for the object, and a missing end has no key.
  if (d.DisplayLow || d.DisplayHigh) {
    Json range = Json::object();
    if (d.DisplayLow) range["low"] = DisplayJson(d, CommandCode::DisplayLow, false, *d.DisplayLow);
    if (d.DisplayHigh)
      range["high"] = DisplayJson(d, CommandCode::DisplayHigh, false, *d.DisplayHigh);
    settings["display_range"] = range;
  }
  if (r.Relays.Relay1) settings["relay1"] = RelayJson2(d, CommandCode::Relay1, *r.Relays.Relay1);
  if (r.Relays.Relay2) settings["relay2"] = RelayJson2(d, CommandCode::Relay2, *r.Relays.Relay2);
  j["settings"] = settings;

  Json memory = Json::object();
  // The memory values go through DisplayJson too, so they can be pending like the settings, though
  // SettingsOf does not carry them to a converter.
  if (r.Memory.Min) memory["min"] = DisplayJson(d, CommandCode::MemoryMin, false, *r.Memory.Min);
  if (r.Memory.Max) memory["max"] = DisplayJson(d, CommandCode::MemoryMax, false, *r.Memory.Max);
  j["memory"] = memory;

  Json live = Json::object();
  const LiveReading& l = r.Live;
  // The text is made even for a faulty input, but LiveJson drops it once the fault word is given.
  if (l.Input1Raw)
    live["input1"] = LiveJson(*l.Input1Raw, FixedText(2, std::bit_cast<float>(*l.Input1Raw)),
                              *l.Input1Raw == FaultMarker ? "fault" : nullptr);
  if (l.Input2Raw)
    live["input2"] = LiveJson(*l.Input2Raw, FixedText(2, std::bit_cast<float>(*l.Input2Raw)),
                              *l.Input2Raw == FaultMarker ? "fault" : nullptr);
  if (l.Value1) live["value1"] = ComputedLive(*l.Value1, format);
  if (l.Value2) live["value2"] = ComputedLive(*l.Value2, format);
  // The console's difference, a comment.
  if (auto word = DifferenceWord(l)) live["difference"] = ComputedLive(*word, format);
  j["live"] = live;
  j["errors"] = ErrorsJson(r.Failed);
  return j;
}

// Relay codes cover two display values, so the path gets a suffix: Relay1 with OffValue set gives
// "settings.relay1.off_value". Other codes have one value and their path is complete.
std::string PendingPath(const ConverterDocument::PendingCounts& p) {
  std::string path = DocumentPath(p.Code);
  if (p.Code == CommandCode::Relay1 || p.Code == CommandCode::Relay2)
    path += p.OffValue ? ".off_value" : ".on_value";
  return path;
}

// Turns each pending text into counts at `format` and stores them where SettingsOf and the JSON
// writers look. It stops at the first text that does not fit, with `error` naming its key; values
// before it are then already stored and the pending list is kept, so a caller should drop the
// document on failure. CheckFound works on a copy for this reason.
bool ResolveDisplayValues(ConverterDocument& d, int format, std::string& error) {
  ConverterReading& r = d.Reading;
  for (const auto& p : d.Pending) {
    std::string why;
    const std::optional<std::int16_t> counts = CountsValue(p.Text, format, why);
    if (!counts) {
      error = PendingPath(p) + ": " + why + " (the converter's format: the document names none)";
      return false;
    }
    switch (p.Code) {
      case CommandCode::DisplayLow:
        d.DisplayLow = *counts;
        break;
      case CommandCode::DisplayHigh:
        d.DisplayHigh = *counts;
        break;
      case CommandCode::MemoryMin:
        r.Memory.Min = *counts;
        break;
      case CommandCode::MemoryMax:
        r.Memory.Max = *counts;
        break;
      case CommandCode::Relay1:
      case CommandCode::Relay2: {
        // A reference, so the assignment below changes the document's relay and not a copy.
        std::optional<RelaySettings>& relay =
            p.Code == CommandCode::Relay1 ? r.Relays.Relay1 : r.Relays.Relay2;
        // Only the one value is replaced; mode, delays and the other value stay. With no relay in
        // the document there is nothing to put the counts into, and the entry is passed over.
        if (relay) (p.OffValue ? relay->OffValue : relay->OnValue) = *counts;
        break;
      }
      default:
        break;
    }
  }
  // Once the counts are stored the texts must go, because DisplayJson prefers a pending text to
  // the counts.
  d.Pending.clear();
  return true;
}

// The way back from SettingsOf: each setting `s` holds replaces the document's, and each one it
// lacks leaves the document's value standing, so nothing can be cleared through it. A field added
// to one of the two functions belongs in the other. d.Pending is not touched, so an entry still in
// it goes on deciding what DisplayJson writes.
void PutSettings(ConverterDocument& d, const ConverterSettings& s) {
  ConverterReading& r = d.Reading;
  // Generic because the settings are optionals of different types; an empty source is skipped,
  // where a plain assignment would erase the target.
  auto put = [](auto& to, const auto& from) {
    if (from) to = from;
  };
  put(r.Filter, s.Filter);
  put(r.Wiring.MeasureMode, s.MeasureMode);
  put(r.DisplayFormat, s.DisplayFormat);
  put(r.Wiring.DisplayMode, s.DisplayMode);
  put(d.MeasureLow, s.MeasureLow);
  put(d.MeasureHigh, s.MeasureHigh);
  put(d.DisplayLow, s.DisplayLow);
  put(d.DisplayHigh, s.DisplayHigh);
  put(r.Wiring.LinTable, s.LinTable);
  put(r.Wiring.LinDegree, s.LinDegree);
  put(r.Relays.Relay1, s.Relay1);
  put(r.Relays.Relay2, s.Relay2);
  put(r.ParamLock, s.ParamLock);
}
