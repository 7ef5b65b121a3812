// Port facts over real pseudo-terminals, real second processes and a fake sysfs tree: what is
// behind a name, who may open it, who holds it, and the error a refused open leaves.
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "platform/WinBase.h"
#include "platform/kernel/PortFacts.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "tests/kernel/PseudoTerminal.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_pty::OpenPort;
using testing_pty::PseudoTerminal;

// Another program, started through the shell: "sleep" with the command's redirections.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& redirections) {
    std::string command = "exec sleep 60 " + redirections;
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
    }
  }
  ~OtherProcess() { Stop(); }
  int Pid() const { return pid_; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Waits until the process runs "sleep" (the shell has done its redirections).
  bool WaitUntilRunning() const {
    for (int i = 0; i < 2000; ++i) {  // up to 10 s on a loaded machine
      std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == "sleep") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  pid_t pid_ = 0;
};

bool Names(const std::vector<platform::PortProcess>& list, int pid, const std::string& program) {
  for (const platform::PortProcess& p : list) {
    if (p.Pid == pid && p.Program == program) return true;
  }
  return false;
}

TEST(PortHolders, AnotherProcessWithTheTerminalOpenIsNamedAndTheOpenIsRefusedAsBusy) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // This process keeps the terminal open too (the fixture's own descriptors): it is not "another".
  EXPECT_TRUE(platform::FindPortHolders(pty.SlavePath()).empty());

  OtherProcess holder("<>" + pty.SlavePath());
  ASSERT_TRUE(holder.WaitUntilRunning());
  EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), holder.Pid(), "sleep"));
  platform::PortFacts facts = platform::DescribePort(pty.PortName(), true);
  EXPECT_TRUE(Names(facts.Holders, holder.Pid(), "sleep"));

  EXPECT_EQ(OpenPort(pty.DevicePath()), INVALID_HANDLE_VALUE)
      << "a port another program holds without a lock must not be shared";
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  holder.Stop();
  HANDLE port = OpenPort(pty.DevicePath());
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << "the port is free again once the holder is gone";
  CloseHandle(port);
}

// With hundreds of processes the scan is shared among threads that take the processes in turn
// while /proc is still being read: a holder early in the list, one in the middle and one at its
// end are all found.
TEST(PortHolders, AmongHundredsOfProcessesEveryHolderIsFound) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  std::vector<std::unique_ptr<OtherProcess>> others;
  std::vector<int> holders;
  for (int i = 0; i < 300; ++i) {
    const bool holds = i == 0 || i == 150 || i == 299;
    others.push_back(std::make_unique<OtherProcess>(holds ? "<>" + pty.SlavePath() : ""));
    ASSERT_GT(others.back()->Pid(), 0);
    if (holds) holders.push_back(others.back()->Pid());
  }
  for (const auto& other : others) ASSERT_TRUE(other->WaitUntilRunning());
  const std::vector<platform::PortProcess> found = platform::FindPortHolders(pty.SlavePath());
  for (int pid : holders) EXPECT_TRUE(Names(found, pid, "sleep")) << "holder " << pid;
  EXPECT_EQ(found.size(), holders.size());
}

// Within a scan scope the facts and the open share the pass taken at the first lookup: they find
// what lookups of their own find, and a holder that starts after that pass is seen only by the
// next scope.
TEST(PortHolders, AScanScopeSharesTheFirstPassForTheFactsAndTheOpen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  OtherProcess holder("<>" + pty.SlavePath());
  ASSERT_TRUE(holder.WaitUntilRunning());
  std::unique_ptr<OtherProcess> late;
  {
    platform::HolderScanScope scan;
    platform::PortFacts facts = platform::DescribePort(pty.PortName(), true);
    EXPECT_TRUE(Names(facts.Holders, holder.Pid(), "sleep"));
    EXPECT_EQ(OpenPort(pty.DevicePath()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "the open finds the holder in the pass";
    late = std::make_unique<OtherProcess>("<>" + pty.SlavePath());
    ASSERT_TRUE(late->WaitUntilRunning());
    EXPECT_FALSE(Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep"))
        << "one pass serves the whole scope";
  }
  EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep"));
}

// A scope that reaches every thread: the first look of each thread, and the scope of its own
// that look opens, take the one pass; the thread's next look (a reconnect) takes a new one, as
// does every look once the scope has ended.
TEST(PortHolders, AScopeOfEveryThreadGivesEachThreadThePassForItsFirstLookOnly) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  OtherProcess holder("<>" + pty.SlavePath());
  ASSERT_TRUE(holder.WaitUntilRunning());
  std::unique_ptr<OtherProcess> late;
  {
    platform::HolderScanScope shared(platform::HolderScanScope::Reach::EveryThread);
    EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), holder.Pid(), "sleep"))
        << "the pass is taken at the first look";
    late = std::make_unique<OtherProcess>("<>" + pty.SlavePath());
    ASSERT_TRUE(late->WaitUntilRunning());
    bool firstSeesLate = true, scopeSeesLate = true, secondSeesLate = false;
    bool scopeSeesHolder = false;
    std::thread([&] {
      {
        platform::HolderScanScope own;
        scopeSeesHolder =
            Names(platform::DescribePort(pty.PortName(), true).Holders, holder.Pid(), "sleep");
        scopeSeesLate = Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep");
      }
      secondSeesLate = Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep");
    }).join();
    std::thread([&] {
      firstSeesLate = Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep");
    }).join();
    EXPECT_TRUE(scopeSeesHolder);
    EXPECT_FALSE(scopeSeesLate) << "a thread's first scope shares the command's pass";
    EXPECT_FALSE(firstSeesLate) << "a thread's first look shares the command's pass";
    EXPECT_TRUE(secondSeesLate) << "a later look, a reconnect, looks again";
    EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep"))
        << "the thread that took the pass looks again too";
  }
  EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep"));
}

// A pass taken ahead (while a command is read) is the one the first looks of every thread get,
// and it finds what a look of its own finds; a scope that ends while its pass is still being
// taken waits for it, and the next scope looks again.
TEST(PortHolders, APassTakenAheadServesTheFirstLookOfEveryThread) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  OtherProcess holder("<>" + pty.SlavePath());
  ASSERT_TRUE(holder.WaitUntilRunning());
  {
    platform::HolderScanScope shortLived(platform::HolderScanScope::Reach::EveryThread);
    shortLived.TakePassAhead();
  }
  auto threads = [] {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
  };
  const auto alone = threads();
  std::unique_ptr<OtherProcess> late;
  {
    platform::HolderScanScope shared(platform::HolderScanScope::Reach::EveryThread);
    shared.TakePassAhead();
    shared.TakePassAhead();  // one pass, however often asked
    // The pass is taken when its threads are gone; a holder that starts after it is not in it.
    for (int i = 0; i < 2000 && threads() != alone; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(threads(), alone);
    late = std::make_unique<OtherProcess>("<>" + pty.SlavePath());
    ASSERT_TRUE(late->WaitUntilRunning());
    const auto first = platform::FindPortHolders(pty.SlavePath());
    EXPECT_TRUE(Names(first, holder.Pid(), "sleep"));
    EXPECT_FALSE(Names(first, late->Pid(), "sleep")) << "the first look gets the pass taken ahead";
    bool otherSeesHolder = false, otherSeesLate = true;
    std::thread([&] {
      const auto found = platform::FindPortHolders(pty.SlavePath());
      otherSeesHolder = Names(found, holder.Pid(), "sleep");
      otherSeesLate = Names(found, late->Pid(), "sleep");
    }).join();
    EXPECT_TRUE(otherSeesHolder);
    EXPECT_FALSE(otherSeesLate) << "another thread's first look gets the pass taken ahead";
  }
  EXPECT_TRUE(Names(platform::FindPortHolders(pty.SlavePath()), late->Pid(), "sleep"));
}

TEST(PortHolders, AProcessThatHoldsOnlyAnotherTerminalIsNoHolder) {
  PseudoTerminal pty, other;
  ASSERT_TRUE(pty.Ok() && other.Ok());
  OtherProcess elsewhere("<>" + other.SlavePath());
  ASSERT_TRUE(elsewhere.WaitUntilRunning());
  EXPECT_TRUE(platform::FindPortHolders(pty.SlavePath()).empty());
  HANDLE port = OpenPort(pty.DevicePath());
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  CloseHandle(port);
}

class LockFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-locks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetLockDirectory(dir_);
  }
  void TearDown() override {
    platform::SetLockDirectory("");
    fs::remove_all(dir_);
  }
  void WriteLock(const std::string& device, const std::string& content) {
    std::ofstream(dir_ + "/LCK.." + fs::path(device).filename().string(), std::ios::binary)
        << content;
  }
  std::string dir_;
};

TEST_F(LockFileFixture, ALockFileNamingALiveProcessMakesThePortBusyAndADeadOneDoesNot) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  OtherProcess live("");
  ASSERT_TRUE(live.WaitUntilRunning());
  OtherProcess gone("");
  ASSERT_TRUE(gone.WaitUntilRunning());
  const int deadPid = gone.Pid();
  gone.Stop();

  char padded[16];
  std::snprintf(padded, sizeof padded, "%10d\n", live.Pid());
  int binary = live.Pid();
  struct Row {
    const char* name;
    std::string content;
    bool busy;
  };
  const Row rows[] = {
      {"ten ASCII digits", padded, true},
      {"binary pid", std::string(reinterpret_cast<const char*>(&binary), 4), true},
      {"dead pid", std::to_string(deadPid) + "\n", false},
      {"own pid", std::to_string(getpid()) + "\n", false},
      {"garbage", "none\n", false},
  };
  for (const Row& row : rows) {
    WriteLock(pty.SlavePath(), row.content);
    std::vector<platform::PortProcess> holders = platform::FindPortHolders(pty.SlavePath());
    EXPECT_EQ(!holders.empty(), row.busy) << row.name;
    if (row.busy) {
      EXPECT_TRUE(Names(holders, live.Pid(), "sleep")) << row.name;
    }
    HANDLE port = OpenPort(pty.DevicePath());
    EXPECT_EQ(port == INVALID_HANDLE_VALUE, row.busy) << row.name;
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
}

// Runs body in a child process that has given up root for "nobody"; answers the child's status.
int AsNobody(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    // Root gives up its rights; an ordinary user has none to give up.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(100);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(PortAccess, ADeviceNodeClosedToTheUserIsDeniedAndItsGroupNamed) {
  PseudoTerminal pty(testing_pty::Unlisted{});
  ASSERT_TRUE(pty.Ok());
  // The terminal belongs to this (root) process; its group may not read it.
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0620), 0);
  struct stat st {};
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &st), 0);
  const std::string group = getgrgid(st.st_gid) != nullptr ? getgrgid(st.st_gid)->gr_name : "";
  // Published in a ports folder that nobody may read, so the name leads to the terminal.
  char pattern[] = "/tmp/zavix-access-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string ports = pattern;
  ASSERT_EQ(chmod(ports.c_str(), 0755), 0);
  ASSERT_EQ(symlink(pty.SlavePath().c_str(), (ports + "/DENIED1").c_str()), 0);
  platform::SetSerialDeviceMapRoots("", ports);

  // 1: facts wrong, 2: open not refused, 3: refused for another reason.
  int result = AsNobody([&] {
    platform::PortFacts facts = platform::DescribePort("DENIED1", false);
    if (!facts.Exists || facts.MayOpen || facts.Group != group || facts.GroupActive) return 1;
    if (OpenPort("\\\\.\\DENIED1") != INVALID_HANDLE_VALUE) return 2;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "as nobody on a 0620 terminal of group " << group;

  platform::PortFacts own = platform::DescribePort("DENIED1", false);
  EXPECT_TRUE(own.MayOpen);
  EXPECT_EQ(own.Group, group);
  platform::SetSerialDeviceMapRoots("", "");
  fs::remove_all(ports);
}

// Within a scan scope the database answers are kept per owner and group: a node owned otherwise
// is named after its own.
TEST(PortAccess, NodesOwnedOtherwiseInOneScopeAreEachNamedAfterTheirOwn) {
  PseudoTerminal rootsOwn;
  PseudoTerminal nobodys;
  ASSERT_TRUE(rootsOwn.Ok() && nobodys.Ok());
  const passwd* nobody = getpwuid(65534);
  const group* nogroup = getgrgid(65534);
  if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user and group 65534 here";
  if (chown(nobodys.SlavePath().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "chown needs root";
  const std::string nobodyName = nobody->pw_name, nogroupName = nogroup->gr_name;
  struct stat st {};
  ASSERT_EQ(stat(rootsOwn.SlavePath().c_str(), &st), 0);
  const std::string ownGroup = getgrgid(st.st_gid) != nullptr ? getgrgid(st.st_gid)->gr_name : "";
  const std::string ownUser = getpwuid(st.st_uid) != nullptr ? getpwuid(st.st_uid)->pw_name : "";
  platform::HolderScanScope scope;
  for (int round = 0; round < 2; ++round) {
    const platform::PortFacts first = platform::DescribePort(rootsOwn.PortName(), false);
    const platform::PortFacts second = platform::DescribePort(nobodys.PortName(), false);
    EXPECT_EQ(first.Owner, ownUser) << round;
    EXPECT_EQ(first.Group, ownGroup) << round;
    EXPECT_EQ(second.Owner, nobodyName) << round;
    EXPECT_EQ(second.Group, nogroupName) << round;
  }
}

TEST(PortAccess, AMissingDeviceIsNotFound) {
  EXPECT_EQ(OpenPort("\\\\.\\ttyZAVIXNONE"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(platform::DescribePort("ttyZAVIXNONE", true).Exists);
}

// A fake sysfs whose tty entry for the test's terminal sits under a USB adapter, as a
// USB-serial driver files it: device → interface → tty folder.
class UsbSysfsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-usbsys-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ports_ = root_ + "/ports";
    fs::create_directories(root_ + "/class/tty");
    fs::create_directories(ports_);
    platform::SetSerialDeviceMapRoots(root_ + "/class/tty", ports_);
  }
  void TearDown() override {
    platform::SetSerialDeviceMapRoots("", "");
    fs::remove_all(root_);
  }
  void File(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text << "\n";
  }
  std::string root_, ports_;
};

TEST_F(UsbSysfsFixture, AUsbAdapterIsDescribedByMakerProductSerialAndIds) {
  PseudoTerminal pty(testing_pty::Unlisted{});
  ASSERT_TRUE(pty.Ok());
  const std::string usb = root_ + "/devices/pci0000:00/usb1/1-2";
  const std::string iface = usb + "/1-2:1.0";
  const std::string tty = iface + "/ttyUSB0";
  File(usb + "/idVendor", "0403");
  File(usb + "/idProduct", "6001");
  File(usb + "/manufacturer", "FTDI");
  File(usb + "/product", "FT232R USB UART");
  File(usb + "/serial", "A10K3XYZ");
  File(iface + "/bInterfaceNumber", "00");
  File(tty + "/port_number", "0");
  File(root_ + "/bus/usb-serial/drivers/ftdi_sio/.keep", "");
  fs::create_directory_symlink(root_ + "/bus/usb-serial/drivers/ftdi_sio", tty + "/driver");
  // The terminal's sysfs entry: '/' of "pts/N" spelled '!', with its device number, so that
  // "pts/N" is a hardware port of this tree.
  std::string entry = pty.DeviceName();
  std::replace(entry.begin(), entry.end(), '/', '!');
  fs::create_directories(root_ + "/class/tty/" + entry);
  fs::create_directory_symlink(tty, root_ + "/class/tty/" + entry + "/device");
  struct stat node {};
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &node), 0);
  File(root_ + "/class/tty/" + entry + "/dev",
       std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev)));
  ASSERT_EQ(symlink(pty.SlavePath().c_str(), (ports_ + "/bench").c_str()), 0);

  for (const std::string& name : {std::string("bench"), pty.DeviceName()}) {
    platform::PortFacts f = platform::DescribePort(name, false);
    EXPECT_TRUE(f.Exists) << name;
    EXPECT_EQ(f.Virtual, name == "bench") << name;
    EXPECT_EQ(f.Device, pty.SlavePath()) << name;
    EXPECT_TRUE(f.Usb) << name;
    EXPECT_EQ(f.VendorId, "0403");
    EXPECT_EQ(f.ProductId, "6001");
    EXPECT_EQ(f.Manufacturer, "FTDI");
    EXPECT_EQ(f.Product, "FT232R USB UART");
    EXPECT_EQ(f.SerialNumber, "A10K3XYZ");
    EXPECT_EQ(f.Interface, "00");
    EXPECT_EQ(f.PortNumber, "0");
    EXPECT_EQ(f.Driver, "ftdi_sio");
  }
}

TEST_F(UsbSysfsFixture, AVirtualPortWithoutHardwareNamesOnlyItsTerminal) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_EQ(symlink(pty.SlavePath().c_str(), (ports_ + "/SIM7").c_str()), 0);
  platform::PortFacts f = platform::DescribePort("SIM7", true);
  EXPECT_TRUE(f.Exists);
  EXPECT_TRUE(f.Virtual);
  EXPECT_EQ(f.Device, pty.SlavePath());
  EXPECT_FALSE(f.Usb);
  EXPECT_TRUE(f.Holders.empty());
  EXPECT_EQ(f.Peer.Pid, 0) << "the master is this process's own";
}

}  // namespace
