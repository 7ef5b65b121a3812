// The user's settings file: where a plain name lives, what a write keeps of the file around the
// key it changes, and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/WinBase.h"

namespace {

// Exercises the private-profile calls against a throwaway folder, so no real settings are touched.
// Before each test XDG_CONFIG_HOME is pointed at a "config" folder that does not exist yet, which
// leaves its creation to the first write or to the seeding helper. A test then writes through the
// API and checks the result twice: by reading the key back through the API, and by comparing the
// raw bytes on disk. The variable belongs to the whole process, so it is unset again after each
// test.
class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char pattern[] = "/tmp/zavix-profile-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
    setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(Folder);
  }
  std::string Path() const { return Folder + "/config/zavix/test.ini"; }
  std::string Content() const {
    std::ifstream file(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void SetContent(const std::string& text) {
    std::filesystem::create_directories(Folder + "/config/zavix");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it.
    std::ofstream(Path(), std::ios::binary) << text;
  }
  // A missing key reads as "-", the default passed in. size may be smaller than the buffer to
  // force a cut, but must not exceed its 64 bytes.
  std::string Get(const char* section, const char* key, DWORD size = 64) {
    char buffer[64] = {};
    const DWORD copied = GetPrivateProfileStringA(section, key, "-", buffer, size, "test.ini");
    EXPECT_EQ(copied, std::string(buffer).size());
    return buffer;
  }

  std::string Folder;
};

TEST_F(ProfileFileTest, AWriteMakesTheFolderAndTheFileInTheSettingsFolder) {
  EXPECT_EQ(Get("Port", "Last"), "-");
  ASSERT_TRUE(WritePrivateProfileStringA("Port", "Last", "ttyUSB0", "test.ini"));
  EXPECT_EQ(Content(), "[Port]\nLast=ttyUSB0\n");
  EXPECT_EQ(Get("port", "LAST"), "ttyUSB0");
  struct stat st {};
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the settings are the user's own";
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder + "/config/zavix")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// Line ends come back as LF.
TEST_F(ProfileFileTest, AWriteChangesItsKeyAndKeepsEveryOtherLine) {
  // "last = old" matches Last despite its case and spaces and is replaced where it stands; the
  // duplicate "Last=twice" is dropped, and the unfinished "x=1" gains a line end.
  SetContent(
      "; kept\r\n[Window]\nLast=left alone\n[Port]\nSpeed=9600\nlast = old\nLast=twice\n"
      "[Other]\nx=1");
  ASSERT_TRUE(WritePrivateProfileStringA("Port", "Last", "SIM1", "test.ini"));
  EXPECT_EQ(Content(),
            "; kept\n[Window]\nLast=left alone\n[Port]\nSpeed=9600\nLast=SIM1\n[Other]\nx=1\n");
  // A key new to its section goes at the section's end, not after the next one.
  ASSERT_TRUE(WritePrivateProfileStringA("Window", "Width", "725", "test.ini"));
  EXPECT_EQ(Get("Window", "Width"), "725");
  // "; kept" and its LF take 7 bytes, so the section starts at offset 7.
  EXPECT_EQ(Content().find("[Window]\nLast=left alone\nWidth=725\n[Port]"), 7u) << Content();
  // A null value takes the key away.
  ASSERT_TRUE(WritePrivateProfileStringA("Port", "Last", nullptr, "test.ini"));
  EXPECT_EQ(Get("Port", "Last"), "-");
  EXPECT_EQ(Get("Port", "Speed"), "9600");
}

TEST_F(ProfileFileTest, AFileThatIsNoTextIsReplacedWhole) {
  // The length is explicit because a plain literal would end at the NUL: 7 + 7 + 1 + 7 = 22 bytes.
  SetContent(std::string("[Port]\nLast=A\n\0garbage", 22));
  EXPECT_EQ(Get("Port", "Last"), "-");
  ASSERT_TRUE(WritePrivateProfileStringA("Port", "Last", "B", "test.ini"));
  EXPECT_EQ(Content(), "[Port]\nLast=B\n");
}

TEST_F(ProfileFileTest, ALongValueIsCutToTheBufferAndEnded) {
  ASSERT_TRUE(WritePrivateProfileStringA("Port", "Last", "ttyUSB10", "test.ini"));
  // Seven bytes hold six characters and the terminator, so "ttyUSB10" loses its "10".
  EXPECT_EQ(Get("Port", "Last", 7), "ttyUSB");
}

TEST_F(ProfileFileTest, WhatCannotBeALineOrAFileInTheFolderIsRefused) {
  struct Refused {
    const char* Section;
    const char* Key;
    const char* Value;
    const char* File;
  };
  // A line break in a value or section would add lines of its own, and '=' in a key would move the
  // split between key and value.
  for (const Refused& r :
       {Refused{"Port", "Last", "a\nLast=b", "test.ini"},
        Refused{"Port]\n[X", "Last", "a", "test.ini"}, Refused{"Port", "La=st", "a", "test.ini"},
        Refused{"Port", "", "a", "test.ini"}, Refused{"Port", "Last", "a", "../test.ini"},
        Refused{"Port", "Last", "a", "sub/test.ini"}, Refused{"Port", "Last", "a", ""}}) {
    // Reset each round, so the code left by the previous row cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileStringA(r.Section, r.Key, r.Value, r.File)) << r.Section;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(std::filesystem::exists(Folder + "/config")) << "a refused write wrote";
  // Without any folder to put it in.
  unsetenv("XDG_CONFIG_HOME");
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  // With XDG_CONFIG_HOME unset, a relative HOME does not count as a place for the settings.
  setenv("HOME", "relative", 1);
  EXPECT_FALSE(WritePrivateProfileStringA("Port", "Last", "a", "test.ini"));
  setenv("HOME", home.c_str(), 1);
}

TEST_F(ProfileFileTest, AFolderThatCannotBeMadeFailsTheWrite) {
  // A regular file named "config" blocks creating the folder of that name.
  std::ofstream(Folder + "/config") << "a file where the folder should be";
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(WritePrivateProfileStringA("Port", "Last", "a", "test.ini"));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

}  // namespace
