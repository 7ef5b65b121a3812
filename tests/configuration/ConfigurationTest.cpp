// The configuration room as the window calls it, on a link of its own to zavix-sim: the whole
// converter read as `zavix read` writes it; a document from another converter checked without a
// word to the converter (refusals and the differences as data); applied through the journal with
// each write read back, write faults as data; a unit's history newest first and a chosen entry
// reverted; and a change the window made itself kept as an entry that `zavix journal`, its
// --verify and `zavix revert` take like any other.
#include <algorithm>
#include <string>
#include <vector>

#include "configuration/ApplyPath.h"
#include "configuration/History.h"
#include "configuration/Journal.h"
#include "link/DeviceLink.h"
#include "tests/cli/CliFixture.h"

namespace {

class ConfigurationTest : public CliFixture {
 protected:
  void TearDown() override {
    Link.Close();
    CliFixture::TearDown();
  }

  // Fixed inputs, so two reads of the same converter give the same live values.
  void StartConverter(const std::string& name, std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--input1", "word:0x42C80000", "--input2", "word:0x42CA0000"});
    StartSimulator(name, options);
  }

  // CLIA's document, and CLIB: another serial number, another filter, relay and sensor.
  void StartPair(std::vector<std::string> b = {}) {
    StartConverter("CLIA");
    b.insert(b.begin(), {"--serial", "99", "--filter", "9", "--relay1", "100:90:1:1:1", "--sensor",
                         "ni100-5000"});
    StartConverter("CLIB", b);
    ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("a.json")}).Status, 0);
    const DocumentResult a = LoadDocument(Path("a.json"));
    ASSERT_TRUE(a.Document) << a.Error;
    FromA = *a.Document;
    ClearLog("CLIB");
  }

  // The window's link: opened and identified as the window does at connect.
  void Connect(const std::string& port) {
    ASSERT_TRUE(Link.Open(port.c_str())) << port;
    const char* family = Link.Identify();
    ASSERT_NE(family, nullptr);
    Port = port;
    Family = family;
  }
  void Disconnect() { Link.Close(); }

  ConverterDocument Found() { return ReadWhole(Link, Port, Family); }

  static std::vector<std::string> Keys(const std::vector<SettingChange>& changes) {
    std::vector<std::string> keys;
    for (const SettingChange& c : changes) keys.push_back(c.Key);
    return keys;
  }

  static std::string WithoutTime(std::string text) {
    const std::size_t at = text.find("\"time\":");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    return text;
  }

  DeviceLink Link;
  std::string Port, Family;
  ConverterDocument FromA;
};

// What CLIA's document changes on CLIB, in the shared write order.
const std::vector<std::string> ChangedOnB = {
    "settings.filter", "settings.linearization.coefficients", "settings.linearization.degree",
    "settings.relay1"};

TEST_F(ConfigurationTest, ReadWholeGivesTheDocumentZavixReadWrites) {
  StartConverter("CLIA", {"--serial", "-7", "--relay2", "-5:5:3:4:2"});
  ASSERT_EQ(Zavix({"read", "CLIA", "-o", Path("read.json")}).Status, 0);
  Connect("CLIA");
  const ConverterDocument d = Found();
  EXPECT_TRUE(d.Reading.Failed.empty());
  EXPECT_FALSE(d.Time.empty());
  EXPECT_EQ(WithoutTime(DocumentText(d)), WithoutTime(ReadFile(Path("read.json"))));
}

// Why a file is refused comes back as its kind, so the window can say it in its own words.
// The journal's hashes come from nettle, loaded at the first one: the FIPS 180-2 examples.
TEST(JournalHashes, AreSha256) {
  EXPECT_EQ(Sha256Unavailable(), "");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(DocumentFaults, EachRefusalHasItsKind) {
  const std::string written = DocumentText(ConverterDocument{});
  nlohmann::ordered_json edited = nlohmann::ordered_json::parse(written);
  edited["settings"]["filter"] = "abc";
  const std::string badFilter = edited.dump();
  const struct {
    const char* Name;
    std::string Text;
    DocumentFault Fault;
  } cases[] = {
      {"a document", written, DocumentFault::None},
      {"no JSON", "{\"schema\": ", DocumentFault::NotJson},
      {"a list", "[]", DocumentFault::NotADocument},
      {"another kind", "{\"schema\": 2, \"document\": \"recipe\"}", DocumentFault::NotADocument},
      {"a newer schema", "{\"schema\": 3}", DocumentFault::OtherSchema},
      {"a refused value", badFilter, DocumentFault::Refused},
  };
  for (const auto& c : cases) {
    const DocumentResult r = ParseDocument(c.Text);
    EXPECT_EQ(r.Fault, c.Fault) << c.Name << ": " << r.Error;
    EXPECT_EQ(r.Document.has_value(), c.Fault == DocumentFault::None) << c.Name;
  }
  const DocumentResult missing = LoadDocument("/nonexistent/unit.json");
  EXPECT_EQ(missing.Fault, DocumentFault::Unreadable);
  EXPECT_NE(missing.Error.find("/nonexistent/unit.json"), std::string::npos) << missing.Error;
}

TEST_F(ConfigurationTest, AFileFromAnotherConverterIsCheckedWithoutAWordToTheConverter) {
  StartPair();
  Connect("CLIB");
  const ConverterDocument found = Found();
  ClearLog("CLIB");

  ApplyResult r = CheckFound(found, FromA, {});
  EXPECT_EQ(r.Stop, ApplyStop::OtherUnit);
  EXPECT_TRUE(r.Refused());
  EXPECT_EQ(r.Serial, 99);
  EXPECT_EQ(r.DocumentSerial, FromA.Reading.SerialNumber);
  EXPECT_NE(RefusalText(r, "CLIB").find("made from serial number"), std::string::npos);

  ApplyOptions anyUnit;
  anyUnit.AnyUnit = true;
  r = CheckFound(found, FromA, anyUnit);
  EXPECT_EQ(r.Stop, ApplyStop::None);
  EXPECT_EQ(Keys(r.Changes), ChangedOnB);
  EXPECT_EQ(r.Changes[0].Before, "9");
  EXPECT_EQ(r.Changes[0].After, "5");
  EXPECT_EQ(r.Written, 0u);
  EXPECT_TRUE(Requests("CLIB").empty());
  EXPECT_TRUE(JournalFiles().empty());
}

struct CheckCase {
  const char* Name;
  std::vector<std::string> Simulator;  // for CLIB
  ApplyStop Stop;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.Name;
}

class CheckRefusal : public ConfigurationTest, public ::testing::WithParamInterface<CheckCase> {};

// Each refusal comes back as its kind with its details, and applying it writes nothing but the
// journal entry that says so.
TEST_P(CheckRefusal, ComesBackAsDataAndApplyWritesNothing) {
  const CheckCase& c = GetParam();
  StartPair(c.Simulator);
  Connect("CLIB");
  ApplyOptions options;
  options.AnyUnit = true;
  const ApplyResult checked = CheckFound(Found(), FromA, options);
  EXPECT_EQ(checked.Stop, c.Stop);
  if (c.Stop == ApplyStop::OtherWiring) {
    EXPECT_EQ(checked.DocumentWiring, FromA.Reading.InputWiring);
    EXPECT_EQ(checked.ConverterWiring, 3);
  }
  if (c.Stop == ApplyStop::Locked) {
    EXPECT_EQ(checked.Lock, 1);
  }
  if (c.Stop == ApplyStop::IncompleteFound) {
    EXPECT_EQ(checked.Missing, 1u);
    EXPECT_EQ(checked.FirstMissing, CommandCode::DisplayLow);
  }
  const ApplyResult applied = ApplyDocument(Link, Port, Family, FromA, options);
  EXPECT_EQ(applied.Stop, c.Stop);
  EXPECT_TRUE(Writes("CLIB").empty());
  const std::vector<HistoryEntry> history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Entry.State, EntryState::NothingWritten);
  EXPECT_EQ(history[0].Entry.Note.Refused, RefusalText(applied, Port));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckRefusal,
    ::testing::Values(CheckCase{"AnotherWiring", {"--wiring", "3"}, ApplyStop::OtherWiring},
                      CheckCase{"Locked", {"--param-lock", "1"}, ApplyStop::Locked},
                      CheckCase{"IncompleteAsFound", {"--fault", "55:no-answer"},
                                ApplyStop::IncompleteFound}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConfigurationTest, ApplyWritesWhatWasShownReadsEachBackAndJournalsBothDocuments) {
  StartPair();
  Connect("CLIB");
  const ConverterDocument before = Found();
  ApplyOptions options;
  options.AnyUnit = true;
  options.Command = "window";
  options.Shown = CheckFound(before, FromA, options).Changes;
  const ApplyResult r = ApplyDocument(Link, Port, Family, FromA, options);
  ASSERT_TRUE(r.Succeeded()) << WriteFaultText(r) << RefusalText(r, Port) << r.LeftError;
  EXPECT_EQ(r.Written, ChangedOnB.size());
  ASSERT_TRUE(r.Left);
  EXPECT_EQ(r.Unit, "ZAVIX-99");
  // The journal holds the converter as found and as left, in the files the entry names.
  const std::vector<HistoryEntry> history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 1u);
  const JournalEntry& e = history[0].Entry;
  EXPECT_EQ(e.Stamp, r.Stamp);
  EXPECT_EQ(e.State, EntryState::Complete);
  EXPECT_EQ(e.Note.Command, "window");
  EXPECT_EQ(e.Note.Port, "CLIB");
  const DocumentResult asFound = LoadDocument(e.FoundPath);
  ASSERT_TRUE(asFound.Document) << asFound.Error;
  const ConverterSettings x = SettingsOf(*asFound.Document), y = SettingsOf(before);
  for (CommandCode code : SettingWriteOrder)
    EXPECT_TRUE(SameSetting(x, y, code)) << DocumentPath(code);
  EXPECT_EQ(ReadFile(e.LeftPath), DocumentText(*r.Left));
  EXPECT_EQ(Keys(history[0].Changes), ChangedOnB);
  Disconnect();
  EXPECT_EQ(Zavix({"diff", Path("a.json"), "CLIB"}).Status, 0);
  EXPECT_EQ(Zavix({"journal", "--verify"}).Status, 0);

  // Shown a list that is no longer what differs (the converter holds it all now): nothing goes.
  Connect("CLIB");
  ClearLog("CLIB");
  const ApplyResult again = ApplyDocument(Link, Port, Family, FromA, options);
  EXPECT_EQ(again.Stop, ApplyStop::ChangedSinceShown);
  EXPECT_TRUE(Writes("CLIB").empty());
}

struct FaultCase {
  const char* Name;
  std::vector<std::string> Simulator;  // for CLIB
  ApplyStop Stop;
  CommandCode Setting;
  std::size_t Written;
};
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.Name;
}

class WriteFault : public ConfigurationTest, public ::testing::WithParamInterface<FaultCase> {};

// A write that goes wrong stops the rest; what went before stays written, and the entry is
// finished with the converter as it was left, so a revert restores the as-found.
TEST_P(WriteFault, StopsTheWritesAndComesBackAsData) {
  const FaultCase& c = GetParam();
  StartPair(c.Simulator);
  Connect("CLIB");
  ApplyOptions options;
  options.AnyUnit = true;
  const ApplyResult r = ApplyDocument(Link, Port, Family, FromA, options);
  EXPECT_EQ(r.Stop, c.Stop) << WriteFaultText(r);
  EXPECT_TRUE(r.WriteFault());
  EXPECT_FALSE(r.Succeeded());
  EXPECT_EQ(r.Setting, c.Setting);
  EXPECT_EQ(r.Written, c.Written);
  EXPECT_FALSE(WriteFaultText(r).empty());
  const std::vector<HistoryEntry> history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Entry.State, EntryState::Complete);
  EXPECT_EQ(history[0].Entry.Note.Writes, ChangedOnB.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFault,
    ::testing::Values(FaultCase{"Refused", {"--fault-every", "25:negative@1"},
                                ApplyStop::WriteNegative, CommandCode::Filter, 0},
                      FaultCase{"ClampedRelayEcho", {"--clamp-relays", "200:300"},
                                ApplyStop::RelayStoredOther, CommandCode::Relay1, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConfigurationTest, TheHistoryListsNewestFirstAndRevertsAChosenEntry) {
  StartPair();
  Connect("CLIB");
  const ConverterDocument original = Found();
  ApplyOptions options;
  options.AnyUnit = true;
  const ApplyResult first = ApplyDocument(Link, Port, Family, FromA, options);
  ASSERT_TRUE(first.Succeeded());
  ConverterDocument second = *first.Left;
  second.Reading.Filter = 3;
  const ApplyResult next = ApplyDocument(Link, Port, Family, second, options);
  ASSERT_TRUE(next.Succeeded());

  std::vector<HistoryEntry> history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Entry.Stamp, next.Stamp);
  EXPECT_EQ(history[1].Entry.Stamp, first.Stamp);
  ASSERT_EQ(history[0].Changes.size(), 1u);
  EXPECT_EQ(history[0].Changes[0].Key, "settings.filter");
  EXPECT_EQ(history[0].Changes[0].Before, "5");
  EXPECT_EQ(history[0].Changes[0].After, "3");
  EXPECT_EQ(history[1].Changes.size(), ChangedOnB.size());

  // The older entry, not the newest: the converter goes back to what it held before both.
  const RevertResult r = RevertEntry(Link, Port, Family, first.Stamp, std::nullopt);
  ASSERT_EQ(r.Stop, RevertStop::None);
  EXPECT_TRUE(r.Apply.Succeeded());
  EXPECT_EQ(r.Stamp, first.Stamp);
  const ConverterSettings now = SettingsOf(Found()), then = SettingsOf(original);
  for (CommandCode code : SettingWriteOrder)
    EXPECT_TRUE(SameSetting(now, then, code)) << DocumentPath(code);
  history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].Entry.Note.Command, "revert");
  EXPECT_EQ(history[0].Entry.Note.Reverts, first.Stamp);

  EXPECT_EQ(RevertEntry(Link, Port, Family, std::string("20000101T000000.000Z"), std::nullopt).Stop,
            RevertStop::NoEntry);
  // Everything is undone: a plain revert finds nothing left.
  EXPECT_EQ(RevertEntry(Link, Port, Family, std::nullopt, std::nullopt).Stop, RevertStop::NoEntry);
}

TEST_F(ConfigurationTest, AWindowsOwnChangeIsAnEntryThatZavixListsVerifiesAndReverts) {
  StartPair();
  ASSERT_EQ(Zavix({"apply", "CLIB", Path("a.json"), "--any-unit"}).Status, 0);
  Connect("CLIB");
  const ConverterDocument before = Found();
  // The window writes the filter and reads it back, as a field's change does.
  ASSERT_TRUE(Link.WriteFilter(7));
  ConverterSettings written;
  std::uint16_t back = 0;
  ASSERT_TRUE(Link.ReadFilter(back));
  written.Filter = back;
  const RecordedChange kept = RecordChange(before, written, "window", Port);
  ASSERT_EQ(kept.Stop, RecordStop::Recorded) << kept.Error;
  EXPECT_EQ(kept.Changed, 1u);
  EXPECT_EQ(kept.After.Reading.Filter, 7);
  // Nothing that differs: no entry.
  EXPECT_EQ(RecordChange(kept.After, written, "window", Port).Stop, RecordStop::NothingChanged);

  const std::vector<HistoryEntry> history = UnitHistory(Family, 99);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Entry.Stamp, kept.Stamp);
  EXPECT_EQ(history[0].Entry.State, EntryState::Complete);
  ASSERT_EQ(history[0].Changes.size(), 1u);
  EXPECT_EQ(history[0].Changes[0].After, "7");
  Disconnect();

  RunResult r = Zavix({"journal", "99"});
  EXPECT_NE(r.Out.find("window on CLIB"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("settings.filter: 5 -> 7"), std::string::npos) << r.Out;
  r = Zavix({"journal", "--verify"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // A plain revert undoes the window's change, the newest: the filter is 5 again.
  r = Zavix({"revert", "CLIB"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Zavix({"diff", Path("a.json"), "CLIB"}).Status, 0);
}

}  // namespace
