// The system's one access to the serial line: open a device path with the converter's line
// settings, transfer bytes under the port's time-outs, purge, and close with the time-outs put
// back.
#pragma once

#include <cstdint>

#include "platform/WinBase.h"

class FrameLog;

class SerialPort {
 public:
  HANDLE PortHandle = INVALID_HANDLE_VALUE;
  // The error the last failed Open left (ERROR_SUCCESS after an open that worked).
  DWORD OpenError = ERROR_SUCCESS;
  // Where every byte written and read is recorded, when set (not owned).
  FrameLog* Log = nullptr;
  COMMTIMEOUTS SavedTimeouts{};
  COMMTIMEOUTS Timeouts{};
  DWORD InQueueSize = 4096;
  DWORD OutQueueSize = 4096;
  DWORD BaudRate = 9600;
  DWORD DcbFlags = 1;  // fBinary alone: no flow control, DTR and RTS disabled
  BYTE ByteSize = 8;
  BYTE Parity = NOPARITY;
  BYTE StopBits = ONESTOPBIT;

  SerialPort() = default;  // Init: closed
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  virtual ~SerialPort();

  // Close; the object's memory goes with Free (or with its owner).
  virtual void Done();
  void Free();

  // Closes a port that is open (time-outs put back), then opens path. True when it opened.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return PortHandle != INVALID_HANDLE_VALUE; }
  // Bytes transferred (0 when closed or when the platform call failed).
  DWORD Read(void* buffer, DWORD count);
  // A read that ends milliseconds after it is issued instead of at the working read time-out;
  // 0 takes only what has arrived already.
  DWORD ReadWithin(void* buffer, DWORD count, DWORD milliseconds);
  DWORD Write(const void* buffer, DWORD count);
  void Purge(DWORD flags);
  // True when the last Read or Write found the device gone (unplugged, or the far end of the
  // line closed): it will transfer nothing more until it is opened again.
  bool LineGone() const { return Gone; }

 private:
  // What the platform reported for the last transfer: the device is no longer there.
  void NoteTransfer(BOOL ok);

  bool Gone = false;
};
