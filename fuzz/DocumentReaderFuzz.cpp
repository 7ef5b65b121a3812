// The configuration document reader on arbitrary text, of any length and depth.
// A document it takes is one it would write itself: written out again and read back, it gives
// the same text, and the settings it holds are the same; every setting it holds is one the entry
// rules take; a document it refuses says why in one line, with no control byte in it.
#include <string>

#include "configuration/Document.h"
#include "conversions/EntryLimits.h"
#include "fuzz/FuzzCheck.h"
#include "link/SettingWrites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DocumentResult result = ParseDocument(text);
  if (!result.Document) {
    FUZZ_CHECK(!result.Error.empty(), "refused without a message");
    for (unsigned char c : result.Error)
      FUZZ_CHECK(c >= 0x20 && c != 0x7F, "a control byte in the message: %s", result.Error.c_str());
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
  auto chosen = [](const std::optional<std::uint8_t>& code, const SettingChoices& choices) {
    return !code || choices.Has(*code);
  };
  FUZZ_CHECK(chosen(first.DisplayFormat, DisplayFormatChoices) &&
                 chosen(first.MeasureMode, MeasureModeChoices) &&
                 chosen(first.DisplayMode, DisplayModeChoices) &&
                 chosen(first.ParamLock, ParamLockChoices),
             "a code off its list is taken:\n%s", written.c_str());
  FUZZ_CHECK(!first.LinDegree || *first.LinDegree <= MaxLinDegree, "degree %d taken",
             static_cast<int>(*first.LinDegree));
  FUZZ_CHECK((!first.MeasureLow || IsFiniteSetting(*first.MeasureLow)) &&
                 (!first.MeasureHigh || IsFiniteSetting(*first.MeasureHigh)),
             "a non-finite range end is taken");
  if (first.LinTable)
    for (float k : first.LinTable->K) FUZZ_CHECK(IsFiniteSetting(k), "a non-finite coefficient");
  for (const auto& relay : {first.Relay1, first.Relay2})
    FUZZ_CHECK(!relay || RelayModeChoices.Has(relay->RelayMode), "relay mode %d taken",
               static_cast<int>(relay->RelayMode));
  const ConverterSettings second = SettingsOf(*again.Document);
  for (CommandCode code : SettingWriteOrder) {
    FUZZ_CHECK(SameSetting(first, second, code), "setting %d changes when read back",
               static_cast<int>(code));
  }
  return 0;
}
