// The common file dialogs: open and save, modal on their owner, and the reason the last one
// ended without a file. Paths crossing this interface are Windows-1250 like every "A" text; the
// file system's UTF-8 names are converted for the window, and a name the code page cannot hold
// is refused rather than mangled, so a returned path converts back to UTF-8 unchanged
// (codepage::Utf8FromCp1250).
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
// The dialog never changes the program's current folder, with or without this flag.
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
// A typed name's folder must exist with or without this flag: the dialog can list no other.
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEA {
  DWORD lStructSize = sizeof(OPENFILENAMEA);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  // Pairs of zero-terminated texts, a name and its patterns ("*.json", or "*.a;*.b"), ended by
  // an empty text. "*.*" matches every file.
  LPCSTR lpstrFilter = nullptr;
  LPSTR lpstrCustomFilter = nullptr;  // not used
  DWORD nMaxCustFilter = 0;
  // In and out: the chosen pair, counted from 1 (0 takes the first).
  DWORD nFilterIndex = 0;
  // In: the name (or path) the name field starts with; out: the chosen file's full path.
  LPSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  // Out, when given: the chosen file's name without its folder.
  LPSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  // The folder the dialog opens in; without it (or when it is missing), the folder the last
  // dialog of this program chose a file in, then the current folder, then the home folder.
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;  // the caption; "Otevřít" or "Uložit jako" without it
  DWORD Flags = 0;
  // Out: where the name and its extension start in lpstrFile (0 for no extension).
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  // Appended with a dot to a typed name that has no extension of its own ("json").
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

// CommDlgExtendedError: 0 after a cancel or a choice.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// The chosen path did not fit nMaxFile; the first two bytes of lpstrFile then hold the size
// it needs (with its terminating zero) as a little-endian WORD.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog);
BOOL GetSaveFileNameA(LPOPENFILENAMEA dialog);
DWORD CommDlgExtendedError();
