// A program that holds a harness session and one program on it until it is killed, for the
// harness's test that nothing outlives a test process ended by a signal.
// Prints "server PID" and "program PID", then waits.
#include <unistd.h>

#include <cstdio>

#include "tests/e2e/XvfbSession.h"

int main() {
  std::string error;
  auto session = e2e::XvfbSession::Start(320, 240, &error);
  if (!session) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  e2e::ChildProcess* program = session->Launch({"sleep", "300"});
  if (!program) return 1;
  std::printf("server %d\nprogram %d\n", session->ServerPid(), program->Pid());
  std::fflush(stdout);
  for (;;) pause();
}
