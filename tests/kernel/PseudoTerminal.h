// Test support: a real pseudo-terminal whose slave side the code under test opens as a serial
// port, while the test plays the other end of the line on the master side. The slave is
// published as a virtual port (a link in the ports folder in use when it is made), since only
// ports the device map lists open.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/WinBase.h"

#include "platform/kernel/DevicePath.h"
#include "platform/kernel/VirtualPorts.h"

namespace testing_pty {

// A port opened for reading and writing as the console opens it.
inline HANDLE OpenPort(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

using Bytes = std::vector<std::uint8_t>;

// For a terminal that is not published: the test makes the links it needs itself.
struct Unlisted {};

class PseudoTerminal {
 public:
  // With packetMode the master also reports the slave's queue flushes (TIOCPKT), which is how
  // a test sees a purge from the far end of the line.
  explicit PseudoTerminal(bool packetMode = false) : PseudoTerminal(Unlisted{}, packetMode) {
    if (Ok()) Publish();
  }
  explicit PseudoTerminal(Unlisted, bool packetMode = false) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* slave = ptsname(master_);
    if (slave == nullptr) return;
    slavePath_ = slave;
    // A second slave descriptor keeps the terminal's settings alive between opens and lets
    // the test inspect them; it never reads.
    inspector_ = open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (packetMode) {
      int on = 1;
      ioctl(master_, TIOCPKT, &on);
    }
    packet_ = packetMode;
  }
  ~PseudoTerminal() {
    if (!link_.empty()) unlink(link_.c_str());
    if (inspector_ >= 0) close(inspector_);
    CloseMaster();
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return master_ >= 0 && inspector_ >= 0 && !slavePath_.empty(); }
  int Master() const { return master_; }
  bool PacketMode() const { return packet_; }
  // The virtual port's name ("TESTPTY12"); empty when the terminal is not published.
  std::string PortName() const { return portName_; }
  // "pts/12": the terminal's name under /dev, which is no port name.
  std::string DeviceName() const { return slavePath_.substr(5); }
  std::string SlavePath() const { return slavePath_; }
  std::string DevicePath() const { return "\\\\.\\" + PortName(); }

  termios SlaveTermios() const {
    termios t{};
    tcgetattr(inspector_, &t);
    return t;
  }
  bool SetSlaveTermios(const termios& t) const { return tcsetattr(inspector_, TCSANOW, &t) == 0; }

  // True once bytes sent from the master side wait in the slave's input queue.
  bool WaitUntilSlaveReadable(int timeoutMs) const {
    pollfd p{inspector_, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
  }

  bool Send(const Bytes& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Bytes the port sent, waiting up to timeoutMs for the first and then until count arrived
  // (or the line is quiet for timeoutMs). Packet-mode status reports are counted in flushes.
  Bytes Receive(std::size_t count, int timeoutMs) {
    Bytes got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) break;
      std::uint8_t buffer[256];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      Take(buffer, static_cast<std::size_t>(n), got);
    }
    return got;
  }

  // Read-queue flushes of the slave reported since the last call (packet mode only).
  int TakeReadFlushes() {
    int n = readFlushes_;
    readFlushes_ = 0;
    return n;
  }

  // Splits one packet-mode read into data and status; a plain read is all data.
  void Take(const std::uint8_t* buffer, std::size_t n, Bytes& data) {
    if (!packet_) {
      data.insert(data.end(), buffer, buffer + n);
      return;
    }
    if (buffer[0] == TIOCPKT_DATA) {
      data.insert(data.end(), buffer + 1, buffer + n);
    } else if ((buffer[0] & TIOCPKT_FLUSHREAD) != 0) {
      ++readFlushes_;
    }
  }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  // The terminal's number keeps the name unique while the terminal lives; a link of that name
  // left by a test that died is replaced.
  void Publish() {
    std::string ports = platform::CurrentPortsDirectory();
    if (ports.empty()) ports = platform::VirtualPortsDirectory(true);
    if (ports.empty()) return;
    std::string name = "TESTPTY" + slavePath_.substr(9);  // the number of /dev/pts/N
    std::string link = ports + "/" + name;
    unlink(link.c_str());
    if (symlink(slavePath_.c_str(), link.c_str()) != 0) return;
    link_ = link;
    portName_ = name;
  }

  int master_ = -1;
  int inspector_ = -1;
  bool packet_ = false;
  int readFlushes_ = 0;
  std::string slavePath_;
  std::string portName_;
  std::string link_;
};

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace testing_pty
