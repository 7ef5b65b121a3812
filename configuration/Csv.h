// Tables as CSV files in two dialects: the plain one (comma, decimal point) for programs, and the
// one a Czech spreadsheet opens without an import dialog (semicolon, decimal comma, UTF-8 with a
// byte order mark).
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class CsvDialect {
  Plain,    // "plain": comma, point, LF
  ExcelCs,  // "excel-cs": semicolon, comma, CRLF, UTF-8 with BOM
};

// The dialect of a --csv-dialect value, or none for a name it does not know.
std::optional<CsvDialect> CsvDialectNamed(const std::string& name);
constexpr const char* CsvDialectNames = "plain, excel-cs";

// What a file of the dialect starts with (the byte order mark, or nothing).
std::string CsvStart(CsvDialect dialect);
// One line of fields, each quoted where it holds the separator, a quote or a line end.
std::string CsvLine(const std::vector<std::string>& fields, CsvDialect dialect);
// A number's text ("-12.50") with the dialect's decimal mark.
std::string CsvNumber(std::string text, CsvDialect dialect);
