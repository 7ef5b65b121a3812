// The history dialog on template 9.
#include "console/HistoryDialog.h"

#include <string>

#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

namespace {

// Shows a converter's entries in one list and the selected entry's changes in another, and hands
// back the index of the entry to undo. Setup fills the entries and calls ShowSelected, which
// ChildNotify repeats when the selection changes; the revert button leads to Revert, which asks
// first, then writes Chosen and ends with IDOK. A row's index is used as the index in
// View.Entries, so the list must keep the order in which rows are added. View and Chosen must
// outlive the dialog.
const char* const ConfirmText = "Vrátit převodník do stavu před touto změnou?"_cp1250;
const char* const UnfinishedText = "nedokončeno"_cp1250;
const char* const EmptyText = "Žádné změny nejsou zapsány."_cp1250;

}  // namespace

HistoryDialog::HistoryDialog(WindowObject* parent, const HistoryView& view, int* chosen)
    : GreyDialog(parent, MAKEINTRESOURCEA(HistoryDialogTemplateId)), View(view), Chosen(chosen) {}

void HistoryDialog::Setup() {
  GreyDialog::Setup();
  SetDlgItemTextA(Handle, HistoryUnitId, (View.Entries.empty() ? EmptyText : View.Unit).c_str());
  for (int id : {HistoryEntriesId, HistoryChangesId})
    SendDlgItemMessageA(Handle, id, LB_SETTABSTOPS, 2,
                        reinterpret_cast<LPARAM>(id == HistoryEntriesId ? HistoryColumns
                                                                        : ChangeColumns));
  for (const HistoryEntryView& entry : View.Entries) {
    // An unfinished entry shows a word, since a count of 0 would read as no change.
    const std::string count =
        entry.Finished ? std::to_string(entry.Changes.size()) : std::string(UnfinishedText);
    const std::string row = entry.Time + "\t" + entry.Command + "\t" + count;
    SendDlgItemMessageA(Handle, HistoryEntriesId, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(row.c_str()));
  }
  if (!View.Entries.empty()) SendDlgItemMessageA(Handle, HistoryEntriesId, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the first display is asked for here; without entries
  // this greys the button.
  ShowSelected();
}

int HistoryDialog::Selected() const {
  const LRESULT index = SendDlgItemMessageA(Handle, HistoryEntriesId, LB_GETCURSEL, 0, 0);
  // No selection (LB_ERR, -1) and an index past the entries both become -1, so callers test only
  // the sign.
  return index >= 0 && static_cast<std::size_t>(index) < View.Entries.size()
             ? static_cast<int>(index)
             : -1;
}

// The selected entry's changes below the entries; "Vrátit" only for an entry that can be put back.
void HistoryDialog::ShowSelected() {
  // Without this the previously selected entry's changes would stay in the list.
  SendDlgItemMessageA(Handle, HistoryChangesId, LB_RESETCONTENT, 0, 0);
  const int index = Selected();
  if (index >= 0)
    for (const ShownChange& change : View.Entries[index].Changes)
      SendDlgItemMessageA(Handle, HistoryChangesId, LB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(ChangeRow(change).c_str()));
  // The index is tested first, so Entries is not read at -1.
  EnableWindow(GetDlgItem(Handle, HistoryRevertId),
               index >= 0 && View.Entries[index].MayRevert ? TRUE : FALSE);
}

void HistoryDialog::ChildNotify(WindowMessage& msg, UINT id) {
  switch (id) {
    case HistoryEntriesId:
      if (HIWORD(msg.WParam) == LBN_SELCHANGE) ShowSelected();
      break;
    case HistoryRevertId:
      Revert();
      break;
    default:
      GreyDialog::ChildNotify(msg, id);
  }
}

void HistoryDialog::Revert() {
  const int index = Selected();
  if (index < 0 || !View.Entries[index].MayRevert) return;
  char caption[128] = {};
  GetWindowTextA(Handle, caption, sizeof caption);
  // Any answer but yes keeps the dialog open and Chosen as it was.
  if (MessageBoxA(Handle, ConfirmText, caption, MB_YESNO) != IDYES) return;
  *Chosen = index;
  EndModal(IDOK);
}

// Enter does not revert: only "Vrátit" and its confirmation do.
void HistoryDialog::Ok(WindowMessage&) {}
