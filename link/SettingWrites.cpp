// Writing and reading back single settings, and the range dialogs' uploads, in one order.
#include "link/SettingWrites.h"

#include <bit>
#include <cstring>

#include "conversions/SensorModel.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"

namespace {

// With == a not-a-number would differ from itself, and SettingsThatDiffer would then keep it as a
// change even when the converter already holds it.
bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Serves the integer fields and the relay records, which compare by value. For floats and tables
// the plain overloads below are chosen instead, because a non-template function wins over an
// equally good template.
template <class T>
bool SameOptional(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Both sides are filled or both empty at this point, so the empty case has to be answered before
  // either is dereferenced.
  return !a || *a == *b;
}

bool SameOptional(const std::optional<float>& a, const std::optional<float>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || SameBits(*a, *b);
}

bool SameOptional(const std::optional<LinearizationTable>& a,
                  const std::optional<LinearizationTable>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(a->K, b->K, sizeof a->K) == 0;
}

// Calls f with the member that carries the code.
template <class F>
void OnMember(CommandCode code, F f) {
  using S = ConverterSettings;
  // The members have different types, so f must accept any of the pointers, as a generic lambda
  // does. A code without a member never calls f, and the caller's starting value then stands as
  // the answer.
  switch (code) {
    case CommandCode::Filter:
      f(&S::Filter);
      break;
    case CommandCode::MeasureMode:
      f(&S::MeasureMode);
      break;
    case CommandCode::DisplayFormat:
      f(&S::DisplayFormat);
      break;
    case CommandCode::DisplayMode:
      f(&S::DisplayMode);
      break;
    case CommandCode::MeasureLow:
      f(&S::MeasureLow);
      break;
    case CommandCode::MeasureHigh:
      f(&S::MeasureHigh);
      break;
    case CommandCode::DisplayLow:
      f(&S::DisplayLow);
      break;
    case CommandCode::DisplayHigh:
      f(&S::DisplayHigh);
      break;
    case CommandCode::LinTable:
      f(&S::LinTable);
      break;
    case CommandCode::LinDegree:
      f(&S::LinDegree);
      break;
    case CommandCode::Relay1:
      f(&S::Relay1);
      break;
    case CommandCode::Relay2:
      f(&S::Relay2);
      break;
    case CommandCode::ParamLock:
      f(&S::ParamLock);
      break;
    default:
      break;
  }
}

// The value is read into a local first, so a failed read cannot leave a half-filled or default
// value in the field. On success an empty field becomes present.
template <class T, class Read>
bool ReadInto(std::optional<T>& field, Read read) {
  T value{};
  if (!read(value)) return false;
  field = value;
  return true;
}

}  // namespace

bool HasSetting(const ConverterSettings& settings, CommandCode code) {
  // Stays false for a code that has no member, which makes WriteSetting refuse such a code.
  bool present = false;
  OnMember(code, [&](auto member) { present = (settings.*member).has_value(); });
  return present;
}

bool SameSetting(const ConverterSettings& a, const ConverterSettings& b, CommandCode code) {
  // Stays true for a code that has no member: there is nothing in which the two could differ.
  bool same = true;
  OnMember(code, [&](auto member) { same = SameOptional(a.*member, b.*member); });
  return same;
}

ConverterSettings SettingsThatDiffer(const ConverterSettings& found,
                                     const ConverterSettings& wanted) {
  // Starts from everything wanted and takes away what matches. With Filter 5 and MeasureMode 1
  // found, and Filter 5 and MeasureMode 2 wanted, only MeasureMode 2 remains. A wanted field that
  // was not found stays, and an empty wanted field stays empty.
  ConverterSettings changes = wanted;
  for (CommandCode code : SettingWriteOrder)
    if (SameSetting(found, wanted, code)) ClearSetting(changes, code);
  return changes;
}

void ClearSetting(ConverterSettings& settings, CommandCode code) {
  OnMember(code, [&](auto member) { (settings.*member).reset(); });
}

void CopySetting(ConverterSettings& to, const ConverterSettings& from, CommandCode code) {
  // Assigns the optional itself, so an empty source also empties the target.
  OnMember(code, [&](auto member) { to.*member = from.*member; });
}

bool WriteSetting(DeviceLink& link, const ConverterSettings& s, CommandCode code,
                  ConverterSettings* echo) {
  // This check is what allows the cases below to dereference their field without testing it again.
  if (!HasSetting(s, code)) return false;
  switch (code) {
    case CommandCode::Filter:
      return link.WriteFilter(*s.Filter);
    case CommandCode::MeasureMode:
      return link.WriteMeasureMode(*s.MeasureMode);
    case CommandCode::DisplayFormat:
      return link.WriteDisplayFormat(*s.DisplayFormat);
    case CommandCode::DisplayMode:
      return link.WriteDisplayMode(*s.DisplayMode);
    case CommandCode::MeasureLow:
      return link.WriteMeasureLow(*s.MeasureLow);
    case CommandCode::MeasureHigh:
      return link.WriteMeasureHigh(*s.MeasureHigh);
    case CommandCode::DisplayLow:
      return link.WriteDisplayLow(*s.DisplayLow);
    case CommandCode::DisplayHigh:
      return link.WriteDisplayHigh(*s.DisplayHigh);
    case CommandCode::LinTable:
      return link.WriteLinTable(*s.LinTable);
    case CommandCode::LinDegree:
      return link.WriteLinDegree(*s.LinDegree);
    case CommandCode::Relay1:
    case CommandCode::Relay2: {
      // The link is given a copy because the relay write hands back the stored record through its
      // argument, while the caller's settings are const.
      RelaySettings record = code == CommandCode::Relay1 ? *s.Relay1 : *s.Relay2;
      const bool written =
          code == CommandCode::Relay1 ? link.WriteRelay1(record) : link.WriteRelay2(record);
      // A failed write leaves echo as it was. For the settings other than relays echo is never
      // touched, which WriteSettings relies on.
      if (written && echo != nullptr)
        (code == CommandCode::Relay1 ? echo->Relay1 : echo->Relay2) = record;
      return written;
    }
    case CommandCode::ParamLock:
      return link.WriteParamLock(*s.ParamLock);
    default:
      return false;
  }
}

bool ReadSetting(DeviceLink& link, CommandCode code, ConverterSettings& s) {
  // Each case hands ReadInto a small function that fills a plain value from the link; the field in
  // s is assigned only after that function returns true.
  switch (code) {
    case CommandCode::Filter:
      return ReadInto(s.Filter, [&](auto& v) { return link.ReadFilter(v); });
    case CommandCode::MeasureMode:
      return ReadInto(s.MeasureMode, [&](auto& v) { return link.ReadMeasureMode(v); });
    case CommandCode::DisplayFormat:
      return ReadInto(s.DisplayFormat, [&](auto& v) { return link.ReadDisplayFormat(v); });
    case CommandCode::DisplayMode:
      return ReadInto(s.DisplayMode, [&](auto& v) { return link.ReadDisplayMode(v); });
    case CommandCode::MeasureLow:
      return ReadInto(s.MeasureLow, [&](float& v) { return link.ReadMeasureLow(v); });
    case CommandCode::MeasureHigh:
      return ReadInto(s.MeasureHigh, [&](float& v) { return link.ReadMeasureHigh(v); });
    case CommandCode::DisplayLow:
      return ReadInto(s.DisplayLow, [&](auto& v) { return link.ReadDisplayLow(v); });
    case CommandCode::DisplayHigh:
      return ReadInto(s.DisplayHigh, [&](auto& v) { return link.ReadDisplayHigh(v); });
    case CommandCode::LinTable:
      return ReadInto(s.LinTable, [&](auto& v) { return link.ReadLinTable(v); });
    case CommandCode::LinDegree:
      return ReadInto(s.LinDegree, [&](auto& v) { return link.ReadLinDegree(v); });
    case CommandCode::Relay1:
      return ReadInto(s.Relay1, [&](auto& v) { return link.ReadRelay1(v); });
    case CommandCode::Relay2:
      return ReadInto(s.Relay2, [&](auto& v) { return link.ReadRelay2(v); });
    case CommandCode::ParamLock:
      return ReadInto(s.ParamLock, [&](auto& v) { return link.ReadParamLock(v); });
    default:
      return false;
  }
}

ConverterSettings WriteSettings(DeviceLink& link, const ConverterSettings& settings) {
  ConverterSettings taken;
  for (CommandCode code : SettingWriteOrder) {
    if (!HasSetting(settings, code)) continue;
    // Begins as a copy of what is sent, so a setting without a returned record is reported with
    // the sent value. For a relay, the write replaces that one field with the stored record.
    ConverterSettings echo = settings;
    // A refused setting is left empty in the result, and the loop goes on with the next one.
    // Comparing the result with the settings passed in shows which were not taken.
    if (WriteSetting(link, settings, code, &echo)) CopySetting(taken, echo, code);
  }
  return taken;
}

std::optional<ConverterSettings> TemperatureUpload(const SensorModel& model, std::int32_t min,
                                                   std::int32_t max) {
  // The limits themselves are allowed: a model from -50 to 250 accepts exactly that range, but 20
  // to 20 is refused as empty.
  if (min < model.MinTemperature || max > model.MaxTemperature || min >= max) return std::nullopt;
  ConverterSettings upload;
  // Only these four fields are filled. The display range, relays and lock stay empty, so
  // WriteSettings leaves them alone in the converter.
  upload.MeasureLow = model.ResistanceAt(static_cast<float>(min));
  upload.MeasureHigh = model.ResistanceAt(static_cast<float>(max));
  upload.LinTable = *model.Coefficients;
  upload.LinDegree = static_cast<std::uint8_t>(model.Degree);
  return upload;
}

bool FitsInputWiring(const ConverterSettings& upload, std::uint8_t wiring) {
  // Empty for a wiring that is no resistance input; an end that is present then cannot fit.
  const std::optional<float> limit = InputResistanceLimit(wiring);
  // Written as "inside" so that a not-a-number end never fits.
  const auto inside = [&](const std::optional<float>& end) {
    // An absent end passes. With a limit of 400, the ends 0 and 400 fit, while -1 and 400.5 do
    // not.
    return !end || (limit && *end >= 0.0f && *end <= *limit);
  };
  return inside(upload.MeasureLow) && inside(upload.MeasureHigh);
}
