// The converter's command set: one operation per command on top of FrameLink's transfers, plus
// the 9-byte record, 40-byte table and clearing transfers. Every operation answers true on a
// good reply and leaves the caller's variable as it was otherwise.
#pragma once

#include <cstdint>

#include "conversions/LinearizationTable.h"
#include "link/FrameLink.h"
#include "link/RelaySettings.h"

class DeviceLink : public FrameLink {
 public:
  // Transfers. ReadRecord fills r; WriteRecord sends r and on success holds the reply in r.
  bool ReadRecord(CommandCode code, RelaySettings& r);
  bool WriteRecord(CommandCode code, RelaySettings& r);
  // Sends the word 0 and on success holds the reply word in v.
  bool ClearWord(CommandCode code, std::uint16_t& v);
  bool ReadLinTable(LinearizationTable& t);
  // The reply's table is not copied: t is left as it was.
  bool WriteLinTable(const LinearizationTable& t);

  // Live values: float32 on the wire. The bit-pattern forms let the caller tell the all-ones
  // fault and invalid markers.
  bool ReadInput1Raw(float& v);
  bool ReadInput1Raw(std::uint32_t& bits);
  bool ReadInput2Raw(float& v);
  bool ReadInput2Raw(std::uint32_t& bits);
  bool ReadValue1(float& v);
  bool ReadValue1(std::uint32_t& bits);
  bool ReadValue2(float& v);
  bool ReadValue2(std::uint32_t& bits);

  // Min/max memory, in display counts; a reset answers the memory's new content.
  bool ReadMemoryMax(std::int16_t& v);
  bool ResetMemoryMax(std::int16_t& v);
  bool ReadMemoryMin(std::int16_t& v);
  bool ResetMemoryMin(std::int16_t& v);

  bool ReadInputWiring(std::uint8_t& v);
  bool ReadOutputConfig(std::uint8_t& v);

  bool ReadMeasureLow(float& v);
  bool WriteMeasureLow(float v);
  bool ReadMeasureHigh(float& v);
  bool WriteMeasureHigh(float v);
  bool ReadLinDegree(std::uint8_t& v);
  bool WriteLinDegree(std::uint8_t v);

  bool ReadRelay1(RelaySettings& r);
  bool WriteRelay1(RelaySettings& r);  // on success r holds the converter's record
  bool ReadRelay2(RelaySettings& r);
  bool WriteRelay2(RelaySettings& r);

  bool ReadDisplayLow(std::int16_t& v);
  bool WriteDisplayLow(std::int16_t v);
  bool ReadDisplayHigh(std::int16_t& v);
  bool WriteDisplayHigh(std::int16_t v);
  bool ReadFilter(std::uint16_t& v);
  bool WriteFilter(std::uint16_t v);
  bool ReadDisplayFormat(std::uint8_t& v);
  bool WriteDisplayFormat(std::uint8_t v);
  bool ReadMeasureMode(std::uint8_t& v);
  bool WriteMeasureMode(std::uint8_t v);
  bool ReadDisplayMode(std::uint8_t& v);
  bool WriteDisplayMode(std::uint8_t v);
  bool ReadParamLock(std::uint8_t& v);
  bool WriteParamLock(std::uint8_t v);

 private:
  bool ReadFloat(CommandCode code, float& v);
  bool WriteFloat(CommandCode code, float v);
  bool ReadSigned(CommandCode code, std::int16_t& v);
  bool WriteSigned(CommandCode code, std::int16_t v);
  bool WriteUnsigned(CommandCode code, std::uint16_t v);
  bool WriteOneByte(CommandCode code, std::uint8_t v);
  bool ResetSigned(CommandCode code, std::int16_t& v);
};
