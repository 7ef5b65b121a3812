// The configuration document: everything `zavix read` takes from a converter, as a JSON
// document with a schema version and a stable key order, each value once, in the form a person
// reads and edits (schema 2): a real number as its shortest decimal, a display value as the
// display shows it ("55.5"), a mode or format by its name. The reader takes what a person may
// write there (a decimal comma, a code for a name, a partial document), and also the schema 1
// documents older journals hold, and refuses, naming the key, what is allowed and how to write
// it, whatever the shared entry rules refuse: nothing of a refused document is ever written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/ConverterReading.h"
#include "link/SettingWrites.h"

class DeviceLink;

inline constexpr int DocumentSchema = 2;
inline constexpr int OldestDocumentSchema = 1;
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
  // Display values a document gives in display units without a display format of its own:
  // their counts (0 until then) follow from the converter's format (ResolveDisplayValues).
  struct PendingCounts {
    CommandCode Code;       // DisplayLow, DisplayHigh, Relay1, Relay2, MemoryMin, MemoryMax
    bool OffValue = false;  // a relay's off value (else its on value)
    std::string Text;       // as the document wrote it
  };
  std::vector<PendingCounts> Pending;
};

// Where a pending value sits ("settings.relay1.on_value").
std::string PendingPath(const ConverterDocument::PendingCounts& pending);
// Counts the pending display values at `format` (the converter's); false, with `error` naming
// the key, when one is beyond the display or finer than it. Nothing pending: true.
bool ResolveDisplayValues(ConverterDocument& document, int format, std::string& error);

// After a good identification: the console's read-all, then the table (when the read-all did not
// read it) and the range pairs 49, 50, 55, 56.
ConverterDocument ReadDocument(DeviceLink& link, const std::string& port,
                               const std::string& family);

// The settings the document holds (what apply writes), as the wire carries them.
ConverterSettings SettingsOf(const ConverterDocument& document);
// The present settings into the document, in place of what it held for them.
void PutSettings(ConverterDocument& document, const ConverterSettings& settings);
// The display format values in counts are shown with: the document's, or 0 when it was not read
// (as the console formats before its first good read).
int FormatOf(const ConverterDocument& document);

nlohmann::ordered_json ToJson(const ConverterDocument& document);
// The schema 1 form (each value raw and shown), which the reader makes again to check a
// schema 1 document.
nlohmann::ordered_json ToJsonSchema1(const ConverterDocument& document);
std::string DocumentText(const ConverterDocument& document);  // ToJson, indented, with a newline

// Why a document was refused, for a front end that says it in its own words.
enum class DocumentFault {
  None,
  Unreadable,    // the file cannot be opened or read, or is too large
  NotJson,       // the text is no JSON
  NotADocument,  // JSON, but no configuration document (no schema, another kind)
  OtherSchema,   // a schema older or newer than this reader takes
  Refused,       // a key or a value the rules refuse: Error names it
};

struct DocumentResult {
  std::optional<ConverterDocument> Document;
  std::string Error;  // when refused: what and where, in one line
  DocumentFault Fault = DocumentFault::None;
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
