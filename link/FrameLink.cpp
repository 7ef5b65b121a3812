// Request framing and the reply reader: hunt, length, body, check, each step with its bound.
#include "link/FrameLink.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "link/WireBytes.h"

namespace {

BYTE SumOf(const BYTE* bytes, int count) {
  unsigned sum = 0;
  for (int i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<BYTE>(sum);
}

// Whole milliseconds from now until then, rounded up so a read does not end before it; 0 once
// it has passed.
DWORD MillisecondsUntil(std::chrono::steady_clock::time_point then) {
  auto left = then - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<DWORD>(std::min<long long>(ms, 0x7FFFFFFF));
}

}  // namespace

FrameLink::FrameLink() : Port(std::make_unique<SerialPort>()) {
  Port->BaudRate = 9600;
  Port->Timeouts.ReadTotalTimeoutConstant = 200;
  Port->Timeouts.WriteTotalTimeoutConstant = 100;
}

FrameLink::~FrameLink() {
  Done();
}

void FrameLink::Done() {
  Port->Done();
}

void FrameLink::Free() {
  Done();
  delete this;
}

bool FrameLink::Open(const char* name) {
  if (name == nullptr || name[0] == 0) return false;
  // Linux names outgrow the classic 11 characters (ttyUSB10, virtual ports), so the
  // path is built whole rather than in a fixed 15-character buffer.
  std::string path = std::string("\\\\.\\") + name;
  // A late reply of another port cannot reach the one opened now; the same port opened again
  // (a technician picking it anew right after a time-out) may still carry one.
  if (name != LastOpenedName) {
    GuardUntil = {};
    LateReplyPossible = false;
  }
  if (!Port->Open(path.c_str())) return false;
  LastOpenedName = name;
  return true;
}

void FrameLink::Close() {
  Port->Close();
}

FrameLink::Clock::duration FrameLink::WireTime(int count) const {
  if (Port->BaudRate == 0) return Clock::duration::zero();
  // Half bits: a start bit, the data bits, a parity bit if any, and 1, 1.5 or 2 stop bits.
  long long halfBits = 2 * (1 + Port->ByteSize + (Port->Parity != NOPARITY ? 1 : 0)) +
                       (Port->StopBits == ONESTOPBIT     ? 2
                        : Port->StopBits == ONE5STOPBITS ? 3
                                                         : 4);
  return std::chrono::nanoseconds(count * halfBits * 500000000LL / Port->BaudRate);
}

void FrameLink::DropInput() {
  if (!Port->IsOpen()) return;
  BYTE sink[FrameSize];
  for (DWORD left = MillisecondsUntil(GuardUntil); left > 0; left = MillisecondsUntil(GuardUntil)) {
    Port->ReadWithin(sink, sizeof sink, left);
    if (Port->LineGone()) return;
  }
  // Stray bytes after a good reply, or a reply that came after its time-out: none of them
  // answers the request about to go out.
  while (Port->ReadWithin(sink, sizeof sink, 0) == sizeof sink) {
  }
}

void FrameLink::SendRequest(CommandCode code, BYTE n) {
  const DWORD window = Port->Timeouts.ReadTotalTimeoutConstant;
  if (n > MaxRequestData) {
    ReplyDeadline = Clock::now() + std::chrono::milliseconds(window);
    return;
  }
  Frame[0] = RequestStart;
  Frame[1] = static_cast<BYTE>(code);
  Frame[2] = n;
  Frame[3 + n] = static_cast<BYTE>(0x100 - SumOf(Frame, 3 + n));
  DropInput();
  const auto start = Clock::now();
  Port->Write(Frame, 4u + n);
  // The write ends when the request is on the line, but a port that cannot tell (a
  // pseudo-terminal) ends it at once: the window then opens when the wire time has passed.
  const auto sent = std::max(Clock::now(), start + WireTime(4 + n));
  ReplyDeadline = sent + std::chrono::milliseconds(window);
}

void FrameLink::NoteOutcome() {
  bool replyLost = false;
  switch (Failure) {
    case LinkFailure::NoReply:
    case LinkFailure::Noise:
    case LinkFailure::Checksum:
    case LinkFailure::CutShort:
    case LinkFailure::WrongLength:
      replyLost = true;
      break;
    case LinkFailure::None:
    case LinkFailure::Negative:
    case LinkFailure::PortClosed:
    case LinkFailure::PortGone:
      break;
  }
  if (replyLost || LateReplyPossible) {
    GuardUntil = Clock::now() + std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant) +
                 WireTime(FrameSize);
  }
  LateReplyPossible = replyLost;
}

void FrameLink::PurgeQueues() {
  Port->Purge(PURGE_TXCLEAR | PURGE_RXCLEAR);
}

bool FrameLink::Fail(LinkFailure why) {
  Failure = why;
  return false;
}

// Step 1: skips whatever precedes ACK or NAK (line noise, the rest of an earlier reply). False
// when the reply window closes on a silent line (no purge: nothing is left to throw away) or
// when the noise lasts to the window's end or past the drop bound (purged).
bool FrameLink::HuntReplyStart() {
  for (int dropped = 0;; ++dropped) {
    // A byte that came by the deadline is still taken, however late it is looked at.
    if (Port->ReadWithin(&Frame[0], 1, MillisecondsUntil(ReplyDeadline)) == 0) {
      if (Port->LineGone()) return Fail(LinkFailure::PortGone);
      return Fail(dropped == 0 ? LinkFailure::NoReply : LinkFailure::Noise);
    }
    if (Frame[0] == Ack || Frame[0] == Nak) return true;
    if (dropped + 1 >= HuntDropLimit || Clock::now() >= ReplyDeadline) {
      PurgeQueues();
      return Fail(LinkFailure::Noise);
    }
  }
}

bool FrameLink::ReceiveReply(BYTE m) {
  const bool good = ReadReply(m);
  NoteOutcome();
  return good;
}

bool FrameLink::ReadReply(BYTE m) {
  if (!Port->IsOpen()) return Fail(LinkFailure::PortClosed);
  if (!HuntReplyStart()) return false;
  int count = 1;
  int remaining = 1;  // a NAK's checksum
  if (Frame[0] == Ack) {
    // Step 2, the length. A lone ACK leaves nothing to read and fails the check below.
    remaining = 0;
    if (Port->Read(&Frame[1], 1) == 1) {
      count = 2;
      // A length the frame cannot hold is refused as a broken reply, before any of its body
      // could be stored past the end of Frame.
      if (Frame[1] > MaxReplyData) {
        PurgeQueues();
        return Fail(LinkFailure::Checksum);
      }
      remaining = Frame[1] + 1;
    }
  }
  // Step 3, the body: data and checksum, each read bounded by the read time-out.
  while (remaining > 0) {
    DWORD n = Port->Read(&Frame[count], static_cast<DWORD>(remaining));
    if (n == 0) break;
    count += static_cast<int>(n);
    remaining -= static_cast<int>(n);
  }
  // Step 4: a reply cut short or with a wrong checksum leaves an unknown rest on the line.
  const bool cut = remaining > 0 || count == 1;
  if (cut && Port->LineGone()) return Fail(LinkFailure::PortGone);
  if (cut || SumOf(Frame, count) != 0) {
    PurgeQueues();
    return Fail(cut ? LinkFailure::CutShort : LinkFailure::Checksum);
  }
  // Step 5: a well-formed NAK or a reply of another length is refused as it stands.
  if (Frame[0] == Nak) return Fail(LinkFailure::Negative);
  if (Frame[1] != m) return Fail(LinkFailure::WrongLength);
  Failure = LinkFailure::None;
  return true;
}

bool FrameLink::Exchange(CommandCode code, BYTE n, BYTE m) {
  SendRequest(code, n);
  return ReceiveReply(m);
}

bool FrameLink::ReadByte(CommandCode code, std::uint8_t& v) {
  if (!Exchange(code, 0, 1)) return false;
  v = Frame[2];
  return true;
}

bool FrameLink::WriteByte(CommandCode code, std::uint8_t& v) {
  Frame[3] = v;
  if (!Exchange(code, 1, 1)) return false;
  v = Frame[2];
  return true;
}

bool FrameLink::ReadWord(CommandCode code, std::uint16_t& v) {
  if (!Exchange(code, 0, 2)) return false;
  v = LoadWord(&Frame[2]);
  return true;
}

bool FrameLink::WriteWord(CommandCode code, std::uint16_t& v) {
  StoreWord(&Frame[3], v);
  if (!Exchange(code, 2, 2)) return false;
  v = LoadWord(&Frame[2]);
  return true;
}

bool FrameLink::ReadLong(CommandCode code, std::uint32_t& v) {
  if (!Exchange(code, 0, 4)) return false;
  v = LoadLong(&Frame[2]);
  return true;
}

bool FrameLink::WriteLong(CommandCode code, std::uint32_t& v) {
  StoreLong(&Frame[3], v);
  if (!Exchange(code, 4, 4)) return false;
  v = LoadLong(&Frame[2]);
  return true;
}

const char* FrameLink::Identify() {
  if (!Exchange(CommandCode::Identify, 0, 8)) return nullptr;
  // The text ends at its first zero byte, at the latest after the 8 data bytes.
  Frame[10] = 0;
  return reinterpret_cast<const char*>(&Frame[2]);
}

bool FrameLink::ReadFirmwareVersion(std::uint16_t& v) {
  return ReadWord(CommandCode::FirmwareVersion, v);
}

bool FrameLink::ReadSerialNumber(std::int32_t& v) {
  std::uint32_t bits = 0;
  if (!ReadLong(CommandCode::SerialNumber, bits)) return false;
  v = static_cast<std::int32_t>(bits);
  return true;
}
