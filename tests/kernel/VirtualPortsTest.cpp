// The per-user ports directory: where it is, how it is made, and when it is not used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
