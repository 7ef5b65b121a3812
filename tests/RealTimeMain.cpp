// The main of the test programs whose cases measure real time: reply windows of a few hundred
// milliseconds, read and write deadlines, a simulator that must answer within them. Before any
// thread or child exists, the process asks for a better place in the scheduler; the simulator's
// thread, the X server and every program a case starts inherit it, so a machine kept busy by
// other work does not starve them past a window. Without the right to it (an ordinary user)
// the cases run at the normal priority, and CTest's processor counts keep these programs from
// crowding each other.
//
// Built twice. The programs whose margins are tens of milliseconds, run alone, take the
// round-robin real-time policy at a low level (ZAVIX_TIMING_POLICY): a waiting thread runs as
// soon as its byte or its deadline comes, whatever else the machine does, and the kernel's
// real-time throttling still leaves the rest of the machine its share. The others, many at
// once, take ten steps of nice: about nine times the share of a normal process.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

namespace {

constexpr int RaisedNice = -10;
constexpr int RoundRobinLevel = 10;

void RaisePriority() {
#ifdef ZAVIX_TIMING_POLICY
  sched_param level{};
  level.sched_priority = RoundRobinLevel;
  if (sched_setscheduler(0, SCHED_RR, &level) == 0) return;
#endif
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && now > RaisedNice) setpriority(PRIO_PROCESS, 0, RaisedNice);
}

}  // namespace

int main(int argc, char** argv) {
  RaisePriority();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
