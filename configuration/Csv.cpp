// The CSV dialects.
#include "configuration/Csv.h"

// Compares the whole name, letter case included, so "Plain" or an empty name gives none.
std::optional<CsvDialect> CsvDialectNamed(const std::string& name) {
  if (name == "plain") return CsvDialect::Plain;
  if (name == "excel-cs") return CsvDialect::ExcelCs;
  return std::nullopt;
}

std::string CsvStart(CsvDialect dialect) {
  return dialect == CsvDialect::ExcelCs ? "\xEF\xBB\xBF" : "";
}

// A field is judged against its own dialect's separator: "1,5" is quoted in the plain one and
// stays bare in the other.
std::string CsvLine(const std::vector<std::string>& fields, CsvDialect dialect) {
  const char separator = dialect == CsvDialect::ExcelCs ? ';' : ',';
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    const std::string& f = fields[i];
    if (f.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos) {
      line += f;
      continue;
    }
    line += '"';
    // A quote inside a quoted field is doubled, so a"b goes out as "a""b".
    for (char c : f) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line + (dialect == CsvDialect::ExcelCs ? "\r\n" : "\n");
}

// Changes every point, so "-12.50" becomes "-12,50".
std::string CsvNumber(std::string text, CsvDialect dialect) {
  if (dialect == CsvDialect::ExcelCs)
    for (char& c : text)
      if (c == '.') c = ',';
  return text;
}
