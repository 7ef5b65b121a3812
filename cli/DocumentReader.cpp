// Reading a configuration document back: the raw values are taken (each checked against its
// wire type), the document is made again from them, and every key of the input must be one the
// document has, with the same value; so a derived text edited by hand, a key misspelt, or a
// value beyond its type is refused with its place named, never half taken.
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "cli/Document.h"
#include "cli/Files.h"
#include "link/WireText.h"

using Json = nlohmann::ordered_json;

namespace {

// Raised inside the reader only; ParseDocument turns it into its result.
struct Refusal {
  std::string Message;
};

[[noreturn]] void Refuse(const std::string& message) {
  throw Refusal{message};
}

std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

const Json* Find(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& Object(const Json& j, const std::string& path) {
  if (!j.is_object()) Refuse(path + " must be an object");
  return j;
}

std::int64_t Integer(const Json& j, const std::string& path, std::int64_t min, std::int64_t max) {
  if (!j.is_number_integer())
    Refuse(path + " must be a whole number from " + std::to_string(min) + " to " +
           std::to_string(max));
  std::int64_t v = 0;
  if (j.is_number_unsigned()) {
    const std::uint64_t u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      Refuse(path + " is beyond " + std::to_string(min) + ".." + std::to_string(max));
    v = static_cast<std::int64_t>(u);
  } else {
    v = j.get<std::int64_t>();
  }
  if (v < min || v > max)
    Refuse(path + ": " + std::to_string(v) + " is beyond " + std::to_string(min) + ".." +
           std::to_string(max) + " (it would not fit its place on the wire)");
  return v;
}

template <class T>
std::optional<T> OptionalInteger(const Json& parent, const char* key, const std::string& path) {
  const Json* j = Find(parent, key);
  if (j == nullptr) return std::nullopt;
  return static_cast<T>(
      Integer(*j, Join(path, key), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A group object ({"code": ...}, {"counts": ...}) whose raw key must be there when it is.
template <class T>
std::optional<T> GroupInteger(const Json& parent, const char* key, const char* raw,
                              const std::string& path) {
  const Json* group = Find(parent, key);
  if (group == nullptr) return std::nullopt;
  const std::string where = Join(path, key);
  Object(*group, where);
  if (Find(*group, raw) == nullptr) Refuse(Join(where, raw) + " is missing");
  return OptionalInteger<T>(*group, raw, where);
}

// {"bits": "41942A3D", "value": 18.52}: either key alone, or both when they agree.
std::uint32_t FloatBits(const Json& j, const std::string& path) {
  Object(j, path);
  const Json* bits = Find(j, "bits");
  const Json* value = Find(j, "value");
  if (bits != nullptr) {
    if (!bits->is_string() || bits->get<std::string>().size() != 8)
      Refuse(Join(path, "bits") + " must be 8 hexadecimal digits");
    const std::string text = bits->get<std::string>();
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + 8, v, 16);
    if (ec != std::errc() || end != text.data() + 8)
      Refuse(Join(path, "bits") + " must be 8 hexadecimal digits");
    return v;  // a value beside it is checked against the document made again
  }
  if (value == nullptr) Refuse(path + " needs \"bits\" or \"value\"");
  if (!value->is_number()) Refuse(Join(path, "value") + " must be a number");
  const double d = value->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    Refuse(Join(path, "value") + " is beyond the range of a float32");
  return std::bit_cast<std::uint32_t>(static_cast<float>(d));
}

std::optional<std::uint32_t> OptionalFloatBits(const Json& parent, const char* key,
                                               const std::string& path) {
  const Json* j = Find(parent, key);
  if (j == nullptr) return std::nullopt;
  return FloatBits(*j, Join(path, key));
}

std::optional<float> OptionalFloat(const Json& parent, const char* key, const std::string& path) {
  auto bits = OptionalFloatBits(parent, key, path);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(*bits);
}

std::optional<RelaySettings> Relay(const Json& settings, const char* key) {
  const Json* j = Find(settings, key);
  if (j == nullptr) return std::nullopt;
  const std::string path = Join("settings", key);
  Object(*j, path);
  for (const char* part : {"mode", "on_value", "off_value", "on_delay", "off_delay"})
    if (Find(*j, part) == nullptr) Refuse(Join(path, part) + " is missing");
  RelaySettings r;
  r.RelayMode = *GroupInteger<std::uint8_t>(*j, "mode", "code", path);
  r.OnValue = *GroupInteger<std::int16_t>(*j, "on_value", "counts", path);
  r.OffValue = *GroupInteger<std::int16_t>(*j, "off_value", "counts", path);
  r.OnDelay = *OptionalInteger<std::uint16_t>(*j, "on_delay", path);
  r.OffDelay = *OptionalInteger<std::uint16_t>(*j, "off_delay", path);
  return r;
}

const CommandCode KnownCodes[] = {
    CommandCode::Identify,    CommandCode::FirmwareVersion, CommandCode::SerialNumber,
    CommandCode::Input1Raw,   CommandCode::Input2Raw,       CommandCode::Value1,
    CommandCode::Value2,      CommandCode::MemoryMax,       CommandCode::MemoryMin,
    CommandCode::InputWiring, CommandCode::OutputConfig,    CommandCode::MeasureLow,
    CommandCode::MeasureHigh, CommandCode::LinDegree,       CommandCode::LinTable,
    CommandCode::Relay1,      CommandCode::Relay2,          CommandCode::DisplayLow,
    CommandCode::DisplayHigh, CommandCode::Filter,          CommandCode::DisplayFormat,
    CommandCode::MeasureMode, CommandCode::DisplayMode,     CommandCode::ParamLock,
};

ConverterDocument RawValues(const Json& root) {
  ConverterDocument d;
  if (const Json* port = Find(root, "port")) {
    if (!port->is_string()) Refuse("port must be a text");
    d.Port = port->get<std::string>();
  }
  if (const Json* time = Find(root, "time")) {
    if (!time->is_string()) Refuse("time must be a text");
    d.Time = time->get<std::string>();
  }
  ConverterReading& r = d.Reading;
  if (const Json* identity = Find(root, "identity")) {
    Object(*identity, "identity");
    if (const Json* family = Find(*identity, "family")) {
      if (!family->is_string()) Refuse("identity.family must be a text");
      std::string bytes = WireTextFromUtf8(family->get<std::string>());
      if (bytes.size() > 8 || bytes.find('\0') != std::string::npos)
        Refuse("identity.family must be at most 8 characters");
      d.Family = bytes;
    }
    r.FirmwareVersion = OptionalInteger<std::uint16_t>(*identity, "firmware_word", "identity");
    if (Find(*identity, "firmware") != nullptr && !r.FirmwareVersion)
      Refuse("identity.firmware needs identity.firmware_word beside it");
    r.SerialNumber = OptionalInteger<std::int32_t>(*identity, "serial_number", "identity");
  }
  if (const Json* fitting = Find(root, "fitting")) {
    Object(*fitting, "fitting");
    r.InputWiring = GroupInteger<std::uint8_t>(*fitting, "input_wiring", "code", "fitting");
    r.OutputConfig = GroupInteger<std::uint8_t>(*fitting, "output_config", "code", "fitting");
  }
  if (const Json* settings = Find(root, "settings")) {
    Object(*settings, "settings");
    r.Filter = OptionalInteger<std::uint16_t>(*settings, "filter", "settings");
    r.DisplayFormat = GroupInteger<std::uint8_t>(*settings, "display_format", "code", "settings");
    r.Wiring.MeasureMode =
        GroupInteger<std::uint8_t>(*settings, "measure_mode", "code", "settings");
    r.Wiring.DisplayMode =
        GroupInteger<std::uint8_t>(*settings, "display_mode", "code", "settings");
    r.ParamLock = GroupInteger<std::uint8_t>(*settings, "param_lock", "code", "settings");
    if (const Json* lin = Find(*settings, "linearization")) {
      const std::string path = "settings.linearization";
      Object(*lin, path);
      r.Wiring.LinDegree = OptionalInteger<std::uint8_t>(*lin, "degree", path);
      if (const Json* k = Find(*lin, "coefficients")) {
        if (!k->is_array() || k->size() != 10)
          Refuse(path + ".coefficients must be a list of exactly 10 coefficients");
        LinearizationTable table;
        for (int i = 0; i < 10; ++i)
          table.K[i] = std::bit_cast<float>(
              FloatBits((*k)[i], path + ".coefficients[" + std::to_string(i) + "]"));
        r.Wiring.LinTable = table;
      }
    }
    if (const Json* range = Find(*settings, "measuring_range")) {
      Object(*range, "settings.measuring_range");
      d.MeasureLow = OptionalFloat(*range, "low", "settings.measuring_range");
      d.MeasureHigh = OptionalFloat(*range, "high", "settings.measuring_range");
    }
    if (const Json* range = Find(*settings, "display_range")) {
      Object(*range, "settings.display_range");
      d.DisplayLow = GroupInteger<std::int16_t>(*range, "low", "counts", "settings.display_range");
      d.DisplayHigh =
          GroupInteger<std::int16_t>(*range, "high", "counts", "settings.display_range");
    }
    r.Relays.Relay1 = Relay(*settings, "relay1");
    r.Relays.Relay2 = Relay(*settings, "relay2");
  }
  if (const Json* memory = Find(root, "memory")) {
    Object(*memory, "memory");
    r.Memory.Min = GroupInteger<std::int16_t>(*memory, "min", "counts", "memory");
    r.Memory.Max = GroupInteger<std::int16_t>(*memory, "max", "counts", "memory");
  }
  if (const Json* live = Find(root, "live")) {
    Object(*live, "live");
    r.Live.Input1Raw = OptionalFloatBits(*live, "input1", "live");
    r.Live.Input2Raw = OptionalFloatBits(*live, "input2", "live");
    r.Live.Value1 = OptionalFloatBits(*live, "value1", "live");
    r.Live.Value2 = OptionalFloatBits(*live, "value2", "live");
  }
  if (const Json* errors = Find(root, "errors")) {
    if (!errors->is_array()) Refuse("errors must be a list");
    for (std::size_t i = 0; i < errors->size(); ++i) {
      const std::string path = "errors[" + std::to_string(i) + "]";
      const Json& e = Object((*errors)[i], path);
      const Json* command = Find(e, "command");
      if (command == nullptr) Refuse(path + ".command is missing");
      const auto code = static_cast<std::uint8_t>(Integer(*command, path + ".command", 33, 61));
      bool known = false;
      for (CommandCode c : KnownCodes) known = known || static_cast<std::uint8_t>(c) == code;
      if (!known) Refuse(path + ".command: " + std::to_string(code) + " is no command");
      r.Failed.push_back(static_cast<CommandCode>(code));
    }
  }
  return d;
}

// A document with every key, so that a key the input has can be told known or unknown.
ConverterDocument FullDocument() {
  ConverterDocument d;
  d.Family = "ZAVIX";
  ConverterReading& r = d.Reading;
  r.FirmwareVersion = 0x0102;
  r.SerialNumber = 1;
  r.InputWiring = 2;
  r.Wiring.LinDegree = 1;
  r.Wiring.LinTable = LinearizationTable{};
  r.Wiring.MeasureMode = 1;
  r.Wiring.DisplayMode = 1;
  r.OutputConfig = 3;
  r.Filter = 1;
  r.DisplayFormat = 1;
  r.ParamLock = 0;
  r.Memory = {1, 2};
  r.Live = {0u, 0u, 0u, 0u};
  r.Relays = {RelaySettings{}, RelaySettings{}};
  r.Failed = {CommandCode::Filter};
  d.MeasureLow = 1.0f;
  d.MeasureHigh = 2.0f;
  d.DisplayLow = 1;
  d.DisplayHigh = 2;
  return d;
}

bool SameLeaf(const Json& input, const Json& made, bool floatValue) {
  if (floatValue && input.is_number() && made.is_number())
    return std::bit_cast<std::uint32_t>(static_cast<float>(input.get<double>())) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(made.get<double>()));
  return input == made;
}

void Check(const Json& input, const Json& made, const Json& full, const std::string& path) {
  if (input.is_object()) {
    if (!made.is_object()) Refuse(path + " must be an object");
    for (auto it = input.begin(); it != input.end(); ++it) {
      const std::string where = Join(path, it.key());
      if (!full.contains(it.key())) Refuse("unknown key " + where);
      if (!made.contains(it.key()))
        Refuse(where + " cannot stand without the raw value it is derived from");
      Check(it.value(), made[it.key()], full[it.key()], where);
    }
    return;
  }
  if (input.is_array()) {
    if (!made.is_array() || input.size() != made.size()) Refuse(path + " has the wrong length");
    for (std::size_t i = 0; i < input.size(); ++i)
      Check(input[i], made[i], full.empty() ? full : full[0], path + "[" + std::to_string(i) + "]");
    return;
  }
  const bool floatValue = path.size() > 6 && path.compare(path.size() - 6, 6, ".value") == 0;
  if (!SameLeaf(input, made, floatValue))
    Refuse(path + " is " + input.dump() + " but its raw value gives " + made.dump());
}

}  // namespace

DocumentResult ParseDocument(const std::string& text) {
  DocumentResult result;
  try {
    Json root;
    try {
      root = Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
      result.Error = std::string("not a JSON document: ") + e.what();
      return result;
    }
    if (!root.is_object()) Refuse("not a zavix configuration document (not a JSON object)");
    const Json* schema = Find(root, "schema");
    if (schema == nullptr || !schema->is_number_integer())
      Refuse("not a zavix configuration document (no \"schema\" number)");
    const std::int64_t version = schema->get<std::int64_t>();
    if (version < DocumentSchema)
      Refuse("the document has schema " + std::to_string(version) +
             ", made by an older zavix; this zavix reads schema " + std::to_string(DocumentSchema) +
             " only: read the converter again");
    if (version > DocumentSchema)
      Refuse("the document has schema " + std::to_string(version) +
             ", made by a newer zavix; this zavix reads schema " + std::to_string(DocumentSchema) +
             " only");
    ConverterDocument document = RawValues(root);
    Json made = ToJson(document);
    // The texts the reader cannot make again are taken as they are.
    Check(root, made, ToJson(FullDocument()), "");
    result.Document = std::move(document);
  } catch (const Refusal& refusal) {
    result.Error = refusal.Message;
  } catch (const nlohmann::json::exception& e) {
    result.Error = std::string("the document cannot be read: ") + e.what();
  }
  return result;
}

DocumentResult LoadDocument(const std::string& path) {
  std::string text, error;
  if (!LoadText(path, text, error)) return {std::nullopt, error};
  DocumentResult result = ParseDocument(text);
  if (!result.Document) result.Error = path + ": " + result.Error;
  return result;
}
