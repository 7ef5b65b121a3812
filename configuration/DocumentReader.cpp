// Reading a configuration document back. Before anything else: nesting deeper than a document
// has, and a key given twice, are refused. A schema 2 document is read key by key through the
// shared entry rules, each key one the document has. A schema 1 document (the journal holds
// them) gives its raw values, the document is made again from them, and every key of the input
// must be one that document has, with the same value. Either way the settings taken must be
// ones the entry rules take; a refusal names its place and is never half taken.
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <set>

#include "configuration/Document.h"
#include "configuration/Entries.h"
#include "configuration/Files.h"
#include "conversions/NumberText.h"
#include "link/ConverterReading.h"
#include "link/WireText.h"

using Json = nlohmann::ordered_json;

namespace {

// Raised inside the reader only; ParseDocument turns it into its result.
struct Refusal {
  std::string Message;
  DocumentFault Fault;
};

// Stops the reading at the first problem: the exception passes through the readers below up to
// ParseDocument. Being noreturn, it lets a function such as EntryTextOf end in a refusal without a
// return value. Unless a caller names another fault, the fault is Refused.
[[noreturn]] void Refuse(const std::string& message,
                         DocumentFault fault = DocumentFault::Refused) {
  throw Refusal{message, fault};
}

// An empty path stands for the root, so a top-level key is named "port" and not ".port";
// "settings" and "filter" give "settings.filter".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// A message may quote what the document holds: its control bytes are shown escaped, never sent
// to the terminal.
std::string Escaped(const std::string& text) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  // The byte is taken as unsigned: as a signed char, a byte from 0x80 up would be negative, count
  // as a control byte and index Digits below its start. Bytes from 0x80 up pass unchanged, so
  // UTF-8 letters stay whole, while 0x1B comes out as the four characters \x1b.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += Digits[c >> 4];
      out += Digits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Deeper than any document (the coefficients' bits sit at depth 5): refused before the parser
// builds anything, so no input can run the reader out of stack.
constexpr int NestingLimit = 16;

// Counts open brackets over the raw text without checking that they match. A stray closing bracket
// can take the depth below zero, which does no harm: the parser stops at that same bracket, before
// it reaches what follows.
bool TooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so \" does not end the string, and in \\" the
      // second backslash does not escape the quote. A slip here would count brackets inside
      // strings, or miss real ones.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Sixteen open levels pass; the seventeenth ends the scan at once.
      if (++depth > NestingLimit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Parses the text; a key given twice in one object (where the parser would keep the last) is
// refused with its place.
Json ParseStrict(const std::string& text) {
  if (TooDeep(text))
    Refuse("the document nests deeper than " + std::to_string(NestingLimit) +
           " levels; no configuration document does");
  // Two stacks that grow and shrink together, one entry for each open object or list: the keys
  // seen in it so far, and the name it was opened under. Lists get an entry too, so that the end
  // events pop what their start events pushed.
  std::vector<std::set<std::string>> open;
  std::vector<std::string> where;
  std::string duplicate;
  std::string lastKey;
  const auto callback = [&](int, nlohmann::json::parse_event_t event, Json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
        where.push_back(lastKey);
        // The new object starts with an empty key set, so "mode" in relay1 and "mode" in relay2 do
        // not clash. The root is pushed under an empty name, as no key has been read yet.
        open.emplace_back();
        break;
      case E::object_end:
        if (!open.empty()) open.pop_back();
        if (!where.empty()) where.pop_back();
        break;
      case E::key:
        lastKey = parsed.get<std::string>();
        // insert reports false when the key is already in the innermost object's set. The first
        // duplicate found is kept for the message, and later ones are passed over.
        if (!open.empty() && !open.back().insert(lastKey).second && duplicate.empty()) {
          std::string path;
          // Starts at 1 to leave out the root's empty name: with the names "", "settings",
          // "relay1" open, a second "mode" is reported as settings.relay1.mode.
          for (std::size_t i = 1; i < where.size(); ++i) path = Join(path, where[i]);
          duplicate = Join(path, lastKey);
        }
        break;
      case E::array_start:
        where.push_back(lastKey + "[]");
        open.emplace_back();
        break;
      case E::array_end:
        if (!open.empty()) open.pop_back();
        if (!where.empty()) where.pop_back();
        break;
      case E::value:
        break;
    }
    // True keeps what was just parsed; false would make the parser drop it from the result.
    return true;
  };
  Json root = Json::parse(text, callback);
  // Raised after the parse has finished, so a text that is also malformed is reported as no JSON
  // rather than as a duplicate key.
  if (!duplicate.empty()) Refuse("the key " + duplicate + " is given twice");
  return root;
}

// Null means that the key is absent or that the value is no object, so a caller that must tell
// these apart calls Object or Keys first. A key given as JSON null is found, not absent, and goes
// on to its reader's type check. The pointer is into the parsed document and is good as long as
// that lives.
const Json* Find(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& Object(const Json& j, const std::string& path) {
  if (!j.is_object()) Refuse(path + " must be an object");
  return j;
}

// Takes JSON integers within min..max. A number written with a fraction or an exponent, even 5.0,
// is a float to the parser and is refused.
std::int64_t Integer(const Json& j, const std::string& path, std::int64_t min, std::int64_t max) {
  if (!j.is_number_integer())
    Refuse(path + " must be a whole number from " + std::to_string(min) + " to " +
           std::to_string(max));
  std::int64_t v = 0;
  if (j.is_number_unsigned()) {
    const std::uint64_t u = j.get<std::uint64_t>();
    // Checked before the cast to signed: 18446744073709551615 would turn into -1 and pass for a
    // signed field.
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

// The limits come from the target type, so the cast cannot change the value: for a uint16 field
// 65535 is taken and 65536 is refused. An absent key gives an empty optional, as a document may be
// partial.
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
  // An absent group is fine and gives nothing, but a group that is there returns a value or
  // throws. Relay counts on this when it dereferences the result.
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
    // The length is fixed at 8, so leading zeros must be written: 1.0 is "3F800000", and a zero is
    // "00000000", not "0".
    if (!bits->is_string() || bits->get<std::string>().size() != 8)
      Refuse(Join(path, "bits") + " must be 8 hexadecimal digits");
    const std::string text = bits->get<std::string>();
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + 8, v, 16);
    // from_chars stops at the first character that is no hex digit and still reports success, so
    // the end is checked too: "3F80000G" would otherwise pass as seven digits.
    if (ec != std::errc() || end != text.data() + 8)
      Refuse(Join(path, "bits") + " must be 8 hexadecimal digits");
    return v;  // a value beside it is checked against the document made again
  }
  if (value == nullptr) Refuse(path + " needs \"bits\" or \"value\"");
  if (!value->is_number()) Refuse(Join(path, "value") + " must be a number");
  const double d = value->get<double>();
  // Checked while still a double, because 1e39 is an ordinary double but has no float32 form. NaN
  // and infinities can still come in through "bits"; CheckSettings refuses those for settings,
  // while live values keep them.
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

// Goes by way of the bits, so a NaN pattern arrives here too and is left for CheckSettings to
// refuse.
std::optional<float> OptionalFloat(const Json& parent, const char* key, const std::string& path) {
  auto bits = OptionalFloatBits(parent, key, path);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(*bits);
}

// A schema 1 relay, with raw codes and counts. It may be absent, but when present it must have its
// five parts, since RelaySettings has no way to mark one part as not given.
std::optional<RelaySettings> Relay(const Json& settings, const char* key) {
  const Json* j = Find(settings, key);
  if (j == nullptr) return std::nullopt;
  const std::string path = Join("settings", key);
  Object(*j, path);
  for (const char* part : {"mode", "on_value", "off_value", "on_delay", "off_delay"})
    if (Find(*j, part) == nullptr) Refuse(Join(path, part) + " is missing");
  RelaySettings r;
  // The dereferences here and below hold because the loop above has found the five keys, and the
  // integer readers then return a value or throw.
  r.RelayMode = *GroupInteger<std::uint8_t>(*j, "mode", "code", path);
  r.OnValue = *GroupInteger<std::int16_t>(*j, "on_value", "counts", path);
  r.OffValue = *GroupInteger<std::int16_t>(*j, "off_value", "counts", path);
  r.OnDelay = *OptionalInteger<std::uint16_t>(*j, "on_delay", path);
  r.OffDelay = *OptionalInteger<std::uint16_t>(*j, "off_delay", path);
  return r;
}

// The codes that an entry of the errors list may name. TakeErrors refuses a number that is not
// here, so a command that can fail in a reading must be listed, or documents that report its
// failure will not be read back.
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

// Declared ahead because TakeErrors, which serves both schemas, needs it before its definition
// among the schema 2 readers.
void Keys(const Json& object, const std::string& path, std::initializer_list<const char*> keys);

// Both keys are optional and taken as any text; the time is not parsed, so its form is not checked
// here.
void TakePortAndTime(const Json& root, ConverterDocument& d) {
  if (const Json* port = Find(root, "port")) {
    if (!port->is_string()) Refuse("port must be a text");
    d.Port = port->get<std::string>();
  }
  if (const Json* time = Find(root, "time")) {
    if (!time->is_string()) Refuse("time must be a text");
    d.Time = time->get<std::string>();
  }
}

std::string FamilyAt(const Json& family) {
  if (!family.is_string()) Refuse("identity.family must be a text");
  // Converted to the wire's bytes before it is measured, because the limit of 8 is in wire bytes:
  // a letter that takes two bytes in UTF-8 may take one there.
  std::string bytes = WireTextFromUtf8(family.get<std::string>());
  // A zero byte is refused because CheckSettings passes the family on as a C string, which would
  // end there and hide the rest from the comparison.
  if (bytes.size() > 8 || bytes.find('\0') != std::string::npos)
    Refuse("identity.family must be at most 8 characters");
  return bytes;
}

// The reads the document lists as failed; `onlyKnownKeys` for schema 2, whose entries are read
// key by key (schema 1's are checked against the document made again).
void TakeErrors(const Json& root, ConverterReading& r, bool onlyKnownKeys) {
  const Json* errors = Find(root, "errors");
  if (errors == nullptr) return;
  if (!errors->is_array()) Refuse("errors must be a list");
  for (std::size_t i = 0; i < errors->size(); ++i) {
    const std::string path = "errors[" + std::to_string(i) + "]";
    // In schema 2 "field" and "message" are allowed but not read; the command number alone decides
    // what goes into Failed.
    if (onlyKnownKeys)
      Keys((*errors)[i], path, {"field", "command", "message"});
    else
      Object((*errors)[i], path);
    const Json* command = Find((*errors)[i], "command");
    if (command == nullptr) Refuse(path + ".command is missing");
    // The range 33 to 61 fits a byte, so the cast loses nothing. Not each number in it is a
    // command, hence the search through KnownCodes that follows.
    const auto code = static_cast<std::uint8_t>(Integer(*command, path + ".command", 33, 61));
    bool known = false;
    for (CommandCode c : KnownCodes) known = known || static_cast<std::uint8_t>(c) == code;
    if (!known) Refuse(path + ".command: " + std::to_string(code) + " is no command");
    r.Failed.push_back(static_cast<CommandCode>(code));
  }
}

// Takes the raw values of a schema 1 document and ignores derived texts and unknown keys. It is
// half of the reading: ParseDocument must run Check afterwards, or a misspelt key would be dropped
// in silence and a shown value could contradict its raw one.
ConverterDocument RawValues(const Json& root) {
  ConverterDocument d;
  TakePortAndTime(root, d);
  ConverterReading& r = d.Reading;
  if (const Json* identity = Find(root, "identity")) {
    Object(*identity, "identity");
    if (const Json* family = Find(*identity, "family")) d.Family = FamilyAt(*family);
    r.FirmwareVersion = OptionalInteger<std::uint16_t>(*identity, "firmware_word", "identity");
    // The readable version is derived from the word. Alone it would be lost without notice, so the
    // missing word is named here, before the general comparison.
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
        // Exactly 10, because the table is taken whole: a shorter list would leave coefficients
        // that the document never gave, and a longer one would lose some.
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
  // Live values are kept as bit patterns and not as floats, and no finite check follows, so a NaN
  // the converter sent is carried through unchanged.
  if (const Json* live = Find(root, "live")) {
    Object(*live, "live");
    r.Live.Input1Raw = OptionalFloatBits(*live, "input1", "live");
    r.Live.Input2Raw = OptionalFloatBits(*live, "input2", "live");
    r.Live.Value1 = OptionalFloatBits(*live, "value1", "live");
    r.Live.Value2 = OptionalFloatBits(*live, "value2", "live");
  }
  TakeErrors(root, r, false);
  return d;
}

// A document with every key, so that a key the input has can be told known or unknown.
ConverterDocument FullDocument() {
  // The values are placeholders; what matters is that the optional fields are filled, so that
  // ToJsonSchema1 writes their keys. A field left empty here would make its key an unknown one in
  // Check.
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
  // One entry is enough: Check holds the elements of a list against the first element of this
  // document's list, and with an empty list it would have no keys to compare with.
  r.Failed = {CommandCode::Filter};
  d.MeasureLow = 1.0f;
  d.MeasureHigh = 2.0f;
  d.DisplayLow = 1;
  d.DisplayHigh = 2;
  return d;
}

// Real numbers are compared as float32 bits, so the number of decimals written does not matter:
// 18.52 and 18.520000457763672 are the same setting. Going by bits also keeps 0.0 and -0.0 apart.
// Other values must be equal as JSON.
bool SameLeaf(const Json& input, const Json& made, bool floatValue) {
  if (floatValue && input.is_number() && made.is_number())
    return std::bit_cast<std::uint32_t>(static_cast<float>(input.get<double>())) ==
           std::bit_cast<std::uint32_t>(static_cast<float>(made.get<double>()));
  return input == made;
}

// `anyFormat`: the document names no display format, so the shown text of a count was made at
// a format the reader cannot know; the counts alone are taken.
void Check(const Json& input, const Json& made, const Json& full, const std::string& path,
           bool anyFormat) {
  // Walks the input's keys, not those of `made`, so a key the input leaves out is no error and
  // partial documents pass. `made` holds what the raw values give, and `full` tells which keys
  // exist at all.
  if (input.is_object()) {
    if (!made.is_object()) Refuse(path + " must be an object");
    const bool counts = input.contains("counts");
    for (auto it = input.begin(); it != input.end(); ++it) {
      const std::string where = Join(path, it.key());
      // This test and the one for `made` must come before the recursive call: operator[] on a
      // const JSON object requires the key to be there. They also keep two mistakes apart, a key
      // that does not exist and a derived key whose raw value is missing.
      if (!full.contains(it.key())) Refuse("unknown key " + where);
      // Passed over only beside a "counts" key, and only after the key was found to be a known
      // one; a "shown" text elsewhere is still compared.
      if (anyFormat && counts && it.key() == "shown") continue;
      if (!made.contains(it.key()))
        Refuse(where + " cannot stand without the raw value it is derived from");
      Check(it.value(), made[it.key()], full[it.key()], where, anyFormat);
    }
    return;
  }
  if (input.is_array()) {
    if (!made.is_array() || input.size() != made.size()) Refuse(path + " has the wrong length");
    for (std::size_t i = 0; i < input.size(); ++i)
      Check(input[i], made[i], full.empty() ? full : full[0], path + "[" + std::to_string(i) + "]",
            anyFormat);
    return;
  }
  // A leaf is known for a real number by its path: "live.input1.value" ends in ".value" and is
  // compared as float32, while "settings.filter" must match exactly.
  const bool floatValue = path.size() > 6 && path.compare(path.size() - 6, 6, ".value") == 0;
  if (!SameLeaf(input, made, floatValue))
    Refuse(path + " is " + input.dump() + " but its raw value gives " + made.dump());
}


// The settings taken, by the entry rules the console and `zavix set` share: a document can
// carry no value that they would refuse.
void CheckSettings(const ConverterDocument& d) {
  // Absent settings pass, as a document may be partial. What is checked here is what the type of a
  // field cannot rule out: codes with no meaning, a degree too high, floats that are not finite,
  // another family. Pending display values are not checked here; ResolveDisplayValues does that.
  const ConverterReading& r = d.Reading;
  if (d.Family && !IsCompatibleFamily(d.Family->c_str()))
    Refuse("identity.family: \"" + Utf8FromWireText(*d.Family) +
           "\" is another family; this tool writes ZAVIX converters only");
  auto choice = [](const std::optional<std::uint8_t>& code, const char* path,
                   const SettingChoices& choices) {
    if (code && !choices.Has(*code))
      Refuse(std::string(path) + ": " + std::to_string(*code) + " is none of " +
             choices.Listed());
  };
  choice(r.DisplayFormat, "settings.display_format", DisplayFormatChoices);
  choice(r.Wiring.MeasureMode, "settings.measure_mode", MeasureModeChoices);
  choice(r.Wiring.DisplayMode, "settings.display_mode", DisplayModeChoices);
  choice(r.ParamLock, "settings.param_lock", ParamLockChoices);
  if (r.Wiring.LinDegree && *r.Wiring.LinDegree > MaxLinDegree)
    Refuse("settings.linearization.degree: " + std::to_string(*r.Wiring.LinDegree) +
           " is beyond 0 to " + std::to_string(int{MaxLinDegree}));
  auto finite = [](const std::optional<float>& v, const std::string& path) {
    if (v && !IsFiniteSetting(*v))
      Refuse(path + ": " + ShortestText(*v) +
             " is not a finite number; the converter takes finite values only");
  };
  finite(d.MeasureLow, "settings.measuring_range.low");
  finite(d.MeasureHigh, "settings.measuring_range.high");
  if (r.Wiring.LinTable)
    for (int i = 0; i < 10; ++i)
      finite(r.Wiring.LinTable->K[i],
             "settings.linearization.coefficients[" + std::to_string(i) + "]");
  // The mode alone is checked: the counts and delays were held to the ranges of their types when
  // they were read.
  for (int relay = 1; relay <= 2; ++relay) {
    const std::optional<RelaySettings>& rs = relay == 1 ? r.Relays.Relay1 : r.Relays.Relay2;
    if (rs && !RelayModeChoices.Has(rs->RelayMode))
      Refuse("settings.relay" + std::to_string(relay) + ".mode: " +
             std::to_string(rs->RelayMode) + " is none of " + RelayModeChoices.Listed());
  }
}

// Schema 2: each key read by its rule; the keys each object may hold are named in the refusal
// of any other.

void Keys(const Json& object, const std::string& path, std::initializer_list<const char*> keys) {
  // Refuses what is no object, then stops at the first key not in the list, so a misspelt key is
  // an error and not a setting silently left out. The list goes into the message to show the right
  // spelling.
  Object(object, path);
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (known) continue;
    std::string list;
    for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    Refuse("unknown key " + Join(path, it.key()) + " (" + (path.empty() ? "a document" : path) +
           " holds " + list + ")");
  }
}

// A value as a person writes it: a text, or a number as its JSON text.
std::string EntryTextOf(const Json& j, const std::string& path) {
  // Lets the entry rules, which read text, serve both forms: the number 55.5 and the text "55.5"
  // reach them alike. True, null, lists and objects are refused.
  if (j.is_string()) return j.get<std::string>();
  if (j.is_number()) return j.dump();
  Refuse(path + " must be a number or a text, not " + std::string(j.type_name()));
}

template <class T>
T Taken(const std::optional<T>& value, const std::string& path, const std::string& error) {
  if (!value) Refuse(path + ": " + error);
  return *value;
}

// Joins an entry rule to the reader: the rule returns an optional and fills `error` when it
// refuses, and Taken turns an empty result into a refusal with the path in front. A rule that
// returns nothing must therefore fill the error, or the message ends after the path.
template <class Rule>
auto Entered(const Json& j, const std::string& path, Rule rule) {
  std::string error;
  const auto value = rule(EntryTextOf(j, path), error);
  return Taken(value, path, error);
}

std::uint16_t Unsigned16At(const Json& j, const std::string& path) {
  return Entered(j, path, [](const std::string& t, std::string& e) { return Unsigned16Value(t, e); });
}

std::uint8_t ChoiceAt(const Json& j, const std::string& path, const SettingChoices& choices) {
  return Entered(j, path,
                 [&](const std::string& t, std::string& e) { return ChoiceValue(t, choices, e); });
}

// A real number: the shortest decimal (a JSON number, or a text with "." or ","), or
// {"bits": "7FC00001"} for a pattern no decimal names. A setting must be finite.
float RealAt(const Json& j, const std::string& path, bool setting) {
  if (j.is_object()) {
    // Here "bits" is the one key taken, so a "value" beside it is refused as unknown, unlike in
    // schema 1. This branch returns without the finite check below; for the range and the
    // coefficients, CheckSettings makes it at the end.
    Keys(j, path, {"bits"});
    const Json* bits = Find(j, "bits");
    if (bits == nullptr) Refuse(Join(path, "bits") + " is missing");
    return std::bit_cast<float>(FloatBits(j, path));
  }
  float value = 0.0f;
  if (j.is_number()) {
    const double d = j.get<double>();
    value = static_cast<float>(d);
    // Tested after narrowing to float: 1e39 is finite as a double but not as a float32. The
    // message quotes the number as JSON text, since the narrowed value no longer says what was
    // written.
    if (!std::isfinite(value))
      Refuse(path + ": " + j.dump() + " is beyond the float32 range (" + FloatRange().Low + " to " +
             FloatRange().High + ")");
  } else {
    std::string error;
    const Entry<float> entry = FloatEntry(EntryTextOf(j, path));
    if (!entry.Accepted()) {
      // Called for its error text; its result is not used, as FloatEntry has already refused the
      // same text.
      RealValue(EntryTextOf(j, path), error);
      Refuse(path + ": " + error);
    }
    value = entry.Value;
  }
  if (setting && !IsFiniteSetting(value))
    Refuse(path + ": " + ShortestText(value) +
           " is not a finite number; the converter takes finite values only");
  return value;
}

// A display value: as the display shows it ("55.5", a decimal comma too), counted at the
// document's display format, or later at the converter's; or {"counts": N} exactly.
std::int16_t DisplayAt(const Json& j, const std::string& path, const std::optional<int>& format,
                       ConverterDocument& d, CommandCode code, bool offValue) {
  if (j.is_object()) {
    Keys(j, path, {"counts"});
    if (Find(j, "counts") == nullptr) Refuse(Join(path, "counts") + " is missing");
    // Counts need no display format, so this form gives a final value even in a document that
    // names none, and nothing is left pending.
    return static_cast<std::int16_t>(Integer(j["counts"], Join(path, "counts"), -32768, 32767));
  }
  const std::string text = EntryTextOf(j, path);
  if (format) {
    std::string error;
    // `error` is passed by reference, so Taken sees the text CountsValue wrote, in whatever order
    // the arguments are evaluated.
    return Taken(CountsValue(text, *format, error), path, error);
  }
  // Without a format it can be told only that the text is a number. Whether it fits the display,
  // and whether it is too fine for it, waits for ResolveDisplayValues.
  if (ReadFloat(text).Status != NumberStatus::Number)
    Refuse(path + ": \"" + text + "\" is not a number (write it as the display shows it, as " +
           "\"55.5\" or \"55,5\")");
  // The 0 returned is a placeholder, not a setting: until ResolveDisplayValues has run, the count
  // must not be written to a converter. The command code and the off-value flag are what lead the
  // result back to its field.
  d.Pending.push_back({code, offValue, text});
  return 0;
}

std::optional<std::uint16_t> FirmwareAt(const Json& j, const std::string& path) {
  // A value that is no text becomes an empty one, has no point and is refused by the same message
  // below.
  const std::string text = j.is_string() ? j.get<std::string>() : std::string();
  const std::size_t point = text.find('.');
  auto hex = [](const std::string& part, std::uint32_t& v) {
    if (part.empty() || part.size() > 2) return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v, 16);
    return ec == std::errc() && end == part.data() + part.size();
  };
  std::uint32_t major = 0, minor = 0;
  // The part before the point has one or two hex digits and the part after it exactly two, so
  // "1.2" is refused and not taken for "1.02".
  if (point == std::string::npos || !hex(text.substr(0, point), major) ||
      !hex(text.substr(point + 1), minor) || text.size() - point - 1 != 2)
    Refuse(path + " must be a firmware version as the converter gives it, as \"1.02\"");
  // Each part is one byte: "1.02" gives major 1 and minor 2, which make 0x0102.
  return static_cast<std::uint16_t>(major << 8 | minor);
}

// A name's position in `names` is its code. The names are held in the wire's encoding, so they are
// turned into UTF-8 to compare with JSON text. A number is taken from 0 to 255 even where no name
// exists, so a fitting code without a name can still be carried.
template <std::size_t N>
std::uint8_t NamedCodeAt(const Json& j, const std::string& path, const char* const (&names)[N]) {
  if (j.is_string()) {
    for (std::size_t i = 0; i < N; ++i)
      if (j.get<std::string>() == Utf8FromWireText(names[i])) return static_cast<std::uint8_t>(i);
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
      list += (i ? ", " : "") + Utf8FromWireText(names[i]) + " (" + std::to_string(i) + ")";
    Refuse(path + ": \"" + j.get<std::string>() + "\" is none of " + list);
  }
  return static_cast<std::uint8_t>(Integer(j, path, 0, 255));
}

// Reads either relay of a schema 2 document: `key` says where it stands, and `code` marks its
// pending values. Both display values go in under the same code, so the last argument of DisplayAt
// is what tells on from off.
std::optional<RelaySettings> Relay2At(const Json& settings, const char* key,
                                      const std::optional<int>& format, ConverterDocument& d,
                                      CommandCode code) {
  const Json* j = Find(settings, key);
  if (j == nullptr) return std::nullopt;
  const std::string path = Join("settings", key);
  Keys(*j, path, {"mode", "on_value", "off_value", "on_delay", "off_delay"});
  for (const char* part : {"mode", "on_value", "off_value", "on_delay", "off_delay"})
    if (Find(*j, part) == nullptr)
      Refuse(Join(path, part) +
             " is missing: a relay is written whole (mode, on_value, off_value, on_delay, "
             "off_delay); zavix set " + std::string(key) + ".FIELD=VALUE changes one field");
  RelaySettings r;
  r.RelayMode = ChoiceAt((*j)["mode"], Join(path, "mode"), RelayModeChoices);
  r.OnValue = DisplayAt((*j)["on_value"], Join(path, "on_value"), format, d, code, false);
  r.OffValue = DisplayAt((*j)["off_value"], Join(path, "off_value"), format, d, code, true);
  r.OnDelay = Unsigned16At((*j)["on_delay"], Join(path, "on_delay"));
  r.OffDelay = Unsigned16At((*j)["off_delay"], Join(path, "off_delay"));
  return r;
}

// A live value: {"raw": ..., "shown": ..., "fault": ...}, the raw one taken, the others comments.
std::optional<std::uint32_t> LiveAt(const Json& live, const char* key) {
  // "shown" and "fault" may be there but are not read, so editing them changes nothing. The raw
  // value is read with the finite check off, because a live reading may be a NaN.
  const Json* j = Find(live, key);
  if (j == nullptr) return std::nullopt;
  const std::string path = Join("live", key);
  Keys(*j, path, {"raw", "shown", "fault"});
  if (Find(*j, "raw") == nullptr) Refuse(Join(path, "raw") + " is missing");
  return std::bit_cast<std::uint32_t>(RealAt((*j)["raw"], Join(path, "raw"), false));
}

ConverterDocument Schema2Values(const Json& root) {
  // The top-level keys are checked before anything is read, so an unknown group is refused even
  // when the rest is good. "document" may be missing, but if present it must name this kind.
  Keys(root, "",
       {"schema", "document", "port", "time", "identity", "fitting", "settings", "memory", "live",
        "errors"});
  ConverterDocument d;
  if (const Json* kind = Find(root, "document"); kind != nullptr && *kind != DocumentKind)
    Refuse("document must be \"" + std::string(DocumentKind) + "\"", DocumentFault::NotADocument);
  TakePortAndTime(root, d);
  ConverterReading& r = d.Reading;
  if (const Json* identity = Find(root, "identity")) {
    Keys(*identity, "identity", {"family", "firmware", "serial_number"});
    if (const Json* family = Find(*identity, "family")) d.Family = FamilyAt(*family);
    if (const Json* firmware = Find(*identity, "firmware"))
      r.FirmwareVersion = FirmwareAt(*firmware, "identity.firmware");
    if (const Json* serial = Find(*identity, "serial_number"))
      r.SerialNumber = Entered(*serial, "identity.serial_number",
                               [](const std::string& t, std::string& e) { return WholeValue(t, e); });
  }
  if (const Json* fitting = Find(root, "fitting")) {
    Keys(*fitting, "fitting", {"input_wiring", "output_config"});
    if (const Json* w = Find(*fitting, "input_wiring"))
      r.InputWiring = NamedCodeAt(*w, "fitting.input_wiring", InputWiringNames);
    if (const Json* o = Find(*fitting, "output_config"))
      r.OutputConfig = NamedCodeAt(*o, "fitting.output_config", OutputConfigNames);
  }
  // The display format the later values are counted at. It must be read before the display range,
  // the relays and the memory; the keys are looked up by name, so their order in the text does not
  // matter. It stays empty when the document gives no format, and DisplayAt then leaves its texts
  // pending.
  std::optional<int> format;
  if (const Json* settings = Find(root, "settings")) {
    const std::string at = "settings";
    Keys(*settings, at,
         {"filter", "display_format", "measure_mode", "display_mode", "param_lock",
          "linearization", "measuring_range", "display_range", "relay1", "relay2"});
    if (const Json* j = Find(*settings, "filter")) r.Filter = Unsigned16At(*j, "settings.filter");
    if (const Json* j = Find(*settings, "display_format")) {
      r.DisplayFormat = ChoiceAt(*j, "settings.display_format", DisplayFormatChoices);
      format = *r.DisplayFormat;
    }
    if (const Json* j = Find(*settings, "measure_mode"))
      r.Wiring.MeasureMode = ChoiceAt(*j, "settings.measure_mode", MeasureModeChoices);
    if (const Json* j = Find(*settings, "display_mode"))
      r.Wiring.DisplayMode = ChoiceAt(*j, "settings.display_mode", DisplayModeChoices);
    if (const Json* j = Find(*settings, "param_lock"))
      r.ParamLock = ChoiceAt(*j, "settings.param_lock", ParamLockChoices);
    if (const Json* lin = Find(*settings, "linearization")) {
      const std::string path = "settings.linearization";
      // "model" is allowed but not read: the degree and the coefficients are what is taken.
      Keys(*lin, path, {"degree", "model", "coefficients"});
      if (const Json* j = Find(*lin, "degree"))
        r.Wiring.LinDegree = Entered(*j, path + ".degree", [](const std::string& t, std::string& e) {
          return DegreeValue(t, e);
        });
      if (const Json* k = Find(*lin, "coefficients")) {
        if (!k->is_array() || k->size() != 10)
          Refuse(path + ".coefficients must be a list of exactly 10 coefficients, k[0] to k[9]");
        LinearizationTable table;
        for (int i = 0; i < 10; ++i)
          table.K[i] = RealAt((*k)[i], path + ".coefficients[" + std::to_string(i) + "]", true);
        r.Wiring.LinTable = table;
      }
    }
    if (const Json* range = Find(*settings, "measuring_range")) {
      const std::string path = "settings.measuring_range";
      // The two Celsius keys are allowed but not read, so changing them alone does not move the
      // range; "low" and "high" do.
      Keys(*range, path, {"low", "high", "low_celsius", "high_celsius"});
      if (const Json* j = Find(*range, "low")) d.MeasureLow = RealAt(*j, path + ".low", true);
      if (const Json* j = Find(*range, "high")) d.MeasureHigh = RealAt(*j, path + ".high", true);
    }
    if (const Json* range = Find(*settings, "display_range")) {
      const std::string path = "settings.display_range";
      Keys(*range, path, {"low", "high"});
      if (const Json* j = Find(*range, "low"))
        d.DisplayLow = DisplayAt(*j, path + ".low", format, d, CommandCode::DisplayLow, false);
      if (const Json* j = Find(*range, "high"))
        d.DisplayHigh = DisplayAt(*j, path + ".high", format, d, CommandCode::DisplayHigh, false);
    }
    r.Relays.Relay1 = Relay2At(*settings, "relay1", format, d, CommandCode::Relay1);
    r.Relays.Relay2 = Relay2At(*settings, "relay2", format, d, CommandCode::Relay2);
  }
  if (const Json* memory = Find(root, "memory")) {
    Keys(*memory, "memory", {"min", "max"});
    // The memory lies outside "settings" but is shown in the same display units, so it uses the
    // format found there.
    if (const Json* j = Find(*memory, "min"))
      r.Memory.Min = DisplayAt(*j, "memory.min", format, d, CommandCode::MemoryMin, false);
    if (const Json* j = Find(*memory, "max"))
      r.Memory.Max = DisplayAt(*j, "memory.max", format, d, CommandCode::MemoryMax, false);
  }
  if (const Json* live = Find(root, "live")) {
    Keys(*live, "live", {"input1", "input2", "value1", "value2", "difference"});
    r.Live.Input1Raw = LiveAt(*live, "input1");
    r.Live.Input2Raw = LiveAt(*live, "input2");
    r.Live.Value1 = LiveAt(*live, "value1");
    r.Live.Value2 = LiveAt(*live, "value2");
    // Called for its checks alone: a malformed difference is refused, and a good one is dropped.
    LiveAt(*live, "difference");
  }
  TakeErrors(root, r, true);
  return d;
}

}  // namespace

// Turns the exceptions of the reader and of the JSON library into a result. The order is syntax,
// schema, values, rules, so the fault names the earliest stage that failed.
DocumentResult ParseDocument(const std::string& text) {
  DocumentResult result;
  try {
    Json root;
    try {
      root = ParseStrict(text);
    } catch (const nlohmann::json::parse_error& e) {
      // The parser's message quotes the bytes it stopped at, as they are.
      result.Error = Escaped(std::string("not a JSON document: ") + e.what());
      result.Fault = DocumentFault::NotJson;
      return result;
    }
    if (!root.is_object())
      Refuse("not a zavix configuration document (not a JSON object)", DocumentFault::NotADocument);
    const Json* schema = Find(root, "schema");
    if (schema == nullptr || !schema->is_number_integer())
      Refuse("not a zavix configuration document (no \"schema\" number)",
             DocumentFault::NotADocument);
    const std::int64_t version = schema->get<std::int64_t>();
    if (version < OldestDocumentSchema)
      Refuse("the document has schema " + std::to_string(version) +
             ", made by an older zavix; this zavix reads schemas " +
             std::to_string(OldestDocumentSchema) + " to " + std::to_string(DocumentSchema) +
             ": read the converter again",
             DocumentFault::OtherSchema);
    if (version > DocumentSchema)
      Refuse("the document has schema " + std::to_string(version) +
             ", made by a newer zavix; this zavix reads schemas " +
             std::to_string(OldestDocumentSchema) + " to " + std::to_string(DocumentSchema),
             DocumentFault::OtherSchema);
    ConverterDocument document;
    if (version == 1) {
      document = RawValues(root);
      // What the entry rules refuse is said first: it is the reason the document cannot go on.
      CheckSettings(document);
      // The texts the reader cannot make again are taken as they are.
      const Json* settings = Find(root, "settings");
      // Without a display format the schema 1 form is made at format 0, and the shown texts would
      // differ from those the document was written with.
      const bool anyFormat = settings == nullptr || Find(*settings, "display_format") == nullptr;
      Check(root, ToJsonSchema1(document), ToJsonSchema1(FullDocument()), "", anyFormat);
    } else {
      document = Schema2Values(root);
    }
    // For schema 2 this is the one check of the family and of settings given as "bits", which the
    // key readers let through.
    CheckSettings(document);
    // Set last, after the checks have passed, so a refused document leaves the optional empty and
    // no caller can use part of it.
    result.Document = std::move(document);
  } catch (const Refusal& refusal) {
    result.Error = Escaped(refusal.Message);
    result.Fault = refusal.Fault;
  } catch (const nlohmann::json::exception& e) {
    result.Error = Escaped(std::string("the document cannot be read: ") + e.what());
    result.Fault = DocumentFault::Refused;
  }
  return result;
}

DocumentResult LoadDocument(const std::string& path) {
  std::string text, error;
  if (!LoadText(path, text, error)) return {std::nullopt, error, DocumentFault::Unreadable};
  DocumentResult result = ParseDocument(text);
  // A refusal is prefixed with the path, itself escaped since a file name can hold control bytes
  // too. An error from LoadText is passed on as it came.
  if (!result.Document) result.Error = Escaped(path) + ": " + result.Error;
  return result;
}
