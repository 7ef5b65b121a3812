// zavix read and zavix diff against the simulator: the console's read order, the document's
// content bit for bit, the statuses of a partial read, another family and a silent port, several
// ports at once, and diff's verdicts.
#include "tests/cli/CliFixture.h"

#include <bit>
#include <filesystem>

namespace {

using CodeList = std::vector<int>;

std::string LineWith(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// The console's read-all for a two-input resistance wiring with a degree, then the range pairs.
const CodeList ReadAllWithRanges = {33, 34, 35, 45, 51, 52, 59, 60, 46, 57, 58, 61,
                                    41, 40, 36, 37, 38, 39, 53, 54, 49, 50, 55, 56};

class ReadTest : public CliFixture {};

TEST_F(ReadTest, ReadsInTheConsolesOrderAndWritesEverySettingBitForBit) {
  StartSimulator("CLIA", {"--serial", "777", "--measure-low", "0x419428F6", "--memory-fixed"});
  const RunResult r = Zavix({"read", "CLIA", "-o", Path("a.json")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Codes("CLIA"), ReadAllWithRanges);
  const auto doc = Json(ReadFile(Path("a.json")));
  ASSERT_FALSE(doc.is_discarded());
  EXPECT_EQ(doc["schema"], 2);
  EXPECT_EQ(doc["identity"]["family"], "ZAVIX");
  EXPECT_EQ(doc["identity"]["firmware"], "1.02");
  EXPECT_EQ(doc["identity"]["serial_number"], 777);
  EXPECT_EQ(doc["fitting"]["input_wiring"], "2x 400 Ohm\u016F");  // UTF-8 of the console's text
  // Each real once, as the shortest decimal that reads back to the same float32.
  auto bits = [](const nlohmann::ordered_json& j) {
    return std::bit_cast<std::uint32_t>(static_cast<float>(j.get<double>()));
  };
  const auto& lin = doc["settings"]["linearization"];
  EXPECT_EQ(lin["model"], "Pt 100 (3850)");
  EXPECT_EQ(bits(lin["coefficients"][0]), 0xC372CA74u);
  EXPECT_EQ(bits(lin["coefficients"][5]), 0xAD3082CBu);
  EXPECT_EQ(lin["coefficients"][5].dump(), "-1.0033484e-11");
  EXPECT_EQ(doc["settings"]["measuring_range"]["low"].dump(), "18.52");
  EXPECT_EQ(bits(doc["settings"]["measuring_range"]["low"]), 0x419428F6u);
  EXPECT_EQ(doc["settings"]["measuring_range"]["low_celsius"], -200);
  // Display values as the display shows them, modes by name.
  EXPECT_EQ(doc["settings"]["display_format"], "00.0");
  EXPECT_EQ(doc["settings"]["display_range"]["low"], "-200.0");
  EXPECT_EQ(doc["settings"]["relay2"]["mode"], "window");
  EXPECT_EQ(doc["settings"]["measure_mode"], "In1");
  EXPECT_EQ(doc["memory"]["max"], "31.2");
  EXPECT_TRUE(doc["errors"].empty());
  // Written aside and put in place: nothing else is left in the folder.
  for (const auto& e : std::filesystem::directory_iterator(Folder))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(ReadTest, ASingleInputWiringReadsNeitherModeButStillTheTable) {
  StartSimulator("CLIA", {"--wiring", "0", "--lin-degree", "0"});
  const RunResult r = Zavix({"read", "CLIA"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The console's order for wiring 0 and degree 0; the table follows with the range pairs.
  EXPECT_EQ(Codes("CLIA"), (CodeList{33, 34, 35, 45, 51, 46, 57, 58, 61, 41, 40,
                                     36, 37, 38, 39, 53, 54, 52, 49, 50, 55, 56}));
  const auto doc = Json(r.Out);
  EXPECT_FALSE(doc["settings"].contains("measure_mode"));
  EXPECT_TRUE(doc["settings"]["linearization"]["model"].is_null());
}

struct StatusCase {
  const char* Name;
  std::vector<std::string> SimulatorOptions;
  int Status;
  const char* Message;
};
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.Name;
}

class ReadStatus : public CliFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ReadStatus, EndsWithItsStatusAndSaysWhy) {
  const StatusCase& c = GetParam();
  StartSimulator("CLIA", c.SimulatorOptions);
  const RunResult r = Zavix({"read", "CLIA"});
  EXPECT_EQ(r.Status, c.Status) << r.Err;
  EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStatus,
    ::testing::Values(
        StatusCase{"OtherFamily", {"--ident", "OTHER"}, 3, "another family (\"OTHER\")"},
        StatusCase{"ZavixWithMore", {"--ident", "ZAVIX2"}, 3, "another family"},
        // A control byte from the converter never reaches the terminal as it is.
        StatusCase{"EscapeInFamily", {"--ident", "\x1b[2J"}, 3, "another family (\"?[2J\")"},
        StatusCase{"Silent", {"--fault", "33:no-answer"}, 4, "no converter answers"},
        StatusCase{"OneStepUnanswered",
                   {"--fault", "57:no-answer"},
                   5,
                   "no valid reply for settings.filter"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReadTest, APartialReadListsTheFieldUnderErrorsAndGoesOn) {
  StartSimulator("CLIA", {"--fault", "53:negative"});
  const RunResult r = Zavix({"read", "CLIA"});
  EXPECT_EQ(r.Status, 5);
  const auto doc = Json(r.Out);
  ASSERT_EQ(doc["errors"].size(), 1u);
  EXPECT_EQ(doc["errors"][0]["field"], "settings.relay1");
  EXPECT_EQ(doc["errors"][0]["command"], 53);
  EXPECT_FALSE(doc["settings"].contains("relay1"));
  EXPECT_TRUE(doc["settings"].contains("relay2"));
}

TEST_F(ReadTest, APortThatIsNotThereIsALinkFailure) {
  const RunResult r = Zavix({"read", "NOSUCH"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_NE(r.Err.find("no such port"), std::string::npos) << r.Err;
}

TEST_F(ReadTest, SeveralPortsAreReadAtOnceWithResultsPerPort) {
  StartSimulator("CLIA", {"--serial", "1"});
  StartSimulator("CLIB", {"--serial", "2"});
  RunResult r = Zavix({"read", "CLIA,CLIB"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  auto list = Json(r.Out);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["identity"]["serial_number"], 1);
  EXPECT_EQ(list[1]["identity"]["serial_number"], 2);
  // One port missing: the other is still read; the status is the missing port's.
  r = Zavix({"read", "CLIA,NOSUCH", "-o", Path("unit-{port}.json")});
  EXPECT_EQ(r.Status, 4);
  EXPECT_TRUE(std::filesystem::exists(Path("unit-CLIA.json")));
  EXPECT_NE(r.Err.find("NOSUCH: no such port"), std::string::npos) << r.Err;
  // Several ports need a file name per port.
  EXPECT_EQ(Zavix({"read", "CLIA,CLIB", "-o", Path("one.json")}).Status, 2);
}

class DiffTest : public CliFixture {};

TEST_F(DiffTest, EqualConfigurationsAreStatusZeroAndDifferencesAreListedSideBySide) {
  StartSimulator("CLIA");
  StartSimulator("CLIB", {"--serial", "5", "--filter", "9", "--relay1", "600:450:0:0:0", "--input1",
                          "plain:1:2"});
  ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("a.json")}).Status, 0);
  // Live values and memory differ between readings; they are not settings.
  EXPECT_EQ(Zavix({"diff", Path("a.json"), "CLIA"}).Status, 0);
  const RunResult r = Zavix({"diff", Path("a.json"), "CLIB"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("settings.filter"), std::string::npos) << r.Out;
  const std::string line = LineWith(r.Out, "settings.relay1.on_value");
  EXPECT_LT(line.find("50.0 (500 counts)"), line.find("60.0 (600 counts)")) << r.Out;
  EXPECT_NE(line.find("60.0 (600 counts)"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("serial_number"), std::string::npos) << "identity is no setting";
  EXPECT_EQ(r.Out.find("live"), std::string::npos);
}

TEST_F(DiffTest, AFloatThatDiffersInItsLastBitIsADifference) {
  StartSimulator("CLIA", {"--measure-high", "0x43C33D71"});
  StartSimulator("CLIB", {"--measure-high", "0x43C33D72"});
  const RunResult r = Zavix({"diff", "CLIA", "CLIB"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("0x43C33D71"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("0x43C33D72"), std::string::npos) << r.Out;
}

}  // namespace
