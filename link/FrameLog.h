// A record of the line for field problems: every request and every reply, one line each, with
// its local time, the command's name and the bytes in hex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class FrameLog {
 public:
  FrameLog() = default;
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  ~FrameLog();

  // Appends to the file at path (made when missing). False when it cannot be opened.
  bool Open(const char* path);
  bool IsOpen() const { return File != nullptr; }

  // A request leaves: what came back for the previous one is written first.
  void Sent(const BYTE* bytes, DWORD count);
  // Bytes read from the line, gathered until the next request (or Flush) as one reply line.
  void Received(const BYTE* bytes, DWORD count);
  // Writes the reply gathered so far, or that none came for the last request.
  void Flush();
  // What is read from now until the next request (or Flush) is not a reply but bytes the link
  // dropped: a reply that came after its exchange had ended, or bytes that start no reply. They
  // are one line of their own, marked late and dropped, with the time the first of them came.
  void Dropping();
  // A line of its own, such as the port opened or closed.
  void Note(const std::string& text);

 private:
  void WriteLine(const char* direction, const std::string& name, const std::vector<BYTE>& bytes);

  std::FILE* File = nullptr;
  std::vector<BYTE> Reply;
  std::string ReplyTime;
  std::string CommandName = "?";
  bool Awaiting = false;  // a request went out and its reply is not written yet
  bool Dropped = false;   // what is gathered now was dropped (see Dropping)
};

// "ReadSerialNumber", "WriteFilter", "Identify": the command a request frame carries, read or
// write by whether it has data; "Code 99" for a code the command set does not know.
std::string RequestName(const BYTE* frame, DWORD count);
