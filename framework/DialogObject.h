// Dialog objects on dialog templates: the object's entry is the dialog procedure, the object
// binds itself and sets up its attached controls at WM_INITDIALOG, and OK and Cancel close the
// dialog with a result. GreyDialog paints light grey and lets Escape cancel.
#pragma once

#include "framework/WindowObject.h"

class DialogObject : public WindowObject {
 public:
  // An integer resource id (below 65536) as it is, or an owned copy of a template name.
  LPCSTR TemplateName = nullptr;
  LPARAM InitParam = 0;
  bool IsModal = false;

  // Init: the template by id (MAKEINTRESOURCEA(4)) or by name.
  DialogObject(WindowObject* parent, LPCSTR templateName);

  // ---- WindowObject's operations that DialogObject changes ----
  void Done() override;
  void DefaultHandler(WindowMessage& msg) override;
  void Dispatch(WindowMessage& msg) override;
  void ChildNotify(WindowMessage& msg, UINT id) override;
  void FillWindowClass(WNDCLASSA& windowClass) override;  // no class of its own
  bool Create() override;                                 // modeless
  void OnClose(WindowMessage& msg) override;
  void OnQueryEndSession(WindowMessage& msg) override;

  // ---- appended virtual operations, in slot order ----
  virtual void OnInitDialog(WindowMessage& msg);
  virtual void Ok(WindowMessage& msg);
  virtual void Cancel(WindowMessage& msg);

  // ---- operations that are not virtual ----
  // Modal run: the result given to EndModal, or -1 when the dialog could not be made.
  int Execute();
  void EndModal(int result);
};

class GreyDialog : public DialogObject {
 public:
  GreyDialog(WindowObject* parent, LPCSTR templateName) : DialogObject(parent, templateName) {}

  void Dispatch(WindowMessage& msg) override;
  void Command(WindowMessage& msg, UINT id) override;

 private:
  // WM_CTLCOLORDLG and WM_CTLCOLORSTATIC: the stock light grey brush (and grey text background).
  void OnCtlColorDialog(WindowMessage& msg);
  void OnCtlColorStatic(WindowMessage& msg);
};
