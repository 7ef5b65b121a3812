// The command line's configuration document reader on arbitrary text. A document it takes is
// one it would write itself: written out again and read back, it gives the same text, and the
// settings it holds are the same; a document it refuses says why in one line.
#include <string>

#include "cli/Document.h"
#include "fuzz/FuzzCheck.h"
#include "link/SettingWrites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DocumentResult result = ParseDocument(text);
  if (!result.Document) {
    FUZZ_CHECK(!result.Error.empty(), "refused without a message");
    return 0;
  }
  FUZZ_CHECK(result.Error.empty(), "taken with a message: %s", result.Error.c_str());
  const std::string written = DocumentText(*result.Document);
  const DocumentResult again = ParseDocument(written);
  FUZZ_CHECK(again.Document.has_value(), "its own text is refused: %s\n%s", again.Error.c_str(),
             written.c_str());
  FUZZ_CHECK(DocumentText(*again.Document) == written, "read back, the text changes:\n%s",
             written.c_str());
  const ConverterSettings first = SettingsOf(*result.Document);
  const ConverterSettings second = SettingsOf(*again.Document);
  for (CommandCode code : SettingWriteOrder) {
    FUZZ_CHECK(SameSetting(first, second, code), "setting %d changes when read back",
               static_cast<int>(code));
  }
  return 0;
}
