// The simulated converter on a pseudo-terminal: one thread that reads request frames from the
// line, answers them from the converter state (or with an injected fault), and logs every frame.
// All public operations are thread-safe; tests run the simulator inside their own process.
// Simulator.cpp holds starting, stopping and the public operations; SimulatorLine.cpp the
// worker; SimulatorPacing.cpp its waits and paced writes; SimulatorPort.cpp the terminal
// and its link.
//
//   sim::SimulatorOptions options;           // defaults: "ZAVIX", two 400-ohm inputs, Pt 100
//   options.Name = "SIMT";
//   sim::Simulator simulator;
//   if (!simulator.Start(options)) ...       // simulator.LastError() says why
//   open simulator.DevicePath() (or the port name through the ports folder) and talk to it
//   simulator.WaitForRequests(19, std::chrono::seconds(5));
//   simulator.RequestCodes()                 // {33, 34, 35, ...}
//   simulator.WithState([](sim::ConverterState& s) { s.Filter = 7; });
//   simulator.Stop();                        // also done by the destructor; removes the link
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simulator/ConverterState.h"
#include "simulator/Fault.h"
#include "simulator/SimulatorOptions.h"

namespace sim {

struct LogEntry {
  enum class Direction : uint8_t { Received, Sent, Dropped };
  Direction Dir = Direction::Received;
  std::vector<uint8_t> Bytes;
  int Code = -1;  // the request's command code; -1 when there is none
  std::chrono::steady_clock::time_point Time;
  std::string Note;  // e.g. "fault cut:3", "bad checksum", "unknown code"
};

class Simulator {
 public:
  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Opens the pseudo-terminal, publishes the link (when options.Publish) and starts answering.
  // False (with LastError) when the name is not valid, the ports folder cannot be used, or the
  // simulator already runs.
  bool Start(const SimulatorOptions& options);
  // Stops answering, removes the link and closes the pseudo-terminal. Safe to call twice.
  void Stop();
  bool Running() const;
  std::string LastError() const;

  std::string PortName() const;    // e.g. "SIM1"
  std::string DevicePath() const;  // e.g. "/dev/pts/7"
  std::string LinkPath() const;    // e.g. "/run/user/1000/zavix/ports/SIM1"; empty if unpublished

  // The log since the start or the last ClearLog (at most the last 100000 entries are kept).
  std::vector<LogEntry> Log() const;
  // The command codes of the well-formed requests received, in order (faulted ones included).
  std::vector<int> RequestCodes() const;
  void ClearLog();
  // Waits until `count` requests (since the last ClearLog) have been dealt with completely: the
  // reply, if any, is fully written. False on time-out.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

  // Runs f(ConverterState&) under the state lock; the reply to any request sees either all of
  // f's changes or none. f must not call back into the simulator (the lock is not recursive).
  template <class F>
  auto WithState(F f) {
    std::lock_guard<std::mutex> lock(Mutex);
    return f(State);
  }
  ConverterState StateCopy() const;

  void AddFault(const FaultRule& rule);
  // Every request of the code gets the fault (times: how often; 0 always).
  void SetFault(int code, const Fault& fault, unsigned times = 0);
  void ClearFaults();
  void SetBaud(unsigned baud);
  void SetTurnaround(unsigned milliseconds);
  // Noise bytes a second that go on the line between frames (0: none).
  void SetLineNoise(unsigned bytesPerSecond);

 private:
  using Clock = std::chrono::steady_clock;
  bool OpenTerminal();
  bool PublishLink();
  bool IsStaleLink(const std::string& folder, const std::string& path) const;
  void Run();
  void WatchOpeners();
  void HandleFrame(const std::vector<uint8_t>& frame, Clock::time_point first);
  void Record(LogEntry::Direction dir, std::vector<uint8_t> bytes, int code, Clock::time_point time,
              std::string note);
  bool WaitUntil(Clock::time_point deadline) const;
  void DrainWakes() const;
  bool SendPaced(const std::vector<uint8_t>& bytes, Clock::time_point start, unsigned baud);
  // Sends the line noise that is due; answers when the next noise byte is due, if any.
  std::optional<Clock::time_point> SendLineNoise(Clock::time_point now);
  void CloseAll();

  mutable std::mutex Mutex;
  mutable std::condition_variable Answered;
  SimulatorOptions Options;
  ConverterState State;
  FaultTable Faults;
  std::deque<LogEntry> Entries;
  std::vector<int> Codes;
  size_t Completed = 0;
  std::string Error;
  Clock::time_point Started;
  int LogFd = -1;

  // Worker-side: the pseudo-terminal's master (the converter's end of the line), the slave the
  // simulator keeps open itself, a watch that reports opens and closes of the slave's device
  // node, and the pipe that wakes the worker to stop.
  int Master = -1;
  int Slave = -1;
  int Watch = -1;
  int WakeRead = -1;
  int WakeWrite = -1;
  std::string Device;
  std::string Link;
  std::optional<Clock::time_point> NextNoise;  // worker-side
  size_t NoiseSent = 0;
  std::thread Worker;
  bool IsRunning = false;
  std::atomic<bool> StopAsked{false};
};

}  // namespace sim
