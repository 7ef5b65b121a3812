// The program's resources as data: dialog templates and icons that the platform's resource
// loader finds by integer id (DialogBoxParamA, CreateDialogParamA, LoadIconA).
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// One item of a dialog template. The class is one of the predefined classes by name
// ("BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX"; matched without regard to case).
// Position and size are in dialog units.
struct DialogItemTemplate {
  LPCSTR ClassName = nullptr;
  LPCSTR Text = nullptr;  // Windows-1250; null for none
  int Id = 0;
  short X = 0;
  short Y = 0;
  short Width = 0;
  short Height = 0;
  DWORD Style = 0;
  DWORD ExStyle = 0;
};

// A dialog template: caption, style, position and size in dialog units, and the items in
// template order (also the tab order). A null FontName means the system's dialog font.
struct DialogTemplate {
  LPCSTR Caption = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  short X = 0;
  short Y = 0;
  short Width = 0;
  short Height = 0;
  LPCSTR FontName = nullptr;
  WORD FontSize = 0;
  const DialogItemTemplate* Items = nullptr;
  int ItemCount = 0;
};

// An icon image: Width x Height pixels, each 0xAARRGGBB, rows top to bottom.
struct IconImage {
  int Width = 0;
  int Height = 0;
  const std::uint32_t* Pixels = nullptr;
};

// Registration by id; the program registers its resources once at start, before any window
// exists. A second registration under the same id replaces the first.
void RegisterDialogTemplate(int id, const DialogTemplate* dialogTemplate);
void RegisterIcon(int id, const IconImage* icon);
const DialogTemplate* FindDialogTemplate(int id);
const IconImage* FindIcon(int id);
