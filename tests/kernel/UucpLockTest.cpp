// The UUCP lock file and the exclusive mode of an open port, over real pseudo-terminals and real
// second processes, each case with a lock folder of its own: what another process sees while a
// port is held, what root can still do, and lock names planted to hang or flood the reader.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/WinBase.h"
#include "platform/kernel/PortFacts.h"
#include "platform/kernel/UucpLock.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

namespace fs = std::filesystem;
using testing_pty::OpenPort;
using testing_pty::PseudoTerminal;

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string PidText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

// Runs body in a child process and answers its exit status, or 128 + the signal that ended it
// (SIGALRM when it hung, SIGABRT when it ran out of memory). With nobody the child gives up root
// first.
int InChild(const std::function<int()>& body, bool asNobody = false) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
#if !defined(__SANITIZE_ADDRESS__)
    // A reader that takes a whole "lock file" of /dev/zero stops here rather than taking the
    // machine's memory (AddressSanitizer reserves more address space than this at its start).
    rlimit memory{1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class UucpLockFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-locks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::SetLockDirectory(dir_);
    ASSERT_TRUE(pty_.Ok());
    lock_ = dir_ + "/LCK.." + fs::path(pty_.SlavePath()).filename().string();
  }
  void TearDown() override {
    platform::SetLockDirectory("");
    fs::remove_all(dir_);
  }
  bool LockExists() const {
    struct stat st {};
    return lstat(lock_.c_str(), &st) == 0;
  }
  std::string dir_;
  std::string lock_;
  PseudoTerminal pty_;
};

TEST_F(UucpLockFixture, AnOpenPortHoldsALockFileWithItsPidUntilItIsClosed) {
  HANDLE port = OpenPort(pty_.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_EQ(lock_, platform::LockFilePath(pty_.SlavePath()));
  EXPECT_EQ(Content(lock_), PidText(getpid())) << "ten ASCII digits and a line end";
  struct stat st {};
  ASSERT_EQ(lstat(lock_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "every program that checks the lock may read it";
  // Another process sees this one as the holder.
  const int parent = getpid();
  EXPECT_EQ(InChild([&] {
              for (const platform::PortProcess& p : platform::FindPortHolders(pty_.SlavePath()))
                if (p.Pid == parent) return 0;
              return 1;
            }),
            0);
  EXPECT_TRUE(CloseHandle(port));
  EXPECT_FALSE(LockExists()) << "the lock goes with the port";
  EXPECT_TRUE(fs::is_empty(dir_)) << "no temporary file is left beside it";
}

TEST_F(UucpLockFixture, TheLockGoesAtExitAndOneLeftByAKilledProcessIsTakenOver) {
  // A program that ends with its port still open leaves no lock behind.
  EXPECT_EQ(InChild([&] {
#if defined(__SANITIZE_ADDRESS__)
              __lsan_disable();  // the open port is left to the exit on purpose
#endif
              if (OpenPort(pty_.DevicePath()) != INVALID_HANDLE_VALUE) std::exit(0);
              return 1;
            }),
            0);
  EXPECT_FALSE(LockExists());
  // Nor does one ended by SIGTERM or SIGHUP that leaves the signal to its default (the console
  // at a logout); it still ends by the signal.
  for (int signal : {SIGTERM, SIGHUP}) {
    EXPECT_EQ(InChild([&] {
#if defined(__SANITIZE_ADDRESS__)
                __lsan_disable();
#endif
                if (OpenPort(pty_.DevicePath()) != INVALID_HANDLE_VALUE) raise(signal);
                return 1;
              }),
              128 + signal);
    EXPECT_FALSE(LockExists()) << "signal " << signal;
  }
  // One killed cannot remove it: its lock names a dead process, and the next open takes it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t killed = fork();
  if (killed == 0) {
    const char ok = OpenPort(pty_.DevicePath()) != INVALID_HANDLE_VALUE ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(OpenPort(pty_.DevicePath()), INVALID_HANDLE_VALUE) << "held by a live process";
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(Content(lock_), PidText(killed));
  HANDLE port = OpenPort(pty_.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << "a dead process's lock is stale";
  EXPECT_EQ(Content(lock_), PidText(getpid()));
  CloseHandle(port);
}

// The exclusive mode keeps every other open of the device out, but root's: root can still open
// it beside the port (and so read its replies), and is kept out only where it respects the lock
// file or takes the device's flock, as every program of this system does.
TEST_F(UucpLockFixture, WhileAPortIsOpenOnlyRootCanOpenItsDeviceBesideIt) {
  if (geteuid() != 0) GTEST_SKIP() << "what root can do is seen as root";
  ASSERT_EQ(chmod(pty_.SlavePath().c_str(), 0666), 0);  // so nobody's open is judged by the lock
  HANDLE port = OpenPort(pty_.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const std::string device = pty_.SlavePath();
  auto plainOpen = [&] {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return 0;
    }
    return errno == EBUSY ? 16 : 1;
  };
  EXPECT_EQ(InChild(plainOpen, true), 16) << "another user's open is refused as busy";
  EXPECT_EQ(InChild(plainOpen), 0) << "root is not stopped by the exclusive mode";
  EXPECT_EQ(InChild([&] {
              const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
              return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1;
            }),
            0)
      << "root's flock is refused";
  EXPECT_EQ(InChild([&] { return OpenPort(pty_.DevicePath()) == INVALID_HANDLE_VALUE ? 0 : 1; }),
            0)
      << "root's open through the platform is refused";
  CloseHandle(port);
  EXPECT_EQ(InChild(plainOpen, true), 0) << "free again after the close";
}

// Everyone may write into the lock folder. A lock name that holds a FIFO (an open would wait for
// a writer for good), a link (to /dev/zero: endless bytes) or a huge file is read without
// hanging or flooding, names no holder, and is taken over by the open.
TEST_F(UucpLockFixture, LockNamesThatHoldNoLockFileNeitherHangNorFloodTheReader) {
  const std::string live = dir_ + "/live-lock";
  std::ofstream(live) << PidText(getppid());
  struct Row {
    const char* name;
    std::function<bool()> plant;
  };
  const Row rows[] = {
      {"FIFO", [&] { return mkfifo(lock_.c_str(), 0644) == 0; }},
      {"link to /dev/zero", [&] { return symlink("/dev/zero", lock_.c_str()) == 0; }},
      {"link to another port's live lock", [&] { return symlink(live.c_str(), lock_.c_str()) == 0; }},
      {"sparse file of 64 GiB",
       [&] {
         std::ofstream(lock_).close();
         return truncate(lock_.c_str(), 64ll << 30) == 0;
       }},
      {"directory", [&] { return mkdir(lock_.c_str(), 0755) == 0; }},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(row.plant()) << row.name;
    const int status = InChild([&] {
      if (!platform::FindPortHolders(pty_.SlavePath()).empty()) return 2;
      if (platform::DescribePort(pty_.PortName(), true).Holders.size() != 0) return 3;
      HANDLE port = OpenPort(pty_.DevicePath());
      if (port == INVALID_HANDLE_VALUE) return 4;
      const bool ours = Content(lock_) == PidText(getpid());
      CloseHandle(port);
      return ours ? 0 : 5;
    });
    EXPECT_EQ(status, 0) << row.name << ": 2, 3 a holder named, 4 refused, 5 not taken over, "
                         << "128 + 14 hung, 128 + 6 out of memory";
    fs::remove_all(lock_);
  }
}

}  // namespace
