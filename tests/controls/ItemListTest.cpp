// The item list behind list boxes and combo boxes: sorted insertion, and prefix and exact
// searches that ignore case, start after the given index and wrap round.
#include "platform/controls/ItemList.h"

#include <gtest/gtest.h>

#include "platform/controls/ControlSupport.h"

using controls::ItemList;

namespace {

// Adds the texts one at a time with the same flag, so the order of the result comes from Add
// alone.
ItemList Filled(std::initializer_list<const char*> texts, bool sorted) {
  ItemList list;
  for (const char* text : texts) list.Add(text, sorted);
  return list;
}

std::vector<std::string> Texts(const ItemList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.At(i).Text);
  return texts;
}

}  // namespace

TEST(ItemListTest, SortedAddIgnoresCaseAndKeepsEqualTextsInArrivalOrder) {
  // Comparison goes character by character, not by number: "COM10" stands before "com2" because
  // '1' sorts before '2'. "COM1" equals "Com1" apart from case, so it goes in behind the one that
  // came first.
  ItemList list = Filled({"com2", "COM10", "Com1", "COM1", "b"}, true);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "Com1", "COM1", "COM10", "com2"}));
  ItemList unsorted = Filled({"com2", "COM10", "b"}, false);
  EXPECT_EQ(Texts(unsorted), (std::vector<std::string>{"com2", "COM10", "b"}));
}

TEST(ItemListTest, InsertPlacesAtTheIndexAndRefusesPastTheEnd) {
  ItemList list = Filled({"a", "b"}, false);
  EXPECT_EQ(list.Insert(0, "z"), 0);
  // An index of -1 appends: the list already holds z, a and b, so "y" lands at 3. Index 9 lies
  // beyond the four items then present and must leave the list as it was.
  EXPECT_EQ(list.Insert(-1, "y"), 3);
  EXPECT_EQ(list.Insert(9, "x"), -1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"z", "a", "b", "y"}));
}

TEST(ItemListTest, SearchesStartAfterTheIndexAndWrap) {
  // A search looks first at Start + 1 and examines the start item last. From 3, the last index,
  // "com" therefore goes on at 0, while an exact "com10" passes 0, 1 and 2 before it comes back to
  // 3.
  ItemList list = Filled({"COM1", "COM2", "LPT1", "com10"}, false);
  struct Case {
    const char* Name;
    int Start;
    const char* Text;
    bool Exact;
    int Expected;
  } cases[] = {
      {"prefix from the top", -1, "com", false, 0},
      {"prefix after the first", 0, "com", false, 1},
      {"prefix wraps to the top", 3, "com", false, 0},
      {"prefix past the count starts at the top", 17, "lpt", false, 2},
      {"prefix ignores case", -1, "Lp", false, 2},
      {"prefix that matches nothing", -1, "x", false, -1},
      {"empty prefix matches the next", 1, "", false, 2},
      {"exact is not a prefix", -1, "COM", true, -1},
      {"exact ignores case", -1, "COM10", true, 3},
      {"exact wraps to its own item", 3, "com10", true, 3},
  };
  for (const Case& c : cases) {
    int found = c.Exact ? list.FindExact(c.Start, c.Text) : list.FindPrefix(c.Start, c.Text);
    EXPECT_EQ(found, c.Expected) << c.Name;
  }
  // An empty prefix fits whatever text comes next, but an empty list has no next item, so the
  // answer is still -1.
  EXPECT_EQ(ItemList().FindPrefix(-1, ""), -1);
}

TEST(ItemListTest, CzechLettersCompareWithoutRegardToCase) {
  // "Relé" / "RELÉ", "Šum" / "šum", "Žár" / "žár" in Windows-1250.
  EXPECT_TRUE(controls::EqualsNoCase("Rel\xE9", "REL\xC9"));
  // These capitals lie 0x10 below their small letters, not 0x20 as in ASCII, so one fixed offset
  // can't fold the whole code page.
  EXPECT_TRUE(controls::StartsWithNoCase("\x8Aum", "\x9A"));
  EXPECT_TRUE(controls::StartsWithNoCase("\x8E\xE1r", "\x9E\xC1"));
  // The two signs are 0x20 apart, just like É and é, yet they aren't a pair of cases.
  EXPECT_FALSE(controls::EqualsNoCase("\xD7", "\xF7"));  // multiplication and division signs
}

TEST(ItemListTest, PositionsFollowInsertionsAndRemovals) {
  // An insertion at or before a held position pushes it down by one; a later one leaves it.
  // Removing the held item itself gives -1, and -1 stays -1 through an insertion.
  EXPECT_EQ(controls::ShiftAfterInsert(2, 0), 3);
  EXPECT_EQ(controls::ShiftAfterInsert(2, 2), 3);
  EXPECT_EQ(controls::ShiftAfterInsert(2, 3), 2);
  EXPECT_EQ(controls::ShiftAfterInsert(-1, 0), -1);
  EXPECT_EQ(controls::ShiftAfterRemove(2, 2), -1);
  EXPECT_EQ(controls::ShiftAfterRemove(2, 0), 1);
  EXPECT_EQ(controls::ShiftAfterRemove(2, 5), 2);
}
