// The simulator's line: the pseudo-terminal, its published link, the worker that reads request
// frames and writes the replies (paced at the emulated baud rate), and the request log.
#include "simulator/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "simulator/Converter.h"
#include "simulator/RequestParser.h"

namespace sim {

namespace {

constexpr size_t MaxLogEntries = 100000;
// Noise bytes never look like the start of a reply (06 or 15).
constexpr uint8_t NoiseBytes[] = {0x00, 0xFF, 0x55, 0xAA, 0x7E};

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

timespec ToTimespec(std::chrono::nanoseconds span) {
  if (span.count() < 0) span = std::chrono::nanoseconds(0);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(span.count() / 1000000000);
  ts.tv_nsec = static_cast<long>(span.count() % 1000000000);
  return ts;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// What a fault does to a good reply: its bytes, or the time it goes out.
void DamageReply(const Fault& fault, std::vector<uint8_t>& reply,
                 std::chrono::steady_clock::time_point& start) {
  const int arg = fault.Arg.value_or(-1);
  switch (fault.Kind) {
    case FaultKind::NoAnswer:
    case FaultKind::Negative:
      break;
    case FaultKind::BadChecksum:
      reply.back() = static_cast<uint8_t>(reply.back() + 1);
      break;
    case FaultKind::Cut:
      reply.resize(std::min(reply.size(), static_cast<size_t>(arg < 0 ? 1 : arg)));
      break;
    case FaultKind::Noise: {
      std::vector<uint8_t> noisy;
      for (int i = 0; i < (arg < 0 ? 3 : arg); ++i)
        noisy.push_back(NoiseBytes[i % std::size(NoiseBytes)]);
      noisy.insert(noisy.end(), reply.begin(), reply.end());
      reply = std::move(noisy);
      break;
    }
    case FaultKind::Delay:
      start += std::chrono::milliseconds(arg < 0 ? 300 : arg);
      break;
    case FaultKind::TakenLate:
      if (arg == 0) {
        reply.clear();
      } else {
        start += std::chrono::milliseconds(arg < 0 ? 300 : arg);
      }
      break;
    case FaultKind::WrongLength: {
      // The data the reply would have carried, cut or padded with zeros.
      std::vector<uint8_t> body;
      if (reply.size() >= 3 && reply[0] == 0x06) body.assign(reply.begin() + 2, reply.end() - 1);
      body.resize(arg < 0 ? body.size() + 1 : static_cast<size_t>(arg), 0);
      reply = PositiveReply(body);
      break;
    }
  }
}

}  // namespace

Simulator::Simulator() = default;

Simulator::~Simulator() {
  Stop();
}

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

namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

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

bool Simulator::Start(const SimulatorOptions& options) {
  std::lock_guard<std::mutex> lock(Mutex);
  if (IsRunning) {
    Error = "the simulator runs already";
    return false;
  }
  if (!IsValidPortName(options.Name)) {
    Error = "invalid port name '" + options.Name +
            "' (no '/', no '..', no backslash, no control character)";
    return false;
  }
  Options = options;
  State = options.State;
  Faults = options.Faults;
  FaultUses.assign(Faults.size(), 0);
  RequestsSeen = 0;
  Entries.clear();
  Codes.clear();
  Completed = 0;
  Error.clear();
  if (!Options.LogFile.empty()) {
    LogFd = open(Options.LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (LogFd < 0) {
      Error = "cannot open the log " + Options.LogFile + ": " + std::strerror(errno);
      return false;
    }
  } else if (Options.LogToStderr) {
    LogFd = 2;
  }
  if (!OpenTerminal() || (Options.Publish && !PublishLink())) {
    CloseAll();
    return false;
  }
  Started = Clock::now();
  StopAsked = false;
  NextNoise.reset();
  IsRunning = true;
  Worker = std::thread([this] { Run(); });
  return true;
}

void Simulator::Stop() {
  {
    std::lock_guard<std::mutex> lock(Mutex);
    if (!IsRunning) return;
    StopAsked = true;
    const char stop = 1;
    if (write(WakeWrite, &stop, 1) < 0) {
      // The pipe is empty and non-blocking: a failed write means it is already signalled.
    }
  }
  if (Worker.joinable()) Worker.join();
  std::lock_guard<std::mutex> lock(Mutex);
  CloseAll();
  IsRunning = false;
  Answered.notify_all();
}

bool Simulator::Running() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return IsRunning;
}

std::string Simulator::LastError() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Error;
}

std::string Simulator::PortName() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Options.Name;
}

std::string Simulator::DevicePath() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Device;
}

std::string Simulator::LinkPath() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Link;
}

std::vector<LogEntry> Simulator::Log() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return {Entries.begin(), Entries.end()};
}

std::vector<int> Simulator::RequestCodes() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Codes;
}

void Simulator::ClearLog() {
  std::lock_guard<std::mutex> lock(Mutex);
  Entries.clear();
  Codes.clear();
  Completed = 0;
}

bool Simulator::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(Mutex);
  return Answered.wait_for(lock, timeout, [&] { return Completed >= count; });
}

ConverterState Simulator::StateCopy() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return State;
}

void Simulator::AddFault(const FaultRule& rule) {
  std::lock_guard<std::mutex> lock(Mutex);
  Faults.push_back(rule);
  FaultUses.push_back(0);
}

void Simulator::SetFault(int code, const Fault& fault, unsigned times) {
  AddFault(FaultRule{code, 0, fault, times});
}

void Simulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(Mutex);
  Faults.clear();
  FaultUses.clear();
}

void Simulator::SetBaud(unsigned baud) {
  std::lock_guard<std::mutex> lock(Mutex);
  Options.Baud = baud;
}

void Simulator::SetTurnaround(unsigned milliseconds) {
  std::lock_guard<std::mutex> lock(Mutex);
  Options.TurnaroundMs = milliseconds;
}

void Simulator::SetLineNoise(unsigned bytesPerSecond) {
  std::lock_guard<std::mutex> lock(Mutex);
  Options.LineNoise = bytesPerSecond;
  // The worker may be waiting with no time-out; it picks the new rate up at once.
  const char wake = 0;
  if (WakeWrite >= 0 && write(WakeWrite, &wake, 1) < 0) {
    // A full pipe wakes the worker already.
  }
}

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

// Called with the lock held, once per well-formed request: code rules first, then count rules.
std::optional<Fault> Simulator::TakeFault(int code) {
  ++RequestsSeen;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < Faults.size(); ++i) {
      const FaultRule& rule = Faults[i];
      if (rule.Times > 0 && FaultUses[i] >= rule.Times) continue;
      const bool applies = pass == 0 ? (rule.Every == 0 && rule.Code == code)
                                     : (rule.Every > 0 && RequestsSeen % rule.Every == 0);
      if (!applies) continue;
      ++FaultUses[i];
      return rule.What;
    }
  }
  return std::nullopt;
}

bool Simulator::WaitUntil(Clock::time_point deadline) const {
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    pollfd wake{WakeRead, POLLIN, 0};
    const timespec ts = ToTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    const int ready = ppoll(&wake, 1, &ts, nullptr);
    if (ready > 0) {
      if (StopAsked) return false;
      DrainWakes();  // a new setting: the wait goes on
    }
    if (ready < 0 && errno != EINTR) return true;
  }
}

void Simulator::DrainWakes() const {
  char buffer[64];
  while (read(WakeRead, buffer, sizeof buffer) > 0) {
  }
}

std::optional<Simulator::Clock::time_point> Simulator::SendLineNoise(Clock::time_point now) {
  unsigned rate;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    rate = Options.LineNoise;
  }
  if (rate == 0) {
    NextNoise.reset();
    return std::nullopt;
  }
  const auto period = std::chrono::nanoseconds(1000000000LL / rate);
  if (!NextNoise) NextNoise = now + period;
  if (now >= *NextNoise) {
    const uint8_t byte = NoiseBytes[NoiseSent++ % std::size(NoiseBytes)];
    if (write(Master, &byte, 1) < 0) {
      // Nobody reads the line and its queue is full: the noise is lost, as on a line.
    }
    // A worker held up by a paced reply does not make up for the noise it missed.
    *NextNoise = std::max(*NextNoise + period, now);
  }
  return NextNoise;
}

// Writes the bytes starting at `start`; with a baud rate each byte is handed over when its stop
// bit would have left the wire. False when the simulator is stopped meanwhile.
bool Simulator::SendPaced(const std::vector<uint8_t>& bytes, Clock::time_point start,
                          unsigned baud) {
  if (!WaitUntil(start)) return false;
  const auto byteTime =
      baud ? std::chrono::nanoseconds(10000000000LL / baud) : std::chrono::nanoseconds(0);
  size_t sent = 0;
  while (sent < bytes.size()) {
    size_t chunk = bytes.size() - sent;
    if (baud) {
      if (!WaitUntil(start + byteTime * static_cast<long>(sent + 1))) return false;
      chunk = 1;
    }
    const ssize_t n = write(Master, bytes.data() + sent, chunk);
    if (n < 0 && errno == EINTR) continue;
    // A full input queue on the other side (nobody reads) loses the rest, as a line would.
    if (n <= 0) return true;
    sent += static_cast<size_t>(n);
  }
  return true;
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
    fault = TakeFault(code);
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
  if (baud)
    start += std::chrono::nanoseconds(10000000000LL / baud) * static_cast<long>(frame.size());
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

// Whether any process holds a flock() lock on the file (dev, ino): the console's port takes
// one for as long as it is open. Read from /proc/locks, so the check never takes the lock and
// cannot make a concurrent open fail.
static bool FlockedByAnyone(dev_t dev, ino_t ino) {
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
