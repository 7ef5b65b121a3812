// Test support: a scripted far end on a real pseudo-terminal. It collects each request frame
// the link sends, answers it with the next scripted reply (raw bytes, so broken replies can be
// sent too) or with the standing answer for its code, and notes every purge of the link's
// receive queue in the order it happened. Like a converter, it answers one request at a time,
// in the order they came: a reply held back holds back the replies after it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "tests/kernel/PseudoTerminal.h"

namespace testing_pty {

class ScriptedConverter {
 public:
  struct Event {
    enum Kind { Request, Purge } What;
    Bytes Frame;  // the request's bytes
  };

  ScriptedConverter() : pty_(true) {
    if (pty_.Ok()) thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedConverter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  ScriptedConverter(const ScriptedConverter&) = delete;
  ScriptedConverter& operator=(const ScriptedConverter&) = delete;

  bool Ok() const { return pty_.Ok(); }
  std::string PortName() const { return pty_.PortName(); }
  PseudoTerminal& Pty() { return pty_; }

  // The answer to the next request: sent delayMs after the request is complete. An empty
  // reply is silence.
  void Reply(Bytes bytes, int delayMs = 0) {
    std::lock_guard<std::mutex> guard(lock_);
    script_.push_back({std::move(bytes), delayMs});
  }
  void Silence() { Reply({}); }

  // The answer to every request of that code, in place of the script; the next one (or the
  // next `times`) delayMs late.
  void AnswerAlways(std::uint8_t code, Bytes bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    standing_[code] = std::move(bytes);
  }
  void DelayNext(std::uint8_t code, int delayMs, int times = 1) {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < times; ++i) delays_[code].push_back(delayMs);
  }

  // Sends bytes now, unasked.
  void SendNow(const Bytes& bytes) { pty_.Send(bytes); }

  // Waits until count requests have arrived and the purges before them have been seen.
  bool WaitForRequests(std::size_t count, int timeoutMs = 2000) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return RequestCountLocked() >= count; });
  }

  std::vector<Bytes> Requests() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Bytes> frames;
    for (const Event& e : events_) {
      if (e.What == Event::Request) frames.push_back(e.Frame);
    }
    return frames;
  }

  // Whether the link purged its receive queue after request number index (from 0) arrived
  // and before the next request (or, for the last request, until now).
  bool PurgedAfterRequest(std::size_t index) {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t seen = 0;
    bool after = false;
    for (const Event& e : events_) {
      if (e.What == Event::Request) {
        if (after) return false;
        after = seen++ == index;
      } else if (after) {
        return true;
      }
    }
    return false;
  }

  // Purges seen so far and not yet asked about.
  std::size_t PurgeCount() {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t n = 0;
    for (const Event& e : events_) n += e.What == Event::Purge;
    return n;
  }

 private:
  struct Step {
    Bytes ReplyBytes;
    int DelayMs;
  };

  std::size_t RequestCountLocked() const {
    std::size_t n = 0;
    for (const Event& e : events_) n += e.What == Event::Request;
    return n;
  }

  void Serve() {
    Bytes pending;
    while (!stop_) {
      pollfd p{pty_.Master(), POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      std::uint8_t buffer[512];
      ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
      if (n <= 0) {
        // The slave is closed between tests of one fixture: wait for the next open.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (buffer[0] != TIOCPKT_DATA) {
        if ((buffer[0] & TIOCPKT_FLUSHREAD) != 0) Record({Event::Purge, {}});
        continue;
      }
      pending.insert(pending.end(), buffer + 1, buffer + n);
      TakeFrames(pending);
    }
  }

  // Splits the bytes received into request frames (start byte, code, length, data, checksum).
  void TakeFrames(Bytes& pending) {
    for (;;) {
      while (!pending.empty() && pending[0] != 0x01) pending.erase(pending.begin());
      if (pending.size() < 3 || pending.size() < std::size_t{pending[2]} + 4) return;
      std::size_t size = std::size_t{pending[2]} + 4;
      Bytes frame(pending.begin(), pending.begin() + static_cast<long>(size));
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(size));
      Step step{{}, 0};
      {
        std::lock_guard<std::mutex> guard(lock_);
        auto standing = standing_.find(frame[1]);
        if (standing != standing_.end()) {
          step.ReplyBytes = standing->second;
          std::deque<int>& delays = delays_[frame[1]];
          if (!delays.empty()) {
            step.DelayMs = delays.front();
            delays.pop_front();
          }
        } else if (!script_.empty()) {
          step = script_.front();
          script_.pop_front();
        }
      }
      Record({Event::Request, frame});
      // Held back in short steps, so the fixture can end in the middle of a long delay.
      const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.DelayMs);
      while (!stop_ && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (!step.ReplyBytes.empty()) pty_.Send(step.ReplyBytes);
    }
  }

  void Record(Event e) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(std::move(e));
    }
    changed_.notify_all();
  }

  PseudoTerminal pty_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Step> script_;
  std::map<std::uint8_t, Bytes> standing_;
  std::map<std::uint8_t, std::deque<int>> delays_;
  std::vector<Event> events_;
};

}  // namespace testing_pty
