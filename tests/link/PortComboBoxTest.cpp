// The port list control: a drop-down list whose entries are the ports in the list's own order
// (shorter names first), not in the alphabetical order its sorting style would give, each with
// what is behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link/PortComboBox.h"
#include "link/PortNameList.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

namespace fs = std::filesystem;

// A device map of virtual ports only, all links to one pseudo-terminal.
class PortComboBoxTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    char pattern[] = "/tmp/zavix-portbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ + "/tty");
    fs::create_directories(root_ + "/ports");
    platform::SetSerialDeviceMapRoots(root_ + "/tty", root_ + "/ports");
  }
  void TearDown() override {
    platform::SetSerialDeviceMapRoots("", "");
    fs::remove_all(root_);
    FrameworkTest::TearDown();
  }
  void Virtual(const std::string& name) {
    ASSERT_EQ(symlink(pty_.SlavePath().c_str(), (root_ + "/ports/" + name).c_str()), 0);
  }
  static std::vector<std::string> Items(HWND box) {
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[256] = {};
      SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }

  testing_pty::PseudoTerminal pty_{testing_pty::Unlisted{}};
  std::string root_;
};

TEST_F(PortComboBoxTest, ListsTheNamesInPortListOrderAndSelectsNone) {
  ASSERT_TRUE(pty_.Ok());
  for (const char* name : {"COM10", "COM2", "COM11", "COM1", "COM9"}) Virtual(name);
  ProbeWindow* main = MakeMainWindow();
  auto* box = new PortComboBox(main, 101, 10, 10, 120, 150);  // reads the map now
  EXPECT_EQ(box->PortNames->GetCount(), 5);
  ASSERT_TRUE(box->Create());
  EXPECT_NE(box->Attributes.Style & CBS_SORT, 0u) << "the style asks for sorting";
  std::vector<std::string> expected;
  for (const char* name : {"COM1", "COM2", "COM9", "COM10", "COM11"})
    expected.push_back(name + std::string(" \x96 virtu\xE1ln\xED port ") + pty_.SlavePath());
  EXPECT_EQ(Items(box->Handle), expected);
  EXPECT_EQ(SendMessageA(box->Handle, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(PortComboBoxTest, AnEmptyMapShowsNoEntry) {
  ProbeWindow* main = MakeMainWindow();
  auto* box = new PortComboBox(main, 101, 10, 10, 120, 150);
  ASSERT_TRUE(box->Create());
  EXPECT_TRUE(Items(box->Handle).empty());
}

}  // namespace
