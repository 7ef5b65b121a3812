// The Czech names of the configuration document's settings, in one table.
#include "console/ChangeLists.h"

#include <string_view>

#include "text/Cp1250Literal.h"

namespace {

// Turns a setting's document key into its Czech label and a change into one tab-separated list
// row. ChangeRow passes its key through SettingLabel, which drops a leading "settings.", tries the
// form with a coefficient's index and then searches the table. The table is constant and nothing
// is kept between calls, so the order of calls does not matter.
struct Label {
  std::string_view Key;
  const char* Text;
};

// Every setting the document holds, and the facts and values it carries beside them.
constexpr Label Labels[] = {
    {"filter", "Filtr"},
    {"measure_mode", "Režim měření"_cp1250},
    {"display_mode", "Režim zobrazení"_cp1250},
    {"display_format", "Formát zobrazení"_cp1250},
    {"param_lock", "Zámek parametrů"_cp1250},
    {"measuring_range.low", "Rozsah měření min"_cp1250},
    {"measuring_range.high", "Rozsah měření max"_cp1250},
    {"measuring_range.low_celsius", "Rozsah měření min (°C)"_cp1250},
    {"measuring_range.high_celsius", "Rozsah měření max (°C)"_cp1250},
    {"display_range.low", "Rozsah zobrazení min"_cp1250},
    {"display_range.high", "Rozsah zobrazení max"_cp1250},
    {"linearization.model", "Typ čidla"_cp1250},
    {"linearization.degree", "Stupeň linearizace"_cp1250},
    {"linearization.coefficients", "Koeficienty linearizace"},
    {"relay1.mode", "Režim relé 1"_cp1250},
    {"relay1.on_value", "Hodnota sepnutí relé 1"_cp1250},
    {"relay1.off_value", "Hodnota rozepnutí relé 1"_cp1250},
    {"relay1.on_delay", "Zpoždění sepnutí relé 1"_cp1250},
    {"relay1.off_delay", "Zpoždění rozepnutí relé 1"_cp1250},
    {"relay2.mode", "Režim relé 2"_cp1250},
    {"relay2.on_value", "Hodnota sepnutí relé 2"_cp1250},
    {"relay2.off_value", "Hodnota rozepnutí relé 2"_cp1250},
    {"relay2.on_delay", "Zpoždění sepnutí relé 2"_cp1250},
    {"relay2.off_delay", "Zpoždění rozepnutí relé 2"_cp1250},
    {"identity.family", "Převodník"_cp1250},
    {"identity.firmware", "Firmware"},
    {"identity.serial_number", "Výrobní číslo"_cp1250},
    {"fitting.input_wiring", "Vstupy"},
    {"fitting.output_config", "Výstupy"_cp1250},
    {"memory.min", "Paměť minimum"_cp1250},
    {"memory.max", "Paměť maximum"_cp1250},
};

// The opening bracket belongs to the prefix, so the plain "linearization.coefficients" does not
// match and gets its label from the table.
constexpr std::string_view Coefficient = "linearization.coefficients[";

}  // namespace

std::string SettingLabel(const std::string& key) {
  std::string_view name = key;
  // "settings." has 9 characters, so "settings.filter" becomes "filter". Only the view is
  // shortened; key stays whole.
  if (name.starts_with("settings.")) name.remove_prefix(9);
  // One coefficient: "k[3]" as the user linearization dialog names it.
  if (name.starts_with(Coefficient) && name.size() > Coefficient.size() + 1 &&
      name.back() == ']')
    return "Linearizace k["_cp1250 +
           std::string(name.substr(Coefficient.size(), name.size() - Coefficient.size() - 1)) +
           "]";
  // A coefficient without an index, "linearization.coefficients[]", also gets here: it has 28
  // characters and the test above needs more.
  for (const Label& label : Labels)
    if (label.Key == name) return label.Text;
  // An unknown key comes back with its "settings." prefix, if it had one.
  return key;
}

// The two tabs line up as columns only where the list box got its tab stops, as both dialogs'
// Setup does.
std::string ChangeRow(const ShownChange& change) {
  return SettingLabel(change.Key) + "\t" + change.Before + "\t" + change.After;
}
