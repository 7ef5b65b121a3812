// Reading the batch's table of units.
#include "cli/UnitTable.h"

#include <set>

#include "cli/Output.h"
#include "configuration/Files.h"

namespace {

// One record's fields; quotes group a field and "" inside them is one quote.
bool SplitRecord(const std::string& line, char separator, std::vector<std::string>& fields) {
  // Starting with one empty field means even an empty line yields a field, which is why callers
  // can read index 0 without a test.
  fields.assign(1, std::string());
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote is tested before the closing one, or "" would end the field. The cell "a
      // ""b""" with its outer quotes reads as a "b".
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      // A quote may open in the middle of a field: ab"c;d" gives abc;d, with the separator taken
      // as text.
      quoted = true;
    } else if (c == separator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Lines are cut before this runs, so a quoted field cannot span two lines; it is reported as
  // unclosed.
  return !quoted;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

}  // namespace

bool ParseUnitTable(const std::string& input, UnitTable& table, std::string& error) {
  std::string text = input;
  // Left in place, the mark would become part of the first column's name and the key test would
  // fail.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  // The added line end flushes a last line that has none. If the text already ends in one, this
  // makes an extra empty line, which is skipped later.
  for (char c : text + "\n") {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  std::size_t at = 0;
  while (at < lines.size() && Trimmed(lines[at]).empty()) ++at;
  if (at == lines.size()) {
    error = "line 1: no header (serial_number or port, then setting names)";
    return false;
  }
  // The semicolon is chosen only when the header has one and no comma: "serial_number;filter"
  // splits at ';', while a header with both, or with neither, splits at ','.
  const char separator =
      lines[at].find(';') != std::string::npos && lines[at].find(',') == std::string::npos ? ';'
                                                                                           : ',';
  std::vector<std::string> header;
  SplitRecord(lines[at], separator, header);
  for (std::string& h : header) h = Trimmed(h);
  const std::string key = header[0] == "serial" ? "serial_number" : header[0];
  if (key != "serial_number" && key != "port") {
    error = "line " + std::to_string(at + 1) + ": the first column must be serial_number or " +
            "port, not \"" + Printable(header[0]) + "\"";
    return false;
  }
  std::set<std::string> keys;
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    if (Trimmed(lines[i]).empty()) continue;
    const std::string where = "line " + std::to_string(i + 1);
    std::vector<std::string> fields;
    if (!SplitRecord(lines[i], separator, fields)) {
      error = where + ": a quote is not closed";
      return false;
    }
    // A short row is fine and its missing cells count as empty. A longer one is refused, which
    // also keeps header[f] in range below.
    if (fields.size() > header.size()) {
      error = where + ": " + std::to_string(fields.size()) + " fields, the header has " +
              std::to_string(header.size());
      return false;
    }
    UnitRow row;
    row.Line = static_cast<int>(i + 1);
    row.Key = key;
    row.Value = Trimmed(fields[0]);
    if (row.Value.empty()) {
      error = where + ": no " + key;
      return false;
    }
    // Keys are compared as trimmed text, and the set covers the whole table, so duplicates need
    // not be adjacent.
    if (!keys.insert(row.Value).second) {
      error = where + ": " + key + " " + Printable(row.Value) + " has a row already";
      return false;
    }
    for (std::size_t f = 1; f < fields.size(); ++f) {
      const std::string value = Trimmed(fields[f]);
      if (!value.empty()) row.Settings.emplace_back(header[f], value);
    }
    // Rows accepted before a later error remain in the table, so its content counts only when the
    // answer is true.
    table.Rows.push_back(row);
  }
  return true;
}

bool LoadUnitTable(const std::string& path, UnitTable& table, std::string& error) {
  std::string text;
  if (!LoadText(path, text, error)) return false;
  if (!ParseUnitTable(text, table, error)) {
    // LoadText's own error is passed on as it came; the path is put only before parsing errors.
    error = path + ": " + error;
    return false;
  }
  return true;
}

int FindUnitRow(const UnitTable& table, const std::string& port,
                const std::optional<std::int32_t>& serial) {
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const UnitRow& row = table.Rows[i];
    // A row keyed by serial number cannot match while `serial` is empty.
    if (row.Key == "port" ? row.Value == port : serial && row.Value == std::to_string(*serial))
      return static_cast<int>(i);
  }
  return -1;
}
