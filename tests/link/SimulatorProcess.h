// Test support: zavix-sim as a child process with a private runtime directory, and a link
// that opens its port by the name the program printed.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "tests/link/SimulatorChild.h"

namespace testing_sim {

// The simulator's option value for a live value fixed at f: "word:0xHHHHHHHH".
inline std::string LiveWord(float f) {
  char text[20];
  std::snprintf(text, sizeof text, "word:0x%08X", std::bit_cast<std::uint32_t>(f));
  return text;
}

inline std::string SimulatorProgram() {
  const char* build = std::getenv("ZAVIX_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/bin/zavix-sim";
}

// zavix-sim as a child process with a private runtime directory; Port is the name it printed.
class SimulatorFixture : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> options) {
    char pattern[] = "/tmp/zavix-simlink-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    const std::string program = SimulatorProgram();
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    options.insert(options.begin(), {program, "--name", "LINKTEST1", "--quiet"});
    std::string line;
    pid_ = SpawnSimulator(std::move(options), line, port_);
    ASSERT_GT(pid_, 0) << "zavix-sim did not start";
    ASSERT_FALSE(port_.empty()) << "ready line: " << line;
  }
  void Stop() {
    link_.Close();
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    unsetenv("XDG_RUNTIME_DIR");
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    runtime_.clear();
  }
  void TearDown() override { Stop(); }
  // Freezes the program as a debugger or an overloaded converter would, and lets it go on. A
  // signal takes effect some time after it is sent (on a busy machine, tens of milliseconds), so
  // each waits until the child is seen stopped or going on.
  bool Freeze() {
    kill(pid_, SIGSTOP);
    int status = 0;
    return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  bool Thaw() {
    kill(pid_, SIGCONT);
    int status = 0;
    return waitpid(pid_, &status, WCONTINUED) == pid_ && WIFCONTINUED(status);
  }
  pid_t pid_ = -1;
  std::string runtime_;
  std::string port_;
  DeviceLink link_;
};

}  // namespace testing_sim
