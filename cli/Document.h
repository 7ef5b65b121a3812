// The configuration document: everything `zavix read` takes from a converter, as a JSON
// document with a schema version and a stable key order, and the strict reader that takes such a
// document back (an older or newer schema, an unknown key, a value beyond its type, or a derived
// value that does not match its raw value are refused with a message naming the key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/ConverterReading.h"
#include "link/SettingWrites.h"

class DeviceLink;

inline constexpr int DocumentSchema = 1;
inline constexpr const char* DocumentKind = "zavix configuration";

struct ConverterDocument {
  std::string Port;
  std::string Time;                   // ISO 8601, UTC
  std::optional<std::string> Family;  // the identification text, Windows-1250 bytes
  ConverterReading Reading;           // the console's read-all; Failed also lists the reads below
  // Read after the console's read-all, for a document that holds every setting: the range pairs,
  // and the table when the read-all did not read it.
  std::optional<float> MeasureLow;
  std::optional<float> MeasureHigh;
  std::optional<std::int16_t> DisplayLow;
  std::optional<std::int16_t> DisplayHigh;
};

// After a good identification: the console's read-all, then the table (when the read-all did not
// read it) and the range pairs 49, 50, 55, 56.
ConverterDocument ReadDocument(DeviceLink& link, const std::string& port,
                               const std::string& family);

// The settings the document holds (what apply writes), as the wire carries them.
ConverterSettings SettingsOf(const ConverterDocument& document);
// The display format values in counts are shown with: the document's, or 0 when it was not read
// (as the console formats before its first good read).
int FormatOf(const ConverterDocument& document);

nlohmann::ordered_json ToJson(const ConverterDocument& document);
std::string DocumentText(const ConverterDocument& document);  // ToJson, indented, with a newline

struct DocumentResult {
  std::optional<ConverterDocument> Document;
  std::string Error;  // when refused: what and where, in one line
};
DocumentResult ParseDocument(const std::string& text);
// The document in a file; the error names the file.
DocumentResult LoadDocument(const std::string& path);

// Where each command's value sits in the document ("settings.filter"), for messages and the
// errors list.
const char* DocumentPath(CommandCode code);

// The shortest decimal that reads back as the same float32 ("18.52"); "nan", "inf", "-inf".
std::string ShortestText(float value);

// Texts for messages and diff: a setting's value in engineering units with its raw form.
std::string SettingText(const ConverterSettings& settings, CommandCode code, int format);
