// The per-command operations: each picks the transfer that matches its command's data type.
#include "link/DeviceLink.h"

#include <bit>

#include "link/WireBytes.h"

// The request carries no data, and the reply must hold exactly one record's worth. Reply data
// starts at Frame[2], after the 06 and the length byte. r is assigned only after a good exchange,
// so a failed read leaves the caller's settings as they were.
bool DeviceLink::ReadRecord(CommandCode code, RelaySettings& r) {
  if (!Exchange(code, 0, RelaySettings::WireSize)) return false;
  r = RelaySettings::FromWire(&Frame[2]);
  return true;
}

// Request data goes in at Frame[3], after 01, code and length, one byte further than reply data.
// The record must be stored before Exchange runs, since that call sends the frame. On success r is
// replaced by the record in the reply, so the caller ends up with what the converter returned; on
// failure r keeps what was to be written.
bool DeviceLink::WriteRecord(CommandCode code, RelaySettings& r) {
  r.ToWire(&Frame[3]);
  if (!Exchange(code, RelaySettings::WireSize, RelaySettings::WireSize)) return false;
  r = RelaySettings::FromWire(&Frame[2]);
  return true;
}

// Sends a zero word under the same code that reads the value; the two data bytes are what set this
// request apart from a read. v takes the word in the reply, which is not assumed to be zero.
bool DeviceLink::ClearWord(CommandCode code, std::uint16_t& v) {
  StoreWord(&Frame[3], 0);
  if (!Exchange(code, 2, 2)) return false;
  v = LoadWord(&Frame[2]);
  return true;
}

bool DeviceLink::ReadLinTable(LinearizationTable& t) {
  if (!Exchange(CommandCode::LinTable, 0, LinearizationWireSize)) return false;
  t = LoadTable(&Frame[2]);
  return true;
}

// Unlike WriteRecord, nothing is copied back: true means that a reply of table size arrived, and
// its contents are not compared with t.
bool DeviceLink::WriteLinTable(const LinearizationTable& t) {
  StoreTable(&Frame[3], t);
  return Exchange(CommandCode::LinTable, LinearizationWireSize, LinearizationWireSize);
}

// The four bytes travel as an integer and are reinterpreted, not converted: 0x3F800000 becomes
// 1.0f. The all-ones marker turns into a not-a-number here.
bool DeviceLink::ReadFloat(CommandCode code, float& v) {
  std::uint32_t bits = 0;
  if (!ReadLong(code, bits)) return false;
  v = std::bit_cast<float>(bits);
  return true;
}

// v is passed by value, so the caller learns only whether the write succeeded.
bool DeviceLink::WriteFloat(CommandCode code, float v) {
  std::uint32_t copy = std::bit_cast<std::uint32_t>(v);
  return WriteLong(code, copy);
}

// The word is two's complement: 0xFFFF reads as -1 and 0x8000 as -32768.
bool DeviceLink::ReadSigned(CommandCode code, std::int16_t& v) {
  std::uint16_t word = 0;
  if (!ReadWord(code, word)) return false;
  v = static_cast<std::int16_t>(word);
  return true;
}

bool DeviceLink::WriteSigned(CommandCode code, std::int16_t v) {
  std::uint16_t copy = static_cast<std::uint16_t>(v);
  return WriteWord(code, copy);
}

bool DeviceLink::WriteUnsigned(CommandCode code, std::uint16_t v) {
  return WriteWord(code, v);
}

bool DeviceLink::WriteOneByte(CommandCode code, std::uint8_t v) {
  return WriteByte(code, v);
}

// Signed view of ClearWord; v changes only when the exchange succeeds.
bool DeviceLink::ResetSigned(CommandCode code, std::int16_t& v) {
  std::uint16_t word = 0;
  if (!ClearWord(code, word)) return false;
  v = static_cast<std::int16_t>(word);
  return true;
}

bool DeviceLink::ReadInput1Raw(float& v) {
  return ReadFloat(CommandCode::Input1Raw, v);
}
// The argument's type picks the overload. This one keeps the exact bits, which ReadLiveValues
// needs: FaultMarker can be matched as an integer, while as a float it equals nothing, not even
// itself.
bool DeviceLink::ReadInput1Raw(std::uint32_t& bits) {
  return ReadLong(CommandCode::Input1Raw, bits);
}
bool DeviceLink::ReadInput2Raw(float& v) {
  return ReadFloat(CommandCode::Input2Raw, v);
}
bool DeviceLink::ReadInput2Raw(std::uint32_t& bits) {
  return ReadLong(CommandCode::Input2Raw, bits);
}
bool DeviceLink::ReadValue1(float& v) {
  return ReadFloat(CommandCode::Value1, v);
}
bool DeviceLink::ReadValue1(std::uint32_t& bits) {
  return ReadLong(CommandCode::Value1, bits);
}
bool DeviceLink::ReadValue2(float& v) {
  return ReadFloat(CommandCode::Value2, v);
}
bool DeviceLink::ReadValue2(std::uint32_t& bits) {
  return ReadLong(CommandCode::Value2, bits);
}

bool DeviceLink::ReadMemoryMax(std::int16_t& v) {
  return ReadSigned(CommandCode::MemoryMax, v);
}
// Overwrites the caller's v with the converter's reply, so the value shown afterwards needs no
// second read.
bool DeviceLink::ResetMemoryMax(std::int16_t& v) {
  return ResetSigned(CommandCode::MemoryMax, v);
}
bool DeviceLink::ReadMemoryMin(std::int16_t& v) {
  return ReadSigned(CommandCode::MemoryMin, v);
}
bool DeviceLink::ResetMemoryMin(std::int16_t& v) {
  return ResetSigned(CommandCode::MemoryMin, v);
}

// The whole byte is handed on unmasked; ReadConverter uses it to decide whether the table and the
// two modes are read.
bool DeviceLink::ReadInputWiring(std::uint8_t& v) {
  return ReadByte(CommandCode::InputWiring, v);
}
bool DeviceLink::ReadOutputConfig(std::uint8_t& v) {
  return ReadByte(CommandCode::OutputConfig, v);
}

bool DeviceLink::ReadMeasureLow(float& v) {
  return ReadFloat(CommandCode::MeasureLow, v);
}
bool DeviceLink::WriteMeasureLow(float v) {
  return WriteFloat(CommandCode::MeasureLow, v);
}
bool DeviceLink::ReadMeasureHigh(float& v) {
  return ReadFloat(CommandCode::MeasureHigh, v);
}
bool DeviceLink::WriteMeasureHigh(float v) {
  return WriteFloat(CommandCode::MeasureHigh, v);
}
// A degree of 0 makes ReadWiringDependent skip the table read.
bool DeviceLink::ReadLinDegree(std::uint8_t& v) {
  return ReadByte(CommandCode::LinDegree, v);
}
bool DeviceLink::WriteLinDegree(std::uint8_t v) {
  return WriteOneByte(CommandCode::LinDegree, v);
}

bool DeviceLink::ReadRelay1(RelaySettings& r) {
  return ReadRecord(CommandCode::Relay1, r);
}
// r is both input and output, so pass a copy if the settings as sent are still needed afterwards.
bool DeviceLink::WriteRelay1(RelaySettings& r) {
  return WriteRecord(CommandCode::Relay1, r);
}
bool DeviceLink::ReadRelay2(RelaySettings& r) {
  return ReadRecord(CommandCode::Relay2, r);
}
bool DeviceLink::WriteRelay2(RelaySettings& r) {
  return WriteRecord(CommandCode::Relay2, r);
}

bool DeviceLink::ReadDisplayLow(std::int16_t& v) {
  return ReadSigned(CommandCode::DisplayLow, v);
}
bool DeviceLink::WriteDisplayLow(std::int16_t v) {
  return WriteSigned(CommandCode::DisplayLow, v);
}
bool DeviceLink::ReadDisplayHigh(std::int16_t& v) {
  return ReadSigned(CommandCode::DisplayHigh, v);
}
bool DeviceLink::WriteDisplayHigh(std::int16_t v) {
  return WriteSigned(CommandCode::DisplayHigh, v);
}
// Stays unsigned, unlike the display limits above: 0xFFFF is 65535 here, not -1.
bool DeviceLink::ReadFilter(std::uint16_t& v) {
  return ReadWord(CommandCode::Filter, v);
}
bool DeviceLink::WriteFilter(std::uint16_t v) {
  return WriteUnsigned(CommandCode::Filter, v);
}
bool DeviceLink::ReadDisplayFormat(std::uint8_t& v) {
  return ReadByte(CommandCode::DisplayFormat, v);
}
bool DeviceLink::WriteDisplayFormat(std::uint8_t v) {
  return WriteOneByte(CommandCode::DisplayFormat, v);
}
bool DeviceLink::ReadMeasureMode(std::uint8_t& v) {
  return ReadByte(CommandCode::MeasureMode, v);
}
bool DeviceLink::WriteMeasureMode(std::uint8_t v) {
  return WriteOneByte(CommandCode::MeasureMode, v);
}
bool DeviceLink::ReadDisplayMode(std::uint8_t& v) {
  return ReadByte(CommandCode::DisplayMode, v);
}
bool DeviceLink::WriteDisplayMode(std::uint8_t v) {
  return WriteOneByte(CommandCode::DisplayMode, v);
}
bool DeviceLink::ReadParamLock(std::uint8_t& v) {
  return ReadByte(CommandCode::ParamLock, v);
}
bool DeviceLink::WriteParamLock(std::uint8_t v) {
  return WriteOneByte(CommandCode::ParamLock, v);
}
