// zavix set and zavix range against the simulator: the values go out as the console would send
// them, in the shared order, and a value beyond its wire type is refused with nothing written.
#include <bit>

#include "conversions/SensorCatalogue.h"
#include "tests/cli/CliFixture.h"

namespace {

// The value starts at byte 3 of the request, lowest byte first. The loop goes from the highest
// byte down and shifts each into place: 00 00 80 40 becomes 0x40800000, which is 4.0. The request
// must have at least 7 bytes.
float FloatAt(const LoggedRequest& r) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<std::uint32_t>(r.Bytes[3 + i]);
  return std::bit_cast<float>(bits);
}

// Joins bytes 3 and 4, low byte first, and reads them as signed: 0x38 and 0xFF make 65336, which
// is -200 as a 16-bit number. An unsigned setting above 32767 would come out negative here.
int WordAt(const LoggedRequest& r) {
  return static_cast<std::int16_t>(r.Bytes[3] | (r.Bytes[4] << 8));
}

class SetTest : public CliFixture {};

TEST_F(SetTest, WritesByDocumentNamesInTheSharedOrderAndReadsEachBack) {
  StartSimulator("CLIA");  // display format 1: one decimal
  // The log is emptied so that what is checked below comes from this one command.
  ClearLog("CLIA");
  const RunResult r = Zavix({"set", "CLIA", "relay1.on_value=55,5", "filter=7",
                             "display_range.low=-20", "measure_mode=In2"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<LoggedRequest> writes = Writes("CLIA");
  // The assignments are typed as relay, filter, display range, measure mode but go out as filter,
  // mode, range, relay: the order belongs to the program, not to the user. The count is asserted
  // first because the lines below index the list.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].Code, 57);
  EXPECT_EQ(WordAt(writes[0]), 7);
  EXPECT_EQ(writes[1].Code, 59);
  EXPECT_EQ(writes[1].Bytes[3], 2);
  EXPECT_EQ(writes[2].Code, 55);
  // Display values travel as counts of the last shown digit: -20 at one decimal is -200.
  EXPECT_EQ(WordAt(writes[2]), -200);
  EXPECT_EQ(writes[3].Code, 53);
  EXPECT_EQ(WordAt(writes[3]), 555);  // the decimal comma reads as a point
}

// Assignment is the faulty NAME=VALUE and Message a part of the error it must give.
struct RefusedCase {
  const char* Name;
  const char* Assignment;
  const char* Message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.Name;
}

class SetRefused : public CliFixture, public ::testing::WithParamInterface<RefusedCase> {};

// The valid filter=8 stands before the faulty assignment, so a program that wrote while it parsed
// would already have sent it. The empty list of writes shows that the whole command line is
// checked first.
TEST_P(SetRefused, IsUsageAndWritesNothing) {
  StartSimulator("CLIA");
  ClearLog("CLIA");
  const RunResult r = Zavix({"set", "CLIA", "filter=8", GetParam().Assignment});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
  EXPECT_TRUE(Writes("CLIA").empty());
}

// The limits in counts hold for the simulator's starting format of one decimal: 3276.8 is 32768
// counts, one above the highest 16-bit value. 6.025e1 is 60.25, one decimal too many, so the check
// has to look at the value and not at how many digits follow the point.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetRefused,
    ::testing::Values(RefusedCase{"FilterBeyond16Bits", "filter=65536", "beyond 0 to 65535"},
                      RefusedCase{"CountsBeyond16Bits", "relay1.on_value=3276.8",
                                  "is beyond the display's -3276.8 to 3276.7 at format 00.0"},
                      RefusedCase{"FinerThanTheDisplay", "relay1.on_value=60,25",
                                  "60,25 is finer than the display's resolution 0.1 at format "
                                  "00.0"},
                      RefusedCase{"FinerByExponent", "display_range.low=6.025e1",
                                  "finer than the display's resolution 0.1"},
                      RefusedCase{"NonFiniteRangeEnd", "measuring_range.low=Nan",
                                  "not a finite number"},
                      RefusedCase{"NonFiniteCoefficient", "linearization.coefficients[2]=-Inf",
                                  "not a finite number"},
                      RefusedCase{"ModeBeyondTheList", "measure_mode=200",
                                  "\"200\" is none of Dif (0), In1 (1), In2 (2), 1A2 (3)"},
                      RefusedCase{"FormatBeyondTheList", "display_format=9",
                                  "none of 000 (0), 00.0 (1), 0.00 (2)"},
                      RefusedCase{"LockBeyondTheList", "param_lock=255",
                                  "none of open (0), locked (1)"},
                      RefusedCase{"RelayModeBeyondTheList", "relay2.mode=77",
                                  "none of hysteresis (0), window (1)"},
                      RefusedCase{"NegativeDelay", "relay2.off_delay=-1", "beyond 0 to 65535"},
                      RefusedCase{"NotANumber", "measuring_range.low=abc", "is not a number"},
                      RefusedCase{"DegreeAboveNine", "linearization.degree=10", "beyond 0 to 9"},
                      RefusedCase{"UnknownName", "filtr=3", "unknown setting filtr"},
                      RefusedCase{"NoEquals", "filter", "is not NAME=VALUE"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SetTest, NamesAndCodesAreTakenForModesAndFormats) {
  StartSimulator("CLIA");  // display format 1, measure mode 1
  ClearLog("CLIA");
  // Modes are taken by name in either case (1a2, Window) or by code (display_mode=2), and a format
  // by its pattern.
  const RunResult r = Zavix({"set", "CLIA", "measure_mode=1a2", "display_mode=2",
                             "display_format=0.00", "relay1.mode=Window", "relay2.on_value=60.20"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<LoggedRequest> writes = Writes("CLIA");
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].Code, 59);
  EXPECT_EQ(writes[0].Bytes[3], 3);
  // The format is written ahead of the relay records, because their values are counts that mean
  // something else under the old format.
  EXPECT_EQ(writes[1].Code, 58);
  EXPECT_EQ(writes[1].Bytes[3], 2);
  EXPECT_EQ(writes[2].Code, 60);
  EXPECT_EQ(writes[2].Bytes[3], 2);
  EXPECT_EQ(writes[3].Code, 53);
  EXPECT_EQ(writes[3].Bytes[11], 1);  // the relay mode, the record's last byte
  EXPECT_EQ(writes[4].Code, 54);
  EXPECT_EQ(WordAt(writes[4]), 6020);  // counted at the new format; a trailing zero is no decimal
}

TEST_F(SetTest, ALockedConverterTakesOnlyTheUnlock) {
  StartSimulator("CLIA", {"--param-lock", "1"});
  ClearLog("CLIA");
  RunResult r = Zavix({"set", "CLIA", "filter=7"});
  EXPECT_EQ(r.Status, 6);
  EXPECT_NE(r.Err.find("zavix set CLIA param_lock=0"), std::string::npos) << r.Err;
  EXPECT_TRUE(Writes("CLIA").empty());
  // The simulator keeps running between the commands and holds its state, so this unlock is what
  // lets the next set through.
  EXPECT_EQ(Zavix({"set", "CLIA", "param_lock=0"}).Status, 0);
  EXPECT_EQ(Zavix({"set", "CLIA", "filter=7"}).Status, 0);
}

// The converter takes the new display format but answers after the time-out (request 25 is the
// format's write, after the identification and the document's reads): the format is read back,
// it is the new one, and the relay value goes out in it. A refusal stops there.
TEST_F(SetTest, AFormatWhoseReplyCameLateIsReadBackAndTheCountsFollowIt) {
  // The number 25 depends on how many requests zavix sends before its first write; a read added or
  // dropped there moves the fault to another request, and this number and the one below must
  // follow.
  StartSimulator("CLIA", {"--fault-every", "25:taken-late@1"});
  ClearLog("CLIA");
  RunResult r = Zavix({"set", "CLIA", "display_format=2", "relay1.on_value=10"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::vector<LoggedRequest> writes = Writes("CLIA");
  // Two writes: the late format is confirmed by reading and not sent a second time.
  ASSERT_EQ(writes.size(), 2u) << r.Err;
  EXPECT_EQ(writes[0].Code, 58);
  EXPECT_EQ(writes[1].Code, 53);
  EXPECT_EQ(WordAt(writes[1]), 1000) << "10 at two decimals";
  StopSimulators();

  // A new simulator takes the place of the first, with its own fault and its own count of
  // requests.
  StartSimulator("CLIA", {"--fault-every", "25:negative@1"});
  ClearLog("CLIA");
  r = Zavix({"set", "CLIA", "display_format=2", "relay1.on_value=10"});
  EXPECT_EQ(r.Status, 6) << r.Err;
  EXPECT_NE(r.Err.find("the converter refused the write of settings.display_format"),
            std::string::npos)
      << r.Err;
  writes = Writes("CLIA");
  // The relay value must stay unsent: 10 counted at two decimals is 1000, which a converter still
  // at one decimal would take as 100.0.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Code, 58);
}

class RangeTest : public CliFixture {};

TEST_F(RangeTest, ASensorRangeWritesWhatTheTemperatureDialogWrites) {
  // Linearization starts switched off, so the degree written at the end is a real change.
  StartSimulator("CLIA", {"--lin-degree", "0"});
  ClearLog("CLIA");
  const RunResult r =
      Zavix({"range", "CLIA", "--sensor", "Pt 100 (3850)", "--min", "-50", "--max", "150"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<LoggedRequest> writes = Writes("CLIA");
  // Low end, high end, coefficients, degree: linearization is switched on by the last write, when
  // its table has arrived.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].Code, 49);
  EXPECT_EQ(writes[1].Code, 50);
  EXPECT_EQ(writes[2].Code, 52);
  EXPECT_EQ(writes[3].Code, 51);
  const SensorCatalogue catalogue;
  const SensorModel* pt100 = catalogue.At(1);
  // The bits are compared, not the values within a tolerance: the command must send the very float
  // the catalogue computes.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatAt(writes[0])),
            std::bit_cast<std::uint32_t>(pt100->ResistanceAt(-50.0f)));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatAt(writes[1])),
            std::bit_cast<std::uint32_t>(pt100->ResistanceAt(150.0f)));
  // Three bytes stand before the ten coefficients of 4 bytes each, and one after them: 3 + 40 + 1.
  ASSERT_EQ(writes[2].Bytes.size(), 44u);
  for (int i = 0; i < 10; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(pt100->Coefficients->K[i]);
    // Byte b of coefficient i is at 3 + 4 * i + b, lowest first; the last one compared is 3 + 36 +
    // 3 = 42.
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(writes[2].Bytes[3 + 4 * i + b], static_cast<int>((bits >> (8 * b)) & 0xFF)) << i;
  }
  EXPECT_EQ(writes[3].Bytes[3], 5);
  // The document now names the model and the range in degrees.
  const auto doc = Json(Zavix({"read", "CLIA"}).Out);
  EXPECT_EQ(doc["settings"]["linearization"]["model"], "Pt 100 (3850)");
  EXPECT_EQ(doc["settings"]["measuring_range"]["low_celsius"], -50);
  EXPECT_EQ(doc["settings"]["measuring_range"]["high_celsius"], 150);
}

TEST_F(RangeTest, TheModelsLimitsRefuseARangeAndNothingIsSent) {
  StartSimulator("CLIA");
  ClearLog("CLIA");
  // The first two pairs lie one degree outside the model's -200 to 850, and the third has no
  // width.
  for (auto [min, max] : {std::pair{"-201", "100"}, {"0", "851"}, {"100", "100"}, {"12.5", "20"}}) {
    const RunResult r =
        Zavix({"range", "CLIA", "--sensor", "Pt 100 (3850)", "--min", min, "--max", max});
    EXPECT_EQ(r.Status, 2) << min << ".." << max;
  }
  const RunResult unknown = Zavix({"range", "CLIA", "--sensor", "Pt 99", "--min", "0", "--max", "1"});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Err.find("pt100 (\"Pt 100 (3850)\"), ni100-5000"), std::string::npos)
      << unknown.Err;
  // Requests, not just writes, must be absent: the limits come from the catalogue, so the
  // converter is not even asked. The log was emptied once, so this covers all the commands above.
  EXPECT_TRUE(Requests("CLIA").empty());
}

TEST_F(RangeTest, ShortSensorNamesNameTheCataloguesModels) {
  // A 4000-ohm input, which measures the 1000-ohm models too.
  StartSimulator("CLIA", {"--lin-degree", "0", "--wiring", "3"});
  const SensorCatalogue catalogue;
  // Names match whatever their case, spaces and brackets; the number is the model's position in
  // the catalogue.
  for (auto [name, position] : {std::pair{"pt100", 1}, {"NI1000-6180", 6}, {"ni 100 (5000)", 2}}) {
    // Emptied in each round, or writes[1] would still be the first sensor's.
    ClearLog("CLIA");
    const RunResult r = Zavix({"range", "CLIA", "--sensor", name, "--min", "0", "--max", "100"});
    ASSERT_EQ(r.Status, 0) << name << ": " << r.Err;
    const std::vector<LoggedRequest> writes = Writes("CLIA");
    ASSERT_FALSE(writes.empty()) << name;
    // The second write is the high end of the range, here the model's resistance at 100 degrees.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatAt(writes[1])),
              std::bit_cast<std::uint32_t>(catalogue.At(position)->ResistanceAt(100.0f)))
        << name;
  }
}

TEST_F(RangeTest, ASensorRangeNeedsAResistanceInput) {
  StartSimulator("CLIA", {"--wiring", "4"});
  ClearLog("CLIA");
  // Status 6 and not the 2 of a bad range: the command line is valid, but this converter measures
  // current.
  EXPECT_EQ(
      Zavix({"range", "CLIA", "--sensor", "Pt 100 (3850)", "--min", "0", "--max", "100"}).Status,
      6);
  EXPECT_TRUE(Writes("CLIA").empty());
}

// The range the temperature dialog refuses for the input, refused here too: a Pt 1000 needs
// 185 to 3905 ohms, which a 400-ohm input cannot measure.
TEST_F(RangeTest, ASensorRangeBeyondTheInputsOhmsIsRefused) {
  StartSimulator("CLIA", {"--wiring", "2"});
  ClearLog("CLIA");
  // The range is the model's full one, so the refusal comes from the input's ohms and not from the
  // model's limits.
  const RunResult r =
      Zavix({"range", "CLIA", "--sensor", "Pt 1000 (3850)", "--min", "-200", "--max", "850"});
  EXPECT_EQ(r.Status, 6) << r.Err;
  EXPECT_NE(r.Err.find("needs 185.20 to 3904.81 ohms; this converter's input (400 ohms, wiring 2) "
                       "cannot measure them; nothing written"),
            std::string::npos)
      << r.Err;
  EXPECT_TRUE(Writes("CLIA").empty());
}

TEST_F(RangeTest, ALinearRangeWritesWhatTheRangeDialogWrites) {
  StartSimulator("CLIA", {"--format", "2"});
  ClearLog("CLIA");
  const RunResult r = Zavix({"range", "CLIA", "--linear", "4", "20", "-1.5", "12.34"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<LoggedRequest> writes = Writes("CLIA");
  ASSERT_EQ(writes.size(), 5u);
  // Unlike a sensor range, this one also sets both ends of the display range, and it switches
  // linearization off last without sending a table.
  const int order[] = {49, 50, 55, 56, 51};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(writes[i].Code, order[i]);
  EXPECT_EQ(FloatAt(writes[0]), 4.0f);
  EXPECT_EQ(FloatAt(writes[1]), 20.0f);
  // The simulator runs at two decimals, so -1.5 is sent as -150 counts.
  EXPECT_EQ(WordAt(writes[2]), -150);
  EXPECT_EQ(WordAt(writes[3]), 1234);
  EXPECT_EQ(writes[4].Bytes[3], 0);  // linearization off
  // Display values beyond the 16-bit counts at this format are refused.
  ClearLog("CLIA");
  // 327.68 at two decimals is 32768 counts, one more than a signed 16-bit value holds.
  EXPECT_EQ(Zavix({"range", "CLIA", "--linear", "4", "20", "0", "327.68"}).Status, 2);
  EXPECT_TRUE(Writes("CLIA").empty());
}

}  // namespace
