// The journal against the simulator: an apply killed after its first write is what revert
// undoes and what the journal shows as interrupted; each entry says its port, command, reason,
// user and host and what it changed; the hash chain catches an entry changed or removed after it
// was written.
#include "tests/cli/CliFixture.h"

#include <filesystem>

namespace {

class JournalTest : public CliFixture {
 protected:
  std::string JournalFolder() const { return Folder + "/state/zavix/journal/ZAVIX-210034"; }
  std::vector<std::string> FilesEndingWith(const std::string& tail) const {
    std::vector<std::string> found;
    for (const std::string& f : JournalFiles())
      if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0)
        found.push_back(Folder + "/state/zavix/journal/" + f);
    return found;
  }
};

TEST_F(JournalTest, RevertUndoesAnApplyKilledAfterItsFirstWrite) {
  // Replies 30 ms after each request: the apply runs long enough to be killed in the middle.
  StartSimulator("CLIA", {"--turnaround", "30"});
  ASSERT_EQ(Zavix({"set", "CLIA", "filter=9", "relay1.on_value=20"}).Status, 0);
  ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("between.json")}).Status, 0);
  WriteFile(Path("change.json"), R"({"schema": 2, "identity": {"serial_number": 210034},
      "settings": {"filter": 3, "display_mode": "Dif", "relay2": {"mode": "hysteresis",
      "on_value": "12.5", "off_value": "10", "on_delay": 7, "off_delay": 7}}})");
  ClearLog("CLIA");
  ASSERT_TRUE(ZavixKilledAfterWrites({"apply", "CLIA", Path("change.json")}, "CLIA", 1));
  const RunResult afterKill = Zavix({"diff", Path("between.json"), "CLIA"});
  EXPECT_EQ(afterKill.Status, 1) << afterKill.Err;  // the filter went out

  const RunResult journal = Zavix({"journal"});
  EXPECT_NE(journal.Out.find("apply on CLIA by "), std::string::npos) << journal.Out;
  EXPECT_NE(journal.Out.find("INTERRUPTED: 3 writes meant, no as-left"), std::string::npos)
      << journal.Out;

  // The newest entry is undone: the converter as the interrupted apply found it, not as the
  // `set` before it found it.
  const RunResult r = Zavix({"revert", "CLIA"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Zavix({"diff", Path("between.json"), "CLIA"}).Status, 0);
}

TEST_F(JournalTest, AnApplyWhoseAsLeftCannotBeKeptDoesNotEndWithZero) {
  StartSimulator("CLIA", {"--turnaround", "30"});
  // Once the first write went out, the as-left's name is taken (by a folder), so it cannot be
  // saved when the apply ends.
  const RunResult r = ZavixWhileWriting({"set", "CLIA", "filter=9", "relay1.on_value=20"}, "CLIA", 1,
                                        [&] {
                                          const std::vector<std::string> found =
                                              FilesEndingWith(".found.json");
                                          ASSERT_EQ(found.size(), 1u);
                                          std::filesystem::create_directory(
                                              found[0].substr(0, found[0].size() - 11) +
                                              ".left.json");
                                        });
  EXPECT_EQ(r.Status, 6) << r.Err;
  EXPECT_NE(r.Err.find("cannot keep the as-left document"), std::string::npos) << r.Err;
  EXPECT_EQ(Json(Zavix({"read", "CLIA"}).Out)["settings"]["filter"], 9);  // the writes stand
}

TEST_F(JournalTest, RepeatedRevertsGoBackOneChangeAtATime) {
  StartSimulator("CLIA");  // filter 5
  ASSERT_EQ(Zavix({"set", "CLIA", "filter=6"}).Status, 0);
  ASSERT_EQ(Zavix({"set", "CLIA", "filter=7"}).Status, 0);
  for (int expected : {6, 5}) {
    ASSERT_EQ(Zavix({"revert", "CLIA", "--reason", "undo"}).Status, 0);
    EXPECT_EQ(Json(Zavix({"read", "CLIA"}).Out)["settings"]["filter"], expected);
  }
  const RunResult r = Zavix({"revert", "CLIA"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("no change left to undo"), std::string::npos) << r.Err;
  EXPECT_NE(Zavix({"journal"}).Out.find("revert of "), std::string::npos);
}

TEST_F(JournalTest, EachEntrySaysItsPortCommandReasonWhoAndWhatItChanged) {
  StartSimulator("CLIA");
  ASSERT_EQ(Zavix({"set", "CLIA", "filter=9", "measure_mode=In2", "--reason", "ticket 4711"}).Status,
            0);
  ASSERT_EQ(Zavix({"range", "CLIA", "--sensor", "pt100", "--min", "0", "--max", "100"}).Status, 0);
  StartSimulator("CLIB", {"--param-lock", "1", "--serial", "5"});
  EXPECT_EQ(Zavix({"set", "CLIB", "filter=2"}).Status, 6);
  const RunResult r = Zavix({"journal"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("set on CLIA by "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("    reason: ticket 4711\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("    settings.filter: 5 -> 9\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("    settings.measure_mode: In1 (1) -> In2 (2)\n"), std::string::npos);
  EXPECT_NE(r.Out.find("range on CLIA by "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("    settings.measuring_range.high: 390.48"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("ZAVIX-5  "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("nothing written: the converter's parameters are locked"),
            std::string::npos)
      << r.Out;
  // The record names the user and the host.
  const std::vector<std::string> records = FilesEndingWith(".entry.json");
  ASSERT_EQ(records.size(), 3u);
  const auto record = Json(ReadFile(records[0]));
  EXPECT_FALSE(record["user"].get<std::string>().empty());
  EXPECT_FALSE(record["host"].get<std::string>().empty());
  EXPECT_EQ(record["reason"], "ticket 4711");
}

TEST_F(JournalTest, VerifyCatchesAnEntryChangedOrRemovedAfterItWasWritten) {
  StartSimulator("CLIA");
  for (const char* filter : {"filter=6", "filter=7", "filter=8", "filter=9"})
    ASSERT_EQ(Zavix({"set", "CLIA", filter}).Status, 0);
  RunResult r = Zavix({"journal", "--verify"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("4 entries, each as it was written"), std::string::npos) << r.Out;

  // An as-left edited by hand: the next entry's record no longer holds its hash.
  std::vector<std::string> lefts = FilesEndingWith(".left.json");
  ASSERT_EQ(lefts.size(), 4u);
  std::string text = ReadFile(lefts[1]);
  text.replace(text.find("\"filter\": 7"), 11, "\"filter\": 5");
  WriteFile(lefts[1], text);
  r = Zavix({"journal", "--verify"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("the entry before it"), std::string::npos) << r.Err;

  // An as-found edited with its record's hash left alone.
  WriteFile(lefts[1], ReadFile(lefts[1]).replace(text.find("\"filter\": 5"), 11, "\"filter\": 7"));
  ASSERT_EQ(Zavix({"journal", "--verify"}).Status, 0);
  const std::vector<std::string> founds = FilesEndingWith(".found.json");
  WriteFile(founds[3], ReadFile(founds[3]) + " ");
  r = Zavix({"journal", "--verify"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("the as-found was changed after it was written"), std::string::npos)
      << r.Err;
  WriteFile(founds[3], ReadFile(founds[3]).substr(0, ReadFile(founds[3]).size() - 1));

  // An entry removed from the middle.
  const std::string stamp = founds[1].substr(0, founds[1].size() - std::string(".found.json").size());
  for (const char* tail : {".found.json", ".left.json", ".entry.json"})
    std::filesystem::remove(stamp + tail);
  r = Zavix({"journal", "--verify"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("was changed after it was written, or another one removed"),
            std::string::npos)
      << r.Err;
}

}  // namespace
