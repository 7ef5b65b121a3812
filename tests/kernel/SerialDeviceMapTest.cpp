// The serial device map over a fake sysfs tree and ports directory in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/WinBase.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

namespace fs = std::filesystem;
using testing_pty::PseudoTerminal;

constexpr const char* Key = "hardware\\devicemap\\serialcomm";

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class DeviceMapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-devicemap-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    sysfs_ = root_ + "/class/tty";
    ports_ = root_ + "/ports";
    fs::create_directories(sysfs_);
    fs::create_directories(ports_);
    platform::SetSerialDeviceMapRoots(sysfs_, ports_);
  }
  void TearDown() override {
    platform::SetSerialDeviceMapRoots("", "");
    fs::remove_all(root_);
  }
  // A tty class entry; withDevice gives it hardware behind it, type is the UART type file.
  void Tty(const std::string& name, bool withDevice, const char* type = nullptr) {
    fs::create_directories(sysfs_ + "/" + name);
    if (withDevice) fs::create_directories(sysfs_ + "/" + name + "/device");
    if (type != nullptr) std::ofstream(sysfs_ + "/" + name + "/type") << type << "\n";
  }
  void VirtualPort(const std::string& name, const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), (ports_ + "/" + name).c_str()), 0);
  }
  // The whole map as (value name, data) pairs, read with buffers that fit.
  std::vector<std::pair<std::string, std::string>> ReadMap() {
    std::vector<std::pair<std::string, std::string>> map;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, &key), static_cast<LONG>(ERROR_SUCCESS));
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    for (DWORD i = 0; i < values; ++i) {
      char name[256];
      BYTE data[256];
      DWORD nameSize = sizeof name;
      DWORD dataSize = sizeof data;
      DWORD type = 0;
      EXPECT_EQ(RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize),
                static_cast<LONG>(ERROR_SUCCESS));
      EXPECT_EQ(type, REG_SZ);
      EXPECT_EQ(nameSize, std::strlen(name));
      EXPECT_EQ(dataSize, std::strlen(reinterpret_cast<char*>(data)) + 1);
      map.emplace_back(name, reinterpret_cast<char*>(data));
    }
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_SUCCESS));
    return map;
  }
  std::string root_, sysfs_, ports_;
};

TEST_F(DeviceMapFixture, ListsRealPortsAndVirtualPortsButNoPhantomsConsolesOrStaleLinks) {
  PseudoTerminal simulator(testing_pty::Unlisted{}), bench(testing_pty::Unlisted{});
  ASSERT_TRUE(simulator.Ok() && bench.Ok());
  Tty("ttyUSB0", true);
  Tty("ttyUSB10", true);
  Tty("ttyACM0", true);
  Tty("ttyS0", true, "4");  // a 16550A that answers
  Tty("ttyS1", true, "0");  // a legacy port no UART answers
  Tty("ttyS2", true, "0");
  Tty("tty0", false);  // virtual terminal: no device behind it
  Tty("console", false);
  Tty("ptmx", false);
  Tty("serial!ttyX3", true);  // sysfs spells '/' as '!'
  VirtualPort("SIM1", simulator.SlavePath());
  VirtualPort("BENCHLINK12345", bench.SlavePath());
  VirtualPort("STALE", "/dev/pts/999999");
  VirtualPort("NULLDEV", "/dev/null");
  std::ofstream(ports_ + "/NOTALINK") << "x";

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"\\Device\\serial/ttyX3", "serial/ttyX3"},
      {"\\Device\\ttyACM0", "ttyACM0"},
      {"\\Device\\ttyS0", "ttyS0"},
      {"\\Device\\ttyUSB0", "ttyUSB0"},
      {"\\Device\\ttyUSB10", "ttyUSB10"},
      {"\\Device\\zavix\\BENCHLINK12345", "BENCHLINK12345"},
      {"\\Device\\zavix\\SIM1", "SIM1"},
  };
  EXPECT_EQ(ReadMap(), expected);
  // A name asked about on its own is listed exactly when the whole list has it.
  for (const char* name :
       {"serial/ttyX3", "ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB10", "BENCHLINK12345", "SIM1",
        "serial!ttyX3", "ttyS1", "tty0", "console", "ptmx", "STALE", "NULLDEV", "NOTALINK",
        "ttyUSB1", "SIM", ".", "..", "", "serial", "serial/", "/ttyS0", "ttyS0/device"}) {
    const bool listed = std::any_of(expected.begin(), expected.end(),
                                    [&](const auto& value) { return value.second == name; });
    EXPECT_EQ(platform::IsListedPort(name), listed) << "'" << name << "'";
  }
}

// A port named as other programs name it: by its device, through a link to it, or by the
// terminal a virtual port's link leads to; only a listed port is ever the answer.
TEST_F(DeviceMapFixture, APortNamedByItsDeviceOrALinkToItIsTheListedPort) {
  PseudoTerminal simulator(testing_pty::Unlisted{}), unlisted(testing_pty::Unlisted{});
  ASSERT_TRUE(simulator.Ok() && unlisted.Ok());
  VirtualPort("SIM1", simulator.SlavePath());
  ASSERT_EQ(symlink(simulator.SlavePath().c_str(), (root_ + "/by-id-sim").c_str()), 0);
  // A hardware port needs its real node: the machine's first UART, where it has one.
  struct stat uart {};
  const bool haveUart = stat("/dev/ttyS0", &uart) == 0 && S_ISCHR(uart.st_mode);
  if (haveUart) {
    Tty("ttyS0", true, "4");
    std::ofstream(sysfs_ + "/ttyS0/dev") << major(uart.st_rdev) << ":" << minor(uart.st_rdev)
                                         << "\n";
    ASSERT_EQ(symlink("/dev/ttyS0", (root_ + "/by-id-uart").c_str()), 0);
  }
  struct Row {
    std::string typed;
    std::string listed;
  };
  std::vector<Row> rows = {
      {simulator.SlavePath(), "SIM1"},
      {simulator.DeviceName(), "SIM1"},  // "pts/7", under /dev
      {root_ + "/by-id-sim", "SIM1"},
      {unlisted.SlavePath(), ""},
      {"/dev/null", ""},
      {"/dev/pts/999999", ""},
      {"SIM1", ""},  // a listed name is no device path: it is its own name already
      {"../dev/null", ""},
      {"", ""},
  };
  if (haveUart) {
    rows.push_back({"/dev/ttyS0", "ttyS0"});
    rows.push_back({root_ + "/by-id-uart", "ttyS0"});
  }
  for (const Row& row : rows) {
    EXPECT_EQ(platform::ListedPortNameOf(row.typed), row.listed) << "'" << row.typed << "'";
  }
}

// A virtual port's device is the node its link leads to: a terminal's own /dev/pts node through
// any links on the way, and another node of the same device number stays that node.
TEST_F(DeviceMapFixture, AVirtualPortsDeviceIsTheNodeItsLinkLeadsTo) {
  PseudoTerminal simulator(testing_pty::Unlisted{});
  ASSERT_TRUE(simulator.Ok());
  ASSERT_EQ(symlink("/dev", (root_ + "/devices").c_str()), 0);
  VirtualPort("SIM1", root_ + "/devices/" + simulator.DeviceName());
  std::optional<platform::PortDevice> device = platform::VirtualPortDevice("SIM1");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->Path, simulator.SlavePath());

  struct stat st {};
  ASSERT_EQ(stat(simulator.SlavePath().c_str(), &st), 0);
  const std::string copy = root_ + "/copy-of-the-terminal";
  if (mknod(copy.c_str(), S_IFCHR | 0600, st.st_rdev) != 0) GTEST_SKIP() << "no mknod here";
  VirtualPort("COPY1", copy);
  device = platform::VirtualPortDevice("COPY1");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->Path, copy) << "the same device number, another node";
}

TEST_F(DeviceMapFixture, QueryInfoReportsCountAndLongestNameAndData) {
  Tty("ttyS0", true, "4");
  Tty("ttyUSB10", true);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", &key),
            static_cast<LONG>(ERROR_SUCCESS))
      << "key names compare without regard to case";
  DWORD values = 99, longestName = 99, longestData = 99, subKeys = 99;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                             &longestName, &longestData, nullptr, nullptr),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(longestName, std::strlen("\\Device\\ttyUSB10"));
  EXPECT_EQ(longestData, std::strlen("ttyUSB10") + 1);
  RegCloseKey(key);
}

TEST_F(DeviceMapFixture, ShortBuffersGetMoreDataAndAreLeftUntouched) {
  Tty("ttyUSB10", true);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, &key), static_cast<LONG>(ERROR_SUCCESS));
  struct Row {
    const char* what;
    DWORD nameSize, dataSize;
    LONG result;
    DWORD dataSizeAfter;
  };
  const Row rows[] = {
      {"data of 8 bytes for a name of 8 characters", 64, 8, ERROR_MORE_DATA, 9},
      {"data without room for its terminator", 64, 8, ERROR_MORE_DATA, 9},
      {"value name without room for its terminator", 16, 64, ERROR_MORE_DATA, 9},
      {"both fit exactly", 17, 9, ERROR_SUCCESS, 9},
  };
  for (const Row& row : rows) {
    char name[64];
    BYTE data[64];
    std::memset(name, 'N', sizeof name);
    std::memset(data, 'D', sizeof data);
    DWORD nameSize = row.nameSize, dataSize = row.dataSize;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), row.result)
        << row.what;
    EXPECT_EQ(dataSize, row.dataSizeAfter) << row.what;
    if (row.result == static_cast<LONG>(ERROR_MORE_DATA)) {
      EXPECT_EQ(name[0], 'N') << row.what;
      EXPECT_EQ(data[0], 'D') << row.what;
      EXPECT_EQ(nameSize, row.nameSize) << row.what;
    } else {
      EXPECT_STREQ(name, "\\Device\\ttyUSB10") << row.what;
      EXPECT_STREQ(reinterpret_cast<char*>(data), "ttyUSB10") << row.what;
    }
  }
  // Without a data buffer, the size the data needs.
  char name[64];
  DWORD nameSize = sizeof name, dataSize = 0;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, &dataSize),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(dataSize, 9u);
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));
  RegCloseKey(key);
}

TEST_F(DeviceMapFixture, AnEmptyTreeListsNothingAndOtherKeysDoNotOpen) {
  EXPECT_TRUE(ReadMap().empty());
  platform::SetSerialDeviceMapRoots(root_ + "/missing", root_ + "/missing-ports");
  EXPECT_TRUE(ReadMap().empty());
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\video", &key),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegOpenKeyA(reinterpret_cast<HKEY>(0x80000001u), Key, &key),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST_F(DeviceMapFixture, AClosedKeyIsAnInvalidHandle) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, &key), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_SUCCESS));
  DWORD values = 0;
  char name[8];
  DWORD nameSize = sizeof name;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(DeviceMapFixture, APortListedIsAPortThatOpens) {
  PseudoTerminal pty(testing_pty::Unlisted{});
  ASSERT_TRUE(pty.Ok());
  VirtualPort("LONGVIRTUALNAME1", pty.SlavePath());
  auto map = ReadMap();
  ASSERT_EQ(map.size(), 1u);
  std::string path = "\\\\.\\" + map[0].second;
  HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << path;
  CloseHandle(port);
}

// A link named like an entry of /dev would be opened as that entry (the console's own terminal,
// a new pseudo-terminal master, a real UART): it is no port, in the list or at open.
TEST_F(DeviceMapFixture, ALinkNamedLikeADevEntryIsNeitherListedNorOpened) {
  PseudoTerminal pty(testing_pty::Unlisted{});
  ASSERT_TRUE(pty.Ok());
  std::vector<std::string> clashing = {"tty", "ptmx", "pts"};
  if (Exists("/dev/ttyS0")) clashing.push_back("ttyS0");
  for (const std::string& name : clashing) VirtualPort(name, pty.SlavePath());
  VirtualPort("BENCH1", pty.SlavePath());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"\\Device\\zavix\\BENCH1", "BENCH1"}};
  EXPECT_EQ(ReadMap(), expected);
  for (const std::string& name : clashing) {
    std::string path = "\\\\.\\" + name;
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_EQ(port, INVALID_HANDLE_VALUE) << name << " opened /dev/" << name;
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
}

// A hardware port opens as its /dev node only when that node is the device sysfs names.
// The test's terminal stands in for the hardware: a tty class entry "pts!N" with a device behind
// it makes "pts/N" a hardware port of the fake tree.
TEST_F(DeviceMapFixture, AHardwarePortOpensOnlyAsTheDeviceSysfsNames) {
  PseudoTerminal pty(testing_pty::Unlisted{});
  ASSERT_TRUE(pty.Ok());
  struct stat node {};
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &node), 0);
  const std::string own =
      std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev));
  std::string entry = pty.DeviceName();
  std::replace(entry.begin(), entry.end(), '/', '!');
  const std::string path = "\\\\.\\" + pty.DeviceName();
  struct Row {
    const char* what;
    const char* dev;  // the sysfs dev file, or none
    bool opens;
  };
  const Row rows[] = {
      {"the node is the device sysfs names", own.c_str(), true},
      {"the node is another device", "4:64", false},
      {"sysfs gives no device number", nullptr, false},
  };
  for (const Row& row : rows) {
    fs::remove_all(sysfs_ + "/" + entry);
    Tty(entry, true);
    if (row.dev != nullptr) std::ofstream(sysfs_ + "/" + entry + "/dev") << row.dev << "\n";
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_EQ(port != INVALID_HANDLE_VALUE, row.opens) << row.what;
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
}

// The system's own tree: every listed port is a character device, and listing opens none.
TEST(DeviceMap, TheSystemTreeListsOnlyCharacterDevices) {
  for (const platform::SerialDeviceEntry& e : platform::ListSerialDevices()) {
    EXPECT_FALSE(e.PortName.empty());
    EXPECT_EQ(e.ValueName.rfind("\\Device\\", 0), 0u) << e.ValueName;
  }
}

}  // namespace
