// SerialPort over a real pseudo-terminal: its states, the line it sets up, its time-outs.
#include <gtest/gtest.h>

#include "link/FrameLink.h"
#include "link/SerialPort.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

using namespace testing_pty;
using Clock = std::chrono::steady_clock;

// A second port on the same terminal opens only when the first has let it go.
bool TerminalIsFree(const PseudoTerminal& pty) {
  // Close is called whether or not the open worked, so the probe never holds the terminal itself
  // when the caller goes on to open it or to read its termios.
  SerialPort probe;
  bool opened = probe.Open(pty.DevicePath().c_str());
  probe.Close();
  return opened;
}

TEST(SerialPort, StartsClosedWithTheTableValues) {
  SerialPort port;
  EXPECT_EQ(port.PortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(port.InQueueSize, 4096u);
  EXPECT_EQ(port.OutQueueSize, 4096u);
  EXPECT_EQ(port.BaudRate, 9600u);
  EXPECT_EQ(port.DcbFlags, 1u);
  EXPECT_EQ(port.ByteSize, 8);
  EXPECT_EQ(port.Parity, NOPARITY);
  EXPECT_EQ(port.StopBits, ONESTOPBIT);
  BYTE buffer[4] = {};
  // With no handle, transfers report 0 bytes instead of failing in some other way, and Purge and a
  // second Close must pass without effect. Callers can therefore tear a port down without asking
  // first whether it is open.
  EXPECT_EQ(port.Read(buffer, 4), 0u);
  EXPECT_EQ(port.Write(buffer, 4), 0u);
  port.Purge(0x0F);
  port.Close();
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, OpeningAgainClosesTheHeldPortEvenWhenTheNewOpenFails) {
  PseudoTerminal first, second;
  ASSERT_TRUE(first.Ok() && second.Ok());
  SerialPort port;
  ASSERT_TRUE(port.Open(first.DevicePath().c_str()));
  EXPECT_FALSE(TerminalIsFree(first));
  ASSERT_TRUE(port.Open(second.DevicePath().c_str()));
  EXPECT_TRUE(TerminalIsFree(first)) << "the first port was not closed";
  // The held port has to be let go before the new open is tried, not after it succeeds; otherwise
  // this failing open would leave the second terminal taken.
  EXPECT_FALSE(port.Open("\\\\.\\ttyNOSUCHPORT"));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(TerminalIsFree(second)) << "a failed open left the held port open";
}

TEST(SerialPort, DoneClosesAnOpenPortAndPutsItsTermiosBack) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  // The baseline must be read before Open, which changes the line. No Close is called below, so
  // both the release of the terminal and the return of the flags have to come from Free.
  const termios before = pty.SlaveTermios();
  auto* port = new SerialPort;
  ASSERT_TRUE(port->Open(pty.DevicePath().c_str()));
  port->Free();
  EXPECT_TRUE(TerminalIsFree(pty));
  const termios after = pty.SlaveTermios();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(SerialPort, OpenSetsTheConverterLineWhateverThePortHadBefore) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  termios t = pty.SlaveTermios();
  // Each setting made here is the opposite of what is expected further down (flow control both
  // ways, two stop bits, line mode with echo, 115200), so a setting that Open merely inherits
  // shows up.
  t.c_cflag |= CRTSCTS | CSTOPB;
  t.c_iflag |= IXON | IXOFF;
  t.c_lflag |= ICANON | ECHO;
  cfsetispeed(&t, B115200);
  cfsetospeed(&t, B115200);
  ASSERT_TRUE(pty.SetSlaveTermios(t));
  FrameLink link;  // the port with the link's settings
  ASSERT_TRUE(link.Open(pty.PortName().c_str()));
  const termios now = pty.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&now), B9600);
  EXPECT_EQ(now.c_cflag & (CRTSCTS | CSTOPB | PARENB), 0u);
  // The character size is a field of several bits, so it is masked with CSIZE and compared whole;
  // testing for the CS8 bits alone would not be a comparison of the field.
  EXPECT_EQ(now.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(now.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
  DCB dcb{};
  ASSERT_TRUE(GetCommState(link.Port->PortHandle, &dcb));
  EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_DISABLE);
  EXPECT_EQ(dcb.fOutxCtsFlow | dcb.fOutxDsrFlow | dcb.fOutX | dcb.fInX, 0u);
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(link.Port->PortHandle, &timeouts));
  // A read may take its constant plus the multiplier times the bytes asked for. With the
  // multiplier 0, a read of 8 bytes has the same limit as a read of 1: 0 * 8 + 200 = 200 ms.
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 200u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 100u);
  EXPECT_EQ(timeouts.ReadIntervalTimeout + timeouts.ReadTotalTimeoutMultiplier +
                timeouts.WriteTotalTimeoutMultiplier,
            0u);
}

TEST(SerialPort, ReadsUnderTheLinkTimeoutsGiveWhatArrived) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  FrameLink link;
  ASSERT_TRUE(link.Open(pty.PortName().c_str()));
  BYTE buffer[8] = {};
  auto start = Clock::now();
  // Nothing has been sent yet, so this read runs its full 200 ms and gives 0 bytes. The lower
  // bound of 190 leaves room for timer rounding, the upper one of 400 for a busy machine.
  EXPECT_EQ(link.Port->Read(buffer, 1), 0u);
  double ms = MillisecondsSince(start);
  EXPECT_GE(ms, 190);
  EXPECT_LT(ms, 400);
  ASSERT_TRUE(pty.Send({1, 2, 3}));
  // Eight bytes are asked for and three are there: the time-out ends the read with the count 3,
  // and the bytes that came are kept.
  EXPECT_EQ(link.Port->Read(buffer, 8), 3u);
  EXPECT_EQ(buffer[2], 3);
}

TEST(SerialPort, AWriteReachesTheLine) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  FrameLink link;
  ASSERT_TRUE(link.Open(pty.PortName().c_str()));
  const BYTE bytes[] = {0x01, 0x21, 0x00, 0xDE};
  // The frame is start byte, code 33, length 0 and a checksum that brings the sum to 0 modulo 256:
  // 0x01 + 0x21 + 0x00 + 0xDE = 0x100.
  EXPECT_EQ(link.Port->Write(bytes, 4), 4u);
  EXPECT_EQ(pty.Receive(4, 500), (Bytes{0x01, 0x21, 0x00, 0xDE}));
}

}  // namespace
