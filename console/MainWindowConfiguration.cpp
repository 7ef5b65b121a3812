// The menu bar's commands: the converter whole into a file, a file's differences and their
// writing through the apply path with the journal, the history of changes with its revert, and
// "O programu". Every failure is told in a message box or the status bar.
#include <string>
#include <vector>

#include "configuration/ApplyPath.h"
#include "configuration/Document.h"
#include "configuration/Files.h"
#include "configuration/History.h"
#include "configuration/Journal.h"
#include "console/AboutDialog.h"
#include "console/DifferencesDialog.h"
#include "console/HistoryDialog.h"
#include "console/MainMenu.h"
#include "console/MainWindow.h"
#include "framework/Application.h"
#include "platform/CommDlg.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

namespace {

// Carries out the menu commands, refusing at the entrance those that need a converter while none
// is connected. Saving, comparing and loading read the converter afresh through Link instead of
// relying on what the window shows. After an attempt to apply a file or revert a change, the
// window reads everything again, whether or not the attempt succeeded. Texts coming from the
// configuration code pass through Shown before they are joined to the Windows-1250 texts here.
const char* const FileFilter = "Konfigurace (*.json)\0*.json\0Všechny soubory (*.*)\0*.*\0"_cp1250;
const char* const NotConnectedText = "Nejprve vyberte port převodníku."_cp1250;
// Texts ending in a colon and a space are prefixes that get a path or a reason appended; the
// others are shown as they stand.
const char* const SavedText = "konfigurace uložena: "_cp1250;
const char* const NotSavedText = "Konfiguraci nelze uložit: "_cp1250;
const char* const IncompleteText = "Převodník se nepodařilo přečíst celý, konfigurace neuložena."_cp1250;
const char* const UnreadableText = "Soubor nelze použít: "_cp1250;
const char* const OtherUnitText = "Soubor je z jiného převodníku. Přesto jej použít?"_cp1250;
const char* const OtherWiringText = "Soubor je pro jiné zapojení vstupů převodníku."_cp1250;
const char* const LockedText = "Parametry převodníku jsou zamčené."_cp1250;
const char* const NotWholeText = "Převodník se nepodařilo přečíst celý."_cp1250;
const char* const DisplayText = "Hodnota ze souboru se nevejde na displej: "_cp1250;
const char* const ChangedText = "Převodník se mezitím změnil, nic nezapsáno."_cp1250;
const char* const NoJournalText = "Historii změn nelze zapsat, nic nezapsáno: "_cp1250;
const char* const WrittenText = "konfigurace zapsána: "_cp1250;
const char* const WriteFailedText = "Zápis se nezdařil: "_cp1250;
const char* const NoSerialText = "Výrobní číslo převodníku není známo."_cp1250;
const char* const RevertFailedText = "Změnu nelze vrátit: "_cp1250;
const char* const RevertedText = "změna vrácena"_cp1250;

// To be applied exactly once, and only to UTF-8: a path from the file dialog or a _cp1250 literal
// is already in the window's code page and would be garbled.
std::string Shown(const std::string& utf8) {
  return codepage::Cp1250FromUtf8(utf8);
}

std::vector<ShownChange> ShownChanges(const std::vector<SettingChange>& changes) {
  std::vector<ShownChange> shown;
  for (const SettingChange& c : changes) shown.push_back({c.Key, Shown(c.Before), Shown(c.After)});
  return shown;
}

// A file chosen in the open or save dialog (*.json), or false when none was.
bool ChooseFile(HWND owner, bool save, std::string& path) {
  // The buffer must start with a NUL, since the dialog takes any text in it as the initial file
  // name.
  char name[1024] = {};
  OPENFILENAMEA dialog;
  dialog.hwndOwner = owner;
  // The filter is a list of label and pattern pairs, each ended by a NUL, with one more NUL
  // closing the list; the literal's embedded NULs therefore have to survive the code page
  // conversion.
  dialog.lpstrFilter = FileFilter;
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof name;
  dialog.lpstrDefExt = "json";
  dialog.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  // Cancelling and a failed dialog, for example on a path longer than the buffer, both return
  // false and leave path unchanged.
  if (!(save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog))) return false;
  path = name;
  return true;
}

}  // namespace

void MainWindow::Command(WindowMessage& msg, UINT id) {
  // The same test as the greying, repeated when the command arrives. A lost port counts as not
  // connected, just like a closed one.
  if (CommandNeedsConnection(id) && State != LinkState::Connected) {
    ShowStatus(NotConnectedText);
    return;
  }
  switch (id) {
    case SaveConfigurationId:
      SaveConfiguration();
      break;
    case LoadConfigurationId:
      LoadConfiguration(true);
      break;
    case CompareConfigurationId:
      LoadConfiguration(false);
      break;
    case ExitId:
      // Posted so that this handler returns before the window begins to close.
      PostMessageA(Handle, WM_CLOSE, 0, 0);
      break;
    case HistoryId:
      ShowHistory();
      break;
    case AboutId:
      ShowAbout();
      break;
    case FindConverterId:
      FindConverter();
      break;
    case ShowTrendId:
      ShowTrend();
      break;
    default:
      Window::Command(msg, id);
  }
}

void MainWindow::GreyMenuItems(HMENU popup) {
  const bool connected = State == LinkState::Connected;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    const UINT id = GetMenuItemID(popup, i);
    // Separators report id 0 and items that open a submenu report -1; neither is a command to
    // grey.
    if (id == 0 || id == 0xFFFFFFFF) continue;
    // Both states are set explicitly, so an item greyed earlier comes back after a connection.
    EnableMenuItem(popup, id,
                   MF_BYCOMMAND | (CommandNeedsConnection(id) && !connected ? MF_GRAYED : MF_ENABLED));
  }
}

void MainWindow::SaveConfiguration() {
  std::string path;
  // The file is asked for first, so a cancel costs no exchange with the converter.
  if (!ChooseFile(Handle, true, path)) return;
  const ConverterDocument document = ReadWhole(*Link, ConnectedPort, ConnectedFamily);
  // One failed value is enough to write no file, so a saved configuration is never a partial one.
  if (!document.Reading.Failed.empty()) {
    MessageBoxA(Handle, IncompleteText, "Uložit konfiguraci"_cp1250, MB_OK | MB_ICONERROR);
    return;
  }
  std::string error;
  if (!SaveReplacing(path, DocumentText(document), error)) {
    MessageBoxA(Handle, (NotSavedText + Shown(error)).c_str(), "Uložit konfiguraci"_cp1250,
                MB_OK | MB_ICONERROR);
    return;
  }
  ShowStatus(PortLabel + ": " + SavedText + path);
}

// Serves both menu commands: with write false it stops after showing the differences. The order is
// file, converter, check, the user's consent, then writing; every refusal before the consent
// leaves the converter as it was.
void MainWindow::LoadConfiguration(bool write) {
  const char* caption = write ? "Načíst konfiguraci"_cp1250 : "Porovnat se souborem";
  std::string path;
  if (!ChooseFile(Handle, false, path)) return;
  DocumentResult loaded = LoadDocument(path);
  if (!loaded.Document) {
    MessageBoxA(Handle, (UnreadableText + Shown(loaded.Error)).c_str(), caption,
                MB_OK | MB_ICONERROR);
    return;
  }
  const ConverterDocument found = ReadWhole(*Link, ConnectedPort, ConnectedFamily);
  ApplyOptions options;
  options.Command = "window";
  options.AnyUnit = !write;  // a comparison lists the differences from any unit
  ApplyResult check = CheckFound(found, *loaded.Document, options);
  // The check stops at a foreign unit, so after a Yes it is run again with AnyUnit set to obtain
  // the differences or a further refusal. Any other answer ends quietly on the next test.
  if (check.Stop == ApplyStop::OtherUnit &&
      MessageBoxA(Handle, OtherUnitText, caption, MB_YESNO) == IDYES) {
    options.AnyUnit = true;
    check = CheckFound(found, *loaded.Document, options);
  }
  if (check.Stop == ApplyStop::OtherUnit) return;
  if (check.Refused()) {
    // Three refusals have their own text; whatever else remains is told as an incomplete reading.
    std::string text = check.Stop == ApplyStop::OtherWiring  ? OtherWiringText
                       : check.Stop == ApplyStop::Locked     ? LockedText
                       : check.Stop == ApplyStop::DisplayValue ? DisplayText + Shown(check.Detail)
                                                               : NotWholeText;
    MessageBoxA(Handle, text.c_str(), caption, MB_OK | MB_ICONERROR);
    return;
  }
  const DifferencesView view{path, ShownChanges(check.Changes), write};
  // A comparison ends here whichever button closed the dialog.
  if (TheApplication->RunDialog(new DifferencesDialog(this, view)) != IDOK || !write) return;
  // Hands over the list the user agreed to, so that applying can stop with ChangedSinceShown if
  // the converter no longer matches it.
  options.Shown = check.Changes;
  const ApplyResult done =
      ApplyDocument(*Link, ConnectedPort, ConnectedFamily, *loaded.Document, options);
  // The two stops with their own message are tested before the general branch, which would
  // otherwise report them as a failed write.
  if (done.Stop == ApplyStop::ChangedSinceShown)
    MessageBoxA(Handle, ChangedText, caption, MB_OK | MB_ICONERROR);
  else if (done.Stop == ApplyStop::NoJournal)
    MessageBoxA(Handle, (NoJournalText + Shown(done.JournalError)).c_str(), caption,
                MB_OK | MB_ICONERROR);
  else if (done.Refused() || done.WriteFault() || !done.Succeeded())
    MessageBoxA(Handle,
                (WriteFailedText + Shown(done.WriteFault() ? WriteFaultText(done)
                                                          : RefusalText(done, ConnectedPort) +
                                                                done.LeftError))
                    .c_str(),
                caption, MB_OK | MB_ICONERROR);
  // Done after failures too, since some values may have been written before the fault. The success
  // text follows it, so that text is what stays on the bar.
  ReadAll();
  if (done.Succeeded()) ShowStatus(PortLabel + ": " + WrittenText + path);
}

void MainWindow::ShowHistory() {
  // The history is looked up by family and serial number, so without a serial there is nothing to
  // look up.
  if (!HaveSerial) {
    MessageBoxA(Handle, NoSerialText, "Historie změn"_cp1250, MB_OK | MB_ICONERROR);
    return;
  }
  const std::vector<HistoryEntry> entries = UnitHistory(ConnectedFamily, ConnectedSerial);
  HistoryView view;
  view.Unit = ConnectedFamily + ", " + "výr. č. "_cp1250 + std::to_string(ConnectedSerial);
  for (const HistoryEntry& e : entries) {
    HistoryEntryView row;
    // An entry without a time is listed under its stamp.
    row.Time = Shown(e.Entry.Time.empty() ? e.Entry.Stamp : e.Entry.Time);
    row.Command = Shown(e.Entry.Note.Command);
    row.Changes = ShownChanges(e.Changes);
    row.Finished = e.Entry.State != EntryState::Interrupted;
    row.MayRevert = e.Entry.MayHaveWritten();
    // Rows keep the order and number of the entries, because the dialog's choice is used as an
    // index into entries below. Sorting or skipping rows here would revert the wrong change.
    view.Entries.push_back(std::move(row));
  }
  // Stays -1 when no row is picked, so closing with OK alone reverts nothing.
  int chosen = -1;
  if (TheApplication->RunDialog(new HistoryDialog(this, view, &chosen)) != IDOK || chosen < 0)
    return;
  const RevertResult result = RevertEntry(*Link, ConnectedPort, ConnectedFamily,
                                          entries[chosen].Entry.Stamp, std::nullopt);
  // Read before the outcome is judged, since a revert that failed midway may still have changed
  // values.
  ReadAll();
  if (result.Stop != RevertStop::None || !result.Apply.Succeeded()) {
    // The reason is taken from the earliest stage that failed: the revert's own stop, then a write
    // fault, then a refusal by the apply path.
    const std::string why = result.Stop != RevertStop::None ? result.Error
                            : result.Apply.WriteFault()     ? WriteFaultText(result.Apply)
                                                            : RefusalText(result.Apply, ConnectedPort);
    MessageBoxA(Handle, (RevertFailedText + Shown(why)).c_str(), "Historie změn"_cp1250,
                MB_OK | MB_ICONERROR);
    return;
  }
  ShowStatus(PortLabel + ": " + RevertedText);
}

void MainWindow::ShowAbout() {
  // The dialog is given the journal's root folder, converted for display.
  const AboutFacts facts{Shown(JournalRoot())};
  TheApplication->RunDialog(new AboutDialog(this, facts));
}
