// The simulator's command line: the table of its options and the reading of the arguments.
#include "simulator/SimulatorOptions.h"

#include <algorithm>
#include <functional>
#include <map>

#include "simulator/OptionValues.h"
#include "simulator/PortsFolder.h"

namespace sim {

namespace {

// Turns the program's arguments into a SimulatorOptions by way of a table keyed by option name.
// Each table entry says whether the option takes a value and holds a function that checks that
// value and stores it. ParseArguments walks the arguments from left to right, finds the entry and
// runs its function on one local SimulatorOptions. The first failure ends the reading with an
// error and no options, so a half-filled set never reaches the caller. Where two options write the
// same field the later one wins, while fault rules add up.
template <class T>
std::function<bool(const std::string&, SimulatorOptions&)> IntegerInto(T ConverterState::*field,
                                                                       long long low,
                                                                       long long high) {
  // Captures by copy, because the function lives on in the static table long after this call and
  // its parameters are gone.
  return [=](const std::string& v, SimulatorOptions& o) {
    const auto value = ParseInteger(v, low, high);
    // The cast keeps the value intact only while low and high lie within the range of T, so a new
    // table entry must give bounds that fit its field.
    if (value) o.State.*field = static_cast<T>(*value);
    return value.has_value();
  };
}

// Apply returns false to refuse a value. It may have written to the options by then, which does no
// harm because ParseArguments drops them on a refusal.
struct OptionSpec {
  bool TakesValue;
  std::function<bool(const std::string&, SimulatorOptions&)> Apply;
};

const std::map<std::string, OptionSpec>& OptionTable() {
  using S = ConverterState;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Names match whole, dashes included; abbreviations are not found.
  static const std::map<std::string, OptionSpec> table = {
      {"--name",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          o.Name = v;
          return IsValidPortName(v);
        }}},
      {"--ports-dir",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          o.PortsDirectory = v;
          return !v.empty();
        }}},
      {"--no-link",
       {false,
        [](const std::string&, SimulatorOptions& o) {
          o.Publish = false;
          return true;
        }}},
      {"--ident",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          // Counts bytes, not characters: a letter that takes two bytes in UTF-8 uses up two of
          // the eight.
          if (v.size() > 8) return false;
          // Clears the whole field first, so that a short text leaves no tail of the default or of
          // an earlier --ident behind it.
          std::fill(std::begin(o.State.Identify), std::end(o.State.Identify), 0);
          std::copy(v.begin(), v.end(), o.State.Identify);
          return true;
        }}},
      {"--firmware", {true, IntegerInto(&S::FirmwareVersion, 0, 0xFFFF)}},
      {"--serial", {true, IntegerInto(&S::SerialNumber, INT32_MIN, INT32_MAX)}},
      {"--wiring", {true, IntegerInto(&S::InputWiring, 0, 255)}},
      {"--outputs", {true, IntegerInto(&S::OutputConfig, 0, 255)}},
      {"--lin-degree", {true, IntegerInto(&S::LinDegree, 0, 255)}},
      {"--display-low", {true, IntegerInto(&S::DisplayLow, -32768, 32767)}},
      {"--display-high", {true, IntegerInto(&S::DisplayHigh, -32768, 32767)}},
      {"--filter", {true, IntegerInto(&S::Filter, 0, 65535)}},
      {"--format", {true, IntegerInto(&S::DisplayFormat, 0, 255)}},
      {"--measure-mode", {true, IntegerInto(&S::MeasureMode, 0, 255)}},
      {"--display-mode", {true, IntegerInto(&S::DisplayMode, 0, 255)}},
      {"--param-lock", {true, IntegerInto(&S::ParamLock, 0, 255)}},
      {"--memory-max", {true, IntegerInto(&S::MemoryMax, -32768, 32767)}},
      {"--memory-min", {true, IntegerInto(&S::MemoryMin, -32768, 32767)}},
      {"--memory-fixed",
       {false,
        [](const std::string&, SimulatorOptions& o) {
          o.State.MemoryTracks = false;
          return true;
        }}},
      {"--measure-low",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const auto value = ParseFloat32(v);
          if (value) o.State.MeasureLow = *value;
          return value.has_value();
        }}},
      {"--measure-high",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const auto value = ParseFloat32(v);
          if (value) o.State.MeasureHigh = *value;
          return value.has_value();
        }}},
      {"--lin-table",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const std::vector<std::string> parts = Split(v, ',');
          if (parts.size() > 10) return false;
          // Filled aside and stored only once every coefficient has parsed. "1,2,3" sets K[0] to
          // K[2] and leaves the others as a fresh table has them; LinDegree is not touched.
          LinearizationTable table;
          for (size_t k = 0; k < parts.size(); ++k) {
            const auto value = ParseFloat32(parts[k]);
            if (!value) return false;
            table.K[k] = *value;
          }
          o.State.LinTable = table;
          return true;
        }}},
      {"--sensor",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const auto kind = SensorFromName(v);
          if (!kind) return false;
          o.State.Sensor = *kind;
          // Also replaces the table and the degree, so order counts: "--sensor pt1000 --lin-degree
          // 3" ends with degree 3, the other way round with the sensor's own degree.
          o.State.LinTable = SensorTable(*kind);
          o.State.LinDegree = SensorDegree(*kind);
          return true;
        }}},
      {"--relay1",
       {true,
        [](const std::string& v, SimulatorOptions& o) { return ParseRelay(v, o.State.Relay1); }}},
      {"--relay2",
       {true,
        [](const std::string& v, SimulatorOptions& o) { return ParseRelay(v, o.State.Relay2); }}},
      {"--clamp-relays",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const std::vector<std::string> parts = Split(v, ':');
          if (parts.size() != 2) return false;
          const auto low = ParseInteger(parts[0], -32768, 32767);
          const auto high = ParseInteger(parts[1], -32768, 32767);
          // Equal bounds pass, so 300:300 is a valid clamp, while 300:200 is refused.
          if (!low || !high || *low > *high) return false;
          o.State.ClampRelays = RelayClamp{static_cast<int16_t>(*low), static_cast<int16_t>(*high)};
          return true;
        }}},
      {"--input1",
       {true,
        [](const std::string& v, SimulatorOptions& o) { return ParseSignal(v, o.State.Input1); }}},
      {"--input2",
       {true,
        [](const std::string& v, SimulatorOptions& o) { return ParseSignal(v, o.State.Input2); }}},
      {"--value1",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          // An assignment, not a comparison: it sets the flag and returns true, which accepts the
          // option.
          if (v == "invalid") return o.State.Value1Invalid = true;
          // rfind from position 0 tests for the prefix only, and substr(5) skips the five
          // characters of "word:". The upper bound lets the cast below keep all 32 bits.
          const auto bits =
              v.rfind("word:", 0) == 0 ? ParseInteger(v.substr(5), 0, 0xFFFFFFFFll) : std::nullopt;
          if (bits) o.State.Value1Word = static_cast<uint32_t>(*bits);
          return bits.has_value();
        }}},
      {"--value2",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          if (v == "invalid") return o.State.Value2Invalid = true;
          const auto bits =
              v.rfind("word:", 0) == 0 ? ParseInteger(v.substr(5), 0, 0xFFFFFFFFll) : std::nullopt;
          if (bits) o.State.Value2Word = static_cast<uint32_t>(*bits);
          return bits.has_value();
        }}},
      {"--fault",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          FaultRule rule;
          // The flag is the only difference from --fault-every, which passes true. Both append to
          // the same list, so the rules keep their order on the command line.
          if (!ParseFaultRule(v, false, rule)) return false;
          o.Faults.push_back(rule);
          return true;
        }}},
      {"--fault-every",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          FaultRule rule;
          if (!ParseFaultRule(v, true, rule)) return false;
          o.Faults.push_back(rule);
          return true;
        }}},
      {"--baud",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const auto value = ParseInteger(v, 0, 4000000);
          // Zero turns the pacing off, 1 to 49 are refused. At the lowest rate, 50, ByteTime gives
          // 200 ms a byte.
          if (!value || (*value != 0 && *value < 50)) return false;
          o.Baud = static_cast<unsigned>(*value);
          return true;
        }}},
      {"--turnaround",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          const auto value = ParseInteger(v, 0, 60000);
          if (value) o.TurnaroundMs = static_cast<unsigned>(*value);
          return value.has_value();
        }}},
      {"--line-noise",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          // The upper limit of 1000 gives SendLineNoise a period of 1 ms.
          const auto value = ParseInteger(v, 0, 1000);
          if (value) o.LineNoise = static_cast<unsigned>(*value);
          return value.has_value();
        }}},
      {"--log",
       {true,
        [](const std::string& v, SimulatorOptions& o) {
          o.LogFile = v;
          o.LogToStderr = false;
          return !v.empty();
        }}},
      {"--quiet",
       {false,
        [](const std::string&, SimulatorOptions& o) {
          o.LogToStderr = false;
          return true;
        }}},
  };
  return table;
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  ParseResult result;
  SimulatorOptions options;
  options.LogToStderr = true;
  const auto& table = OptionTable();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> value;
    const size_t equals = option.find('=');
    // Only the first '=' splits, so "--name=A=B" gives the value "A=B". "--ident=" gives an empty
    // value, which still counts as given and does not take the next argument.
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    // Returns at once, so later arguments go unread, but a bad option before this one has already
    // ended the reading with its error.
    if (option == "--help" || option == "-h") {
      result.Help = true;
      return result;
    }
    if (option == "--version") {
      result.Version = true;
      return result;
    }
    const auto entry = table.find(option);
    if (entry == table.end()) {
      result.Error = "unknown option '" + args[i] + "'";
      return result;
    }
    if (entry->second.TakesValue && !value) {
      if (i + 1 >= args.size()) {
        result.Error = "option " + option + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like, which lets "--serial -5" work; "--name
      // --quiet" likewise makes "--quiet" the name. Advancing i keeps the loop from reading it
      // again as an option.
      value = args[++i];
    }
    if (!entry->second.TakesValue && value) {
      result.Error = "option " + option + " takes no value";
      return result;
    }
    // An option without a value gets an empty string, which its function ignores.
    if (!entry->second.Apply(value.value_or(""), options)) {
      result.Error = "bad value '" + value.value_or("") + "' for " + option;
      return result;
    }
  }
  // The only place where Options is set; main takes its absence, without Help or Version, as an
  // error.
  result.Options = options;
  return result;
}

ParseResult ParseArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to skip the program name. With no further arguments the list is empty and the
  // defaults are returned.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseArguments(args);
}

}  // namespace sim
