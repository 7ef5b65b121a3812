// Documents as a technician writes them, against the simulator: a document read, edited by hand
// in each kind of field, applied and read back equal; a schema 1 document still applies; what
// the entry rules refuse is refused with nothing written, however the document was made; a
// batch of converters from one template and a table of per-unit overrides.
#include "tests/cli/CliFixture.h"

#include <bit>

namespace {

// Joins payload bytes 3 and 4, low byte first, and narrows the result to a signed 16-bit value, so
// 2B 02 gives 555 and a word with its top bit set comes out negative. The request must hold at
// least five bytes, as nothing here checks its length.
int WordAt(const LoggedRequest& r) {
  return static_cast<std::int16_t>(r.Bytes[3] | (r.Bytes[4] << 8));
}

class HandEditTest : public CliFixture {};

// Takes one document round the whole loop of read, edit, apply, diff and read. The edits cover a
// display value as text, a plain number, a named choice and an array element.
TEST_F(HandEditTest, ADocumentEditedByHandAppliesAndReadsBackEqual) {
  StartSimulator("CLIA");  // display format 1
  ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("conf.json")}).Status, 0);
  auto doc = Json(ReadFile(Path("conf.json")));
  ASSERT_EQ(doc["settings"]["relay1"]["on_value"], "50.0");
  doc["settings"]["relay1"]["on_value"] = "55,5";  // a decimal comma
  // 20.5 has an exact float form, so it can come back unchanged; the coefficient below has none
  // and tests the rounding.
  doc["settings"]["measuring_range"]["low"] = 20.5;
  doc["settings"]["measure_mode"] = "In2";
  doc["settings"]["linearization"]["coefficients"][5] = -1.25e-11;
  WriteFile(Path("conf.json"), doc.dump(2));
  // Drops the requests of the first read, so the log holds just what apply sends.
  ClearLog("CLIA");
  const RunResult r = Zavix({"apply", "CLIA", Path("conf.json")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<int> codes;
  for (const LoggedRequest& w : Writes("CLIA")) codes.push_back(w.Code);
  // Four edits give four writes: settings left as they were read are not sent again. The codes are
  // compared in order, so a change of the write order fails here too.
  EXPECT_EQ(codes, (std::vector<int>{59, 49, 52, 53}));
  // The relay write begins with its on value in display counts: 55.5 with one decimal is 555.
  EXPECT_EQ(WordAt(Writes("CLIA")[3]), 555);
  // The file still says "55,5" while the converter reads back as "55.5", so diff must compare the
  // values and not their spelling.
  EXPECT_EQ(Zavix({"diff", Path("conf.json"), "CLIA"}).Status, 0);
  const auto back = Json(Zavix({"read", "CLIA"}).Out);
  EXPECT_EQ(back["settings"]["relay1"]["on_value"], "55.5");
  // dump() compares the printed digits. A float widened to double without rounding to its shortest
  // text would show a tail of extra digits, most visibly in the coefficient below.
  EXPECT_EQ(back["settings"]["measuring_range"]["low"].dump(), "20.5");
  EXPECT_EQ(back["settings"]["measure_mode"], "In2");
  EXPECT_EQ(back["settings"]["linearization"]["coefficients"][5].dump(), "-1.25e-11");
  // The test never sets the model; it reads as user once a coefficient has been changed by hand.
  EXPECT_EQ(back["settings"]["linearization"]["model"], "user");
}

TEST_F(HandEditTest, ASchemaOneDocumentStillApplies) {
  StartSimulator("CLIA");
  // As an older zavix wrote it: raw values beside their texts; no display format, so the relay's
  // shown texts cannot be checked and only its counts count.
  WriteFile(Path("old.json"), R"({"schema": 1, "identity": {"serial_number": 210034},
      "settings": {"filter": 7, "measuring_range": {"low": {"bits": "41A40000", "value": 20.5}},
      "relay1": {"mode": {"code": 1, "name": "window"}, "on_value": {"counts": 600,
      "shown": "600"}, "off_value": {"counts": 550, "shown": "550"}, "on_delay": 1,
      "off_delay": 1}}})");
  ClearLog("CLIA");
  const RunResult r = Zavix({"apply", "CLIA", Path("old.json")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // One write each for the filter, the low range end and relay1. The high range end is absent from
  // the document and is not written. The size is asserted first because the next lines index into
  // the list.
  ASSERT_EQ(Writes("CLIA").size(), 3u);
  EXPECT_EQ(WordAt(Writes("CLIA")[0]), 7);
  // Counts go out as they stand, with no scaling by the display format: 600 stays 600.
  EXPECT_EQ(WordAt(Writes("CLIA")[2]), 600);
}

struct CraftedCase {
  const char* Name;
  const char* Settings;  // the settings object of a schema 1 document for serial 210034
  // A fragment to be found in the error output, not the whole text.
  const char* Message;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const CraftedCase& c, std::ostream* os) {
  *os << c.Name;
}

class CraftedDocument : public CliFixture, public ::testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedDocument, IsRefusedWithNothingWritten) {
  StartSimulator("CLIA");
  // Settings is spliced in as bare text and the last brace closes the document. A case can
  // therefore end the settings object itself and add a second top-level key, which a JSON
  // library's object could not hold.
  WriteFile(Path("crafted.json"), std::string(R"({"schema": 1, "identity": {"serial_number": 210034},
      "settings": )") + GetParam().Settings + "}");
  ClearLog("CLIA");
  const RunResult r = Zavix({"apply", "CLIA", Path("crafted.json")});
  EXPECT_EQ(r.Status, 2) << r.Err;
  EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
  EXPECT_TRUE(Writes("CLIA").empty());
}

// A string literal, so that it joins the literals beside it; it fills the coefficients after the
// one under test.
#define ZERO_BITS R"({"bits": "00000000"})"
// JSON has no literal for NaN or infinity, so those cases use the bits form: 7FC00000 is a NaN and
// 7F800000 is infinity. The last case expects the escape byte spelled out as \x1b, so that a key
// cannot send control codes to the terminal. Names become test names and must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedDocument,
    ::testing::Values(
        CraftedCase{"NaNRangeEnd", R"({"measuring_range": {"low": {"bits": "7FC00000"}}})",
                    "settings.measuring_range.low: nan is not a finite number"},
        CraftedCase{"InfiniteCoefficient",
                    R"({"linearization": {"coefficients": [{"bits": "7F800000"}, )" ZERO_BITS
                    "," ZERO_BITS "," ZERO_BITS "," ZERO_BITS "," ZERO_BITS "," ZERO_BITS
                    "," ZERO_BITS "," ZERO_BITS "," ZERO_BITS "]}}",
                    "settings.linearization.coefficients[0]: inf is not a finite number"},
        CraftedCase{"DisplayFormatNine", R"({"display_format": {"code": 9}})",
                    "settings.display_format: 9 is none of 000 (0), 00.0 (1), 0.00 (2)"},
        CraftedCase{"ModeTwoHundred", R"({"measure_mode": {"code": 200}})",
                    "settings.measure_mode: 200 is none of Dif (0)"},
        CraftedCase{"DegreeTwoHundred", R"({"linearization": {"degree": 200}})",
                    "settings.linearization.degree: 200 is beyond 0 to 9"},
        CraftedCase{"LockTwoFiftyFive", R"({"param_lock": {"code": 255}})",
                    "settings.param_lock: 255 is none of open (0), locked (1)"},
        CraftedCase{"RelayModeSeventySeven",
                    R"({"relay1": {"mode": {"code": 77}, "on_value": {"counts": 1},
                    "off_value": {"counts": 1}, "on_delay": 0, "off_delay": 0}})",
                    "settings.relay1.mode: 77 is none of hysteresis (0), window (1)"},
        CraftedCase{"SchemaGivenTwice", R"({"filter": 7}, "schema": 1)",
                    "the key schema is given twice"},
        CraftedCase{"IdentityGivenTwice", R"({"filter": 7}, "identity": {"serial_number": 1})",
                    "the key identity is given twice"},
        CraftedCase{"ControlBytesInAKey", "{\"filter\\u001b[2J\": 7}", "filter\\x1b[2J"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HandEditTest, AnotherFamilysOrADeeplyNestedDocumentIsRefused) {
  StartSimulator("CLIA");
  WriteFile(Path("other.json"),
            R"({"schema": 1, "identity": {"family": "ZAVIY", "serial_number": 210034},
      "settings": {"filter": 7}})");
  RunResult r = Zavix({"apply", "CLIA", Path("other.json")});
  EXPECT_EQ(r.Status, 2) << r.Err;
  EXPECT_NE(r.Err.find("\"ZAVIY\" is another family"), std::string::npos) << r.Err;
  // About 60,000 nested brackets (a 120 kB file).
  WriteFile(Path("deep.json"), "{\"schema\": 1, \"settings\": {\"filter\": " +
                                   std::string(60000, '[') + std::string(60000, ']') + "}}");
  // The depth limit must end this with an ordinary refusal; a stack overflow would kill the
  // process and give neither the status nor the message.
  r = Zavix({"apply", "CLIA", Path("deep.json")});
  EXPECT_EQ(r.Status, 2) << r.Err;
  EXPECT_NE(r.Err.find("nests deeper than 16 levels"), std::string::npos) << r.Err;
  // Covers both refused documents, since the log is not cleared between them.
  EXPECT_TRUE(Writes("CLIA").empty());
}

// A relay block without the display format: its values are counted at the converter's format.
TEST_F(HandEditTest, DisplayValuesWithoutAFormatTakeTheConvertersFormat) {
  StartSimulator("CLIA", {"--format", "2"});
  WriteFile(Path("relay.json"), R"({"schema": 2, "identity": {"serial_number": 210034},
      "settings": {"relay2": {"mode": "hysteresis", "on_value": "12.5", "off_value": "10",
      "on_delay": 0, "off_delay": 0}}})");
  ClearLog("CLIA");
  ASSERT_EQ(Zavix({"apply", "CLIA", Path("relay.json")}).Status, 0);
  ASSERT_EQ(Writes("CLIA").size(), 1u);
  // Format 2 shows two decimals, so 12.5 becomes 1250 counts.
  EXPECT_EQ(WordAt(Writes("CLIA")[0]), 1250);
  // Finer than the converter's display: refused before anything is written.
  StartSimulator("CLIB", {"--format", "0"});
  ClearLog("CLIB");
  // The same file now meets a display without decimals. Its off value of 10 would fit, but 12.5
  // has no whole count, and it is refused rather than rounded.
  const RunResult r = Zavix({"apply", "CLIB", Path("relay.json"), "--any-unit"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("settings.relay2.on_value: 12.5 is finer than the display's resolution 1 "
                       "at format 000"),
            std::string::npos)
      << r.Err;
  EXPECT_TRUE(Writes("CLIB").empty());
}

class BatchTest : public CliFixture {
 protected:
  // Starts three converters that differ in serial number and writes the template and the override
  // table. The template has no identity, as it is meant for several units, so the tests pass
  // --any-unit.
  void StartThree() {
    StartSimulator("CLIA", {"--serial", "101"});
    StartSimulator("CLIB", {"--serial", "102"});
    StartSimulator("CLIC", {"--serial", "103"});
    WriteFile(Path("template.json"), R"({"schema": 2, "settings": {"filter": 4,
        "relay1": {"mode": "hysteresis", "on_value": "60.0", "off_value": "55.0",
        "on_delay": 3, "off_delay": 3}}})");
    // A table with semicolons, a decimal comma and CRLF line ends. An empty cell keeps the
    // template's value, and serial 102 has no row at all.
    WriteFile(Path("units.csv"), "serial_number;relay1.on_value;display_mode\r\n"
                                 "101;61,5;\r\n"
                                 "103;;Dif\r\n");
    for (const char* port : {"CLIA", "CLIB", "CLIC"}) ClearLog(port);
  }
};

TEST_F(BatchTest, ATemplateWithPerUnitOverridesAndItsSummary) {
  StartThree();
  const std::vector<std::string> batch = {"apply", "CLIA,CLIB,CLIC", Path("template.json"),
                                          "--any-unit", "--set", "relay1.on_delay=5",
                                          "--each", Path("units.csv")};
  // The dry run takes the same arguments as the real one, so its forecast can be held against what
  // is then written.
  std::vector<std::string> dry = batch;
  dry.push_back("--dry-run");
  RunResult r = Zavix(dry);
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* port : {"CLIA", "CLIB", "CLIC"}) EXPECT_TRUE(Writes(port).empty()) << port;
  EXPECT_NE(r.Out.find("port  serial  would write  status"), std::string::npos) << r.Out;
  // Three writes: the filter, relay1 as one block, and the display mode from this unit's row. The
  // other two units have no display mode to write and need two.
  EXPECT_NE(r.Out.find("CLIC  103     3            ok (0)"), std::string::npos) << r.Out;
  EXPECT_TRUE(JournalFiles().empty());

  r = Zavix(batch);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("port  serial  written  status"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CLIA  101     2        ok (0)"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CLIB  102     2        ok (0)"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CLIC  103     3        ok (0)"), std::string::npos) << r.Out;
  const struct {
    const char* Port;
    const char* OnValue;
    // In1 is what the simulator starts with; the template does not name the display mode, so it
    // stays unless a row sets it.
    const char* DisplayMode;
  } expected[] = {{"CLIA", "61.5", "In1"}, {"CLIB", "60.0", "In1"}, {"CLIC", "60.0", "Dif"}};
  for (const auto& e : expected) {
    const auto doc = Json(Zavix({"read", e.Port}).Out);
    EXPECT_EQ(doc["settings"]["filter"], 4) << e.Port;
    EXPECT_EQ(doc["settings"]["relay1"]["on_value"], e.OnValue) << e.Port;
    // --set replaces the template's delay of 3 for every unit, including the one without a row.
    EXPECT_EQ(doc["settings"]["relay1"]["on_delay"], 5) << e.Port;
    EXPECT_EQ(doc["settings"]["display_mode"], e.DisplayMode) << e.Port;
  }
}

TEST_F(BatchTest, AnOverrideTheRulesRefuseStopsOnlyItsUnit) {
  StartThree();
  // Replaces the table from StartThree. With commas between the columns, a value with a decimal
  // comma needs quotes. At one decimal 6000,5 would be 60005 counts, more than a signed 16-bit
  // word can hold.
  WriteFile(Path("units.csv"), "serial_number,relay1.on_value\n102,\"6000,5\"\n104,1\n");
  const RunResult r = Zavix({"apply", "CLIA,CLIB,CLIC", Path("template.json"), "--any-unit",
                             "--each", Path("units.csv")});
  // One refused unit makes the whole command end with 2, even though another unit was written.
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("CLIB: relay1.on_value: 6000,5 is beyond the display's"), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("line 3: serial_number 104 matches none of the ports given"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Out.find("CLIB  102     0        refused document (2)"), std::string::npos) << r.Out;
  EXPECT_TRUE(Writes("CLIB").empty());
  EXPECT_FALSE(Writes("CLIA").empty());
}

}  // namespace
