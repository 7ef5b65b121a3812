// One exchange with the converter: a request frame written, a reply frame read back and checked.
// Owns the serial port and the frame buffer; the typed transfers and the identification
// commands sit here, the rest of the command set in DeviceLink.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/CommandCode.h"
#include "link/SerialPort.h"

// Why a transfer failed. Replies carry nothing that names their request, so these tell only
// what the line did: whether anything answered, what came back, or whether the port is there.
enum class LinkFailure : std::uint8_t {
  None,         // the last transfer succeeded
  PortClosed,   // no port is open: nothing was sent
  NoReply,      // nothing at all arrived within the reply window
  Noise,        // only bytes that start no reply arrived
  Negative,     // the converter refused the request (15 EB)
  Checksum,     // a reply whose bytes do not sum to zero, or one longer than the frame holds
  CutShort,     // the reply stopped after its first byte or inside its body
  WrongLength,  // a good positive reply of another data length than the request's
  PortGone,     // the device went away (unplugged, or the far end of the line closed)
  OutOfStep,    // after an earlier failure, a reply came that the identification after it did
                // not prove to be this request's answer: it is not taken
};

class FrameLink {
 public:
  static constexpr BYTE RequestStart = 0x01;
  static constexpr BYTE Ack = 0x06;
  static constexpr BYTE Nak = 0x15;
  static constexpr int FrameSize = 64;
  static constexpr int MaxRequestData = FrameSize - 4;  // start, code, length, checksum
  static constexpr int MaxReplyData = FrameSize - 3;    // ACK, length, checksum
  // Each byte the hunt for a reply's first byte drops gives the reply a whole reply window
  // again, but the hunt ends twice the reply window after the request at the latest, or after
  // this many dropped bytes (four maximal frames): a noisy line costs an exchange at most twice
  // what a silent one costs.
  static constexpr int HuntDropLimit = 4 * FrameSize;
  static constexpr int HuntWindows = 2;
  // The identification's data length: no other reply of the command set has as many.
  static constexpr BYTE IdentityLength = 8;

  // The request from offset 0; then the reply from offset 0 (the reply overwrites the request).
  BYTE Frame[FrameSize] = {};
  std::unique_ptr<SerialPort> Port;

  FrameLink();  // Init: port created with the converter's speed and time-outs, closed
  FrameLink(const FrameLink&) = delete;
  FrameLink& operator=(const FrameLink&) = delete;
  virtual ~FrameLink();

  virtual void Done();  // closes the port
  void Free();

  // Opens the port of that name ("COM3", "ttyUSB10", "SIM1") as the device path "\\.\name".
  // An empty name fails at once and leaves an open port open.
  bool Open(const char* name);
  void Close();

  // Frames the n data bytes the caller put at Frame[3] and writes the request, once what is
  // waiting in the input has been dropped (and, after a failed exchange, once the guard time
  // has passed). The reply window opens when the request has left the port, and not before
  // its wire time at the line's rate. A request longer than the frame holds is not sent.
  void SendRequest(CommandCode code, BYTE n);
  // True for a positive reply of m data bytes with a right checksum; its data at Frame[2].
  // While the link is out of step (see InStep), such a reply, or a negative one, counts only
  // once the line has been proved in step again; otherwise the transfer fails as OutOfStep.
  bool ReceiveReply(BYTE m);
  // Why the last ReceiveReply (and so the last transfer) failed; None after a good reply.
  LinkFailure LastFailure() const { return Failure; }
  // Whether a reply can be taken as the answer to the request before it. Replies name no
  // request, so after an exchange whose reply went missing or came broken, that reply may come
  // late and look like the answer to a later request of the same length. The link is then out
  // of step, and the next reply it would take (a good one, or a refusal) is first put to the
  // proof: an identification goes out right after it, and the very next reply must be the
  // identification's answer (the converter's own, once known; none but an identification
  // answers with eight data bytes), with no further reply starting within a reply window. The
  // converter answers requests one at a time, in turn: had the reply taken been an earlier
  // one, the answer to the request itself would come before the identification's. A negative
  // reply in step is the converter's answer and keeps the step.
  bool InStep() const { return Stepped; }

  // Typed transfers. A read leaves v unchanged on failure; a write sends v and, on success,
  // holds the reply's value in v (on failure v keeps the value sent).
  bool ReadByte(CommandCode code, std::uint8_t& v);
  bool WriteByte(CommandCode code, std::uint8_t& v);
  bool ReadWord(CommandCode code, std::uint16_t& v);
  bool WriteWord(CommandCode code, std::uint16_t& v);
  bool ReadLong(CommandCode code, std::uint32_t& v);
  bool WriteLong(CommandCode code, std::uint32_t& v);

  // The converter's type text (at most 8 characters), or null. The text lives in Frame and is
  // valid until the next transfer.
  const char* Identify();
  bool ReadFirmwareVersion(std::uint16_t& v);
  bool ReadSerialNumber(std::int32_t& v);

 protected:
  // SendRequest, then ReceiveReply.
  bool Exchange(CommandCode code, BYTE n, BYTE m);
  void PurgeQueues();

 private:
  using Clock = std::chrono::steady_clock;
  // Frames the request whose data stand at Frame[3] and writes it.
  void WriteRequest(CommandCode code, BYTE n);
  bool ReadReply(BYTE m);
  bool HuntReplyStart();
  // Records why the reply failed; false, for the reader's return.
  bool Fail(LinkFailure why);
  // After a failed exchange: out of step, and the guard (see GuardUntil).
  void NoteOutcome();
  // The proof of InStep for the reply just read (its bytes at Frame[0]); false when the line
  // is not in step. The reply's bytes are back in Frame either way.
  bool ProveInStep(BYTE m);
  // Whether a reply (its 06 or 15) starts on the line by then, bytes that start none dropped;
  // true too when the line is gone or floods with such bytes.
  bool ReplyStartsBy(Clock::time_point then);
  // Drops what arrives until the guard ends, then what is waiting.
  void DropInput();
  // The time the line takes to carry count characters at the port's speed and frame format.
  Clock::duration WireTime(int count) const;

  LinkFailure Failure = LinkFailure::None;
  // The first byte of the reply must come by then: the read time-out after the request left.
  // Each byte the hunt drops moves it on, up to HuntLimit.
  Clock::time_point ReplyDeadline;
  Clock::time_point HuntLimit;
  CommandCode LastCode = CommandCode::Identify;
  bool Stepped = true;
  // When an exchange fails without a good reply, its reply may come late. Nothing is sent until
  // the time a converter takes to answer a request and send the longest reply has passed, and
  // whatever came meanwhile is dropped, so a reply that is only a little late answers nothing.
  Clock::time_point GuardUntil;
  // The identification's eight data bytes as this converter answered them, once known.
  std::optional<std::array<BYTE, IdentityLength>> Identity;
  // The name of the port opened last: opening it again keeps its step and its guard.
  std::string LastOpenedName;
};
