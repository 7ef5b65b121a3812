// The settings a converter keeps and the console writes, and the one order they are written in:
// the main window's boxes, then the range ends before the table and the table before the degree
// (so the converter never runs a new degree over an old table, nor a new table over old ends),
// then the relays, and the parameter lock last (nothing follows a lock).
#pragma once

#include <cstdint>
#include <optional>

#include "conversions/LinearizationTable.h"
#include "link/CommandCode.h"
#include "link/RelaySettings.h"

class DeviceLink;
class SensorModel;

// A field left empty is not written.
struct ConverterSettings {
  std::optional<std::uint16_t> Filter;
  std::optional<std::uint8_t> MeasureMode;
  std::optional<std::uint8_t> DisplayFormat;
  std::optional<std::uint8_t> DisplayMode;
  std::optional<float> MeasureLow;
  std::optional<float> MeasureHigh;
  std::optional<std::int16_t> DisplayLow;
  std::optional<std::int16_t> DisplayHigh;
  std::optional<LinearizationTable> LinTable;
  std::optional<std::uint8_t> LinDegree;
  std::optional<RelaySettings> Relay1;
  std::optional<RelaySettings> Relay2;
  std::optional<std::uint8_t> ParamLock;
};

inline constexpr CommandCode SettingWriteOrder[] = {
    CommandCode::Filter,      CommandCode::MeasureMode, CommandCode::DisplayFormat,
    CommandCode::DisplayMode, CommandCode::MeasureLow,  CommandCode::MeasureHigh,
    CommandCode::DisplayLow,  CommandCode::DisplayHigh, CommandCode::LinTable,
    CommandCode::LinDegree,   CommandCode::Relay1,      CommandCode::Relay2,
    CommandCode::ParamLock,
};

bool HasSetting(const ConverterSettings& settings, CommandCode code);
// Equal as the wire carries them: floats and tables bit for bit, so 0 and -0 differ and a
// not-a-number equals the same pattern. Two empty fields are equal.
bool SameSetting(const ConverterSettings& a, const ConverterSettings& b, CommandCode code);
// The fields of `wanted` that `found` does not already hold.
ConverterSettings SettingsThatDiffer(const ConverterSettings& found,
                                     const ConverterSettings& wanted);
void ClearSetting(ConverterSettings& settings, CommandCode code);
// The one field of `from` (present or empty) into `to`.
void CopySetting(ConverterSettings& to, const ConverterSettings& from, CommandCode code);

// Writes the one setting (which must be present). A relay write answers the record the converter
// stored; it is put in `echo` when that is given.
bool WriteSetting(DeviceLink& link, const ConverterSettings& settings, CommandCode code,
                  ConverterSettings* echo = nullptr);
// Reads one setting into `into`; false leaves it as it was.
bool ReadSetting(DeviceLink& link, CommandCode code, ConverterSettings& into);

// Every present setting, in the order above, whatever each write answers: what the range dialogs
// do on OK. Gives the settings the converter answered positively (a relay as it stored it).
ConverterSettings WriteSettings(DeviceLink& link, const ConverterSettings& settings);

// What the temperature dialog uploads for a catalogue model and a range in whole degrees: both
// ends as the model's resistances, its table, its degree. None when the model's limits refuse
// the range (min below the lower limit, max above the upper, or min not below max).
std::optional<ConverterSettings> TemperatureUpload(const SensorModel& model, std::int32_t min,
                                                   std::int32_t max);

// Whether both ends of an upload's measuring range lie within what the input wiring measures
// (0 to 400 or 4000 ohms); a wiring that is no resistance input measures no ohms at all. An
// upload without a range fits any wiring.
bool FitsInputWiring(const ConverterSettings& upload, std::uint8_t wiring);
