// How the simulated converter answers each command and computes its live values.
#include "simulator/Converter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "simulator/RequestParser.h"

namespace sim {

namespace {

// As a float32 this pattern is a NaN, so no finite quantity can be mistaken for it. InputWord and
// ValueWord return it when they have nothing valid to report.
constexpr uint32_t AllOnes = 0xFFFFFFFFu;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// There is no bounds check here or in Get32; callers test the size of the data before they read
// from it.
uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t v = 0;
  // Going from the last byte to the first puts the least significant byte lowest: 00 00 80 3F
  // gives 0x3F800000, which is 1.0 as a float32.
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[at + i];
  return v;
}

// The field order and widths must mirror RelayFromBytes, or a write would not read back as sent.
// Signed values keep their bit pattern, so -1 goes out as FF FF.
std::vector<uint8_t> RelayBytes(const RelayState& r) {
  std::vector<uint8_t> out;
  Put16(out, static_cast<uint16_t>(r.OnValue));
  Put16(out, static_cast<uint16_t>(r.OffValue));
  Put16(out, r.OnDelay);
  Put16(out, r.OffDelay);
  out.push_back(r.RelayMode);
  return out;
}

// Needs all nine bytes; RelayParameter checks the size before calling.
RelayState RelayFromBytes(const std::vector<uint8_t>& in) {
  RelayState r;
  r.OnValue = static_cast<int16_t>(Get16(in, 0));
  r.OffValue = static_cast<int16_t>(Get16(in, 2));
  r.OnDelay = Get16(in, 4);
  r.OffDelay = Get16(in, 6);
  r.RelayMode = in[8];
  return r;
}

// A triangle sweep Low -> High -> Low over one period.
double SignalAt(const InputSignal& signal, double seconds) {
  // Written as a negated comparison so that a NaN period is caught along with zero and negative
  // ones, before the division.
  if (!(signal.PeriodSeconds > 0)) return signal.Low;
  // With 20 .. 30 over 60 s, second 15 has phase 0.25 and second 45 has phase 0.75; both give rise
  // 0.5 and so 25.
  const double phase = std::fmod(seconds, signal.PeriodSeconds) / signal.PeriodSeconds;
  const double rise = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
  return signal.Low + (signal.High - signal.Low) * rise;
}

// Both InputWord (degrees to ohms) and CountsFromInput (polynomial or linear scale) depend on this
// test, so the two stay in step.
bool IsResistanceWiring(uint8_t wiring) {
  return wiring <= 3;
}
// Only the low three bits count: 2 and 10 have a second input, 1 and 9 do not.
bool HasSecondInput(uint8_t wiring) {
  return (wiring & 7) >= 2;
}

// The whole-count value computed from one input, or none (a faulty input, no usable range).
std::optional<double> CountsFromInput(const ConverterState& state, uint32_t inputWord) {
  if (inputWord == AllOnes) return std::nullopt;
  const long double x = std::bit_cast<float>(inputWord);
  // A FixedWord can hold any bit pattern, so infinities and other NaNs have to be stopped here
  // too.
  if (!std::isfinite(static_cast<double>(x))) return std::nullopt;
  long double counts;
  // The degree check keeps the index inside K[0] .. K[9]. Degree 0, a degree above 9 or another
  // wiring falls through to the linear scale.
  if (IsResistanceWiring(state.InputWiring) && state.LinDegree >= 1 && state.LinDegree <= 9) {
    // Horner's scheme: start at the highest coefficient, then multiply by x and add the next lower
    // one, down to K[0].
    long double acc = state.LinTable.K[state.LinDegree];
    for (int k = state.LinDegree - 1; k >= 0; --k) acc = x * acc + state.LinTable.K[k];
    // The display format sets how many decimals the counts carry, at most 4: with format 1, a
    // result of 25.0 becomes 250 counts.
    const int decimals = std::min<int>(state.DisplayFormat, 4);
    counts = acc * std::pow(10.0L, decimals);
  } else {
    // Equal limits would divide by zero, and limits written over the protocol may be infinite or
    // NaN, so both cases give no value.
    const long double span = static_cast<long double>(state.MeasureHigh) - state.MeasureLow;
    if (span == 0 || !std::isfinite(static_cast<double>(span))) return std::nullopt;
    // MeasureLow maps to DisplayLow and MeasureHigh to DisplayHigh. With the default limits, 204.5
    // lies halfway between 18.52 and 390.48 and gives 3250, halfway between -2000 and 8500.
    counts =
        state.DisplayLow + (x - state.MeasureLow) * (state.DisplayHigh - state.DisplayLow) / span;
  }
  const double whole = std::nearbyint(static_cast<double>(counts));
  // Ten million is below 2^24, so the counts of a single input still fit a float32 exactly when
  // ValueWord converts them.
  if (!std::isfinite(whole) || std::fabs(whole) > 1e7) return std::nullopt;
  return whole;
}

// Value 2 comes from input 2 whatever the mode; MeasureMode only chooses the source of value 1.
// The forced words and invalid flags of the values are not looked at here, so ValueWord and
// TrackMemory test them before calling.
std::optional<double> ValueCounts(const ConverterState& state, int value, double seconds) {
  const std::optional<double> v1 = CountsFromInput(state, InputWord(state, 1, seconds));
  const std::optional<double> v2 = CountsFromInput(state, InputWord(state, 2, seconds));
  if (value == 2) return v2;
  switch (state.MeasureMode) {
    case 0:  // "Dif"
      if (!v1 || !v2) return std::nullopt;
      return *v1 - *v2;
    case 2:  // "In2"
      return v2;
    default:  // "In1", "1A2"
      return v1;
  }
}

// The memory is a signed 16-bit word, so counts beyond it saturate instead of wrapping: 40000 is
// kept as 32767.
int16_t ClampCounts(double counts) {
  return static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

bool WantLength(const std::vector<uint8_t>& data, size_t length) {
  return data.size() == length;
}

// The answer keeps the pointer, not a copy, so the text must outlive it; the callers here pass
// string literals.
Answer Refuse(const char* why) {
  return Answer{false, {}, why};
}

Answer Positive(std::vector<uint8_t> data) {
  return Answer{true, std::move(data), ""};
}

Answer Byte(uint8_t v) {
  return Positive({v});
}
Answer Word(uint16_t v) {
  std::vector<uint8_t> out;
  Put16(out, v);
  return Positive(out);
}
Answer Long(uint32_t v) {
  std::vector<uint8_t> out;
  Put32(out, v);
  return Positive(out);
}

// Reads (no data) and writes (the command's own length) of a byte parameter.
Answer ByteParameter(uint8_t& field, const std::vector<uint8_t>& data) {
  // Empty data is a read and leaves the field alone. Either way the reply is built from the field,
  // so a write echoes what was stored.
  if (data.size() == 1) field = data[0];
  return Byte(field);
}
// Serves signed and unsigned fields alike, because the casts keep the bits: 30 F8 is 0xF830,
// stored as -2000 in an int16_t.
template <class T>
Answer WordParameter(T& field, const std::vector<uint8_t>& data) {
  if (data.size() == 2) field = static_cast<T>(Get16(data, 0));
  return Word(static_cast<uint16_t>(field));
}
Answer FloatParameter(float& field, const std::vector<uint8_t>& data) {
  // The bits are stored as they come, even a NaN or an infinity; CountsFromInput rejects such
  // limits when it computes the span.
  if (data.size() == 4) field = std::bit_cast<float>(Get32(data, 0));
  return Long(std::bit_cast<uint32_t>(field));
}

Answer RelayParameter(ConverterState& state, RelayState& relay, const std::vector<uint8_t>& data) {
  if (data.size() == 9) {
    relay = RelayFromBytes(data);
    if (state.ClampRelays) {
      // Clamping comes before the echo, so the reply shows the adjusted values: with a clamp of 0
      // .. 400, a written 500 is stored and returned as 400. std::clamp requires Low not to exceed
      // High. Delays and mode are not adjusted.
      const RelayClamp& c = *state.ClampRelays;
      relay.OnValue = std::clamp(relay.OnValue, c.Low, c.High);
      relay.OffValue = std::clamp(relay.OffValue, c.Low, c.High);
    }
  }
  return Positive(RelayBytes(relay));
}

// Writing the word 0 resets the memory to the present value 1; any other word is refused.
Answer MemoryParameter(ConverterState& state, int16_t& memory, const std::vector<uint8_t>& data,
                       double seconds) {
  if (data.size() == 2) {
    if (Get16(data, 0) != 0) return Refuse("memory reset needs 0");
    const std::optional<double> now = ValueCounts(state, 1, seconds);
    // Without a valid value the memory restarts from 0.
    memory = now ? ClampCounts(*now) : 0;
  }
  return Word(static_cast<uint16_t>(memory));
}

}  // namespace

std::vector<uint8_t> PositiveReply(const std::vector<uint8_t>& data) {
  // The three extra bytes are the leading 06, the count and the checksum. The count is a single
  // byte, so the data must not exceed 255 bytes.
  std::vector<uint8_t> frame(data.size() + 3);
  frame[0] = 0x06;
  frame[1] = static_cast<uint8_t>(data.size());
  std::copy(data.begin(), data.end(), frame.begin() + 2);
  frame.back() = RequestParser::Checksum(frame.data(), frame.size() - 1);
  return frame;
}

std::vector<uint8_t> NegativeReply() {
  return {0x15, 0xEB};
}

uint32_t InputWord(const ConverterState& state, int input, double seconds) {
  const InputSignal& signal = input == 1 ? state.Input1 : state.Input2;
  // The order of these tests sets the precedence: a fixed word wins over the fault flag, and both
  // come before the check for a second input.
  if (signal.FixedWord) return *signal.FixedWord;
  if (signal.Faulty) return AllOnes;
  if (input == 2 && !HasSecondInput(state.InputWiring)) return AllOnes;
  const double level = SignalAt(signal, seconds);
  // Only a temperature signal on a resistance wiring goes through the sensor equation; otherwise
  // the level itself is the input quantity.
  const bool ohms =
      signal.Kind == InputSignal::Shape::Temperature && IsResistanceWiring(state.InputWiring);
  const double quantity = ohms ? SensorResistance(state.Sensor, level) : level;
  return std::bit_cast<uint32_t>(static_cast<float>(quantity));
}

// A fixed word wins over the invalid flag, which wins over the missing second input; only then is
// the value computed from the inputs.
uint32_t ValueWord(const ConverterState& state, int value, double seconds) {
  const std::optional<uint32_t>& fixed = value == 1 ? state.Value1Word : state.Value2Word;
  if (fixed) return *fixed;
  if (value == 1 ? state.Value1Invalid : state.Value2Invalid) return AllOnes;
  if (value == 2 && !HasSecondInput(state.InputWiring)) return AllOnes;
  const std::optional<double> counts = ValueCounts(state, value, seconds);
  return counts ? std::bit_cast<uint32_t>(static_cast<float>(*counts)) : AllOnes;
}

void TrackMemory(ConverterState& state, double seconds) {
  // While value 1 is forced or marked invalid, ValueCounts would still compute from the inputs, so
  // the memory has to be frozen here.
  if (!state.MemoryTracks || state.Value1Invalid || state.Value1Word) return;
  const std::optional<double> counts = ValueCounts(state, 1, seconds);
  if (!counts) return;
  const int16_t now = ClampCounts(*counts);
  // The memory only ever widens here: with 312 and 187 stored, a present value of 320 raises the
  // maximum to 320 and leaves the minimum.
  state.MemoryMax = std::max(state.MemoryMax, now);
  state.MemoryMin = std::min(state.MemoryMin, now);
}

Answer AnswerRequest(ConverterState& state, uint8_t code, const std::vector<uint8_t>& data,
                     double seconds) {
  const CommandInfo* command = FindCommand(code);
  if (!command) return Refuse("unknown code");
  // Empty data is a read and is accepted for every known command; data is accepted only for a
  // writable command and only at its exact length. The parameter helpers rely on this check.
  if (!data.empty() && (!command->Writable || data.size() != command->Length))
    return Refuse("wrong length");
  // Runs before the switch so that a read of command 40 or 41 already includes the present value,
  // and after the checks so that requests refused above leave the memory alone.
  TrackMemory(state, seconds);
  switch (code) {
    case 33:
      return Positive(std::vector<uint8_t>(state.Identify, state.Identify + 8));
    case 34:
      return Word(state.FirmwareVersion);
    case 35:
      return Long(static_cast<uint32_t>(state.SerialNumber));
    case 36:
    case 37:
      // Code 36 becomes input 1 and 37 becomes input 2; the values below map 38 and 39 the same
      // way.
      return Long(InputWord(state, code - 35, seconds));
    case 38:
    case 39:
      return Long(ValueWord(state, code - 37, seconds));
    case 40:
      return MemoryParameter(state, state.MemoryMax, data, seconds);
    case 41:
      return MemoryParameter(state, state.MemoryMin, data, seconds);
    case 45:
      return Byte(state.InputWiring);
    case 46:
      return Byte(state.OutputConfig);
    case 49:
      return FloatParameter(state.MeasureLow, data);
    case 50:
      return FloatParameter(state.MeasureHigh, data);
    case 51:
      return ByteParameter(state.LinDegree, data);
    case 52: {
      // Forty bytes are ten float32 coefficients, with number k starting at byte 4 * k. The whole
      // table is replaced at once, and LinDegree is left as it was.
      if (WantLength(data, 40))
        for (int k = 0; k < 10; ++k) state.LinTable.K[k] = std::bit_cast<float>(Get32(data, 4 * k));
      std::vector<uint8_t> out;
      for (int k = 0; k < 10; ++k) Put32(out, std::bit_cast<uint32_t>(state.LinTable.K[k]));
      return Positive(out);
    }
    case 53:
      return RelayParameter(state, state.Relay1, data);
    case 54:
      return RelayParameter(state, state.Relay2, data);
    case 55:
      return WordParameter(state.DisplayLow, data);
    case 56:
      return WordParameter(state.DisplayHigh, data);
    case 57:
      return WordParameter(state.Filter, data);
    case 58:
      return ByteParameter(state.DisplayFormat, data);
    case 59:
      return ByteParameter(state.MeasureMode, data);
    case 60:
      return ByteParameter(state.DisplayMode, data);
    case 61:
      return ByteParameter(state.ParamLock, data);
  }
  // FindCommand has already refused codes missing from the table, so this is reached only if a
  // code is added there without a case here.
  return Refuse("unknown code");
}

}  // namespace sim
