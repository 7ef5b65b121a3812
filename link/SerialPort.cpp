// SerialPort over the platform's file and comm functions.
#include "link/SerialPort.h"

#include <string>

#include "link/FrameLog.h"

SerialPort::~SerialPort() {
  Close();
}

void SerialPort::Done() {
  Close();
}

void SerialPort::Free() {
  // Done is virtual, so it has to run before delete, while a derived override can still be
  // reached. The object must have been created with new.
  Done();
  delete this;
}

bool SerialPort::Open(const char* path) {
  // An earlier handle has to be closed first, or it would leak and its saved time-outs would be
  // overwritten below.
  Close();
  Gone = false;
  PortHandle =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The error is fetched before the log is written, since later system calls may replace it.
  OpenError = PortHandle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (PortHandle == INVALID_HANDLE_VALUE) {
    if (Log != nullptr)
      Log->Note(std::string("open ") + path + " failed, error " + std::to_string(OpenError));
    return false;
  }
  if (Log != nullptr) Log->Note(std::string("open ") + path);
  // The port is in use from here on; how the settings took is not examined.
  GetCommTimeouts(PortHandle, &SavedTimeouts);
  // The old time-outs were saved just above; Close puts them back.
  SetCommTimeouts(PortHandle, &Timeouts);
  SetupComm(PortHandle, InQueueSize, OutQueueSize);
  // The current state is read first so that the fields not assigned here keep the driver's values.
  DCB dcb{};
  GetCommState(PortHandle, &dcb);
  dcb.BaudRate = BaudRate;
  SetDcbFlagWord(dcb, DcbFlags);
  dcb.ByteSize = ByteSize;
  dcb.Parity = Parity;
  dcb.StopBits = StopBits;
  SetCommState(PortHandle, &dcb);
  return true;
}

void SerialPort::Close() {
  if (PortHandle == INVALID_HANDLE_VALUE) return;
  if (Log != nullptr) Log->Note("close");
  // Output still queued is discarded, not sent. The time-outs go back next, while the handle is
  // still valid.
  PurgeComm(PortHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  SetCommTimeouts(PortHandle, &SavedTimeouts);
  CloseHandle(PortHandle);
  PortHandle = INVALID_HANDLE_VALUE;
}

DWORD SerialPort::Read(void* buffer, DWORD count) {
  if (PortHandle == INVALID_HANDLE_VALUE) return 0;
  DWORD done = 0;
  // The result is noted before logging, while GetLastError still belongs to this read.
  NoteTransfer(ReadFile(PortHandle, buffer, count, &done, nullptr));
  if (Log != nullptr) Log->Received(static_cast<const BYTE*>(buffer), done);
  return done;
}

DWORD SerialPort::ReadWithin(void* buffer, DWORD count, DWORD milliseconds) {
  if (PortHandle == INVALID_HANDLE_VALUE) return 0;
  COMMTIMEOUTS bounded = Timeouts;
  // MAXDWORD with both total values at 0 makes the read return at once; an interval of 0 leaves
  // only the total time to end it.
  bounded.ReadIntervalTimeout = milliseconds == 0 ? MAXDWORD : 0;
  bounded.ReadTotalTimeoutMultiplier = 0;
  bounded.ReadTotalTimeoutConstant = milliseconds;
  SetCommTimeouts(PortHandle, &bounded);
  DWORD done = Read(buffer, count);
  SetCommTimeouts(PortHandle, &Timeouts);
  return done;
}

DWORD SerialPort::Write(const void* buffer, DWORD count) {
  if (PortHandle == INVALID_HANDLE_VALUE) return 0;
  DWORD done = 0;
  NoteTransfer(WriteFile(PortHandle, buffer, count, &done, nullptr));
  if (Log != nullptr) Log->Sent(static_cast<const BYTE*>(buffer), count);
  return done;
}

void SerialPort::NoteTransfer(BOOL ok) {
  // Set anew by each transfer, so a success or a different error clears an earlier true.
  Gone = !ok && GetLastError() == ERROR_DEVICE_NOT_CONNECTED;
}

void SerialPort::Purge(DWORD flags) {
  if (PortHandle != INVALID_HANDLE_VALUE) PurgeComm(PortHandle, flags);
}
