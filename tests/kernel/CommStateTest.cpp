// The port state record onto termios: speed, frame format, raw mode, flow control, and the
// record read back.
#include <gtest/gtest.h>

#include "platform/WinBase.h"
#include "platform/kernel/CommState.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

using testing_pty::PseudoTerminal;

// Checks the translation between a DCB and termios at two levels: on the mapping functions alone,
// and through SetCommState and GetCommState on an open pseudo-terminal. The fixture first puts the
// terminal into a cooked state and then opens it, so a setting the port code fails to clear stays
// visible. A typical test takes a record from Converter, applies it, and compares both the
// terminal's own termios, seen through pty_, and the record read back. The last test applies no
// record and relies on what the open alone has set.
class CommStateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    // Start from a cooked terminal with every kind of flow control and translation on.
    termios t = pty_.SlaveTermios();
    t.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    t.c_cflag |= CRTSCTS;
    // Cleared on purpose: when a test later finds CLOCAL set, the port code must have set it.
    t.c_cflag &= ~CLOCAL;
    // Has to happen before CreateFileA, so that the open meets these settings rather than being
    // overwritten by them.
    ASSERT_TRUE(pty_.SetSlaveTermios(t));
    port_ = CreateFileA(pty_.DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    // The handle is still invalid if SetUp stopped before or at the open, and then there is
    // nothing to close.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  // Reads the port's current record first, so members not assigned here keep the port's own
  // values. It uses EXPECT because a fatal assertion needs a function that returns void.
  DCB Converter(DWORD baud, BYTE bits, BYTE parity, BYTE stop) {
    DCB dcb{};
    EXPECT_TRUE(GetCommState(port_, &dcb));
    dcb.BaudRate = baud;
    SetDcbFlagWord(dcb, 1);  // fBinary alone: no flow control, DTR and RTS disabled
    dcb.ByteSize = bits;
    dcb.Parity = parity;
    dcb.StopBits = stop;
    return dcb;
  }
  PseudoTerminal pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// A pseudo-terminal keeps 8 bits without parity whatever it is told, so the frame formats are
// checked on the mapping itself; the device rows below check what a terminal does keep.
TEST(CommStateMapping, FrameFormatsMapOntoTermiosAndBack) {
  struct Row {
    const char* what;
    DWORD baud;
    BYTE bits, parity, stop;
    speed_t speed;
    tcflag_t size, parityBits;
    bool twoStop;
  };
  // Mark and space parity both need CMSPAR; PARODD tells them apart, set for mark and clear for
  // space. The last row expects CSTOPB for 1.5 stop bits, the same bit that means 2 stop bits with
  // longer characters.
  const Row rows[] = {
      {"converter line 9600 8N1", 9600, 8, NOPARITY, ONESTOPBIT, B9600, CS8, 0, false},
      {"19200 7E1", 19200, 7, EVENPARITY, ONESTOPBIT, B19200, CS7, PARENB, false},
      {"115200 8O2", 115200, 8, ODDPARITY, TWOSTOPBITS, B115200, CS8, PARENB | PARODD, true},
      {"1200 6 mark 1", 1200, 6, MARKPARITY, ONESTOPBIT, B1200, CS6, PARENB | PARODD | CMSPAR,
       false},
      {"300 5 space 1.5", 300, 5, SPACEPARITY, ONE5STOPBITS, B300, CS5, PARENB | CMSPAR, true},
  };
  for (const Row& row : rows) {
    termios t{};
    // Stale bits the mapping must clear, not just add to. For the 6-bit row, CS6 (0x10) merged
    // into the old CS7 (0x20) would give 0x30, which is CS8.
    t.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS;
    t.c_iflag = IXON | IXOFF | ICRNL;
    t.c_lflag = ICANON | ECHO;
    t.c_oflag = OPOST;
    DCB dcb{};
    dcb.BaudRate = row.baud;
    SetDcbFlagWord(dcb, 1);
    dcb.ByteSize = row.bits;
    dcb.Parity = row.parity;
    dcb.StopBits = row.stop;
    ASSERT_TRUE(platform::ApplyDcbToTermios(dcb, t)) << row.what;
    EXPECT_EQ(cfgetospeed(&t), row.speed) << row.what;
    EXPECT_EQ(cfgetispeed(&t), row.speed) << row.what;
    EXPECT_EQ(t.c_cflag & CSIZE, row.size) << row.what;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), row.parityBits) << row.what;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStop) << row.what;
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << row.what;
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u) << row.what;
    DCB back{};
    platform::ReadDcbFromTermios(t, back);
    EXPECT_EQ(back.BaudRate, row.baud) << row.what;
    EXPECT_EQ(back.ByteSize, row.bits) << row.what;
    EXPECT_EQ(back.Parity, row.parity) << row.what;
    // CSTOPB alone cannot tell 1.5 from 2, so the character size decides: with CS5 it reads back
    // as ONE5STOPBITS, with CS8 as TWOSTOPBITS.
    EXPECT_EQ(back.StopBits, row.stop) << row.what;
  }
}

TEST_F(CommStateFixture, TheConverterLineIsRawWithoutFlowControlWhateverThePortHadBefore) {
  struct Row {
    const char* what;
    DWORD baud;
    BYTE stop;
    speed_t speed;
    bool twoStop;
  };
  // The third row repeats the first after 115200 8N2, to show that the second stop bit and the
  // higher speed are taken back again.
  const Row rows[] = {
      {"converter line 9600 8N1", 9600, ONESTOPBIT, B9600, false},
      {"115200 8N2", 115200, TWOSTOPBITS, B115200, true},
      {"back to 9600 8N1", 9600, ONESTOPBIT, B9600, false},
  };
  for (const Row& row : rows) {
    DCB dcb = Converter(row.baud, 8, NOPARITY, row.stop);
    ASSERT_TRUE(SetCommState(port_, &dcb)) << row.what;
    termios t = pty_.SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), row.speed) << row.what;
    EXPECT_EQ(cfgetispeed(&t), row.speed) << row.what;
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8)) << row.what;
    EXPECT_EQ(t.c_cflag & PARENB, 0u) << row.what;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStop) << row.what;
    // CLOCAL makes the terminal ignore the modem lines and CREAD enables the receiver; the port
    // needs both.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD)) << row.what;
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << row.what;
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP | IGNCR), 0u) << row.what;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << row.what;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << row.what;
    // With VMIN and VTIME both 0, a raw read on the terminal returns at once with what is there.
    // Waiting is therefore left to the port's own time-outs.
    EXPECT_EQ(t.c_cc[VMIN], 0) << row.what;
    EXPECT_EQ(t.c_cc[VTIME], 0) << row.what;

    DCB back{};
    ASSERT_TRUE(GetCommState(port_, &back)) << row.what;
    EXPECT_EQ(back.BaudRate, row.baud) << row.what;
    EXPECT_EQ(back.ByteSize, 8) << row.what;
    EXPECT_EQ(back.Parity, NOPARITY) << row.what;
    EXPECT_EQ(back.StopBits, row.stop) << row.what;
    EXPECT_EQ(back.fBinary, 1u) << row.what;
    EXPECT_EQ(back.fOutxCtsFlow, 0u) << row.what;
    EXPECT_EQ(back.fOutX, 0u) << row.what;
    EXPECT_EQ(back.fInX, 0u) << row.what;
    EXPECT_EQ(back.fDtrControl, DTR_CONTROL_DISABLE) << row.what;
    EXPECT_EQ(back.fRtsControl, RTS_CONTROL_DISABLE) << row.what;
  }
}

TEST_F(CommStateFixture, ReportsTheFlowControlThatIsAskedFor) {
  DCB dcb = Converter(9600, 8, NOPARITY, ONESTOPBIT);
  // termios has one bit, CRTSCTS, for both directions of hardware flow control, so this flag and
  // the RTS handshake are asked for together and both must be reported back.
  dcb.fOutxCtsFlow = 1;
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  dcb.fOutX = 1;
  dcb.fInX = 1;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  termios t = pty_.SlaveTermios();
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  // IXON belongs to output (fOutX) and IXOFF to input (fInX).
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
  DCB back{};
  ASSERT_TRUE(GetCommState(port_, &back));
  EXPECT_EQ(back.fOutxCtsFlow, 1u);
  EXPECT_EQ(back.fRtsControl, RTS_CONTROL_HANDSHAKE);
  EXPECT_EQ(back.fOutX, 1u);
  EXPECT_EQ(back.fInX, 1u);
}

TEST_F(CommStateFixture, RefusesRecordsNoUartCanSendAndLeavesTheTermiosAlone) {
  DCB good = Converter(9600, 8, NOPARITY, ONESTOPBIT);
  // A good record goes in first, so that the baseline is a state SetCommState itself produced.
  ASSERT_TRUE(SetCommState(port_, &good));
  const termios before = pty_.SlaveTermios();
  struct Row {
    const char* what;
    DWORD baud;
    BYTE bits, parity, stop;
  };
  // Each row has one fault in an otherwise valid record. Stop bits depend on the size: 1.5 goes
  // only with 5 data bits, and 2 is refused with 5.
  const Row rows[] = {
      {"speed not offered", 12345, 8, NOPARITY, ONESTOPBIT},
      {"speed 0", 0, 8, NOPARITY, ONESTOPBIT},
      {"9 data bits", 9600, 9, NOPARITY, ONESTOPBIT},
      {"4 data bits", 9600, 4, NOPARITY, ONESTOPBIT},
      {"unknown parity", 9600, 8, 5, ONESTOPBIT},
      {"1.5 stop bits with 8 data bits", 9600, 8, NOPARITY, ONE5STOPBITS},
      {"2 stop bits with 5 data bits", 9600, 5, NOPARITY, TWOSTOPBITS},
      {"unknown stop bits", 9600, 8, NOPARITY, 3},
  };
  for (const Row& row : rows) {
    DCB dcb = Converter(row.baud, row.bits, row.parity, row.stop);
    // Placed after Converter, whose GetCommState call could otherwise disturb the error code.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetCommState(port_, &dcb)) << row.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << row.what;
    termios now = pty_.SlaveTermios();
    EXPECT_EQ(now.c_cflag, before.c_cflag) << row.what;
    EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before)) << row.what;
    // Calls the mapping directly on a copy: a refused record must leave c_cflag as it was, not
    // half changed.
    termios untouched = before;
    EXPECT_FALSE(platform::ApplyDcbToTermios(dcb, untouched)) << row.what;
    EXPECT_EQ(untouched.c_cflag, before.c_cflag) << row.what;
  }
  // The handle is valid here, so the missing record is the reason for the failure.
  EXPECT_FALSE(SetCommState(port_, nullptr));
  EXPECT_FALSE(GetCommState(port_, nullptr));
}

TEST_F(CommStateFixture, AFreshHandleIsAlreadyAPlainBytePipe) {
  // Before any SetCommState: no echo back to the line, no line editing, no translation.
  COMMTIMEOUTS t{};
  t.ReadTotalTimeoutConstant = 200;
  ASSERT_TRUE(SetCommTimeouts(port_, &t));
  // In the cooked state from SetUp, 0x0D would arrive as 0x0A, 0x7F would erase and 0x03 would
  // raise a signal. Three unchanged bytes show that the open switched all this off.
  ASSERT_TRUE(pty_.Send({0x0D, 0x7F, 0x03}));
  BYTE buffer[3] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(port_, buffer, 3, &got, nullptr));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buffer[0], 0x0D);
  EXPECT_EQ(buffer[1], 0x7F);
  EXPECT_EQ(buffer[2], 0x03);
  // An echo would travel back to the far end, so that is where the test listens, for up to 50 ms.
  EXPECT_TRUE(pty_.Receive(1, 50).empty()) << "the port echoed what it received";
}

}  // namespace
