// The simulator's command line, its help text, and the per-user ports folder.
#include "simulator/SimulatorOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace sim {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Integers in decimal, or hexadecimal with 0x; the whole text must be the number.
std::optional<long long> ParseInteger(const std::string& text, long long low, long long high) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A float32 given as a number, or as its bit pattern 0xHHHHHHHH (exactly eight hex digits).
std::optional<float> ParseFloat32(const std::string& text) {
  if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::optional<long long> bits = ParseInteger(text, 0, 0xFFFFFFFFll);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(*bits));
  }
  const std::optional<double> value = ParseReal(text);
  if (!value || std::fabs(*value) > 3.4e38) return std::nullopt;
  return static_cast<float>(*value);
}

// temp:LOW:HIGH[:PERIOD], plain:LOW:HIGH[:PERIOD], fault, word:0xHHHHHHHH
bool ParseSignal(const std::string& text, InputSignal& signal) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() == 1 && parts[0] == "fault") {
    signal.Faulty = true;
    signal.FixedWord.reset();
    return true;
  }
  if (parts.size() == 2 && parts[0] == "word") {
    const std::optional<long long> bits = ParseInteger(parts[1], 0, 0xFFFFFFFFll);
    if (!bits) return false;
    signal.FixedWord = static_cast<uint32_t>(*bits);
    return true;
  }
  if ((parts.size() != 3 && parts.size() != 4) || (parts[0] != "temp" && parts[0] != "plain"))
    return false;
  const std::optional<double> low = ParseReal(parts[1]);
  const std::optional<double> high = ParseReal(parts[2]);
  const std::optional<double> period = parts.size() == 4 ? ParseReal(parts[3]) : 60.0;
  if (!low || !high || !period || *period < 0) return false;
  signal.Kind = parts[0] == "temp" ? InputSignal::Shape::Temperature : InputSignal::Shape::Plain;
  signal.Low = *low;
  signal.High = *high;
  signal.PeriodSeconds = *period;
  signal.Faulty = false;
  signal.FixedWord.reset();
  return true;
}

// ON:OFF:ONDELAY:OFFDELAY:MODE
bool ParseRelay(const std::string& text, RelayState& relay) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 5) return false;
  const auto on = ParseInteger(parts[0], -32768, 32767);
  const auto off = ParseInteger(parts[1], -32768, 32767);
  const auto onDelay = ParseInteger(parts[2], 0, 65535);
  const auto offDelay = ParseInteger(parts[3], 0, 65535);
  const auto mode = ParseInteger(parts[4], 0, 255);
  if (!on || !off || !onDelay || !offDelay || !mode) return false;
  relay = {static_cast<int16_t>(*on), static_cast<int16_t>(*off), static_cast<uint16_t>(*onDelay),
           static_cast<uint16_t>(*offDelay), static_cast<uint8_t>(*mode)};
  return true;
}

// SELECTOR:KIND[:ARG][@TIMES], the selector a command code or a request count.
bool ParseFaultRule(const std::string& text, bool every, FaultRule& rule) {
  std::string body = text;
  const size_t at = body.find('@');
  if (at != std::string::npos) {
    const auto times = ParseInteger(body.substr(at + 1), 1, 1000000);
    if (!times) return false;
    rule.Times = static_cast<unsigned>(*times);
    body = body.substr(0, at);
  }
  const size_t colon = body.find(':');
  if (colon == std::string::npos) return false;
  const auto selector = every ? ParseInteger(body.substr(0, colon), 1, 1000000)
                              : ParseInteger(body.substr(0, colon), 0, 255);
  const std::optional<Fault> fault = ParseFault(body.substr(colon + 1));
  if (!selector || !fault) return false;
  if (every) {
    rule.Every = static_cast<unsigned>(*selector);
    rule.Code = -1;
  } else {
    rule.Code = static_cast<int>(*selector);
  }
  rule.What = *fault;
  return true;
}

template <class T>
std::function<bool(const std::string&, SimulatorOptions&)> IntegerInto(T ConverterState::*field,
                                                                       long long low,
                                                                       long long high) {
  return [=](const std::string& v, SimulatorOptions& o) {
    const auto value = ParseInteger(v, low, high);
    if (value) o.State.*field = static_cast<T>(*value);
    return value.has_value();
  };
}

struct OptionSpec {
  bool TakesValue;
  std::function<bool(const std::string&, SimulatorOptions&)> Apply;
};

const std::map<std::string, OptionSpec>& OptionTable() {
  using S = ConverterState;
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
          if (v.size() > 8) return false;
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
          if (v == "invalid") return o.State.Value1Invalid = true;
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

bool OwnedDirectory(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  // Others must not be able to put links of their own into it.
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

namespace {

// Makes the folder with mode 0700 when missing; it must then be a directory of the user's.
bool MakeOwnedDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return OwnedDirectory(path);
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
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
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
      value = args[++i];
    }
    if (!entry->second.TakesValue && value) {
      result.Error = "option " + option + " takes no value";
      return result;
    }
    if (!entry->second.Apply(value.value_or(""), options)) {
      result.Error = "bad value '" + value.value_or("") + "' for " + option;
      return result;
    }
  }
  result.Options = options;
  return result;
}

ParseResult ParseArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseArguments(args);
}

bool IsValidPortName(const std::string& name) {
  // The console neither lists nor opens a name with a backslash or a control character.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return !name.empty() && name.size() <= 64 && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos && name != ".";
}

std::optional<std::string> VirtualPortsDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  // Only an absolute path is a runtime directory, the rule the console's port list follows.
  if (runtime && runtime[0] == '/') {
    base = std::string(runtime) + "/zavix";
  } else {
    base = "/tmp/zavix-" + std::to_string(getuid());
  }
  if (!MakeOwnedDirectory(base)) return std::nullopt;
  const std::string ports = base + "/ports";
  if (!MakeOwnedDirectory(ports)) return std::nullopt;
  return ports;
}

std::string UsageText() {
  return R"(Usage: zavix-sim [OPTION]...
A ZAVIX converter on a pseudo-terminal. It publishes the terminal as the virtual port NAME
(a link in $XDG_RUNTIME_DIR/zavix/ports, or /tmp/zavix-$UID/ports), prints one line
"port NAME /dev/pts/N" when ready, answers request frames until SIGINT or SIGTERM, and removes
the link on exit. Numbers may be decimal or 0x hexadecimal; --opt VALUE and --opt=VALUE both work.

Port and log:
  --name NAME            virtual port name (default SIM1; no '/', '..', '\' or control characters)
  --ports-dir DIR        publish the link in DIR instead of the per-user ports folder
  --no-link              publish no link (the device path is still printed)
  --log FILE             append the request log to FILE (default: standard error)
  --quiet                no request log

Identity and fitting:
  --ident TEXT           identification text, up to 8 bytes, zero padded (default ZAVIX)
  --firmware N           firmware version word (default 0x0102)
  --serial N             serial number (default 210034)
  --wiring N             input wiring code 0..255 (default 2, two 400-ohm inputs)
  --outputs N            output fitting code 0..255 (default 3, relays 1 and 2)

Parameters:
  --measure-low X        MeasureLow (default 18.52); a number or a float32 bit pattern 0xHHHHHHHH
  --measure-high X       MeasureHigh (default 390.48)
  --sensor NAME          carry a catalogue table and its degree, and use the sensor's equation for
                         temperature signals: pt100 (default), ni100-5000, ni100-6180, pt1000,
                         ni1000-5000, ni1000-6180
  --lin-degree N         LinDegree 0..255 (default 5)
  --lin-table K0,...     LinTable: up to ten coefficients (numbers or 0xHHHHHHHH bit patterns),
                         the rest zero
  --display-low N        DisplayLow in counts (default -2000)
  --display-high N       DisplayHigh in counts (default 8500)
  --filter N             Filter 0..65535 (default 5)
  --format N             DisplayFormat (default 1, "00.0")
  --measure-mode N       MeasureMode (default 1, In1)
  --display-mode N       DisplayMode (default 1, In1)
  --param-lock N         ParamLock (default 0)
  --relay1 ON:OFF:OND:OFFD:MODE   Relay1 record (default 500:450:0:0:0)
  --relay2 ON:OFF:OND:OFFD:MODE   Relay2 record (default 1000:950:2:2:1)
  --clamp-relays LOW:HIGH  relay writes get OnValue and OffValue clamped into LOW..HIGH; the reply
                         carries the clamped record
  --memory-max N         MemoryMax in counts (default 312)
  --memory-min N         MemoryMin in counts (default 187)
  --memory-fixed         the memory does not follow value 1 (it changes only on a reset)

Live values (a reset of the memory, writing 0 to 40 or 41, sets it to the present value 1):
  --input1 SIGNAL        input 1: temp:LOW:HIGH[:PERIOD] a temperature sweep in degrees C read
                         through the sensor's equation on resistance wirings (default
                         temp:20:30:60); plain:LOW:HIGH[:PERIOD] the input quantity itself;
                         PERIOD in seconds, 0 holds LOW; fault: the fault word 0xFFFFFFFF;
                         word:0xHHHHHHHH a fixed bit pattern
  --input2 SIGNAL        input 2 (default temp:22:26:90; single-input wirings read the fault word)
  --value1 V             invalid: Value1 reads 0xFFFFFFFF; word:0xHHHHHHHH a fixed bit pattern
  --value2 V             the same for Value2

Faults (repeatable; the first rule that applies wins, code rules before count rules):
  --fault CODE:KIND[:ARG][@TIMES]     every request of command CODE gets the fault
  --fault-every N:KIND[:ARG][@TIMES]  every N-th request (of any code) gets the fault
    KIND: no-answer      no reply; the request is not acted on
          negative       the reply 15 EB; the request is not acted on
          bad-checksum   the reply with its checksum off by one
          cut[:K]        only the first K bytes of the reply (default 1)
          noise[:K]      K noise bytes before the reply (default 3; never 06 or 15)
          delay[:MS]     the reply MS ms late (default 300)
          wrong-length[:N]  a well-formed reply of N data bytes (default one more than due)
          taken-late[:MS]   the request is carried out at once, its reply MS ms late
                         (default 300; 0: the reply never comes)
    @TIMES: the rule fires TIMES times, then stops

Line:
  --baud N               emulate the wire time at N bit/s: ten bit times a byte, for the request
                         (the reply waits for its end) and the reply (paced byte by byte); 0 off
  --turnaround MS        pause between a request's end and its reply (default 0)
  --line-noise N         N noise bytes a second on the line between frames, never 06 or 15, as a
                         long unshielded cable picks up (default 0, none; at most 1000)
  -h, --help             this text
  --version              the program's version

Unknown codes and wrong data lengths get the negative reply 15 EB; frames with a bad checksum get
no answer. The log has one line per frame: seconds since start, RX or TX, the code, the command's
name, a colon and the bytes in hex, and a note in brackets (faults, refusals, dropped bytes).
)";
}

}  // namespace sim
