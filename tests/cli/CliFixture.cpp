// The children and their folders.
#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildProgram.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Takes the program from bin under ZAVIX_BUILD_DIR, or under the current directory when the
// variable is unset, so the tests must then run from the build folder.
std::string Program(const char* name) {
  const char* build = std::getenv("ZAVIX_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/bin/" + name;
}

using child_program::Spawn;
using child_program::Wait;

}  // namespace

// Everything a child needs from its environment is set here, before the first Spawn, because execv
// hands this process's environment on. A failed assertion ends SetUp early, and the test body does
// not run.
void CliFixture::SetUp() {
  // mkdtemp writes the chosen name over the six X characters, so the pattern must be a writable
  // array.
  char pattern[] = "/tmp/zavix-cli-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  Folder = pattern;
  std::filesystem::create_directories(Folder + "/runtime");
  std::filesystem::create_directories(Folder + "/state");
  std::filesystem::create_directories(Folder + "/locks");
  // create_directories leaves the mode to the umask. A runtime folder under XDG_RUNTIME_DIR is
  // meant for its owner alone, so the mode is set outright.
  chmod((Folder + "/runtime").c_str(), 0700);
  // The ports' lock files in a folder of this test, never the system's.
  setenv("ZAVIX_LOCK_DIR", (Folder + "/locks").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Folder + "/runtime").c_str(), 1);
  setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);
  ASSERT_EQ(access(Program("zavix").c_str(), X_OK), 0) << "zavix is not built";
  ASSERT_EQ(access(Program("zavix-sim").c_str(), X_OK), 0) << "zavix-sim is not built";
}

// Ends the children first and removes the folder last, since they write their logs and output
// there. Background runs of zavix go before the simulators whose ports they may be using.
void CliFixture::TearDown() {
  for (pid_t pid : Background) {
    kill(pid, SIGINT);
    Wait(pid);
  }
  Background.clear();
  StopSimulators();
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_STATE_HOME");
  unsetenv("ZAVIX_LOCK_DIR");
  // Folder is empty when mkdtemp failed in SetUp, and then there is nothing to remove.
  if (!Folder.empty()) std::filesystem::remove_all(Folder);
}

void CliFixture::StartSimulator(const std::string& name, std::vector<std::string> options) {
  std::vector<std::string> args = {Program("zavix-sim"), "--name", name, "--log",
                                   Path(name + ".log")};
  args.insert(args.end(), options.begin(), options.end());
  const std::string out = Path(name + ".out");
  const pid_t pid = Spawn(args, out, Path(name + ".err"));
  // Recorded before the wait below, so a simulator that runs but does not get ready in time is
  // still stopped with the rest.
  Simulators.push_back({name, pid});
  // Ready once it printed its port line.
  for (int i = 0; i < 500; ++i) {
    // Polls up to 500 times with 10 ms between, about 5 seconds. A full line is required, not just
    // some output, because DevicePath later reads the path from it.
    if (ReadFile(out).find('\n') != std::string::npos) return;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "zavix-sim " << name << " did not start: " << ReadFile(Path(name + ".err"));
}

void CliFixture::StopSimulators(int signal) {
  for (const Child& c : Simulators) {
    kill(c.Pid, signal);
    Wait(c.Pid);
  }
  Simulators.clear();
}

RunResult CliFixture::Zavix(std::vector<std::string> args) {
  args.insert(args.begin(), Program("zavix"));
  RunResult r;
  // Each run reuses zavix.out and zavix.err, and Spawn empties them, so a result must be read
  // before the next run starts.
  r.Status = Wait(Spawn(args, Path("zavix.out"), Path("zavix.err")));
  r.Out = ReadFile(Path("zavix.out"));
  r.Err = ReadFile(Path("zavix.err"));
  return r;
}

// Status stays -1 when the program could not be started from a copy. Spawn opens the output files
// before the child gives up root, so nobody can write to them inside a test folder it may not
// enter.
RunResult CliFixture::ZavixAsNobody(std::vector<std::string> args) {
  // The checkout may sit where nobody cannot reach (a home folder of mode 0700): the program
  // runs from a copy in a folder of its own that every user may enter.
  RunResult r;
  char pattern[] = "/tmp/zavix-nobody-bin-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return r;
  const std::string folder = pattern;
  const std::string copy = folder + "/zavix";
  // The error_code forms do not throw, so the removal of the folder at the end is reached after a
  // failed copy too.
  std::error_code error;
  std::filesystem::copy_file(Program("zavix"), copy, error);
  // mkdtemp makes the folder with mode 0700, so both the folder and the copy have to be opened to
  // other users.
  if (!error && chmod(folder.c_str(), 0755) == 0 && chmod(copy.c_str(), 0755) == 0) {
    args.insert(args.begin(), copy);
    r.Status = Wait(Spawn(args, Path("zavix.out"), Path("zavix.err"), true));
    r.Out = ReadFile(Path("zavix.out"));
    r.Err = ReadFile(Path("zavix.err"));
  } else {
    r.Err = "zavix could not be copied to " + copy;
  }
  std::filesystem::remove_all(folder, error);
  return r;
}

pid_t CliFixture::ZavixInBackground(std::vector<std::string> args, const std::string& out) {
  args.insert(args.begin(), Program("zavix"));
  const pid_t pid = Spawn(args, out, out + ".err");
  Background.push_back(pid);
  return pid;
}

std::string CliFixture::DevicePath(const std::string& name) const {
  const std::string line = ReadFile(Path(name + ".out"));
  const std::size_t at = line.find("/dev/");
  // Cuts from "/dev/" to the end of that line. Without a line end the count is huge and substr
  // stops at the end of the text. An empty result means no path was printed.
  return at == std::string::npos ? std::string() : line.substr(at, line.find('\n', at) - at);
}

// Compares totals and does not pair requests with replies: RX, TX, RX leaves 1 pending and gives
// false. An empty or absent log gives true.
bool CliFixture::AllAnswered(const std::string& name) const {
  std::istringstream log(ReadFile(Path(name + ".log")));
  std::string line;
  long pending = 0;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    std::string time, direction;
    in >> time >> direction;
    if (direction == "RX") ++pending;
    if (direction == "TX") --pending;
  }
  return pending <= 0;
}

bool CliFixture::ZavixKilledAfterWrites(std::vector<std::string> args, const std::string& name,
                                        std::size_t writes) {
  args.insert(args.begin(), Program("zavix"));
  const pid_t pid = Spawn(args, Path("zavix.out"), Path("zavix.err"));
  // Bounds the wait at 20000 polls of 1 ms, at least 20 seconds, after which the program is killed
  // and the result is false.
  for (int i = 0; i < 20000; ++i) {
    int status = 0;
    // This waitpid already reaps the child, so neither kill nor Wait may follow on this path.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    if (Writes(name).size() >= writes) {
      kill(pid, SIGKILL);
      Wait(pid);
      // The reply to the request it was waiting for still goes out; a program that opens the
      // port before that would take it for the answer to its own first request.
      for (int j = 0; j < 5000 && !AllAnswered(name); ++j)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  Wait(pid);
  return false;
}

RunResult CliFixture::ZavixWhileWriting(std::vector<std::string> args, const std::string& name,
                                        std::size_t writes,
                                        const std::function<void()>& meanwhile) {
  args.insert(args.begin(), Program("zavix"));
  const pid_t pid = Spawn(args, Path("zavix.out"), Path("zavix.err"));
  bool called = false;
  RunResult r;
  for (int i = 0; i < 20000; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The poll has consumed the exit status, so it is decoded here in the same way as Wait does
      // it.
      r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // The flag keeps meanwhile to a single call, although the write count stays at or above the
    // limit on later polls.
    if (!called && Writes(name).size() >= writes) {
      meanwhile();
      called = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A decoded status is 0 or more, so a negative one means the loop ran out with zavix still
  // running.
  if (r.Status < 0) {
    kill(pid, SIGKILL);
    Wait(pid);
  }
  EXPECT_TRUE(called) << "zavix ended before " << writes << " writes";
  r.Out = ReadFile(Path("zavix.out"));
  r.Err = ReadFile(Path("zavix.err"));
  return r;
}

RunResult CliFixture::ZavixUntilLines(std::vector<std::string> args, int lines) {
  args.insert(args.begin(), Program("zavix"));
  const pid_t pid = Spawn(args, Path("zavix.out"), Path("zavix.err"));
  for (int i = 0; i < 3000; ++i) {
    const std::string out = ReadFile(Path("zavix.out"));
    if (std::count(out.begin(), out.end(), '\n') >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Sent after about 30 seconds even if the lines did not come. A child that ended earlier has not
  // been reaped yet, so its pid is still its own and Wait gets its real status.
  kill(pid, SIGINT);
  RunResult r;
  r.Status = Wait(pid);
  r.Out = ReadFile(Path("zavix.out"));
  r.Err = ReadFile(Path("zavix.err"));
  return r;
}

std::vector<LoggedRequest> CliFixture::Requests(const std::string& name) const {
  std::vector<LoggedRequest> requests;
  std::istringstream log(ReadFile(Path(name + ".log")));
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    std::string time, direction, code;
    in >> time >> direction >> code;
    // A code of "-" is no number and would make stoi throw, so such lines are left out.
    if (direction != "RX" || code == "-") continue;
    LoggedRequest r;
    r.Code = std::stoi(code);
    const std::size_t colon = line.find(": ");
    // The code is decimal, but the frame bytes after the first ": " are hexadecimal and end at a
    // word starting with '[': "01 0A [" gives 1 and 10.
    std::istringstream bytes(line.substr(colon + 2));
    std::string hex;
    while (bytes >> hex && hex[0] != '[') r.Bytes.push_back(std::stoi(hex, nullptr, 16));
    requests.push_back(r);
  }
  return requests;
}

std::vector<int> CliFixture::Codes(const std::string& name) const {
  std::vector<int> codes;
  for (const LoggedRequest& r : Requests(name)) codes.push_back(r.Code);
  return codes;
}

// Reads the whole log again on each call, which lets the polling loops above see new requests.
std::vector<LoggedRequest> CliFixture::Writes(const std::string& name) const {
  std::vector<LoggedRequest> writes;
  for (const LoggedRequest& r : Requests(name))
    if (r.IsWrite()) writes.push_back(r);
  return writes;
}

void CliFixture::ClearLog(const std::string& name) {
  // The simulator appends: cutting the file to nothing starts a fresh record.
  truncate(Path(name + ".log").c_str(), 0);
}

std::string CliFixture::ReadFile(const std::string& path) const {
  // A file that does not exist reads as empty text, which the polling loops rely on.
  return child_program::ReadWhole(path);
}

void CliFixture::WriteFile(const std::string& path, const std::string& text) const {
  // The temporary stream closes at the end of the statement, so a child started next sees the
  // whole text.
  std::ofstream(path, std::ios::binary) << text;
}

nlohmann::ordered_json CliFixture::Json(const std::string& text) {
  // With exceptions off, bad text gives a discarded value instead of a throw.
  return nlohmann::ordered_json::parse(text, nullptr, false);
}

std::vector<std::string> CliFixture::JournalFiles() const {
  std::vector<std::string> files;
  const std::string root = Folder + "/state/zavix/journal";
  // The iterator would throw on a missing folder; before anything is journaled the list is simply
  // empty.
  if (!std::filesystem::exists(root)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(e.path().lexically_relative(root).string());
  // Directory order is unspecified, so the paths are sorted to be comparable.
  std::sort(files.begin(), files.end());
  return files;
}
