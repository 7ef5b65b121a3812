// The main of the test programs whose cases measure real time: reply windows of a few hundred
// milliseconds, read and write deadlines, a simulator that must answer within them. Before any
// thread or child exists, the process asks for a better scheduling priority; the simulator's
// thread, the X server and every program a case starts inherit it, so a machine kept busy by
// other work does not starve them past a window. Without the right to raise it (an ordinary
// user) the cases run at the normal priority, and CTest's processor counts keep these programs
// from crowding each other.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>

namespace {

// Ten steps above the normal priority: about nine times the share of a normal process on a
// busy processor, still below the system's own real-time work.
constexpr int RaisedNice = -10;

}  // namespace

int main(int argc, char** argv) {
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && now > RaisedNice) setpriority(PRIO_PROCESS, 0, RaisedNice);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
