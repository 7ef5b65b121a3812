// The simulator's port: the pseudo-terminal, its link in the ports folder (a stale one
// replaced, a live one left alone), and the watch on others' opens and closes of the line.
#include "simulator/Simulator.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "simulator/PortsFolder.h"

namespace sim {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}


// Whether any process holds a flock() lock on the file (dev, ino): the console's port takes
// one for as long as it is open. Read from /proc/locks, so the check never takes the lock and
// cannot make a concurrent open fail.
bool FlockedByAnyone(dev_t dev, ino_t ino) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return true;  // unknown: leave the line as it is
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(dev), minor(dev),
                static_cast<unsigned long>(ino));
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, locks)) {
    if (!std::strstr(line, "FLOCK")) continue;
    for (char* token = std::strtok(line, " \t\n"); token; token = std::strtok(nullptr, " \t\n"))
      if (std::strcmp(token, wanted) == 0) found = true;
  }
  std::fclose(locks);
  return found;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

bool Simulator::OpenTerminal() {
  Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) {
    Error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (ptsname_r(Master, name, sizeof name) != 0) {
    Error = "cannot name the pseudo-terminal";
    return false;
  }
  Device = name;
  // The simulator keeps the slave open itself, so the line does not hang up between the
  // console's opens and its settings (raw, as a serial line has no line discipline of its own)
  // stay in force for whoever opens it next.
  Slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Slave < 0) {
    Error = std::string("cannot open ") + Device + ": " + std::strerror(errno);
    return false;
  }
  termios settings;
  if (tcgetattr(Slave, &settings) != 0) {
    Error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  if (tcsetattr(Slave, TCSANOW, &settings) != 0) {
    Error = std::string("cannot set the terminal raw: ") + std::strerror(errno);
    return false;
  }
  tcflush(Slave, TCIOFLUSH);
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  // The watch tells when others close the line, so that a closed console's exclusive claim
  // and unread reply can be dropped (see WatchOpeners).
  Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (Watch >= 0 && inotify_add_watch(Watch, name, IN_CLOSE) < 0) CloseFd(Watch);
  // Without a watch the simulator still answers; a console's claim then outlives its close.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  WakeRead = pipeFds[0];
  WakeWrite = pipeFds[1];
  return true;
}

// A link left by a simulator that died (SIGKILL leaves it) is replaced; a live port of that name
// is not. Its far end is gone when its terminal is gone, or when the terminal of that number is
// younger than the link: the number was given to another terminal (often this simulator's own)
// after the link's was closed. Only the user's own link in the user's own folder is touched.
bool Simulator::IsStaleLink(const std::string& folder, const std::string& path) const {
  struct stat link;
  if (!OwnedDirectory(folder) || lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
      link.st_uid != getuid()) {
    return false;
  }
  struct stat target;
  if (stat(path.c_str(), &target) != 0) return errno == ENOENT;
  return S_ISCHR(target.st_mode) && Before(link.st_ctim, target.st_ctim);
}

bool Simulator::PublishLink() {
  // The console opens /dev/NAME before a virtual port of that name, so a name that is taken
  // there would lead the console to that device and never to the simulator.
  struct stat taken;
  if (lstat(("/dev/" + Options.Name).c_str(), &taken) == 0) {
    Error = "the port name " + Options.Name + " is taken by /dev/" + Options.Name;
    return false;
  }
  std::string folder = Options.PortsDirectory;
  if (folder.empty()) {
    const std::optional<std::string> ports = VirtualPortsDirectory();
    if (!ports) {
      Error = "the ports folder cannot be made or does not belong to this user";
      return false;
    }
    folder = *ports;
  }
  const std::string path = folder + "/" + Options.Name;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (symlink(Device.c_str(), path.c_str()) == 0) {
      Link = path;
      return true;
    }
    if (errno != EEXIST) break;
    if (!IsStaleLink(folder, path)) {
      Error = "the port " + Options.Name + " exists already (" + path + ")";
      return false;
    }
    unlink(path.c_str());
  }
  Error = "cannot make the link " + path + ": " + std::strerror(errno);
  return false;
}

void Simulator::CloseAll() {
  if (!Link.empty()) {
    // Only our own link goes: another program may have taken the name since.
    char target[256];
    const ssize_t n = readlink(Link.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, static_cast<size_t>(n)) == Device) unlink(Link.c_str());
    Link.clear();
  }
  CloseFd(Watch);
  CloseFd(WakeRead);
  CloseFd(WakeWrite);
  CloseFd(Slave);
  CloseFd(Master);
  if (LogFd > 2) close(LogFd);
  LogFd = -1;
}

// Runs when someone opened or closed the line. The simulator's own open keeps the terminal
// alive, so a console's exclusive claim and the reply bytes it left unread would outlive its
// close; once the claim's holder is gone (no flock on the device any more) both are dropped,
// as a real port forgets them when it is closed.
void Simulator::WatchOpeners() {
  alignas(inotify_event) char buffer[4096];
  bool closed = false;
  for (;;) {
    const ssize_t n = read(Watch, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) closed = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
  int exclusive = 0;
  if (!closed || ioctl(Slave, TIOCGEXCL, &exclusive) != 0 || !exclusive) return;
  struct stat device;
  if (fstat(Slave, &device) != 0 || FlockedByAnyone(device.st_dev, device.st_ino)) return;
  int unread = 0;
  ioctl(Slave, FIONREAD, &unread);
  tcflush(Slave, TCIFLUSH);
  ioctl(Slave, TIOCNXCL);
  Record(LogEntry::Direction::Dropped, {}, -1, Clock::now(),
         "port closed: exclusive claim lifted, " + std::to_string(unread) +
             " unread reply bytes dropped");
}

}  // namespace sim
