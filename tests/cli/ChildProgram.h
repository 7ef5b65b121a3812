// Test and benchmark support: one of the project's programs as a child process, its standard
// output and error in files, and a whole file read back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace child_program {

// Starts args[0] with its output in out and its errors in err, its input from /dev/null; as
// nobody when asked (the child gives up root before the program starts). The files are emptied
// before Spawn returns: a caller that waits for a line in them never reads an earlier child's.
inline pid_t Spawn(std::vector<std::string> args, const std::string& out, const std::string& err,
                   bool asNobody = false) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = fork();
  if (pid == 0) {
    // The program starts with no signal blocked, whatever its starter blocks for itself.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (o >= 0) close(o);
  if (e >= 0) close(e);
  return pid;
}

// The child's exit status, or 128 + the signal that ended it.
inline int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace child_program
