// The port state record (DCB) mapped onto raw termios and the modem control lines.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/kernel/CommState.h"

#include "platform/kernel/CommFile.h"

namespace {

// Translates the DCB record to termios settings and back, and applies the result to an open port.
// SetCommState reads the port's current termios, has ApplyDcbToTermios change it, writes it back,
// then sets DTR and RTS by ioctl and keeps the record in the handle's Shadow. GetCommState goes
// the other way: it starts from Shadow, overlays the modem lines and finally what termios reports,
// so live settings win over remembered ones.
struct SpeedEntry {
  DWORD Rate;
  speed_t Code;
};

constexpr SpeedEntry Speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Only exact rates match: 9600 gives B9600, while 14400 is not in the table and gives false with
// `code` untouched.
bool SpeedCodeOf(DWORD rate, speed_t& code) {
  for (const SpeedEntry& e : Speeds) {
    if (e.Rate == rate) {
      code = e.Code;
      return true;
    }
  }
  return false;
}

DWORD RateOf(speed_t code) {
  for (const SpeedEntry& e : Speeds) {
    if (e.Code == code) return e.Rate;
  }
  // A speed outside the table, B0 included, is reported as rate 0, which SpeedCodeOf would not
  // accept back.
  return 0;
}

tcflag_t CharacterSizeOf(BYTE bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

BYTE BitsOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

BYTE ParityOf(tcflag_t cflag) {
  if ((cflag & PARENB) == 0) return NOPARITY;
  bool odd = (cflag & PARODD) != 0;
  // CMSPAR turns the parity bit into a constant, and PARODD then picks its value: set means mark,
  // clear means space.
  if ((cflag & CMSPAR) != 0) return odd ? MARKPARITY : SPACEPARITY;
  return odd ? ODDPARITY : EVENPARITY;
}

// The combinations a UART can send: 1.5 stop bits only with 5 data bits, 2 only with 6 to 8.
bool ValidFrameFormat(const DCB& dcb) {
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY) return false;
  if (dcb.StopBits == ONE5STOPBITS) return dcb.ByteSize == 5;
  if (dcb.StopBits == TWOSTOPBITS) return dcb.ByteSize != 5;
  return dcb.StopBits == ONESTOPBIT;
}

// A pseudo-terminal has no modem lines; ENOTTY (or EINVAL) from it is no failure.
bool SetModemLine(int fd, int line, bool on) {
  int bits = line;
  // TIOCMBIS and TIOCMBIC change only the bits passed, so the other modem line keeps its state.
  // errno is looked at only after the ioctl has failed.
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 || errno == ENOTTY || errno == EINVAL;
}

}  // namespace

namespace platform {

bool ApplyDcbToTermios(const DCB& dcb, termios& out) {
  speed_t speed = B0;
  // Checked before anything is changed, and the work is done on a copy, so `out` stays as it was
  // when the answer is false.
  if (!ValidFrameFormat(dcb) || !SpeedCodeOf(dcb.BaudRate, speed)) return false;
  termios t = out;
  // Raw: every byte passes as it is, and a read never waits inside the driver (VMIN = VTIME = 0;
  // ReadFile does its own waiting against the time-outs).
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL |
                 IXON | IXOFF | IXANY | INPCK | IGNPAR);
  // Input parity checking needs both the flag and a real parity; the parity bit itself is set
  // further down whatever fParity says.
  if (dcb.fParity && dcb.Parity != NOPARITY) t.c_iflag |= INPCK;
  if (dcb.fOutX) t.c_iflag |= IXON;
  if (dcb.fInX) t.c_iflag |= IXOFF;
  // A zero character means none was given, and the one already in termios stays.
  if (dcb.XonChar != 0) t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  if (dcb.XoffChar != 0) t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
  // The steps below only add bits, so the old frame format and flow control must be cleared first;
  // otherwise a change from odd to even parity would leave PARODD set.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CharacterSizeOf(dcb.ByteSize) | CLOCAL | CREAD;
  switch (dcb.Parity) {
    case ODDPARITY:
      t.c_cflag |= PARENB | PARODD;
      break;
    case EVENPARITY:
      t.c_cflag |= PARENB;
      break;
    case MARKPARITY:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case SPACEPARITY:
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  // One flag serves both longer forms, and the byte size tells them apart: 5 data bits with CSTOPB
  // read back as 1.5 stop bits, 8 as 2. ValidFrameFormat has already refused the other pairings.
  if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
  // CRTSCTS covers both directions at once, so asking for either CTS or RTS flow control turns on
  // both, and both are reported when the state is read back.
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) t.c_cflag |= CRTSCTS;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  out = t;
  return true;
}

// Overwrites only the fields termios can answer; the rest keep what the caller put in `dcb`, so it
// must be filled beforehand.
void ReadDcbFromTermios(const termios& t, DCB& dcb) {
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = RateOf(cfgetospeed(&t));
  dcb.fBinary = 1;
  dcb.fParity = (t.c_iflag & INPCK) != 0;
  dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
  dcb.fOutX = (t.c_iflag & IXON) != 0;
  dcb.fInX = (t.c_iflag & IXOFF) != 0;
  dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
  dcb.ByteSize = BitsOf(t.c_cflag);
  dcb.Parity = ParityOf(t.c_cflag);
  dcb.StopBits = (t.c_cflag & CSTOPB) == 0 ? ONESTOPBIT
                 : dcb.ByteSize == 5       ? ONE5STOPBITS
                                           : TWOSTOPBITS;
  if ((t.c_cflag & CRTSCTS) != 0) dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
}

}  // namespace platform

BOOL GetCommState(HANDLE handle, LPDCB dcb) {
  platform::CommFile* file = platform::FindCommFile(handle);
  if (file == nullptr) return FALSE;
  if (dcb == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  termios t{};
  if (tcgetattr(file->Fd, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  DCB state = file->Shadow;
  if (state.fRtsControl == RTS_CONTROL_HANDSHAKE) {
    state.fRtsControl = RTS_CONTROL_ENABLE;  // the termios tells whether handshaking is on
  }
  int lines = 0;
  // Where the lines cannot be read, the values from Shadow stand.
  if (ioctl(file->Fd, TIOCMGET, &lines) == 0) {
    state.fDtrControl = (lines & TIOCM_DTR) != 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    // Toggle mode cannot be told from the momentary level of the line, so the remembered setting
    // is kept.
    if (state.fRtsControl != RTS_CONTROL_TOGGLE) {
      state.fRtsControl = (lines & TIOCM_RTS) != 0 ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    }
  }
  // Must come after the modem lines: with CRTSCTS on, it replaces the plain enable or disable
  // taken from the RTS level with handshake.
  platform::ReadDcbFromTermios(t, state);
  *dcb = state;
  return TRUE;
}

BOOL SetCommState(HANDLE handle, LPDCB dcb) {
  platform::CommFile* file = platform::FindCommFile(handle);
  if (file == nullptr) return FALSE;
  termios t{};
  // The current settings are the starting point, so whatever the record does not cover is carried
  // over.
  if (dcb == nullptr || tcgetattr(file->Fd, &t) != 0) {
    SetLastError(dcb == nullptr ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
    return FALSE;
  }
  if (!platform::ApplyDcbToTermios(*dcb, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (tcsetattr(file->Fd, TCSANOW, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // DTR and RTS follow the record (on a real UART they pulse briefly at open, before this).
  bool lines = SetModemLine(file->Fd, TIOCM_DTR, dcb->fDtrControl != DTR_CONTROL_DISABLE);
  // Under handshaking the driver moves RTS itself, so it is not set by hand.
  if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE) {
    // The call stands before `&& lines` so that RTS is still set when DTR has failed.
    lines = SetModemLine(file->Fd, TIOCM_RTS, dcb->fRtsControl == RTS_CONTROL_ENABLE) && lines;
  }
  // Stored before the line result is looked at, because termios already holds the new settings: a
  // FALSE from the check below does not mean the port is unchanged.
  file->Shadow = *dcb;
  if (!lines) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}
