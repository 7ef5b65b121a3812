// zavix-sim: the converter simulator as a program. Publishes the port, prints where it is, and
// answers until SIGINT, SIGTERM or SIGHUP, then removes the port again.
#include <signal.h>

#include <cstdio>

#include "ZavixVersion.h"
#include "simulator/Simulator.h"

int main(int argc, char** argv) {
  const sim::ParseResult parsed = sim::ParseArguments(argc, argv);
  if (parsed.Help) {
    std::fputs(sim::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.Version) {
    std::printf("zavix-sim %s\n", ZavixVersion);
    return 0;
  }
  if (!parsed.Options) {
    std::fprintf(stderr, "zavix-sim: %s\nTry 'zavix-sim --help' for the options.\n",
                 parsed.Error.c_str());
    return 2;
  }

  // The signals are taken by sigwait below; blocked before the worker starts, so it inherits
  // the mask and never runs a handler in the middle of a reply.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  sim::Simulator simulator;
  if (!simulator.Start(*parsed.Options)) {
    std::fprintf(stderr, "zavix-sim: %s\n", simulator.LastError().c_str());
    return 1;
  }
  std::printf("port %s %s\n", simulator.PortName().c_str(), simulator.DevicePath().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  simulator.Stop();
  return 0;
}
