// The worker on the simulator's line: it reads request frames, answers each from the
// converter state (or with the fault its rule gives), and logs every frame that crosses.
#include "simulator/Simulator.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "simulator/Converter.h"
#include "simulator/RequestParser.h"
#include "simulator/SimulatorPacing.h"

namespace sim {

namespace {

constexpr size_t MaxLogEntries = 100000;

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char cell[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
    text += cell;
  }
  return text;
}

const char* DirectionText(LogEntry::Direction dir) {
  switch (dir) {
    case LogEntry::Direction::Received:
      return "RX";
    case LogEntry::Direction::Sent:
      return "TX";
    case LogEntry::Direction::Dropped:
      return "--";
  }
  return "?";
}

// "0.123456 RX 33 Identify: 01 21 00 DE [note]"
std::string LogLine(const LogEntry& entry, std::chrono::steady_clock::time_point started) {
  const double seconds = std::chrono::duration<double>(entry.Time - started).count();
  char head[64];
  std::snprintf(head, sizeof head, "%.6f %s ", seconds, DirectionText(entry.Dir));
  std::string line = head;
  if (entry.Code >= 0) {
    line += std::to_string(entry.Code) + " " + CommandName(entry.Code);
  } else {
    line += entry.Bytes.empty() ? "- line" : "- noise";
  }
  line += ": " + Hex(entry.Bytes);
  if (!entry.Note.empty()) line += " [" + entry.Note + "]";
  return line + "\n";
}

}  // namespace

void Simulator::Record(LogEntry::Direction dir, std::vector<uint8_t> bytes, int code,
                       Clock::time_point time, std::string note) {
  std::lock_guard<std::mutex> lock(Mutex);
  LogEntry entry{dir, std::move(bytes), code, time, std::move(note)};
  if (LogFd >= 0) {
    const std::string line = LogLine(entry, Started);
    if (write(LogFd, line.data(), line.size()) < 0) {
      // A log that cannot be written must not stop the converter.
    }
  }
  if (dir == LogEntry::Direction::Received && code >= 0 && entry.Note != "bad checksum")
    Codes.push_back(code);
  Entries.push_back(std::move(entry));
  if (Entries.size() > MaxLogEntries) Entries.pop_front();
}

void Simulator::HandleFrame(const std::vector<uint8_t>& frame, Clock::time_point first) {
  const uint8_t code = frame[1];
  const std::vector<uint8_t> data(frame.begin() + 3, frame.end() - 1);
  std::vector<uint8_t> reply;
  std::string note;
  std::optional<Fault> fault;
  unsigned baud;
  unsigned turnaround;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    fault = Faults.Take(code);
    baud = Options.Baud;
    turnaround = Options.TurnaroundMs;
    const double seconds = std::chrono::duration<double>(first - Started).count();
    if (fault && fault->Kind == FaultKind::Negative) {
      reply = NegativeReply();
    } else if (!fault || fault->Kind != FaultKind::NoAnswer) {
      const Answer answer = AnswerRequest(State, code, data, seconds);
      reply = answer.Positive ? PositiveReply(answer.Data) : NegativeReply();
      note = answer.Note;
    }
  }
  if (fault) note = "fault " + DescribeFault(*fault);
  Record(LogEntry::Direction::Received, frame, code, first, fault ? note : std::string());

  // The request took n byte times on the wire from when it was sent (taken as when its first
  // byte was seen: the pseudo-terminal delivers at once); the reply cannot start earlier.
  auto start = first;
  start += ByteTime(baud) * static_cast<long>(frame.size());
  start += std::chrono::milliseconds(turnaround);
  if (fault) DamageReply(*fault, reply, start);
  bool sent = true;
  if (!reply.empty()) {
    sent = SendPaced(reply, start, baud);
    if (sent) Record(LogEntry::Direction::Sent, reply, code, Clock::now(), note);
  }
  if (!sent) return;
  std::lock_guard<std::mutex> lock(Mutex);
  ++Completed;
  Answered.notify_all();
}

void Simulator::Run() {
  // Reply bytes are due at exact byte times; the default slack of the timers would add to each.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  RequestParser parser;
  std::vector<FrameEvent> events;
  uint8_t buffer[4096];
  for (;;) {
    // Nothing to do is waited for with no time-out: only a frame in hand (which the line's
    // silence ends) or line noise that is due wakes the worker by itself.
    std::optional<Clock::time_point> wakeAt = SendLineNoise(Clock::now());
    if (!parser.Idle() && (!wakeAt || parser.GiveUpTime() < *wakeAt)) wakeAt = parser.GiveUpTime();
    timespec limit{};
    if (wakeAt) limit = ToTimespec(*wakeAt - Clock::now());
    pollfd fds[3] = {{WakeRead, POLLIN, 0}, {Watch, POLLIN, 0}, {Master, POLLIN, 0}};
    const int ready = ppoll(fds, 3, wakeAt ? &limit : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      if (StopAsked) break;
      DrainWakes();
    }
    // Opens and closes are taken before the bytes that follow them.
    if (fds[1].revents & POLLIN) WatchOpeners();
    const auto now = Clock::now();
    if (fds[2].revents & POLLIN) {
      const ssize_t n = read(Master, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i) parser.Feed(buffer[i], now, events);
    } else if (fds[2].revents & (POLLHUP | POLLERR)) {
      // Not expected while the simulator holds the slave; do not spin if it happens.
      if (!WaitUntil(now + std::chrono::milliseconds(20))) break;
    }
    parser.Expire(Clock::now(), events);
    for (FrameEvent& event : events) {
      switch (event.What) {
        case FrameEvent::Kind::Request:
          HandleFrame(event.Bytes, event.First);
          break;
        case FrameEvent::Kind::BadChecksum:
          Record(LogEntry::Direction::Received, event.Bytes, event.Bytes[1], event.First,
                 "bad checksum");
          break;
        case FrameEvent::Kind::Dropped:
          Record(LogEntry::Direction::Dropped, event.Bytes, -1, event.First, "dropped");
          break;
        case FrameEvent::Kind::Incomplete:
          Record(LogEntry::Direction::Dropped, event.Bytes,
                 event.Bytes.size() > 1 ? event.Bytes[1] : -1, event.First, "incomplete frame");
          break;
      }
    }
    events.clear();
  }
}

}  // namespace sim
