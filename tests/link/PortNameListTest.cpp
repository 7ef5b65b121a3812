// PortNameList: its order, its refusal of duplicates, and its reading of the serial device map
// (over a fake sysfs tree and ports directory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link/PortNameList.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

namespace fs = std::filesystem;
using testing_pty::PseudoTerminal;

// Copies each entry into a std::string, so that lists are compared by their text and not by the
// pointers At returns.
std::vector<std::string> NamesOf(const PortNameList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.At(i));
  return names;
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(ComparePortNames, ShorterFirstThenByteOrder) {
  struct Row {
    const char* a;
    const char* b;
    int sign;
  };
  // ttyS0 and COM10 are both five characters long, so the bytes decide: t (0x74) is above C
  // (0x43). The row with \xE8 holds only if bytes compare as unsigned: 232 is above z at 122, but
  // as a signed char it would be -24.
  const Row rows[] = {
      {"COM9", "COM10", -1},  {"COM10", "COM9", 1},   {"COM3", "COM4", -1},
      {"COM10", "COM11", -1}, {"COM2", "COM2", 0},    {"ttyS0", "COM10", 1},
      {"COMA", "COMa", -1},   {"COM\xE8", "COMz", 1}, {"", "A", -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Sign(ComparePortNames(row.a, row.b)), row.sign) << row.a << " vs " << row.b;
  }
}

TEST(ComparePortNames, NamesOfDifferentLengthsCompareByTheirLengthDifference) {
  struct Row {
    const char* a;
    const char* b;
    int value;  // length of a minus length of b
  };
  // Here the exact value is checked and not just the sign: ttyUSB10 has 8 characters and COM3 has
  // 4, which gives 4.
  const Row rows[] = {
      {"COM1", "COM100", -2}, {"COM100", "COM1", 2}, {"ttyUSB10", "COM3", 4},
      {"", "COM12", -5},      {"COM9", "COM10", -1}, {"A", "", 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ComparePortNames(row.a, row.b), row.value) << row.a << " vs " << row.b;
  }
}

// A PortNameList reads the device map when it is constructed, so a test must create its entries
// before it declares the list.
class PortListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zavix-portlist-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ + "/tty");
    fs::create_directories(root_ + "/ports");
    platform::SetSerialDeviceMapRoots(root_ + "/tty", root_ + "/ports");
  }
  void TearDown() override {
    // The roots outlive the fixture object, so they are set back before the tree they point to is
    // deleted.
    platform::SetSerialDeviceMapRoots("", "");
    fs::remove_all(root_);
  }
  void Hardware(const std::string& name) {
    fs::create_directories(root_ + "/tty/" + name + "/device");
  }
  // A failed ASSERT in this helper leaves only the helper; the calling test runs on, already
  // marked as failed.
  void Virtual(const std::string& name, const PseudoTerminal& pty) {
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), (root_ + "/ports/" + name).c_str()), 0);
  }
  std::string root_;
};

TEST_F(PortListFixture, InsertKeepsShortNamesFirstAndDropsDuplicates) {
  PortNameList list;  // empty map
  EXPECT_EQ(list.GetCount(), 0);
  for (const char* name : {"COM10", "COM2", "COM1", "COM9", "COM11", "COM2", "COM10"}) {
    list.Insert(name);
  }
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"COM1", "COM2", "COM9", "COM10", "COM11"}));
  EXPECT_FALSE(list.Insert("COM9")) << "a duplicate is not inserted";
  EXPECT_FALSE(list.Insert(""));
  // Five names remain of the seven inserted, so index 5 is the first one past the end.
  EXPECT_EQ(list.At(5), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
}

TEST_F(PortListFixture, GrowsPastItsFirstRoomAndStaysSorted) {
  PortNameList list;
  // 23 names inserted in a scrambled order: the list grows from 10 in steps of 5.
  std::vector<std::string> expected;
  // Counting order is also the list's order here: COM1 to COM9 have four characters and come
  // before COM10 to COM23 with five.
  for (int i = 1; i <= 23; ++i) expected.push_back("COM" + std::to_string(i));
  // 7 and 23 share no factor, so i * 7 % 23 hits each index exactly once: 0, 7, 14, 21, 5 and so
  // on, inserting COM1, COM8, COM15, COM22, COM6.
  for (int i = 0; i < 23; ++i)
    list.Insert(expected[static_cast<std::size_t>((i * 7) % 23)].c_str());
  EXPECT_EQ(NamesOf(list), expected);
  list.Done();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PortListFixture, ReadsTheDeviceMapWholeNamesSortedWithoutDuplicates) {
  PseudoTerminal a(testing_pty::Unlisted{}), b(testing_pty::Unlisted{}), c(testing_pty::Unlisted{});
  ASSERT_TRUE(a.Ok() && b.Ok() && c.Ok());
  Hardware("ttyS0");
  Hardware("ttyUSB10");  // 8 characters: more than the first 8-byte data buffer holds
  Hardware("ttyACM0");
  Virtual("COM10", a);
  Virtual("COM2", b);
  Virtual("ttyS0", c);  // the same name as a real port: listed once
  // This link leads to the same terminal as COM10 and both are expected in the list, so duplicates
  // are judged by name and not by target.
  Virtual("ZAVIX-BENCH-PORT-WITH-A-LONG-NAME", a);
  PortNameList list;
  EXPECT_EQ(NamesOf(list),
            (std::vector<std::string>{"COM2", "COM10", "ttyS0", "ttyACM0", "ttyUSB10",
                                      "ZAVIX-BENCH-PORT-WITH-A-LONG-NAME"}));
}

TEST_F(PortListFixture, NoMapOrAnEmptyOneListsNothing) {
  // Replaces the roots from SetUp with a path that was never created; this has to come before the
  // list is constructed.
  platform::SetSerialDeviceMapRoots(root_ + "/none", root_ + "/none");
  PortNameList missing;
  EXPECT_EQ(missing.GetCount(), 0);
}

}  // namespace
