// Settings by name through the shared entry rules.
#include "cli/SettingNames.h"

#include "cli/Output.h"
#include "configuration/Entries.h"

namespace {

// One NAME=VALUE onto the settings; `format` is the display format the counts are taken at.
bool Assign(const std::string& name, const std::string& value, ConverterSettings& s,
            const ConverterSettings& have, int format, std::string& error) {
  // Every branch stores the parsed result first and answers whether it holds a value, so a refused
  // value empties the field even if it was set before.
  if (name == "filter") return (s.Filter = Unsigned16Value(value, error)).has_value();
  if (name == "measure_mode")
    return (s.MeasureMode = ChoiceValue(value, MeasureModeChoices, error)).has_value();
  if (name == "display_mode")
    return (s.DisplayMode = ChoiceValue(value, DisplayModeChoices, error)).has_value();
  if (name == "display_format")
    return (s.DisplayFormat = ChoiceValue(value, DisplayFormatChoices, error)).has_value();
  if (name == "param_lock")
    return (s.ParamLock = ChoiceValue(value, ParamLockChoices, error)).has_value();
  if (name == "measuring_range.low") return (s.MeasureLow = RealValue(value, error)).has_value();
  if (name == "measuring_range.high") return (s.MeasureHigh = RealValue(value, error)).has_value();
  if (name == "display_range.low")
    return (s.DisplayLow = CountsValue(value, format, error)).has_value();
  if (name == "display_range.high")
    return (s.DisplayHigh = CountsValue(value, format, error)).has_value();
  if (name == "linearization.degree") return (s.LinDegree = DegreeValue(value, error)).has_value();
  const std::string coefficient = "linearization.coefficients[";
  // Just one digit fits between the brackets: "linearization.coefficients[3]" passes, while "[10]"
  // makes the name one character too long and ends as an unknown setting. The size test must come
  // before the digit is read.
  if (name.rfind(coefficient, 0) == 0 && name.size() == coefficient.size() + 2 &&
      name.back() == ']' && name[coefficient.size()] >= '0' && name[coefficient.size()] <= '9') {
    // The whole table is copied in first, so changing one coefficient keeps the other nine. A
    // second coefficient finds the table present and adds to the first change.
    if (!s.LinTable) s.LinTable = have.LinTable;
    if (!s.LinTable) return error = "the converter's table was not read", false;
    auto v = RealValue(value, error);
    if (!v) return false;
    s.LinTable->K[name[coefficient.size()] - '0'] = *v;
    return true;
  }
  for (int relay = 1; relay <= 2; ++relay) {
    const std::string base = "relay" + std::to_string(relay) + ".";
    if (name.rfind(base, 0) != 0) continue;
    std::optional<RelaySettings>& r = relay == 1 ? s.Relay1 : s.Relay2;
    // `r` refers to the field in `s`, so the copied record lands there and the fields not named
    // keep the values from `have`.
    if (!r) r = relay == 1 ? have.Relay1 : have.Relay2;
    if (!r) return error = "the relay's settings were not read", false;
    const std::string field = name.substr(base.size());
    if (field == "mode") {
      auto v = ChoiceValue(value, RelayModeChoices, error);
      return v ? (r->RelayMode = *v, true) : false;
    }
    if (field == "on_value" || field == "off_value") {
      auto v = CountsValue(value, format, error);
      if (!v) return false;
      (field == "on_value" ? r->OnValue : r->OffValue) = *v;
      return true;
    }
    if (field == "on_delay" || field == "off_delay") {
      auto v = Unsigned16Value(value, error);
      if (!v) return false;
      (field == "on_delay" ? r->OnDelay : r->OffDelay) = *v;
      return true;
    }
  }
  // A relay name with an unknown field, such as "relay1.color", also falls out of the loop to
  // here.
  error = "unknown setting " + Printable(name) + " (see zavix set --help)";
  return false;
}

}  // namespace

bool SplitAssignment(const std::string& text, Assignment& assignment, std::string& error) {
  const std::size_t eq = text.find('=');
  // "=5" is refused for want of a name, but "filter=" passes with an empty value, which is left to
  // the entry rules.
  if (eq == std::string::npos || eq == 0) {
    // Moved in whole: GCC 12 at -O3 sees an overlap in assigning the text that is not there.
    std::string message = Printable(text);
    message.insert(message.begin(), '"');
    message.append("\" is not NAME=VALUE");
    error.swap(message);
    return false;
  }
  // The first '=' divides the text, so "a=b=c" gives the name "a" and the value "b=c".
  assignment = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

bool AssignSettings(const std::vector<Assignment>& assignments, ConverterSettings& into,
                    const ConverterSettings& have, int format, std::string& error) {
  std::string why;
  // The format is assigned in a pass of its own because counts are parsed by it; the order in
  // which the user typed the settings then makes no difference. The 0 passed here is not read by
  // that branch.
  for (const auto& [name, value] : assignments)
    if (name == "display_format" && !Assign(name, value, into, have, 0, why)) {
      error = name + ": " + why;
      return false;
    }
  // A format that `into` held before the call also wins over `format`, even when no assignment
  // names one.
  const int counted = into.DisplayFormat.value_or(format);
  for (const auto& [name, value] : assignments) {
    if (name == "display_format") continue;
    // Assignments before the refused one stay in `into`, so after a false answer its content is a
    // partial mix.
    if (!Assign(name, value, into, have, counted, why)) {
      error = Printable(name) + ": " + why;
      return false;
    }
  }
  return true;
}
