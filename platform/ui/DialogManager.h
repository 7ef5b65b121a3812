// The dialog manager's own interface inside the window manager: a dialog laid out in pixels
// (from a template or built by the message box), its creation and its modal loop.
#pragma once

#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/WinUser.h"

namespace platform {

struct DialogItemLayout {
  std::string ClassName;
  std::string Text;
  bool HasText = false;
  int Id = 0;
  RECT Rect;  // pixels, in the dialog's client coordinates
  DWORD Style = 0;
  DWORD ExStyle = 0;
};

struct DialogLayout {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  POINT Position;  // of the client area, from the owner's client origin (or the screen)
  SIZE ClientSize;
  bool Centre = false;  // centred on the owner instead
  std::vector<DialogItemLayout> Items;
};

// The dialog font's base units: average character width and the character height in pixels.
SIZE DialogBaseUnits();
DialogLayout LayoutFromTemplate(const ::DialogTemplate& dialogTemplate);
HWND CreateDialogFromLayout(const DialogLayout& layout, HWND owner, DLGPROC procedure,
                            LPARAM initParam, bool modal);
// Disables the owner, shows the dialog, runs its loop until EndDialog, and puts the owner back.
INT_PTR RunModalDialog(const DialogLayout& layout, HWND owner, DLGPROC procedure, LPARAM initParam);
// Gives a control the focus as the dialog manager does (an edit's text is selected whole).
void SetDialogFocus(HWND control);

}  // namespace platform
