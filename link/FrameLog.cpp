// The frame log's lines: "2026-12-21 14:03:07.412 -> ReadSerialNumber 01 23 00 DC", and for
// bytes the link dropped "2026-12-21 14:03:07.912 <- (late, dropped) 06 04 00 00 C0 3F F7".
#include "link/FrameLog.h"

#include "link/CommandCode.h"
#include "platform/WinBase.h"

namespace {

// Maps a request's code byte to its enumerator's name, or null for a value no case matches;
// RequestName turns that null into a "Code" text with the number.
const char* CodeName(BYTE code) {
  switch (static_cast<CommandCode>(code)) {
    case CommandCode::Identify:
      return "Identify";
    case CommandCode::FirmwareVersion:
      return "FirmwareVersion";
    case CommandCode::SerialNumber:
      return "SerialNumber";
    case CommandCode::Input1Raw:
      return "Input1Raw";
    case CommandCode::Input2Raw:
      return "Input2Raw";
    case CommandCode::Value1:
      return "Value1";
    case CommandCode::Value2:
      return "Value2";
    case CommandCode::MemoryMax:
      return "MemoryMax";
    case CommandCode::MemoryMin:
      return "MemoryMin";
    case CommandCode::InputWiring:
      return "InputWiring";
    case CommandCode::OutputConfig:
      return "OutputConfig";
    case CommandCode::MeasureLow:
      return "MeasureLow";
    case CommandCode::MeasureHigh:
      return "MeasureHigh";
    case CommandCode::LinDegree:
      return "LinDegree";
    case CommandCode::LinTable:
      return "LinTable";
    case CommandCode::Relay1:
      return "Relay1";
    case CommandCode::Relay2:
      return "Relay2";
    case CommandCode::DisplayLow:
      return "DisplayLow";
    case CommandCode::DisplayHigh:
      return "DisplayHigh";
    case CommandCode::Filter:
      return "Filter";
    case CommandCode::DisplayFormat:
      return "DisplayFormat";
    case CommandCode::MeasureMode:
      return "MeasureMode";
    case CommandCode::DisplayMode:
      return "DisplayMode";
    case CommandCode::ParamLock:
      return "ParamLock";
  }
  return nullptr;
}

std::string Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

}  // namespace

// Works on the raw request: byte 1 is the command code and byte 2 the data length, so fewer than 3
// bytes cannot be named. In 01 23 00 DC the length is 0, which makes it a "Read".
std::string RequestName(const BYTE* frame, DWORD count) {
  if (count < 3) return "?";
  const char* name = CodeName(frame[1]);
  if (name == nullptr) return "Code " + std::to_string(frame[1]);
  // An identification carries no data, so the length test below would call it "ReadIdentify"; it
  // goes by its bare name.
  if (static_cast<CommandCode>(frame[1]) == CommandCode::Identify) return name;
  return std::string(frame[2] == 0 ? "Read" : "Write") + name;
}

// The last exchange has no later request to push it out, so it is written here before the file
// closes.
FrameLog::~FrameLog() {
  if (File == nullptr) return;
  Flush();
  std::fclose(File);
}

// An earlier file is closed first, so a failed open leaves no log at all, and the writers then
// skip their output.
bool FrameLog::Open(const char* path) {
  if (File != nullptr) std::fclose(File);
  File = std::fopen(path, "ae");
  return File != nullptr;
}

void FrameLog::WriteLine(const char* direction, const std::string& name,
                         const std::vector<BYTE>& bytes) {
  if (File == nullptr) return;
  // "->" is stamped with the time of writing, while "<-" takes the time its first bytes came,
  // which may be well before the flush.
  std::string line = (direction[0] == '-' ? Now() : ReplyTime) + " " + direction + " " + name;
  // Holds a space, two hex digits and the terminating zero: 0x0A becomes " 0A".
  char hex[4];
  for (BYTE b : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  line += '\n';
  std::fputs(line.c_str(), File);
  std::fflush(File);
}

void FrameLog::Sent(const BYTE* bytes, DWORD count) {
  // Must run before CommandName changes, or the previous reply would be logged under the new
  // command's name.
  Flush();
  CommandName = RequestName(bytes, count);
  WriteLine("->", CommandName, std::vector<BYTE>(bytes, bytes + count));
  Awaiting = true;
}

void FrameLog::Received(const BYTE* bytes, DWORD count) {
  if (count == 0) return;
  // A reply comes in several reads; only the first one sets the time.
  if (Reply.empty()) ReplyTime = Now();
  Reply.insert(Reply.end(), bytes, bytes + count);
}

void FrameLog::Flush() {
  if (Dropped) {
    Dropped = false;
    if (!Reply.empty()) WriteLine("<-", "(late, dropped)", Reply);
    Reply.clear();
    return;
  }
  if (Reply.empty()) {
    if (!Awaiting) return;
    // Nothing came back: the line says so rather than leave a gap.
    ReplyTime = Now();
    // Cleared even without a file, so a second Flush does not report the same missing reply again.
    Awaiting = false;
    if (File == nullptr) return;
    std::fputs((ReplyTime + " <- " + CommandName + " (no reply)\n").c_str(), File);
    std::fflush(File);
    return;
  }
  WriteLine("<-", CommandName, Reply);
  Reply.clear();
  Awaiting = false;
}

void FrameLog::Dropping() {
  // Ends the current reply first, so its bytes are not marked as dropped.
  Flush();
  Dropped = true;
}

void FrameLog::Note(const std::string& text) {
  // Keeps the lines in order, but also closes a pending exchange: a note made before any reply
  // bytes arrive logs that request as "(no reply)".
  Flush();
  if (File == nullptr) return;
  std::fputs((Now() + " -- " + text + "\n").c_str(), File);
  std::fflush(File);
}
