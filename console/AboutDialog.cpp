// The about dialog on template 10.
#include "console/AboutDialog.h"

#include <string>

#include "ZavixVersion.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

// Fills the dialog's text fields with the program's name, its version and the journal folder; the
// facts are held by reference, so they must outlive the dialog.
AboutDialog::AboutDialog(WindowObject* parent, const AboutFacts& facts)
    : GreyDialog(parent, MAKEINTRESOURCEA(AboutDialogTemplateId)), Facts(facts) {}

void AboutDialog::Setup() {
  GreyDialog::Setup();
  SetDlgItemTextA(Handle, AboutNameId, "ZAVIX Config");
  SetDlgItemTextA(Handle, AboutVersionId, (std::string("Verze ") + ZavixVersion).c_str());
  // An empty folder is shown as a message, not as a blank field.
  const std::string folder =
      Facts.JournalFolder.empty() ? std::string("není známo (chybí HOME)"_cp1250) : Facts.JournalFolder;
  SetDlgItemTextA(Handle, AboutJournalId, folder.c_str());
}
