// The per-user ports directory: where it is, how it is made, and when it is not used.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/kernel/VirtualPorts.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class RuntimeDirFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime_);
  }
  std::string runtime_;
};

TEST_F(RuntimeDirFixture, LivesInTheRuntimeDirectoryAndIsMadeOnlyWhenAsked) {
  EXPECT_EQ(platform::VirtualPortsDirectory(false), "") << "missing and not to be made";
  EXPECT_FALSE(fs::exists(runtime_ + "/zavix"));
  EXPECT_EQ(platform::VirtualPortsDirectory(true), runtime_ + "/zavix/ports");
  EXPECT_EQ(ModeOf(runtime_ + "/zavix"), 0700u);
  EXPECT_EQ(ModeOf(runtime_ + "/zavix/ports"), 0700u);
  EXPECT_EQ(platform::VirtualPortsDirectory(false), runtime_ + "/zavix/ports");
}

TEST_F(RuntimeDirFixture, ADirectoryOthersCouldWriteOrALinkIsNotUsed) {
  ASSERT_EQ(mkdir((runtime_ + "/zavix").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((runtime_ + "/zavix/ports").c_str(), 0700), 0);
  ASSERT_EQ(chmod((runtime_ + "/zavix/ports").c_str(), 0777), 0);
  EXPECT_EQ(platform::VirtualPortsDirectory(true), "") << "ports writable by all";
  ASSERT_EQ(chmod((runtime_ + "/zavix/ports").c_str(), 0700), 0);
  ASSERT_EQ(chmod((runtime_ + "/zavix").c_str(), 0770), 0);
  EXPECT_EQ(platform::VirtualPortsDirectory(true), "") << "base writable by the group";
  fs::remove_all(runtime_ + "/zavix");

  // A link planted in place of the directory is not followed.
  ASSERT_EQ(mkdir((runtime_ + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink((runtime_ + "/elsewhere").c_str(), (runtime_ + "/zavix").c_str()), 0);
  EXPECT_EQ(platform::VirtualPortsDirectory(true), "");
}

TEST_F(RuntimeDirFixture, ADirectoryOfAnotherUserIsNotUsed) {
  ASSERT_EQ(mkdir((runtime_ + "/zavix").c_str(), 0700), 0);
  if (chown((runtime_ + "/zavix").c_str(), 65534, 65534) != 0) {
    GTEST_SKIP() << "giving a directory away needs root";
  }
  EXPECT_EQ(platform::VirtualPortsDirectory(true), "");
}

TEST(VirtualPorts, WithoutARuntimeDirectoryThePortsLiveInAPrivateTmpFolder) {
  unsetenv("XDG_RUNTIME_DIR");
  std::string base = "/tmp/zavix-" + std::to_string(getuid());
  EXPECT_EQ(platform::VirtualPortsDirectory(true), base + "/ports");
  EXPECT_EQ(ModeOf(base) & 077, 0u);
  EXPECT_EQ(ModeOf(base + "/ports") & 077, 0u);
  // A relative XDG_RUNTIME_DIR is no runtime directory.
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(platform::VirtualPortsDirectory(false), base + "/ports");
  unsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime directory the ports live in /tmp/zavix-UID; when another user took that
// name first it is not used, and the program says once on standard error why the port list
// has no virtual ports. Run by a child that has become a user whose folder root holds.
TEST(VirtualPorts, AFolderAnotherUserTookIsReportedOnceOnStandardError) {
  if (geteuid() != 0) GTEST_SKIP() << "taking on another user's identity needs root";
  uid_t user = 60000 + static_cast<uid_t>(getpid() % 5000);
  const std::string base = "/tmp/zavix-" + std::to_string(user);
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0) << base << " exists already";
  ASSERT_EQ(mkdir((base + "/ports").c_str(), 0755), 0);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    unsetenv("XDG_RUNTIME_DIR");
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(3);
    bool unused = platform::VirtualPortsDirectory(false).empty() &&
                  platform::VirtualPortsDirectory(true).empty() &&
                  platform::VirtualPortsDirectory(false).empty();
    _exit(unused ? 0 : 4);
  }
  close(err[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(base);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the folder of another user was used";
  EXPECT_NE(said.find(base + " belongs to another user"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
}

}  // namespace
