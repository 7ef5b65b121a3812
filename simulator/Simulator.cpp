// The simulator's face: starting and stopping it, and the thread-safe operations through which
// the program and the tests read its log and set its state, faults and line.
#include "simulator/Simulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "simulator/PortsFolder.h"

namespace sim {

Simulator::Simulator() = default;

Simulator::~Simulator() {
  // Destroying a std::thread that is still joinable ends the process, so the worker must be joined
  // first.
  Stop();
}

bool Simulator::Start(const SimulatorOptions& options) {
  std::lock_guard<std::mutex> lock(Mutex);
  // A second Start only sets Error; the run in progress goes on with its own options.
  if (IsRunning) {
    Error = "the simulator runs already";
    return false;
  }
  if (!IsValidPortName(options.Name)) {
    Error = "invalid port name '" + options.Name +
            "' (no '/', no '..', no backslash, no control character)";
    return false;
  }
  // The run works on copies, so later setters leave the caller's options alone, and settings made
  // before Start are overwritten here.
  Options = options;
  State = options.State;
  Faults.Reset(options.Faults);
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
  // The link is tried only once the terminal is open. Either failure goes through CloseAll, as the
  // log may already be open.
  if (!OpenTerminal() || (Options.Publish && !PublishLink())) {
    CloseAll();
    return false;
  }
  // These are set before the worker exists: log times count from Started, and a StopAsked left
  // over from the last run would end Run at its first wake-up.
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
    // The flag goes up before the byte is written; otherwise Run could drain the byte, see no stop
    // and wait again.
    StopAsked = true;
    const char stop = 1;
    if (write(WakeWrite, &stop, 1) < 0) {
      // The pipe is empty and non-blocking: a failed write means it is already signalled.
    }
  }
  // The lock is released before joining, since the worker takes Mutex in Record and HandleFrame
  // and could not finish while it was held here.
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
  // Codes is not trimmed along with Entries, so after a long run it can cover more requests than
  // Log returns.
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
  // HandleFrame raises Completed after the reply is sent, or without one when a fault suppresses
  // it. The wait releases Mutex, so the worker can go on; a count of 0 returns true at once.
  return Answered.wait_for(lock, timeout, [&] { return Completed >= count; });
}

ConverterState Simulator::StateCopy() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return State;
}

void Simulator::AddFault(const FaultRule& rule) {
  std::lock_guard<std::mutex> lock(Mutex);
  Faults.Add(rule);
}

void Simulator::SetFault(int code, const Fault& fault, unsigned times) {
  // AddFault takes the lock itself, so it must not be held here. The 0 is Every, which makes this
  // a rule by code.
  AddFault(FaultRule{code, 0, fault, times});
}

void Simulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(Mutex);
  Faults.Clear();
}

void Simulator::SetBaud(unsigned baud) {
  std::lock_guard<std::mutex> lock(Mutex);
  // HandleFrame reads the rate once per request, so a reply already being sent keeps the old one.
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
  // WakeWrite starts as -1, when there is no worker to wake. Run goes by StopAsked, not by the
  // byte's value, so this wake-up just leads it back to SendLineNoise.
  if (WakeWrite >= 0 && write(WakeWrite, &wake, 1) < 0) {
    // A full pipe wakes the worker already.
  }
}

}  // namespace sim
