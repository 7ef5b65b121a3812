// One exchange with the converter: a request frame written, a reply frame read back and checked.
// Owns the serial port and the frame buffer; the typed transfers and the identification
// commands sit here, the rest of the command set in DeviceLink.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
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
};

class FrameLink {
 public:
  static constexpr BYTE RequestStart = 0x01;
  static constexpr BYTE Ack = 0x06;
  static constexpr BYTE Nak = 0x15;
  static constexpr int FrameSize = 64;
  static constexpr int MaxRequestData = FrameSize - 4;  // start, code, length, checksum
  static constexpr int MaxReplyData = FrameSize - 3;    // ACK, length, checksum
  // The hunt for a reply's first byte ends with the reply window, however much noise arrives,
  // or after this many dropped bytes (four maximal frames), whichever comes first: a noisy
  // line costs an exchange no more than a silent one.
  static constexpr int HuntDropLimit = 4 * FrameSize;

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
  bool ReceiveReply(BYTE m);
  // Why the last ReceiveReply (and so the last transfer) failed; None after a good reply.
  LinkFailure LastFailure() const { return Failure; }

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
  bool ReadReply(BYTE m);
  bool HuntReplyStart();
  // Records why the reply failed; false, for the reader's return.
  bool Fail(LinkFailure why);
  // Sets the guard after an exchange whose reply may still be on its way (see GuardUntil).
  void NoteOutcome();
  // Drops what arrives until the guard ends, then what is waiting.
  void DropInput();
  // The time the line takes to carry count characters at the port's speed and frame format.
  Clock::duration WireTime(int count) const;

  LinkFailure Failure = LinkFailure::None;
  // The first byte of the reply must come by then: the read time-out after the request left.
  Clock::time_point ReplyDeadline;
  // Replies name no request. When an exchange fails without a good reply, its reply may come
  // late; and the exchange after it may have taken that late reply, with its own reply still
  // to come. After either, nothing is sent until the time a converter takes to answer a request
  // and send the longest reply has passed, and whatever came meanwhile is dropped: a late
  // reply is taken by the one exchange right after the failure at most, and never shifts the
  // exchanges after it.
  Clock::time_point GuardUntil;
  bool LateReplyPossible = false;
  // The name of the port opened last: opening it again keeps its guard.
  std::string LastOpenedName;
};
