// The differences dialog on template 8.
#include "console/DifferencesDialog.h"

#include <string>

#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

namespace {

// Lists the settings that differ and lets the user accept or cancel a write that the caller then
// carries out. Setup fills the controls from the view and sets the buttons by Writable; Ok asks
// Writable again, so a dialog with nothing to write cannot end in IDOK that way. The view is held
// by reference and must outlive the dialog.
const char* const SameText = "Soubor se shoduje s převodníkem."_cp1250;
const char* const CountText = "Rozdílů: "_cp1250;
const char* const CloseText = "Zavřít"_cp1250;

}  // namespace

DifferencesDialog::DifferencesDialog(WindowObject* parent, const DifferencesView& view)
    : GreyDialog(parent, MAKEINTRESOURCEA(DifferencesDialogTemplateId)), View(view) {}

bool DifferencesDialog::Writable() const {
  return View.MayWrite && !View.Changes.empty();
}

void DifferencesDialog::Setup() {
  GreyDialog::Setup();
  SetDlgItemTextA(Handle, DifferencesTitleId, ("Soubor: " + View.File).c_str());
  const std::string summary =
      View.Changes.empty() ? SameText : CountText + std::to_string(View.Changes.size());
  SetDlgItemTextA(Handle, DifferencesSummaryId, summary.c_str());
  SendDlgItemMessageA(Handle, DifferencesListId, LB_SETTABSTOPS, 2,
                      reinterpret_cast<LPARAM>(ChangeColumns));
  // Each row's text is a temporary that lives just until its send returns.
  for (const ShownChange& change : View.Changes)
    SendDlgItemMessageA(Handle, DifferencesListId, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ChangeRow(change).c_str()));
  HWND write = GetDlgItem(Handle, IDOK);
  // Comparing hides the write button; a load without changes keeps it visible but grey.
  if (!View.MayWrite) {
    ShowWindow(write, SW_HIDE);
    SetDlgItemTextA(Handle, IDCANCEL, CloseText);
  }
  EnableWindow(write, Writable() ? TRUE : FALSE);
  // Enter presses "Zapsat" only where it can write; else it closes.
  if (!Writable()) SendMessageA(Handle, DM_SETDEFID, IDCANCEL, 0);
}

// Enter where nothing can be written closes the dialog as "Storno" would.
void DifferencesDialog::Ok(WindowMessage& msg) {
  if (!Writable()) {
    EndModal(IDCANCEL);
    return;
  }
  GreyDialog::Ok(msg);
}
