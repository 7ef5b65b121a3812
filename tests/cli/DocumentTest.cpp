// The configuration document's reader: a document the program wrote reads back to the same
// values, and so does a schema 1 document; hand edits are taken as a person writes them; what
// the entry rules refuse, an older or newer schema, an unknown or doubled key, deep nesting are
// refused with a message naming the place. And the journal's folder names made safe from what
// a converter sends.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "configuration/Document.h"
#include "configuration/Journal.h"

namespace {

using Json = nlohmann::ordered_json;

// Every kind of value, at the edges the rules allow.
ConverterDocument Sample() {
  ConverterDocument d;
  d.Port = "SIM1";
  d.Time = "2026-12-21T02:30:00.000Z";
  d.Family = "ZAVIX";
  ConverterReading& r = d.Reading;
  r.FirmwareVersion = 0x0A05;
  r.SerialNumber = -5;
  r.InputWiring = 2;
  r.Wiring.LinDegree = 3;
  LinearizationTable t;
  // Negative zero equals zero in a comparison, so only its bits or its text can show that the sign
  // was lost.
  t.K[0] = -0.0f;
  t.K[1] = 18.52f;
  t.K[2] = 1e-45f;  // the smallest subnormal
  // The largest finite float32, the other end from the subnormal above.
  t.K[3] = 3.4028235e38f;
  r.Wiring.LinTable = t;
  r.Wiring.MeasureMode = 3;
  r.Wiring.DisplayMode = 2;
  r.OutputConfig = 3;
  r.Filter = 65535;
  // Two decimals: display counts are hundredths, so -32768 counts are written as -327.68.
  r.DisplayFormat = 2;
  r.ParamLock = 1;
  r.Memory = {-32768, 32767};
  // The live values are held as raw 32-bit patterns, hence the bit_cast for the two that are given
  // as ordinary numbers.
  r.Live = {0xFFFFFFFFu, std::bit_cast<std::uint32_t>(108.5f), std::bit_cast<std::uint32_t>(999.6f),
            0x7FC00001u};  // a not-a-number with a payload
  r.Relays = {RelaySettings{-32768, 32767, 0, 65535, 1}, RelaySettings{1, 2, 3, 4, 0}};
  d.MeasureLow = 18.52f;
  // These bits are the float32 nearest to 390.48.
  d.MeasureHigh = std::bit_cast<float>(0x43C33D71u);
  d.DisplayLow = -1;
  d.DisplayHigh = 1;
  return d;
}

// Goes through the settings by their command codes and names the document path of one that
// differs. Identity, memory and live values are not settings, so a test that cares about them
// checks them itself.
void ExpectSameSettings(const ConverterDocument& a, const ConverterDocument& b) {
  const ConverterSettings x = SettingsOf(a), y = SettingsOf(b);
  for (CommandCode code : SettingWriteOrder)
    EXPECT_TRUE(SameSetting(x, y, code)) << DocumentPath(code);
}

TEST(Document, WhatIsWrittenReadsBackToTheSameValuesBitForBit) {
  const ConverterDocument d = Sample();
  const std::string text = DocumentText(d);
  const DocumentResult back = ParseDocument(text);
  ASSERT_TRUE(back.Document) << back.Error;
  // Writing the parsed document again must give the identical text, which also covers parts that
  // ExpectSameSettings does not compare.
  EXPECT_EQ(DocumentText(*back.Document), text);
  ExpectSameSettings(d, *back.Document);
  EXPECT_EQ(back.Document->Reading.SerialNumber, -5);
  EXPECT_EQ(back.Document->Reading.FirmwareVersion, 0x0A05);
  // A not-a-number is unequal even to itself, so the payload is compared as an integer.
  EXPECT_EQ(back.Document->Reading.Live.Value2, 0x7FC00001u);
  EXPECT_EQ(back.Document->Reading.Memory.Min, -32768);
  // One representation per value: a real as its shortest decimal, the rest as a person reads it.
  const Json j = Json::parse(text);
  EXPECT_EQ(j["settings"]["measuring_range"]["low"].dump(), "18.52");
  // Compared as text, because as numbers -0.0 and 0.0 are equal and a lost sign would pass.
  EXPECT_EQ(j["settings"]["linearization"]["coefficients"][0].dump(), "-0.0");
  EXPECT_EQ(j["settings"]["relay1"]["on_value"], "-327.68");
  EXPECT_EQ(j["settings"]["display_format"], "0.00");
  EXPECT_EQ(j["settings"]["param_lock"], "locked");
  EXPECT_EQ(j["live"]["value2"]["raw"]["bits"], "7FC00001");  // no decimal names it
}

// Both schemas must lead to the same document in memory; the older form is produced from the same
// sample by ToJsonSchema1.
TEST(Document, ASchemaOneDocumentIsStillReadToTheSameValues) {
  const ConverterDocument d = Sample();
  const DocumentResult back = ParseDocument(ToJsonSchema1(d).dump(2));
  ASSERT_TRUE(back.Document) << back.Error;
  ExpectSameSettings(d, *back.Document);
  EXPECT_EQ(DocumentText(*back.Document), DocumentText(d));  // and written as schema 2
}

// A hand edit in each kind of field, as a technician makes it in the file zavix read wrote.
TEST(Document, HandEditsAreTakenAsTheyAreWritten) {
  Json j = ToJson(Sample());
  // A decimal comma is taken like a point. At format 0.00 the text 55,5 becomes 55.50, which is
  // 5550 counts.
  j["settings"]["relay1"]["on_value"] = "55,5";
  // A bare JSON number works as well as a text: 12.3 becomes 1230 counts.
  j["settings"]["relay2"]["off_value"] = 12.3;
  j["settings"]["measuring_range"]["high"] = "390,25";
  // The name is matched without regard to case here, as the list spells it In2, and it stands for
  // code 2. The next edit gives a code directly.
  j["settings"]["measure_mode"] = "in2";
  j["settings"]["display_mode"] = 1;
  j["settings"]["linearization"]["coefficients"][4] = -1.5e-3;
  // This text and low_celsius below disagree with the values beside them, and the document must
  // still be taken.
  j["settings"]["linearization"]["model"] = "stale comment";
  j["settings"]["measuring_range"]["low_celsius"] = 12345;
  const DocumentResult r = ParseDocument(j.dump());
  ASSERT_TRUE(r.Document) << r.Error;
  const ConverterSettings s = SettingsOf(*r.Document);
  EXPECT_EQ(s.Relay1->OnValue, 5550);  // format 0.00
  EXPECT_EQ(s.Relay2->OffValue, 1230);
  // 390.25 is exact in binary, so plain equality is enough.
  EXPECT_EQ(*s.MeasureHigh, 390.25f);
  EXPECT_EQ(s.MeasureMode, 2);
  EXPECT_EQ(s.DisplayMode, 1);
  EXPECT_EQ(s.LinTable->K[4], -1.5e-3f);
}

// One change to a valid sample and the refusal it must cause. Since the rest of the document stays
// valid, the message can come from this change alone.
struct Edit {
  const char* Name;
  const char* Pointer;  // a JSON pointer into the sample document
  const char* Value;    // JSON text; empty: remove the key
  // Looked for anywhere in the error, so a case may give just the telling part.
  const char* Message;
};
void PrintTo(const Edit& c, std::ostream* os) {
  *os << c.Name;
}

// Works on its own copy of the document. Assigning through a pointer also creates a key that is
// not there yet, which is how the unknown-key cases add theirs.
DocumentResult Edited(Json json, const Edit& e) {
  const Json::json_pointer at(e.Pointer);
  if (std::string(e.Value).empty()) {
    auto& parent = json[at.parent_pointer()];
    if (parent.is_array()) {
      // In an array the last part of the pointer is an index: removing coefficients/9 leaves nine
      // of the ten.
      parent.erase(std::stoul(at.back()));
    } else {
      parent.erase(at.back());
    }
  } else {
    // The value is parsed as JSON, so a text needs its own quotes inside the C++ string.
    json[at] = Json::parse(e.Value);
  }
  return ParseDocument(json.dump());
}

class DocumentRefusal : public ::testing::TestWithParam<Edit> {};

// A refusal must give both signs: no document, and a message with the expected words.
TEST_P(DocumentRefusal, NamesThePlaceWhatIsAllowedAndHowToWriteIt) {
  const DocumentResult r = Edited(ToJson(Sample()), GetParam());
  EXPECT_FALSE(r.Document);
  EXPECT_NE(r.Error.find(GetParam().Message), std::string::npos) << r.Error;
}

// The numbers lie just or clearly outside a rule. At format 0.00, 5555.5 would be 555550 counts,
// beyond 32767, and 1.255 would be 125.5 counts, which is not whole. 65536 is one more than 16
// bits hold, and 1e39 exceeds the largest float32, about 3.4e38. The name of each case becomes
// part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentRefusal,
    ::testing::Values(
        Edit{"OlderSchema", "/schema", "0", "made by an older zavix"},
        Edit{"NewerSchema", "/schema", "3", "made by a newer zavix"},
        Edit{"NoSchema", "/schema", "", "no \"schema\" number"},
        Edit{"UnknownTopKey", "/comment", "\"x\"", "unknown key comment"},
        Edit{"UnknownInnerKey", "/settings/relay1/hysteresis", "1",
             "unknown key settings.relay1.hysteresis (settings.relay1 holds mode, on_value, "
             "off_value, on_delay, off_delay)"},
        Edit{"FilterBeyond16Bits", "/settings/filter", "65536",
             "settings.filter: 65536 is beyond 0 to 65535"},
        Edit{"BeyondTheDisplay", "/settings/relay1/on_value", "\"5555.5\"",
             "settings.relay1.on_value: 5555.5 is beyond the display's -327.68 to 327.67 at "
             "format 0.00"},
        Edit{"FinerThanTheDisplay", "/settings/display_range/low", "\"1.255\"",
             "settings.display_range.low: 1.255 is finer than the display's resolution 0.01"},
        Edit{"NotANumber", "/settings/relay2/on_delay", "\"soon\"",
             "settings.relay2.on_delay: \"soon\" is not a whole number from 0 to 65535"},
        Edit{"ModeBeyondTheList", "/settings/measure_mode", "200",
             "settings.measure_mode: \"200\" is none of Dif (0), In1 (1), In2 (2), 1A2 (3)"},
        Edit{"FormatBeyondTheList", "/settings/display_format", "9",
             "settings.display_format: \"9\" is none of 000 (0), 00.0 (1), 0.00 (2)"},
        Edit{"DegreeBeyondNine", "/settings/linearization/degree", "200",
             "settings.linearization.degree: 200 is beyond 0 to 9"},
        Edit{"LockBeyondTheList", "/settings/param_lock", "255", "none of open (0), locked (1)"},
        Edit{"RelayModeBeyondTheList", "/settings/relay2/mode", "77",
             "settings.relay2.mode: \"77\" is none of hysteresis (0), window (1)"},
        Edit{"NaNRangeEnd", "/settings/measuring_range/low", "{\"bits\": \"7FC00000\"}",
             "settings.measuring_range.low: nan is not a finite number"},
        Edit{"InfiniteCoefficient", "/settings/linearization/coefficients/3", "\"+Inf\"",
             "settings.linearization.coefficients[3]"},
        Edit{"RealBeyondFloat32", "/settings/measuring_range/high", "1e39",
             "beyond the float32 range"},
        Edit{"AnotherFamily", "/identity/family", "\"ZAVIY\"", "\"ZAVIY\" is another family"},
        Edit{"RelayWithoutItsMode", "/settings/relay1/mode", "",
             "settings.relay1.mode is missing: a relay is written whole"},
        Edit{"NineCoefficients", "/settings/linearization/coefficients/9", "",
             "exactly 10 coefficients"},
        Edit{"BadFirmware", "/identity/firmware", "\"1.2.3\"", "as \"1.02\""},
        Edit{"FamilyTooLong", "/identity/family", "\"ZAVIXZAVIX\"", "at most 8 characters"},
        Edit{"NoCommand", "/errors", "[{\"command\": 42}]", "42 is no command"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same values a schema 1 document carries as raw bits and codes: what the entry rules
// refuse is refused there too, whatever its derived texts say.
class SchemaOneRefusal : public ::testing::TestWithParam<Edit> {};

// Differs from the test above only in starting from the schema 1 form, where the pointers reach
// into objects such as code, bits and shown.
TEST_P(SchemaOneRefusal, NamesThePlace) {
  const DocumentResult r = Edited(ToJsonSchema1(Sample()), GetParam());
  EXPECT_FALSE(r.Document);
  EXPECT_NE(r.Error.find(GetParam().Message), std::string::npos) << r.Error;
}

// FF800000 is the bit pattern of minus infinity. Two cases set a derived text against its source:
// relay2's on value is 1 count, shown as 0.01, so 0.02 contradicts it, and 18.5 contradicts the
// bits of 18.52. Here such a mismatch is refused, because a person who edits the readable half
// would otherwise see the change ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaOneRefusal,
    ::testing::Values(
        Edit{"NaNRangeEnd", "/settings/measuring_range/low", "{\"bits\": \"7FC00000\"}",
             "settings.measuring_range.low: nan is not a finite number"},
        Edit{"InfiniteCoefficient", "/settings/linearization/coefficients/1",
             "{\"bits\": \"FF800000\"}", "settings.linearization.coefficients[1]: -inf"},
        Edit{"FormatNine", "/settings/display_format", "{\"code\": 9}",
             "settings.display_format: 9 is none of 000 (0)"},
        Edit{"ModeTwoHundred", "/settings/measure_mode", "{\"code\": 200}",
             "settings.measure_mode: 200 is none of"},
        Edit{"DegreeTwoHundred", "/settings/linearization/degree", "200",
             "settings.linearization.degree: 200 is beyond 0 to 9"},
        Edit{"LockTwoFiftyFive", "/settings/param_lock", "{\"code\": 255}",
             "settings.param_lock: 255 is none of open (0), locked (1)"},
        Edit{"RelayModeSeventySeven", "/settings/relay1/mode", "{\"code\": 77}",
             "settings.relay1.mode: 77 is none of"},
        Edit{"AnotherFamily", "/identity/family", "\"ZAVIY\"", "is another family"},
        Edit{"ShownEdited", "/settings/relay2/on_value/shown", "\"0.02\"",
             "settings.relay2.on_value.shown"},
        Edit{"ValueDisagreesWithBits", "/settings/measuring_range/low/value", "18.5",
             "settings.measuring_range.low.value"},
        Edit{"NotAWholeNumber", "/settings/relay2/on_delay", "1.5", "must be a whole number"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A falling range is valid, so low above high must be neither refused nor swapped. The display end
// -20.00 at format 0.00 is -2000 counts.
TEST(Document, ARangeWhoseEndsAreInReverseOrderIsTaken) {
  Json j = ToJson(Sample());
  j["settings"]["measuring_range"]["low"] = 390.48;
  j["settings"]["measuring_range"]["high"] = 18.52;
  j["settings"]["display_range"]["low"] = "85.00";
  j["settings"]["display_range"]["high"] = "-20.00";
  const DocumentResult r = ParseDocument(j.dump());
  ASSERT_TRUE(r.Document) << r.Error;
  EXPECT_EQ(*r.Document->MeasureLow, 390.48f);
  EXPECT_EQ(*r.Document->DisplayHigh, -2000);
}

// Covers input that is refused for its form before its values matter, and the way untrusted bytes
// are shown in the messages.
TEST(Document, NestingAndDuplicateKeysAreRefusedAndMessagesShowNoControlBytes) {
  // 60,000 brackets deep (a 120 kB file) inside a known key.
  const std::string deep = "{\"schema\": 2, \"settings\": {\"filter\": " + std::string(60000, '[') +
                           std::string(60000, ']') + "}}";
  // The message must name the limit of 16 levels, so the depth is what gets reported and not the
  // odd value of filter.
  DocumentResult r = ParseDocument(deep);
  EXPECT_FALSE(r.Document);
  EXPECT_NE(r.Error.find("nests deeper than 16 levels"), std::string::npos) << r.Error;
  // Brackets inside a text are no nesting.
  EXPECT_TRUE(ParseDocument("{\"schema\": 2, \"port\": \"" + std::string(100, '[') + "\"}").Document);

  // A parsed JSON object holds one value per key, so a doubled key would vanish without notice.
  // The cases go one level deeper each time to check that the message gives the full path.
  const struct {
    const char* Text;
    const char* Message;
  } duplicates[] = {
      {R"({"schema": 1, "schema": 2})", "the key schema is given twice"},
      {R"({"schema": 2, "identity": {"serial_number": 1, "serial_number": 2}})",
       "the key identity.serial_number is given twice"},
      {R"({"schema": 2, "settings": {"relay1": {"mode": 0, "mode": 1}}})",
       "the key settings.relay1.mode is given twice"},
  };
  for (const auto& c : duplicates) {
    r = ParseDocument(c.Text);
    EXPECT_FALSE(r.Document) << c.Text;
    EXPECT_NE(r.Error.find(c.Message), std::string::npos) << r.Error;
  }
  // Keys in different objects may share a name.
  EXPECT_TRUE(ParseDocument(R"({"schema": 2, "memory": {"min": "1"}, "settings": {"display_range":
      {"low": "1", "high": "2"}, "display_format": 0}})").Document);

  // The doubled backslash leaves a JSON escape in the text; decoding it yields a key that starts
  // with a real ESC byte.
  r = ParseDocument("{\"schema\": 2, \"\\u001b[2Jx\": 1}");
  EXPECT_FALSE(r.Document);
  EXPECT_EQ(r.Error.find('\x1b'), std::string::npos) << r.Error;
  // The control byte must appear as the four printable characters \x1b, so a terminal shows the
  // message and does not act on it.
  EXPECT_NE(r.Error.find("\\x1b[2Jx"), std::string::npos) << r.Error;
  // The parser's own message quotes the bytes it stopped at.
  r = ParseDocument("{\"schema\": 2, \"a\x7f\" ~");
  EXPECT_FALSE(r.Document);
  EXPECT_EQ(r.Error.find('\x7f'), std::string::npos) << r.Error;
  // DEL lies above the printable ASCII range, so a check for bytes below 0x20 alone would let it
  // through.
  EXPECT_NE(r.Error.find("\\x7f"), std::string::npos) << r.Error;
}

// Settings left out stay absent instead of becoming zero, and even a range may have just one of
// its ends.
TEST(Document, ADocumentMayHoldOnlySomeSettings) {
  const DocumentResult r = ParseDocument(R"({"schema": 2, "settings": {"filter": 7,
      "measuring_range": {"low": 18.52}}})");
  ASSERT_TRUE(r.Document) << r.Error;
  const ConverterSettings s = SettingsOf(*r.Document);
  EXPECT_EQ(s.Filter, 7);
  // The exact bits of the float32 nearest to 18.52.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*s.MeasureLow), 0x419428F6u);
  EXPECT_FALSE(s.Relay1);
  // Text that breaks off and a top level that is not an object are both refused, in contrast to a
  // document that is merely incomplete.
  EXPECT_FALSE(ParseDocument("{\"schema\": 2,").Document);
  EXPECT_FALSE(ParseDocument("[1]").Document);
}

// A relay block without the display format: its values follow the converter's format (schema 2),
// or its counts alone count and the shown texts, made at a format the reader cannot know, are
// no reason to refuse (schema 1).
TEST(Document, DisplayValuesWithoutTheDocumentsFormatFollowTheConverters) {
  const char* relay = R"({"schema": 2, "settings": {"relay1": {"mode": "window",
      "on_value": "55.5", "off_value": "50", "on_delay": 1, "off_delay": 2}}})";
  // Without a display format 55.5 cannot be turned into counts yet, but that alone is no reason to
  // refuse the document.
  DocumentResult r = ParseDocument(relay);
  ASSERT_TRUE(r.Document) << r.Error;
  EXPECT_EQ(DocumentText(*ParseDocument(DocumentText(*r.Document)).Document),
            DocumentText(*r.Document));  // kept as written until a format is known
  // The same texts give different counts: 55.5 is 555 with one decimal and 5550 with two.
  for (auto [format, on, off] : {std::tuple{1, 555, 500}, {2, 5550, 5000}}) {
    // Each pass starts from a fresh copy, so values resolved at one format do not carry over to
    // the next.
    ConverterDocument d = *r.Document;
    std::string error;
    ASSERT_TRUE(ResolveDisplayValues(d, format, error)) << error;
    EXPECT_EQ(d.Reading.Relays.Relay1->OnValue, on);
    EXPECT_EQ(d.Reading.Relays.Relay1->OffValue, off);
  }
  ConverterDocument d = *r.Document;
  std::string error;
  // Format 0 has no decimals, so 55.5 falls between two counts and must be refused, not rounded.
  EXPECT_FALSE(ResolveDisplayValues(d, 0, error));
  EXPECT_NE(error.find("settings.relay1.on_value: 55.5 is finer than the display's resolution 1"),
            std::string::npos)
      << error;

  r = ParseDocument(R"({"schema": 1, "settings": {"relay1": {"mode": {"code": 0, "name": "hysteresis"},
      "on_value": {"counts": 555, "shown": "55.5"}, "off_value": {"counts": 500, "shown": "50.0"},
      "on_delay": 1, "off_delay": 2}}})");
  ASSERT_TRUE(r.Document) << r.Error;
  // The count is taken as it stands, with no display format to check the shown text against.
  EXPECT_EQ(r.Document->Reading.Relays.Relay1->OnValue, 555);
}

// The folder name is the family, a hyphen and the serial number, so a negative number gives two
// hyphens: a_b--7. Each character that is not fit for a name becomes one underscore, which turns
// the five of ../.. into five underscores. An empty family counts as unknown, just like a missing
// one.
TEST(Journal, FolderNamesAreOnePathComponentWhateverTheConverterSends) {
  const struct {
    std::optional<std::string> Family;
    std::optional<std::int32_t> Serial;
    const char* Folder;
  } cases[] = {
      {"ZAVIX", 210034, "ZAVIX-210034"},
      {"../..", 1, "_____-1"},
      {"a/b", -7, "a_b--7"},
      {std::string("\x1b[2J", 4), 2, "__2J-2"},
      {"", std::nullopt, "unknown-unknown"},
      {std::nullopt, 3, "unknown-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitFolder(c.Family, c.Serial), c.Folder);
  // A stamp may end in a hyphen and a number. A text with path parts or no text at all is not a
  // stamp.
  EXPECT_TRUE(IsStamp("20261221T023000.123Z-2"));
  EXPECT_FALSE(IsStamp("../x"));
  EXPECT_FALSE(IsStamp(""));
}

}  // namespace

namespace {

TEST(Journal, ASerialNumberListsOnlyItsOwnUnit) {
  char pattern[] = "/tmp/zavix-journal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // JournalRoot must lead into this folder, so the variable is set before the first call and the
  // real journal stays untouched.
  setenv("XDG_STATE_HOME", pattern, 1);
  // All three names end in 5, and ZAVIX-5 also ends in -5, so comparing only the end of a folder
  // name would list units that were not asked for.
  for (const char* unit : {"ZAVIX-5", "ZAVIX--5", "ZAVIX-15"}) {
    const std::filesystem::path folder = std::filesystem::path(JournalRoot()) / unit;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "20261221T000000.000Z.found.json") << "{}";
    std::ofstream(folder / "notes.found.json") << "{}";  // no journal name: not an entry
  }
  auto units = [](const std::string& serial) {
    std::vector<std::string> names;
    // One name per entry, without merging: had notes.found.json been taken for an entry, its unit
    // would appear twice.
    for (const JournalEntry& e : ListJournal(serial)) names.push_back(e.Unit);
    return names;
  };
  EXPECT_EQ(units("5"), std::vector<std::string>{"ZAVIX-5"});
  EXPECT_EQ(units("-5"), std::vector<std::string>{"ZAVIX--5"});
  // Without a serial number all units are listed: three entries from the six files.
  EXPECT_EQ(ListJournal(std::nullopt).size(), 3u);
  // The variable belongs to the whole test process, so it is cleared for the tests that run after
  // this one.
  unsetenv("XDG_STATE_HOME");
  std::filesystem::remove_all(pattern);
}

}  // namespace
