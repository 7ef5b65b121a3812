// Read and write time-outs measured over a pseudo-terminal: total deadlines on the monotonic
// clock, early return once the bytes are there, signals, trickling peers and vanished peers.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/WinBase.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

using testing_pty::Bytes;
using testing_pty::MillisecondsSince;
using testing_pty::PseudoTerminal;
using Clock = std::chrono::steady_clock;

// The deadline of a 200 ms read, with room for a loaded machine but well short of 300 ms.
constexpr double DeadlineLow = 195;
constexpr double DeadlineHigh = 260;

class TransferFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    port_ = CreateFileA(pty_.DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    dcb.BaudRate = 9600;
    SetDcbFlagWord(dcb, 1);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(port_, &dcb));
    Timeouts(0, 0, 200, 0, 100);
  }
  void TearDown() override {
    if (peer_.joinable()) peer_.join();
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  void Timeouts(DWORD interval, DWORD multiplier, DWORD constant, DWORD writeMultiplier,
                DWORD writeConstant) {
    COMMTIMEOUTS t{interval, multiplier, constant, writeMultiplier, writeConstant};
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }
  // Reads count bytes; answers the bytes and the milliseconds the call took.
  std::pair<DWORD, double> TimedRead(DWORD count, BOOL* result = nullptr) {
    Bytes buffer(count);
    DWORD got = 0;
    auto start = Clock::now();
    BOOL ok = ReadFile(port_, buffer.data(), count, &got, nullptr);
    double ms = MillisecondsSince(start);
    if (result != nullptr) *result = ok;
    return {got, ms};
  }
  // The far end sends each chunk after its delay, measured from now.
  void PeerSends(std::vector<std::pair<int, Bytes>> chunks) {
    peer_ = std::thread([this, chunks] {
      auto start = Clock::now();
      for (const auto& [at, bytes] : chunks) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
        pty_.Send(bytes);
      }
    });
  }
  PseudoTerminal pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  std::thread peer_;
};

TEST_F(TransferFixture, AReadWithNothingArrivingReturnsZeroAtItsDeadline) {
  BOOL ok = FALSE;
  auto [got, ms] = TimedRead(1, &ok);
  EXPECT_TRUE(ok) << "a time-out is no failure";
  EXPECT_EQ(got, 0u);
  EXPECT_GE(ms, DeadlineLow);
  EXPECT_LE(ms, DeadlineHigh);
}

TEST_F(TransferFixture, AReadWhoseBytesAreThereReturnsAtOnce) {
  ASSERT_TRUE(pty_.Send({1, 2, 3, 4, 5, 6, 7}));
  // Wait until the terminal has them queued, then time the read alone.
  ASSERT_TRUE(pty_.WaitUntilSlaveReadable(500));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto [got, ms] = TimedRead(7);
  EXPECT_EQ(got, 7u);
  EXPECT_LT(ms, 20);
}

TEST_F(TransferFixture, AReadEndsWhenItsLastByteArrivesNotAtTheDeadline) {
  PeerSends({{40, {1, 2}}, {80, {3, 4}}});
  auto [got, ms] = TimedRead(4);
  EXPECT_EQ(got, 4u);
  EXPECT_GE(ms, 75);
  EXPECT_LT(ms, 150);
}

TEST_F(TransferFixture, KOfNBytesWithinTheDeadlineGivesK) {
  PeerSends({{20, {1, 2, 3}}});
  auto [got, ms] = TimedRead(8);
  EXPECT_EQ(got, 3u);
  EXPECT_GE(ms, DeadlineLow);
  EXPECT_LE(ms, DeadlineHigh);
}

TEST_F(TransferFixture, AByteEvery50MsDoesNotStretchTheReadPastItsDeadline) {
  std::vector<std::pair<int, Bytes>> trickle;
  for (int i = 1; i <= 8; ++i) trickle.push_back({50 * i, {static_cast<std::uint8_t>(i)}});
  PeerSends(trickle);
  auto [got, ms] = TimedRead(100);
  EXPECT_GE(got, 3u);
  EXPECT_LE(got, 4u);
  EXPECT_GE(ms, DeadlineLow);
  EXPECT_LE(ms, DeadlineHigh);
}

void CountSignal(int) {}

TEST_F(TransferFixture, SignalsEveryFewMillisecondsDoNotEndOrStretchTheRead) {
  struct sigaction action {};
  action.sa_handler = CountSignal;  // no SA_RESTART: every signal interrupts the wait
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
  std::atomic<bool> done{false};
  pthread_t reader = pthread_self();
  std::thread signaller([&] {
    while (!done) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  auto [got, ms] = TimedRead(1);
  PeerSends({{0, {0x42}}});
  peer_.join();
  auto [second, secondMs] = TimedRead(1);
  done = true;
  signaller.join();
  // A signal still on its way must not end the process: ignored from here on.
  signal(SIGUSR1, SIG_IGN);
  EXPECT_EQ(got, 0u);
  EXPECT_GE(ms, DeadlineLow);
  EXPECT_LE(ms, DeadlineHigh);
  EXPECT_EQ(second, 1u) << "a byte that is there is taken despite the signals";
  EXPECT_LT(secondMs, 100);
}

TEST_F(TransferFixture, APeerThatGoesAwayEndsAReadAtOnce) {
  struct Row {
    const char* what;
    DWORD constant;  // 0: a read that would otherwise wait for ever
  };
  for (Row row : {Row{"200 ms read", 200}, Row{"blocking read", 0}}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    HANDLE port = CreateFileA(pty.DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{};
    t.ReadTotalTimeoutConstant = row.constant;
    ASSERT_TRUE(SetCommTimeouts(port, &t));
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pty.Send({0x06});
      pty.CloseMaster();
    });
    BYTE buffer[4] = {};
    DWORD got = 0;
    auto start = Clock::now();
    BOOL ok = ReadFile(port, buffer, 4, &got, nullptr);
    double ms = MillisecondsSince(start);
    closer.join();
    EXPECT_FALSE(ok) << row.what;
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED) << row.what;
    EXPECT_LE(got, 1u) << row.what;
    EXPECT_LT(ms, 120) << row.what;
    // Once gone, every further call ends at once: no spin, no wait.
    start = Clock::now();
    EXPECT_FALSE(ReadFile(port, buffer, 4, &got, nullptr)) << row.what;
    EXPECT_EQ(got, 0u) << row.what;
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(port, buffer, 4, &written, nullptr)) << row.what;
    EXPECT_LT(MillisecondsSince(start), 20) << row.what;
    EXPECT_TRUE(CloseHandle(port)) << row.what;
  }
}

TEST_F(TransferFixture, AllZeroTimeoutsWaitForEveryByte) {
  Timeouts(0, 0, 0, 0, 0);
  PeerSends({{0, {1, 2}}, {300, {3, 4}}});
  auto [got, ms] = TimedRead(4);
  EXPECT_EQ(got, 4u);
  EXPECT_GE(ms, 295);
}

TEST_F(TransferFixture, TheMultiplierCountsPerByteAsked) {
  Timeouts(0, 20, 100, 0, 100);  // 100 + 5 x 20 = 200 ms
  auto [got, ms] = TimedRead(5);
  EXPECT_EQ(got, 0u);
  EXPECT_GE(ms, DeadlineLow);
  EXPECT_LE(ms, DeadlineHigh);
}

TEST_F(TransferFixture, IntervalRulesEndAReadEarly) {
  // MAXDWORD, 0, 0: take what is queued and never wait.
  Timeouts(MAXDWORD, 0, 0, 0, 100);
  auto [none, noneMs] = TimedRead(4);
  EXPECT_EQ(none, 0u);
  EXPECT_LT(noneMs, 20);
  // MAXDWORD, MAXDWORD, c: wait up to c for the first byte, then end.
  Timeouts(MAXDWORD, MAXDWORD, 200, 0, 100);
  PeerSends({{30, {9, 9}}});
  auto [some, someMs] = TimedRead(8);
  EXPECT_GE(some, 1u);
  EXPECT_LT(someMs, 120);
  peer_.join();
  // An interval of 50 ms ends a read 50 ms after its last byte.
  Timeouts(50, 0, 0, 0, 100);
  PeerSends({{20, {1}}, {40, {2}}});
  auto [two, twoMs] = TimedRead(8);
  EXPECT_EQ(two, 2u);
  EXPECT_GE(twoMs, 85);
  EXPECT_LT(twoMs, 180);
}

TEST_F(TransferFixture, AWriteTheLineCannotTakeGivesUpAtItsDeadline) {
  // Nobody reads the far end, so the terminal's buffers fill and the write must stop.
  Bytes big(4 * 1024 * 1024, 0x55);
  DWORD written = 0;
  auto start = Clock::now();
  BOOL ok = WriteFile(port_, big.data(), static_cast<DWORD>(big.size()), &written, nullptr);
  double ms = MillisecondsSince(start);
  EXPECT_TRUE(ok);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  EXPECT_GE(ms, 95);
  EXPECT_LE(ms, 180);
}

}  // namespace
