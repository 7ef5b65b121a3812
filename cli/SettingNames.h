// Single settings by their document names ("filter", "relay1.on_value"), as `zavix set`, the
// overrides of `zavix apply --set` and the columns of `--each` name them, read by the shared
// entry rules.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "link/SettingWrites.h"

using Assignment = std::pair<std::string, std::string>;  // name, value

// "NAME=VALUE" into its parts; false (with `error`) when there is no '=' or no name.
bool SplitAssignment(const std::string& text, Assignment& assignment, std::string& error);

// The assignments onto `into`. A relay field or a coefficient changes the record or table that
// `into` already holds, or else `have`'s. Counts are taken at the display format in force when
// they are written: a display_format among the assignments (it goes out first), else `format`.
// False, with `error` naming the setting, at the first that is refused.
bool AssignSettings(const std::vector<Assignment>& assignments, ConverterSettings& into,
                    const ConverterSettings& have, int format, std::string& error);
