// The window's own writes in the converter's journal: the document of the connected converter
// kept from its read-all and brought up to date after each write, and each change the converter
// took kept as an entry (command "window"), so a plain revert and the history undo it too.
#include <cstdint>
#include <string>

#include "configuration/History.h"
#include "console/DialogWrites.h"
#include "console/MainWindow.h"
#include "link/DeviceLink.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

void MainWindow::KeepDocument(const ConverterReading& reading) {
  ConverterDocument document;
  document.Port = ConnectedPort;
  document.Family = ConnectedFamily;
  document.Reading = reading;
  Kept = std::move(document);
}

void MainWindow::JournalWrite(const ConverterSettings& wanted, CommandCode code, bool written,
                              bool refused) {
  ConverterSettings held;
  if (written) {
    CopySetting(held, wanted, code);
  } else if (refused || !ReadSetting(*Link, code, held)) {
    // Refused, the converter keeps what it held; unanswered and not readable, nothing is known.
    return;
  }
  KeepWrite(held);
}

void MainWindow::KeepWrite(const ConverterSettings& held) {
  if (!Kept) return;
  const RecordedChange change = RecordChange(*Kept, held, "window", ConnectedPort);
  // The document follows the converter whether or not the journal could keep the change.
  Kept = change.After;
  if (change.Stop == RecordStop::NotKept)
    ShowStatus(PortLabel + ": " + "změnu nelze zapsat do historie: "_cp1250 +
               codepage::Cp1250FromUtf8(change.Error));
}

void MainWindow::KeepFormat(uint8_t format) {
  ConverterSettings held;
  held.DisplayFormat = format;
  KeepWrite(held);
}

bool MainWindow::WriteField(const char* name, CommandCode code, int value) {
  ConverterSettings wanted;
  if (code == CommandCode::Filter)
    wanted.Filter = static_cast<std::uint16_t>(value);
  else if (code == CommandCode::MeasureMode)
    wanted.MeasureMode = static_cast<std::uint8_t>(value);
  else if (code == CommandCode::DisplayMode)
    wanted.DisplayMode = static_cast<std::uint8_t>(value);
  else
    wanted.ParamLock = static_cast<std::uint8_t>(value);
  const bool written = WriteSetting(*Link, wanted, code);
  const bool refused = !written && Link->LastFailure() == LinkFailure::Negative;
  ReportWrite(name, written);
  JournalWrite(wanted, code, written, refused);
  return written;
}

void MainWindow::KeepDialogWrites(const DialogWrites& writes) {
  if (!Kept) return;
  PutSettings(*Kept, writes.Found);
  if (writes.Written) KeepWrite(writes.Taken);
}
