// The per-unit overrides of a batch (`zavix apply PORTS TEMPLATE --each units.csv`): a CSV
// table whose first column names the unit, by "serial_number" or by "port", and whose other
// columns are settings by their document names; an empty cell leaves the template's value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/SettingNames.h"

struct UnitRow {
  int Line = 0;               // in the file, for messages
  std::string Key;            // "serial_number" or "port"
  std::string Value;          // the serial number or the port name
  std::vector<Assignment> Settings;
};

struct UnitTable {
  std::vector<UnitRow> Rows;
};

// Commas or semicolons (the header decides), fields in double quotes where they hold either,
// a byte order mark and CR LF line ends taken as a spreadsheet writes them. False, with
// `error` naming the file and line, when the table cannot be read or names a unit twice.
bool LoadUnitTable(const std::string& path, UnitTable& table, std::string& error);
bool ParseUnitTable(const std::string& text, UnitTable& table, std::string& error);

// The row for the converter on `port` with `serial`, or -1.
int FindUnitRow(const UnitTable& table, const std::string& port,
                const std::optional<std::int32_t>& serial);
