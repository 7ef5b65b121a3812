// zavix and zavix-sim as child processes with a private runtime folder (the virtual ports) and a
// private state folder (the journal): simulators started by name with their request logs, the
// command line run with its output, messages and exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct RunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// One request as the simulator logged it.
struct LoggedRequest {
  int Code = -1;
  std::vector<int> Bytes;  // the whole frame
  bool IsWrite() const { return Bytes.size() > 4; }
};

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts zavix-sim --name NAME with its log in the fixture's folder; more options after it.
  void StartSimulator(const std::string& name, std::vector<std::string> options = {});
  void StopSimulators();
  RunResult Zavix(std::vector<std::string> args);
  // zavix run as the user nobody (the tests run as root, so a permission must be taken away).
  RunResult ZavixAsNobody(std::vector<std::string> args);
  // zavix left running, its output in `out`; ended with SIGINT by the caller (or TearDown).
  pid_t ZavixInBackground(std::vector<std::string> args, const std::string& out);
  // The simulator's device path ("/dev/pts/7"), from its ready line.
  std::string DevicePath(const std::string& name) const;
  // Runs zavix and kills it (SIGKILL) as soon as the simulator `name` logged `writes` write
  // requests; false when zavix ended before that.
  bool ZavixKilledAfterWrites(std::vector<std::string> args, const std::string& name,
                              std::size_t writes);
  // Runs zavix, calls `meanwhile` once the simulator `name` logged `writes` write requests, and
  // waits for zavix to end.
  RunResult ZavixWhileWriting(std::vector<std::string> args, const std::string& name,
                              std::size_t writes, const std::function<void()>& meanwhile);
  // True when the simulator's log shows a reply for every request.
  bool AllAnswered(const std::string& name) const;
  // Runs zavix and sends it SIGINT once its standard output holds `lines` lines.
  RunResult ZavixUntilLines(std::vector<std::string> args, int lines);
  std::vector<LoggedRequest> Requests(const std::string& name) const;
  std::vector<int> Codes(const std::string& name) const;
  std::vector<LoggedRequest> Writes(const std::string& name) const;
  void ClearLog(const std::string& name);

  std::string Path(const std::string& file) const { return Folder + "/" + file; }
  std::string ReadFile(const std::string& path) const;
  void WriteFile(const std::string& path, const std::string& text) const;
  static nlohmann::ordered_json Json(const std::string& text);
  std::vector<std::string> JournalFiles() const;

  std::string Folder;

 private:
  struct Child {
    std::string Name;
    pid_t Pid;
  };
  std::vector<Child> Simulators;
  std::vector<pid_t> Background;
};
