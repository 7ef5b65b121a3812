// Request framing and the reply reader: hunt, length, body, check, each step with its bound.
#include "link/FrameLink.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "link/FrameLog.h"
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
    Stepped = true;
    GuardUntil = {};
  }
  // Another converter may answer on the port now.
  Identity.reset();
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
  // What comes now answers no request: the frame log says so, with its own time.
  if (Port->Log != nullptr) Port->Log->Dropping();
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

void FrameLink::WriteRequest(CommandCode code, BYTE n) {
  const auto window = std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant);
  Frame[0] = RequestStart;
  Frame[1] = static_cast<BYTE>(code);
  Frame[2] = n;
  Frame[3 + n] = static_cast<BYTE>(0x100 - SumOf(Frame, 3 + n));
  const auto start = Clock::now();
  Port->Write(Frame, 4u + n);
  // The write ends when the request is on the line, but a port that cannot tell (a
  // pseudo-terminal) ends it at once: the window then opens when the wire time has passed.
  const auto sent = std::max(Clock::now(), start + WireTime(4 + n));
  ReplyDeadline = sent + window;
  HuntLimit = sent + HuntWindows * window;
  LastCode = code;
}

void FrameLink::SendRequest(CommandCode code, BYTE n) {
  if (n > MaxRequestData) {
    ReplyDeadline = HuntLimit =
        Clock::now() + std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant);
    return;
  }
  DropInput();
  WriteRequest(code, n);
}

void FrameLink::NoteOutcome() {
  switch (Failure) {
    case LinkFailure::None:
    case LinkFailure::Negative:
    case LinkFailure::PortClosed:
    case LinkFailure::PortGone:
      // The converter answered this request, or nothing can come from the line any more.
      return;
    case LinkFailure::NoReply:
    case LinkFailure::Noise:
    case LinkFailure::Checksum:
    case LinkFailure::CutShort:
    case LinkFailure::WrongLength:
    case LinkFailure::OutOfStep:
      break;
  }
  Stepped = false;
  GuardUntil = Clock::now() + std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant) +
               WireTime(FrameSize);
}

bool FrameLink::ReplyStartsBy(Clock::time_point then) {
  // What came by then counts, however late it is looked at: everything waiting is read.
  for (int dropped = 0; dropped < HuntDropLimit; ++dropped) {
    BYTE b = 0;
    if (Port->ReadWithin(&b, 1, MillisecondsUntil(then)) == 0) return Port->LineGone();
    if (b == Ack || b == Nak) return true;
  }
  // A flood: what it hides is not known, so the line does not count as quiet.
  PurgeQueues();
  return true;
}

bool FrameLink::ProveInStep(BYTE m) {
  FrameLog* log = Port->Log;
  const LinkFailure taken = Failure;
  // The reply waits aside while the identification goes through Frame.
  const int size = taken == LinkFailure::Negative ? 2 : m + 3;
  BYTE reply[FrameSize];
  std::memcpy(reply, Frame, static_cast<std::size_t>(size));
  // The identification's answer must be the converter's own; before it is known, a reply to an
  // identification is its own answer, and any other reply of its length is an identification's.
  std::optional<std::array<BYTE, IdentityLength>> expected = Identity;
  if (!expected && LastCode == CommandCode::Identify && taken == LinkFailure::None &&
      m == IdentityLength) {
    expected.emplace();
    std::memcpy(expected->data(), &reply[2], IdentityLength);
  }
  if (log != nullptr) {
    log->Flush();
    log->Note("out of step: the reply is taken once an identification answers in turn");
  }
  // Nothing is dropped before it: what the line has brought since the reply is the evidence.
  WriteRequest(CommandCode::Identify, 0);
  bool proved = ReadReply(IdentityLength);
  if (log != nullptr) log->Flush();
  bool gone = Failure == LinkFailure::PortGone;
  std::array<BYTE, IdentityLength> answer;
  std::memcpy(answer.data(), &Frame[2], IdentityLength);
  proved = proved && (!expected || *expected == answer);
  // Nothing may follow: a reply that starts within a reply window shows that the answer taken
  // was an earlier identification's, its own still to come.
  if (proved) {
    if (log != nullptr) log->Dropping();
    proved = !ReplyStartsBy(Clock::now() +
                            std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant));
    gone = Port->LineGone();
    if (log != nullptr) log->Flush();
  }
  std::memcpy(Frame, reply, static_cast<std::size_t>(size));
  if (!proved) {
    if (log != nullptr) log->Note("still out of step: the reply is not taken");
    return Fail(gone ? LinkFailure::PortGone : LinkFailure::OutOfStep);
  }
  Identity = answer;
  Stepped = true;
  Failure = taken;
  if (log != nullptr) log->Note("in step again");
  return true;
}

void FrameLink::PurgeQueues() {
  Port->Purge(PURGE_TXCLEAR | PURGE_RXCLEAR);
}

bool FrameLink::Fail(LinkFailure why) {
  Failure = why;
  return false;
}

// Step 1: skips whatever precedes ACK or NAK (line noise, the rest of an earlier reply). Each
// dropped byte gives the reply a whole window again, up to the hunt's limit. False when the
// window closes on a silent line (no purge: nothing is left to throw away) or when the noise
// lasts to the hunt's limit or past the drop bound (purged).
bool FrameLink::HuntReplyStart() {
  const auto window = std::chrono::milliseconds(Port->Timeouts.ReadTotalTimeoutConstant);
  for (int dropped = 0;; ++dropped) {
    // A byte that came by the deadline is still taken, however late it is looked at.
    if (Port->ReadWithin(&Frame[0], 1, MillisecondsUntil(ReplyDeadline)) == 0) {
      if (Port->LineGone()) return Fail(LinkFailure::PortGone);
      return Fail(dropped == 0 ? LinkFailure::NoReply : LinkFailure::Noise);
    }
    if (Frame[0] == Ack || Frame[0] == Nak) return true;
    const auto now = Clock::now();
    if (dropped + 1 >= HuntDropLimit || now >= HuntLimit) {
      PurgeQueues();
      return Fail(LinkFailure::Noise);
    }
    ReplyDeadline = std::min(HuntLimit, std::max(ReplyDeadline, now + window));
  }
}

bool FrameLink::ReceiveReply(BYTE m) {
  const CommandCode code = LastCode;
  bool good = ReadReply(m);
  // Out of step, the reply may be an earlier request's: it is taken once it is proved.
  if (!Stepped && (good || Failure == LinkFailure::Negative)) good = ProveInStep(m) && good;
  NoteOutcome();
  if (good && code == CommandCode::Identify && m == IdentityLength) {
    Identity.emplace();
    std::memcpy(Identity->data(), &Frame[2], IdentityLength);
  }
  // The reply's line is written now: what the line brings later is no part of it.
  if (Port->Log != nullptr) Port->Log->Flush();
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
