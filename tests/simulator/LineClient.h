// The console's end of the simulator's line, as the tests drive it: raw frames built here (with
// this file's own checksum) written to the pseudo-terminal, replies read back with deadlines.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/Simulator.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline uint8_t SumComplement(const Bytes& bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(-sum);
}

inline Bytes RequestFrame(uint8_t code, const Bytes& data = {}) {
  Bytes frame{0x01, code, static_cast<uint8_t>(data.size())};
  frame.reserve(data.size() + 4);
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(SumComplement(frame));
  return frame;
}

inline Bytes ReplyFrame(const Bytes& data) {
  Bytes frame{0x06, static_cast<uint8_t>(data.size())};
  frame.reserve(data.size() + 3);
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(SumComplement(frame));
  return frame;
}

inline Bytes Le16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
inline Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline uint32_t FromLe32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

inline std::string HexText(const Bytes& bytes) {
  std::string text;
  char cell[4];
  for (uint8_t b : bytes) {
    snprintf(cell, sizeof cell, "%02X ", b);
    text += cell;
  }
  return text;
}

// One open of the simulator's device, raw, like the console's port.
class LineClient {
 public:
  explicit LineClient(const std::string& path) {
    Fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Fd >= 0) {
      termios t;
      tcgetattr(Fd, &t);
      cfmakeraw(&t);
      tcsetattr(Fd, TCSANOW, &t);
    }
  }
  ~LineClient() {
    if (Fd >= 0) close(Fd);
  }
  LineClient(const LineClient&) = delete;
  LineClient& operator=(const LineClient&) = delete;

  bool IsOpen() const { return Fd >= 0; }
  int Handle() const { return Fd; }

  bool Write(const Bytes& bytes) {
    return write(Fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Reads until `count` bytes are there or the deadline passes.
  Bytes Read(size_t count, milliseconds timeout) {
    Bytes got;
    const auto deadline = Clock::now() + timeout;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{Fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      uint8_t buffer[256];
      const ssize_t n = read(Fd, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // Everything that arrives until the line has been quiet for `quiet`.
  Bytes ReadUntilQuiet(milliseconds quiet) {
    Bytes got;
    for (;;) {
      Bytes more = Read(1, quiet);
      if (more.empty()) return got;
      got.insert(got.end(), more.begin(), more.end());
    }
  }

  // One reply as the frame format delimits it: 15 + checksum, or 06, n, n data, checksum.
  Bytes ReadReply(milliseconds timeout = milliseconds(2000)) {
    Bytes reply = Read(1, timeout);
    if (reply.empty()) return reply;
    if (reply[0] == 0x15) {
      const Bytes rest = Read(1, timeout);
      reply.insert(reply.end(), rest.begin(), rest.end());
    } else if (reply[0] == 0x06) {
      const Bytes length = Read(1, timeout);
      if (length.empty()) return reply;
      reply.push_back(length[0]);
      const Bytes rest = Read(length[0] + 1u, timeout);
      reply.insert(reply.end(), rest.begin(), rest.end());
    }
    return reply;
  }

  Bytes Exchange(uint8_t code, const Bytes& data = {}) {
    if (!Write(RequestFrame(code, data))) return {};
    return ReadReply();
  }

 private:
  int Fd = -1;
};

// Each test gets its own ports folder, so parallel runs never share a name.
class ScopedRuntimeDir {
 public:
  ScopedRuntimeDir() {
    char pattern[] = "/tmp/zavix-simtest-XXXXXX";
    Path = mkdtemp(pattern) ? pattern : "";
    setenv("XDG_RUNTIME_DIR", Path.c_str(), 1);
  }
  ~ScopedRuntimeDir() {
    const std::string command = "rm -rf '" + Path + "'";
    if (!Path.empty() && system(command.c_str()) != 0) {
    }
  }
  std::string Path;
};

}  // namespace simtest
