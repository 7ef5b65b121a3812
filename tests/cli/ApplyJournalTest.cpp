// zavix apply, journal and revert against the simulator: read, apply to a second converter and
// compare equal; only what differs is written, in the shared order, each value read back; the
// refusals (another unit, a locked converter, a refused write, a clamped relay echo) end with
// status 6 and the as-found kept; revert restores the as-found exactly; nothing in the journal is
// ever overwritten.
#include "tests/cli/CliFixture.h"

#include <algorithm>

namespace {

class ApplyTest : public CliFixture {
 protected:
  // A document from CLIA, its filter and relay 1 changed, for CLIB (another serial number).
  void StartPair(std::vector<std::string> b = {}) {
    StartSimulator("CLIA");
    b.insert(b.begin(), {"--serial", "99", "--filter", "9", "--relay1", "100:90:1:1:1", "--sensor",
                         "ni100-5000"});
    StartSimulator("CLIB", b);
    ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("a.json")}).Status, 0);
    ClearLog("CLIB");
  }
  std::vector<int> WriteCodes(const std::string& name) {
    std::vector<int> codes;
    for (const LoggedRequest& w : Writes(name)) codes.push_back(w.Code);
    return codes;
  }
};

TEST_F(ApplyTest, ReadApplyToASecondConverterThenDiffIsEqual) {
  StartPair();
  const RunResult r = Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Only what differs, in the shared order: the box settings, the table before the degree,
  // then the relays.
  EXPECT_EQ(WriteCodes("CLIB"), (std::vector<int>{57, 52, 51, 53}));
  // Each write is followed by the read of the same value.
  const std::vector<LoggedRequest> requests = Requests("CLIB");
  for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
    if (!requests[i].IsWrite()) continue;
    EXPECT_EQ(requests[i + 1].Code, requests[i].Code) << "request " << i;
    EXPECT_FALSE(requests[i + 1].IsWrite()) << "request " << i;
  }
  EXPECT_EQ(Zavix({"diff", Path("a.json"), "CLIB"}).Status, 0);
  // Applying it again finds nothing to write.
  ClearLog("CLIB");
  EXPECT_EQ(Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"}).Status, 0);
  EXPECT_TRUE(Writes("CLIB").empty());
}

TEST_F(ApplyTest, DryRunPrintsWhatWouldBeWrittenAndWritesNothing) {
  StartPair();
  const RunResult r = Zavix({"apply", "CLIB", Path("a.json"), "--any-unit", "--dry-run"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("would write settings.filter: 9 -> 5"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("would write settings.linearization.degree: 4 -> 5"), std::string::npos);
  EXPECT_TRUE(Writes("CLIB").empty());
  EXPECT_TRUE(JournalFiles().empty());
}

struct RefusalCase {
  const char* Name;
  std::vector<std::string> Simulator;  // for CLIB
  bool AnyUnit;
  const char* Message;
  std::size_t WritesSent;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.Name;
}

class ApplyRefusal : public ApplyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ApplyRefusal, EndsWithStatusSixAndKeepsTheAsFound) {
  const RefusalCase& c = GetParam();
  StartPair(c.Simulator);
  const RunResult r =
      Zavix(c.AnyUnit ? std::vector<std::string>{"apply", "CLIB", Path("a.json"), "--any-unit"}
                      : std::vector<std::string>{"apply", "CLIB", Path("a.json")});
  EXPECT_EQ(r.Status, 6) << r.Err;
  EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  EXPECT_EQ(Writes("CLIB").size(), c.WritesSent);
  const std::vector<std::string> files = JournalFiles();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files[0].rfind("ZAVIX-99/", 0), 0u) << files[0];
  EXPECT_EQ(std::count_if(files.begin(), files.end(),
                          [](const std::string& f) {
                            return f.find(".found.json") != std::string::npos;
                          }),
            1);
}

// CLIB's read takes 1 + 23 requests (identify, the read-all, the range pairs); apply reads the
// same before its first write, which is therefore request 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyRefusal,
    ::testing::Values(
        RefusalCase{
            "AnotherUnit", {}, false, "made from serial number 210034, this converter is 99", 0},
        RefusalCase{"AnotherWiring",
                    {"--wiring", "3"},
                    true,
                    "the document is for input wiring 2, this converter has 3",
                    0},
        RefusalCase{"Locked", {"--param-lock", "1"}, true, "parameters are locked", 0},
        RefusalCase{"RefusedWrite",
                    {"--fault-every", "25:negative@1"},
                    true,
                    "refused the write of settings.filter",
                    1},
        RefusalCase{"ClampedRelayEcho",
                    {"--clamp-relays", "200:300"},
                    true,
                    "settings.relay1: the converter stored",
                    4}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ApplyTest, AnIncompleteAsFoundWritesNothing) {
  StartPair({"--fault", "55:no-answer"});
  const RunResult r = Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"});
  EXPECT_EQ(r.Status, 5) << r.Err;
  EXPECT_NE(r.Err.find("nothing written"), std::string::npos) << r.Err;
  EXPECT_TRUE(Writes("CLIB").empty());
}

TEST_F(ApplyTest, RevertRestoresTheAsFoundExactlyAndTheJournalKeepsEveryEntry) {
  StartPair();
  ASSERT_EQ(Zavix({"read", "CLIB", "-o", Path("b.json")}).Status, 0);
  ASSERT_EQ(Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"}).Status, 0);
  EXPECT_EQ(Zavix({"diff", Path("b.json"), "CLIB"}).Status, 1);
  std::vector<std::string> files = JournalFiles();
  ASSERT_EQ(files.size(), 3u);  // the record, as found, as left

  RunResult r = Zavix({"revert", "CLIB"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Zavix({"diff", Path("b.json"), "CLIB"}).Status, 0);
  // The revert is an apply of its own: three more files, the first three untouched.
  std::vector<std::string> first;
  for (int i = 0; i < 3; ++i) first.push_back(ReadFile(Folder + "/state/zavix/journal/" + files[i]));
  const std::vector<std::string> before = files;
  files = JournalFiles();
  ASSERT_EQ(files.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i], before[i]);
    EXPECT_EQ(ReadFile(Folder + "/state/zavix/journal/" + files[i]), first[i]);
  }

  r = Zavix({"journal", "99"});
  EXPECT_EQ(r.Status, 0);
  std::size_t entries = 0;
  for (std::size_t at = r.Out.find("ZAVIX-99  "); at != std::string::npos;
       at = r.Out.find("ZAVIX-99  ", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << r.Out;
  EXPECT_TRUE(Zavix({"journal", "12345"}).Out.empty());

  // --to names an entry; a name that is no journal time is refused before any path is made.
  const std::string stamp =
      files[0].substr(files[0].find('/') + 1, files[0].find('.', files[0].find('/') + 20) -
                                                  files[0].find('/') - 1);
  ASSERT_EQ(Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"}).Status, 0);
  EXPECT_EQ(Zavix({"revert", "CLIB", "--to", stamp}).Status, 0);
  EXPECT_EQ(Zavix({"diff", Path("b.json"), "CLIB"}).Status, 0);
  EXPECT_EQ(Zavix({"revert", "CLIB", "--to", "../../etc"}).Status, 2);
}

TEST_F(ApplyTest, SeveralPortsApplyInParallelEachWithItsOwnResult) {
  StartPair();
  StartSimulator("CLIC", {"--serial", "98", "--param-lock", "1", "--filter", "3"});
  const RunResult r = Zavix({"apply", "CLIB,CLIC", Path("a.json"), "--any-unit"});
  EXPECT_EQ(r.Status, 6);  // the highest of 0 (CLIB) and 6 (CLIC, locked)
  EXPECT_NE(r.Err.find("CLIB: wrote"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("CLIC: the converter's parameters are locked"), std::string::npos) << r.Err;
  EXPECT_EQ(Zavix({"diff", Path("a.json"), "CLIB"}).Status, 0);
}

}  // namespace
