// The configuration document's reader: a document the program wrote reads back to the same
// values; an older or newer schema, an unknown key, a value beyond its type and a derived text
// that disagrees with its raw value are refused with a message naming the place. And the
// journal's folder names made safe from what a converter sends.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "cli/Document.h"
#include "cli/Journal.h"

namespace {

ConverterDocument Sample() {
  ConverterDocument d;
  d.Port = "SIM1";
  d.Time = "2026-12-21T02:30:00.000Z";
  d.Family = "ZAVIX";
  ConverterReading& r = d.Reading;
  r.FirmwareVersion = 0x0102;
  r.SerialNumber = -5;
  r.InputWiring = 2;
  r.Wiring.LinDegree = 3;
  LinearizationTable t;
  t.K[0] = -0.0f;
  t.K[1] = std::bit_cast<float>(0x7FC00001u);  // a not-a-number with a payload
  t.K[2] = 1e-45f;                             // the smallest subnormal
  t.K[3] = 3.4028235e38f;
  r.Wiring.LinTable = t;
  r.Wiring.MeasureMode = 3;
  r.Wiring.DisplayMode = 7;  // no name for it
  r.OutputConfig = 3;
  r.Filter = 65535;
  r.DisplayFormat = 2;
  r.ParamLock = 0;
  r.Memory = {-32768, 32767};
  r.Live = {0xFFFFFFFFu, std::bit_cast<std::uint32_t>(108.5f), std::bit_cast<std::uint32_t>(999.6f),
            0xFFFFFFFFu};
  r.Relays = {RelaySettings{-32768, 32767, 0, 65535, 2}, RelaySettings{1, 2, 3, 4, 1}};
  d.MeasureLow = 18.52f;
  d.MeasureHigh = std::bit_cast<float>(0x43C33D71u);
  d.DisplayLow = -1;
  d.DisplayHigh = 1;
  return d;
}

TEST(Document, WhatIsWrittenReadsBackToTheSameValuesBitForBit) {
  const ConverterDocument d = Sample();
  const std::string text = DocumentText(d);
  const DocumentResult back = ParseDocument(text);
  ASSERT_TRUE(back.Document) << back.Error;
  EXPECT_EQ(DocumentText(*back.Document), text);
  const ConverterSettings a = SettingsOf(d), b = SettingsOf(*back.Document);
  for (CommandCode code : SettingWriteOrder)
    EXPECT_TRUE(SameSetting(a, b, code)) << DocumentPath(code);
  EXPECT_EQ(back.Document->Reading.SerialNumber, -5);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(back.Document->Reading.Wiring.LinTable->K[1]),
            0x7FC00001u);
}

struct Edit {
  const char* Name;
  const char* Pointer;  // a JSON pointer into the sample document
  const char* Value;    // JSON text; empty: remove the key
  const char* Message;
};
void PrintTo(const Edit& c, std::ostream* os) {
  *os << c.Name;
}

class DocumentRefusal : public ::testing::TestWithParam<Edit> {};

TEST_P(DocumentRefusal, NamesThePlace) {
  auto json = ToJson(Sample());
  const Edit& e = GetParam();
  const nlohmann::ordered_json::json_pointer at(e.Pointer);
  if (std::string(e.Value).empty()) {
    auto& parent = json[at.parent_pointer()];
    if (parent.is_array()) {
      parent.erase(std::stoul(at.back()));
    } else {
      parent.erase(at.back());
    }
  } else {
    json[at] = nlohmann::ordered_json::parse(e.Value);
  }
  const DocumentResult r = ParseDocument(json.dump());
  EXPECT_FALSE(r.Document);
  EXPECT_NE(r.Error.find(e.Message), std::string::npos) << r.Error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentRefusal,
    ::testing::Values(
        Edit{"OlderSchema", "/schema", "0", "made by an older zavix"},
        Edit{"NewerSchema", "/schema", "2", "made by a newer zavix"},
        Edit{"NoSchema", "/schema", "", "no \"schema\" number"},
        Edit{"UnknownTopKey", "/comment", "\"x\"", "unknown key comment"},
        Edit{"UnknownInnerKey", "/settings/relay1/hysteresis", "1",
             "unknown key settings.relay1.hysteresis"},
        Edit{"FilterBeyond16Bits", "/settings/filter", "65536",
             "settings.filter: 65536 is beyond 0..65535"},
        Edit{"CountsBeyond16Bits", "/settings/display_range/low/counts", "-32769",
             "beyond -32768..32767"},
        Edit{"NotAWholeNumber", "/settings/relay2/on_delay", "1.5", "must be a whole number"},
        Edit{"ShownEdited", "/settings/relay2/on_value/shown", "\"0.02\"",
             "settings.relay2.on_value.shown"},
        Edit{"ValueDisagreesWithBits", "/settings/measuring_range/low/value", "18.5",
             "settings.measuring_range.low.value"},
        Edit{"BadBits", "/settings/measuring_range/low/bits", "\"4194Z8F6\"",
             "8 hexadecimal digits"},
        Edit{"NineCoefficients", "/settings/linearization/coefficients/9", "",
             "exactly 10 coefficients"},
        Edit{"ModelEdited", "/settings/linearization/model", "\"Pt 100 (3850)\"",
             "settings.linearization.model"},
        Edit{"DerivedWithoutRaw", "/settings/display_format/code", "",
             "settings.display_format.code is missing"},
        Edit{"FamilyTooLong", "/identity/family", "\"ZAVIXZAVIX\"", "at most 8 characters"},
        Edit{"NoCommand", "/errors", "[{\"command\": 42}]", "42 is no command"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Document, ADocumentMayHoldOnlySomeSettings) {
  const DocumentResult r = ParseDocument(R"({"schema": 1, "settings": {"filter": 7,
      "measuring_range": {"low": {"value": 18.52}}}})");
  ASSERT_TRUE(r.Document) << r.Error;
  const ConverterSettings s = SettingsOf(*r.Document);
  EXPECT_EQ(s.Filter, 7);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*s.MeasureLow), 0x419428F6u);
  EXPECT_FALSE(s.Relay1);
  EXPECT_FALSE(ParseDocument("{\"schema\": 1,").Document);
  EXPECT_FALSE(ParseDocument("[1]").Document);
}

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
  EXPECT_TRUE(IsStamp("20261221T023000.123Z-2"));
  EXPECT_FALSE(IsStamp("../x"));
  EXPECT_FALSE(IsStamp(""));
}

}  // namespace

namespace {

TEST(Journal, ASerialNumberListsOnlyItsOwnUnit) {
  char pattern[] = "/tmp/zavix-journal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("XDG_STATE_HOME", pattern, 1);
  for (const char* unit : {"ZAVIX-5", "ZAVIX--5", "ZAVIX-15"}) {
    const std::filesystem::path folder = std::filesystem::path(JournalRoot()) / unit;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "20261221T000000.000Z.found.json") << "{}";
    std::ofstream(folder / "notes.found.json") << "{}";  // no journal name: not an entry
  }
  auto units = [](const std::string& serial) {
    std::vector<std::string> names;
    for (const JournalEntry& e : ListJournal(serial)) names.push_back(e.Unit);
    return names;
  };
  EXPECT_EQ(units("5"), std::vector<std::string>{"ZAVIX-5"});
  EXPECT_EQ(units("-5"), std::vector<std::string>{"ZAVIX--5"});
  EXPECT_EQ(ListJournal(std::nullopt).size(), 3u);
  unsetenv("XDG_STATE_HOME");
  std::filesystem::remove_all(pattern);
}

}  // namespace
