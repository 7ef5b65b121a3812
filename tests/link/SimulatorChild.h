// zavix-sim started as a child process: its standard output is read up to the ready line
// "port NAME /dev/pts/N", which names the port. Shared by the link tests and the link benches.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_sim {

// Starts args[0] with args; the child's pid, with the ready line in `line` and the port it names
// in `port` (empty when the line is not a ready line); -1 when it cannot start.
inline pid_t SpawnSimulator(std::vector<std::string> args, std::string& line, std::string& port) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    std::perror("exec zavix-sim");
    _exit(127);
  }
  close(out[1]);
  line.clear();
  port.clear();
  if (pid < 0) {
    close(out[0]);
    return -1;
  }
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  char name[128] = {};
  if (std::sscanf(line.c_str(), "port %127s", name) == 1) port = name;
  return pid;
}

}  // namespace testing_sim
