// The console's read-all order, once for every program that reads a converter.
#include "link/ConverterReading.h"

#include <cstring>

#include "link/DeviceLink.h"

namespace {

constexpr char CompatibleFamily[] = "ZAVIX";

// Fills `into` from a read that answers true on a good reply; notes the code otherwise.
template <class T, class Read>
void Take(std::optional<T>& into, CommandCode code, std::vector<CommandCode>* failed, Read read) {
  T value{};
  if (read(value)) {
    into = value;
  } else if (failed != nullptr) {
    failed->push_back(code);
  }
}

}  // namespace

bool IsCompatibleFamily(const char* identification) {
  return identification != nullptr &&
         std::memcmp(identification, CompatibleFamily, sizeof CompatibleFamily) == 0;
}

WiringReading ReadWiringDependent(DeviceLink& link, std::uint8_t wiring,
                                  std::vector<CommandCode>* failed) {
  WiringReading r;
  Take(r.LinDegree, CommandCode::LinDegree, failed,
       [&](std::uint8_t& v) { return link.ReadLinDegree(v); });
  if (IsResistanceWiring(wiring) && r.LinDegree && *r.LinDegree != 0) {
    Take(r.LinTable, CommandCode::LinTable, failed,
         [&](LinearizationTable& t) { return link.ReadLinTable(t); });
  }
  if (!IsSingleInputWiring(wiring)) {
    Take(r.MeasureMode, CommandCode::MeasureMode, failed,
         [&](std::uint8_t& v) { return link.ReadMeasureMode(v); });
    Take(r.DisplayMode, CommandCode::DisplayMode, failed,
         [&](std::uint8_t& v) { return link.ReadDisplayMode(v); });
  }
  return r;
}

MemoryReading ReadMemoryValues(DeviceLink& link, std::vector<CommandCode>* failed) {
  MemoryReading r;
  Take(r.Min, CommandCode::MemoryMin, failed,
       [&](std::int16_t& v) { return link.ReadMemoryMin(v); });
  Take(r.Max, CommandCode::MemoryMax, failed,
       [&](std::int16_t& v) { return link.ReadMemoryMax(v); });
  return r;
}

LiveReading ReadLiveValues(DeviceLink& link, std::vector<CommandCode>* failed) {
  LiveReading r;
  // Once the converter does not answer, or the line drowns in noise, or late replies keep the
  // link from sending, each further read would cost its whole reply window (while the console's
  // window cannot answer a key); the rest of the values are left to the next reading and count
  // as failed.
  bool answering = true;
  const auto take = [&](std::optional<std::uint32_t>& into, CommandCode code, auto read) {
    if (!answering) {
      if (failed != nullptr) failed->push_back(code);
      return;
    }
    Take(into, code, failed, read);
    const LinkFailure why = link.LastFailure();
    answering = into.has_value() || (why != LinkFailure::NoReply && why != LinkFailure::Noise &&
                                     why != LinkFailure::OutOfStep);
  };
  take(r.Input1Raw, CommandCode::Input1Raw,
       [&](std::uint32_t& v) { return link.ReadInput1Raw(v); });
  take(r.Input2Raw, CommandCode::Input2Raw,
       [&](std::uint32_t& v) { return link.ReadInput2Raw(v); });
  take(r.Value1, CommandCode::Value1, [&](std::uint32_t& v) { return link.ReadValue1(v); });
  take(r.Value2, CommandCode::Value2, [&](std::uint32_t& v) { return link.ReadValue2(v); });
  return r;
}

RelayReading ReadRelayValues(DeviceLink& link, std::vector<CommandCode>* failed) {
  RelayReading r;
  Take(r.Relay1, CommandCode::Relay1, failed, [&](RelaySettings& s) { return link.ReadRelay1(s); });
  Take(r.Relay2, CommandCode::Relay2, failed, [&](RelaySettings& s) { return link.ReadRelay2(s); });
  return r;
}

ConverterReading ReadConverter(DeviceLink& link) {
  ConverterReading r;
  std::vector<CommandCode>* failed = &r.Failed;
  Take(r.FirmwareVersion, CommandCode::FirmwareVersion, failed,
       [&](std::uint16_t& v) { return link.ReadFirmwareVersion(v); });
  Take(r.SerialNumber, CommandCode::SerialNumber, failed,
       [&](std::int32_t& v) { return link.ReadSerialNumber(v); });
  Take(r.InputWiring, CommandCode::InputWiring, failed,
       [&](std::uint8_t& v) { return link.ReadInputWiring(v); });
  // Without the wiring nothing it decides is read: not the degree, the table or the modes.
  if (r.InputWiring) r.Wiring = ReadWiringDependent(link, *r.InputWiring, failed);
  Take(r.OutputConfig, CommandCode::OutputConfig, failed,
       [&](std::uint8_t& v) { return link.ReadOutputConfig(v); });
  Take(r.Filter, CommandCode::Filter, failed, [&](std::uint16_t& v) { return link.ReadFilter(v); });
  Take(r.DisplayFormat, CommandCode::DisplayFormat, failed,
       [&](std::uint8_t& v) { return link.ReadDisplayFormat(v); });
  Take(r.ParamLock, CommandCode::ParamLock, failed,
       [&](std::uint8_t& v) { return link.ReadParamLock(v); });
  r.Memory = ReadMemoryValues(link, failed);
  r.Live = ReadLiveValues(link, failed);
  r.Relays = ReadRelayValues(link, failed);
  return r;
}
