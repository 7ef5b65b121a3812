// Dialog objects: modal and modeless runs on a template, binding and set-up at WM_INITDIALOG,
// OK and Cancel, the shut-down query, and the grey dialog's colours and Escape key.
#include "framework/DialogObject.h"

#include <cstring>

#include "framework/Application.h"
#include "platform/WinGdi.h"

// Runs a dialog template modally through Execute or modelessly through Create, with the object's
// Instance entry as the dialog procedure. Messages come in through Dispatch, and the OK and Cancel
// buttons through ChildNotify. IsModal then decides how the dialog ends: EndModal for a modal run,
// TryClose for a modeless one. GreyDialog adds its colours and sends the Cancel command to the
// same Cancel operation.
DialogObject::DialogObject(WindowObject* parent, LPCSTR templateName) : WindowObject(parent) {
  // The id test must come first: an integer id such as 4 is not an address that can be read. An
  // empty name is stored as null.
  if (IS_INTRESOURCE(templateName) || *templateName == '\0') {
    TemplateName = IS_INTRESOURCE(templateName) ? templateName : nullptr;
    return;
  }
  const std::size_t length = std::strlen(templateName);
  char* copy = new char[length + 1];
  std::memcpy(copy, templateName, length + 1);
  TemplateName = copy;
}

void DialogObject::Done() {
  // Only a copied name was allocated with new[]. Null also passes the id test, so nothing is
  // deleted for it.
  if (!IS_INTRESOURCE(TemplateName)) delete[] TemplateName;
  TemplateName = nullptr;
  WindowObject::Done();
}

// Zero tells the dialog manager that the message was not handled.
void DialogObject::DefaultHandler(WindowMessage& msg) {
  msg.Result = 0;
}

void DialogObject::Dispatch(WindowMessage& msg) {
  switch (msg.Message) {
    case WM_INITDIALOG:
      OnInitDialog(msg);
      break;
    default:
      WindowObject::Dispatch(msg);
      break;
  }
}

void DialogObject::ChildNotify(WindowMessage& msg, UINT id) {
  if (id == IDOK) {
    Ok(msg);
  } else if (id == IDCANCEL) {
    Cancel(msg);
  } else {
    WindowObject::ChildNotify(msg, id);
  }
}

void DialogObject::FillWindowClass(WNDCLASSA&) {}

bool DialogObject::Create() {
  EnableKeyboardHandling();
  if (Instance == nullptr) return false;
  HWND parentHandle = Parent != nullptr ? Parent->Handle : nullptr;
  Handle = CreateDialogParamA(GetModuleHandleA(nullptr), TemplateName, parentHandle, Instance,
                              InitParam);
  return Handle != nullptr;
}

void DialogObject::OnClose(WindowMessage& msg) {
  Cancel(msg);
}

void DialogObject::OnQueryEndSession(WindowMessage& msg) {
  // For a dialog procedure 0 leaves the answer (yes) to the dialog manager.
  msg.Result = MayClose() ? 0 : 1;
}

void DialogObject::OnInitDialog(WindowMessage& msg) {
  // The system sends WM_INITDIALOG before CreateDialogParamA or DialogBoxParamA returns, so the
  // handle must come from the message for Setup to reach the controls.
  Handle = msg.Handle;
  Setup();
}

void DialogObject::Ok(WindowMessage&) {
  if (!IsModal) {
    TryClose();
    return;
  }
  if (CanClose()) {
    // The controls are read while the dialog still exists, and only after CanClose agrees; a modal
    // Cancel skips this step and so transfers nothing.
    TransferAll(TransferGet);
    EndModal(IDOK);
  }
}

void DialogObject::Cancel(WindowMessage&) {
  if (IsModal) {
    EndModal(IDCANCEL);
  } else {
    TryClose();
  }
}

int DialogObject::Execute() {
  IsModal = true;
  if (Instance == nullptr) return -1;
  HWND parentHandle = Parent != nullptr ? Parent->Handle : nullptr;
  return static_cast<int>(
      DialogBoxParamA(GetModuleHandleA(nullptr), TemplateName, parentHandle, Instance, InitParam));
}

// EndDialog only marks the dialog for closing; DialogBoxParamA in Execute returns this result once
// the dialog procedure is done.
void DialogObject::EndModal(int result) {
  EndDialog(Handle, result);
}

void GreyDialog::Dispatch(WindowMessage& msg) {
  switch (msg.Message) {
    case WM_CTLCOLORDLG:
      OnCtlColorDialog(msg);
      break;
    case WM_CTLCOLORSTATIC:
      OnCtlColorStatic(msg);
      break;
    default:
      DialogObject::Dispatch(msg);
      break;
  }
}

// The dialog manager turns Escape into a command with IDCANCEL, even when the template has no
// Cancel button.
void GreyDialog::Command(WindowMessage& msg, UINT id) {
  if (id == IDCANCEL) {
    Cancel(msg);
  } else {
    WindowObject::Command(msg, id);
  }
}

void GreyDialog::OnCtlColorDialog(WindowMessage& msg) {
  msg.Result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}

void GreyDialog::OnCtlColorStatic(WindowMessage& msg) {
  // The text background has the same grey as the brush, so no differently coloured box shows
  // behind the letters.
  SetBkColor(reinterpret_cast<HDC>(msg.WParam), RGB(192, 192, 192));
  msg.Result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}
