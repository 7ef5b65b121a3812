// Opening and closing serial ports: device names, virtual ports, exclusive use, the queues and
// termios a handle starts and ends with.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/WinBase.h"
#include "platform/kernel/DevicePath.h"
#include "platform/kernel/VirtualPorts.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

using testing_pty::Bytes;
using testing_pty::OpenPort;
using testing_pty::PseudoTerminal;

// Drives the Windows-style port calls against a pseudo-terminal: the test holds the far end
// through PseudoTerminal and opens the near end as a port by name. The usual path is to check
// Ok(), open with OpenPort, move bytes or settings, then close. A new handle's time-outs are zero,
// which means a read waits without end, so tests set a limit with SetReadTimeout before they call
// ReadPort. The tests on VirtualPortFixture add a private runtime folder, and the symbolic links
// they put there open as ports too.
void SetReadTimeout(HANDLE port, DWORD milliseconds) {
  COMMTIMEOUTS t{};
  t.ReadTotalTimeoutConstant = milliseconds;
  // The multipliers stay 0, so both limits are flat: a write gets 100 ms whether it sends 4 bytes
  // or 10.
  t.WriteTotalTimeoutConstant = 100;
  // A fatal assertion returns from this helper only; the calling test goes on with the time-outs
  // the port already had.
  ASSERT_TRUE(SetCommTimeouts(port, &t));
}

// Shrinks the buffer to the bytes that came, so a time-out shows as a shorter or empty result.
// ReadFile's own result is not passed on: a failed read that delivers nothing looks the same as
// silence.
Bytes ReadPort(HANDLE port, DWORD count) {
  Bytes buffer(count);
  DWORD got = 0;
  ReadFile(port, buffer.data(), count, &got, nullptr);
  buffer.resize(got);
  return buffer;
}

TEST(CommFile, OpensAPseudoTerminalByItsVirtualPortNameAndCarriesBytesBothWays) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  HANDLE port = OpenPort(pty.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << pty.DevicePath() << " error " << GetLastError();
  SetReadTimeout(port, 200);

  // The zero in third place would cut the request to two bytes if a step on the way took it for a
  // C string.
  const BYTE request[] = {0x01, 0x21, 0x00, 0xDE};
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(port, request, sizeof request, &written, nullptr));
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(pty.Receive(4, 500), Bytes(request, request + 4));

  // Bytes with meaning to a terminal's line discipline pass untouched in both directions.
  Bytes control = {0x0D, 0x0A, 0x03, 0x04, 0x11, 0x13, 0x7F, 0x00, 0xFF, 0x1A};
  ASSERT_TRUE(pty.Send(control));
  // On a cooked terminal this comparison would break: ICRNL would turn 0x0D into 0x0A, ISIG would
  // swallow 0x03 and IXON would take 0x13 as a stop request.
  EXPECT_EQ(ReadPort(port, static_cast<DWORD>(control.size())), control);
  EXPECT_TRUE(
      WriteFile(port, control.data(), static_cast<DWORD>(control.size()), &written, nullptr));
  EXPECT_EQ(pty.Receive(control.size(), 500), control);
  EXPECT_TRUE(CloseHandle(port));
}

TEST(CommFile, RefusesNamesThatCouldLeaveTheDeviceFolders) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  const std::string number = pty.DeviceName().substr(4);  // "12" of "pts/12"
  struct Row {
    const char* what;
    std::string path;
  };
  // The rows are built from the live terminal where possible, so a name joined to /dev without a
  // check would reach a real device: pts/../pts/12 is again /dev/pts/12. A refusal then comes from
  // the name, not from a missing target.
  const Row rows[] = {
      {"parent folder", "\\\\.\\../dev/" + pty.DeviceName()},
      {"parent inside the name", "\\\\.\\pts/../" + pty.DeviceName()},
      {"absolute path", "\\\\.\\" + pty.SlavePath()},
      {"current folder", "\\\\.\\pts/./" + number},
      {"empty component", "\\\\.\\pts//" + number},
      {"trailing slash", "\\\\.\\" + pty.PortName() + "/"},
      {"backslash", "\\\\.\\pts\\" + number},
      {"empty name", "\\\\.\\"},
      {"no device prefix", pty.PortName()},
      {"plain path", pty.SlavePath()},
      {"the terminal's own /dev name, which no port list holds", "\\\\.\\" + pty.DeviceName()},
      {"not a terminal", "\\\\.\\null"},
      {"missing device", "\\\\.\\ttyNOSUCHPORT7"},
      {"missing sub-folder device", "\\\\.\\pts/999999"},
  };
  for (const Row& row : rows) {
    // Cleared for each row, so the code checked below was set by this open and not left by the row
    // before.
    SetLastError(ERROR_SUCCESS);
    HANDLE port = OpenPort(row.path);
    EXPECT_EQ(port, INVALID_HANDLE_VALUE) << row.what << ": " << row.path;
    EXPECT_NE(GetLastError(), ERROR_SUCCESS) << row.what;
    // The expectations above do not stop the loop. A port that opened after all is closed here, or
    // its exclusive use would make later opens of the same terminal fail for another reason.
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
  // The same terminal opens under its proper name.
  HANDLE port = OpenPort(pty.DevicePath());
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  CloseHandle(port);
}

// Opening a device can act on it (a watchdog arms itself when opened), so a device the port
// list does not hold is never opened, not even to find out that it is no serial port. Seen on
// a device node of the test's own, watched for opens.
TEST(CommFile, ADeviceThatIsNoListedPortIsNeverOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  // The process id keeps two runs at the same time from making the same node.
  const std::string name = "zavix-probe-" + std::to_string(getpid());
  const std::string node = "/dev/" + name;
  ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << node;  // a null device
  // IN_NONBLOCK matters for the passing case: with no event queued, the read below returns -1 at
  // once, where a blocking one would hang.
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch has to stand before OpenPort runs, since inotify reports only what happens after it
  // is added.
  ASSERT_GE(inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);
  HANDLE port = OpenPort("\\\\.\\" + name);
  EXPECT_EQ(port, INVALID_HANDLE_VALUE);
  // The node exists, yet the answer is "not found": what counts is the port list, not the presence
  // of a device.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  char events[4096];
  EXPECT_LE(read(watch, events, sizeof events), 0) << node << " was opened";
  close(watch);
  unlink(node.c_str());
}

// The expected verdicts depend on the text alone; no device has to exist. Sub-folders are fine, as
// in serial/by-id/usb-x, but an empty name, a leading slash, an empty, "." or ".." component, a
// backslash and a line break are refused.
TEST(CommFile, PortNameSafetyRules) {
  struct Row {
    const char* name;
    bool safe;
  };
  const Row rows[] = {
      {"ttyS0", true},   {"ttyUSB10", true},  {"pts/12", true},      {"serial/by-id/usb-x", true},
      {"COM3", true},    {"", false},         {"/dev/ttyS0", false}, {"..", false},
      {"pts/..", false}, {"../ttyS0", false}, {".", false},          {"pts/./1", false},
      {"pts//1", false}, {"pts/", false},     {"a\\b", false},       {"a\nb", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::IsSafePortName(row.name), row.safe) << "'" << row.name << "'";
  }
}

TEST(CommFile, IsExclusiveWhileOpenAndFreeAgainAfterClose) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  HANDLE first = OpenPort(pty.DevicePath());
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  HANDLE second = OpenPort(pty.DevicePath());
  EXPECT_EQ(second, INVALID_HANDLE_VALUE) << "a second open of a port in use must fail";
  // Checked before first is closed, because a later call may replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "a port in use is busy, not forbidden";
  EXPECT_TRUE(CloseHandle(first));
  // Shows two things: closing gives the claim back, and the refused second open left no claim of
  // its own.
  HANDLE again = OpenPort(pty.DevicePath());
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST(CommFile, DiscardsInputQueuedBeforeTheOpen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // Sent while the test has no port handle open, so these four bytes are already waiting when
  // OpenPort runs.
  ASSERT_TRUE(pty.Send({0x06, 0x01, 0x02, 0xF7}));
  HANDLE port = OpenPort(pty.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  SetReadTimeout(port, 50);
  EXPECT_TRUE(ReadPort(port, 4).empty()) << "bytes from before the open were taken";
  // Proves the line is alive, so the empty read above means discarded bytes and not a dead port.
  ASSERT_TRUE(pty.Send({0x15, 0xEB}));
  EXPECT_EQ(ReadPort(port, 2), (Bytes{0x15, 0xEB}));
  CloseHandle(port);
}

TEST(CommFile, PurgeEmptiesTheReceiveQueue) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  HANDLE port = OpenPort(pty.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  SetReadTimeout(port, 50);
  ASSERT_TRUE(pty.Send({1, 2, 3, 4, 5}));
  // Taking one byte first makes sure the data has arrived. A purge that ran too early would find
  // nothing, and the bytes would turn up in the read after it.
  EXPECT_EQ(ReadPort(port, 1), Bytes{1});  // the rest is now in the queue
  EXPECT_TRUE(PurgeComm(port, PURGE_TXCLEAR | PURGE_RXCLEAR));
  EXPECT_TRUE(ReadPort(port, 4).empty());
  // The four purge flags fill the bits 0x01 to 0x08, so 0x0010 is the first value outside them.
  EXPECT_FALSE(PurgeComm(port, 0x0010)) << "unknown purge flags are refused";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT));
  CloseHandle(port);
}

TEST(CommFile, CloseRestoresTheTermiosFoundAtOpenFieldByField) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // A port left in a state unlike the converter's: 7 bits, even parity, two stop bits,
  // 19200 bit/s, hardware and software flow control, canonical input with echo.
  termios before = pty.SlaveTermios();
  before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL;
  before.c_iflag |= IXON | IXOFF | ICRNL | INPCK;
  before.c_lflag |= ICANON | ECHO | ISIG;
  before.c_oflag |= OPOST | ONLCR;
  before.c_cc[VMIN] = 3;
  before.c_cc[VTIME] = 7;
  cfsetispeed(&before, B19200);
  cfsetospeed(&before, B19200);
  ASSERT_TRUE(pty.SetSlaveTermios(before));
  // Read back because a terminal may not keep all it is told. The baseline is what it kept, not
  // what was asked for.
  before = pty.SlaveTermios();

  HANDLE port = OpenPort(pty.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port, &dcb));
  dcb.BaudRate = 9600;
  SetDcbFlagWord(dcb, 1);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  ASSERT_TRUE(SetCommState(port, &dcb));
  termios during = pty.SlaveTermios();
  // Guards the test itself: if opening and SetCommState had changed nothing, the comparisons after
  // the close would pass without any restoring.
  EXPECT_NE(during.c_cflag, before.c_cflag);
  ASSERT_TRUE(CloseHandle(port));

  termios after = pty.SlaveTermios();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_line, before.c_line);
  for (std::size_t i = 0; i < NCCS; ++i)
    EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(CommFile, CallsOnInvalidOrClosedHandlesFail) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  HANDLE closed = OpenPort(pty.DevicePath());
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(closed));
  // A port opened later never gets the closed handle's value back.
  HANDLE later = OpenPort(pty.DevicePath());
  ASSERT_NE(later, INVALID_HANDLE_VALUE);
  EXPECT_NE(later, closed);
  for (HANDLE h : {INVALID_HANDLE_VALUE, closed, static_cast<HANDLE>(nullptr)}) {
    BYTE byte = 0;
    // Starts at 7 so that the 0 expected after the failed read must have been written by ReadFile.
    DWORD count = 7;
    DCB dcb{};
    COMMTIMEOUTS t{};
    EXPECT_FALSE(ReadFile(h, &byte, 1, &count, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(h, &byte, 1, &count, nullptr));
    EXPECT_FALSE(GetCommState(h, &dcb));
    EXPECT_FALSE(SetCommState(h, &dcb));
    EXPECT_FALSE(GetCommTimeouts(h, &t));
    EXPECT_FALSE(SetCommTimeouts(h, &t));
    EXPECT_FALSE(SetupComm(h, 4096, 4096));
    // 0x0F holds all four valid purge flags, so the refusal is due to the handle and not to the
    // flags.
    EXPECT_FALSE(PurgeComm(h, 0x0F));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_TRUE(CloseHandle(later));
}

TEST(CommFile, TimeoutsAreKeptPerHandleAndStartAtZero) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  HANDLE port = OpenPort(pty.DevicePath());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // Filled with non-zero values: had the call left the record alone, the sum below would be 15 and
  // not 0.
  COMMTIMEOUTS t{1, 2, 3, 4, 5};
  ASSERT_TRUE(GetCommTimeouts(port, &t));
  EXPECT_EQ(t.ReadIntervalTimeout + t.ReadTotalTimeoutMultiplier + t.ReadTotalTimeoutConstant +
                t.WriteTotalTimeoutMultiplier + t.WriteTotalTimeoutConstant,
            0u);
  // Five different values, so two fields swapped on the way in or out would show.
  COMMTIMEOUTS set{10, 20, 30, 40, 50};
  ASSERT_TRUE(SetCommTimeouts(port, &set));
  COMMTIMEOUTS got{};
  ASSERT_TRUE(GetCommTimeouts(port, &got));
  EXPECT_EQ(got.ReadIntervalTimeout, 10u);
  EXPECT_EQ(got.ReadTotalTimeoutMultiplier, 20u);
  EXPECT_EQ(got.ReadTotalTimeoutConstant, 30u);
  EXPECT_EQ(got.WriteTotalTimeoutMultiplier, 40u);
  EXPECT_EQ(got.WriteTotalTimeoutConstant, 50u);
  EXPECT_TRUE(SetupComm(port, 4096, 4096));
  CloseHandle(port);
}

// A temporary XDG_RUNTIME_DIR, so the virtual ports of this test are its own.
class VirtualPortFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place; the finished path is copied to
    // runtime_ afterwards.
    char pattern[] = "/tmp/zavix-commfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // Comes after setenv, as the folder must lie under the new runtime directory. The tests create
    // links in it without making it themselves.
    ports_ = platform::VirtualPortsDirectory(true);
    ASSERT_EQ(ports_, runtime_ + "/zavix/ports");
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    // Removes links without following them, so the targets, /tmp among them, stay.
    std::filesystem::remove_all(runtime_);
  }
  std::string runtime_;
  std::string ports_;
};

TEST_F(VirtualPortFixture, AVirtualPortOpensTheTerminalItsLinkNamesWhateverTheNameLength) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // Names of 4, 14 and 12 characters share one terminal, so each pass also needs the close of the
  // pass before.
  for (const char* name : {"SIM1", "BENCHPORT12345", "ttyVIRTUAL10"}) {
    std::string link = ports_ + "/" + name;
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), link.c_str()), 0);
    HANDLE port = OpenPort(std::string("\\\\.\\") + name);
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << name;
    SetReadTimeout(port, 200);
    ASSERT_TRUE(pty.Send({0x15, 0xEB}));
    EXPECT_EQ(ReadPort(port, 2), (Bytes{0x15, 0xEB})) << name;
    CloseHandle(port);
    unlink(link.c_str());
  }
}

TEST_F(VirtualPortFixture, OnlyLinksToTerminalsAreVirtualPorts) {
  std::string file = ports_ + "/PLAINFILE";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_EQ(symlink("/tmp", (ports_ + "/TODIR").c_str()), 0);
  // A character device but no terminal, so checking the device type alone would not be enough to
  // refuse it.
  ASSERT_EQ(symlink("/dev/null", (ports_ + "/TONULL").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/pts/77", (ports_ + "/STALE").c_str()), 0);
  for (const char* name : {"PLAINFILE", "TODIR", "TONULL", "STALE", "NOSUCHLINK"}) {
    HANDLE port = OpenPort(std::string("\\\\.\\") + name);
    EXPECT_EQ(port, INVALID_HANDLE_VALUE) << name;
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
}

}  // namespace
