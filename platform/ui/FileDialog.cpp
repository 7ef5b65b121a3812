// The open and save dialogs: a modal dialog made by the dialog manager from the predefined
// controls, with the folder line, the list of sub-folders and matching files, the name field and
// the type box; the checks before a file is chosen (a missing file, a replaced one); the folder
// remembered between dialogs; and the reason the last dialog ended without a file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CommDlg.h"
#include "platform/WinGdi.h"
#include "platform/kernel/Folders.h"
#include "platform/ui/DialogManager.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileNames.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

namespace platform {
namespace {

namespace item = filedialog;

// Runs the modal open and save dialogs and hands the chosen path back through the caller's
// OPENFILENAMEA. RunFileDialog checks the request, fills a FileDialogRun on its stack, lets
// PlaceStart pick the folder and runs the dialog; the handlers reach that same run through the
// dialog's DWL_USER slot. OpenFolder is the one place that changes the folder and its entries, and
// Choose the one that ends the dialog with a file, which Deliver then copies out. Paths are kept
// in UTF-8 and turned into Windows-1250 for controls, messages and the caller. The remembered
// folder and the last error outlive a single dialog.
constexpr int ClientWidth = 480;
constexpr int Margin = 10;
constexpr int ButtonWidth = 75;
constexpr int SmallButtonWidth = 64;
constexpr int ButtonHeight = 23;
constexpr int FieldHeight = 21;
constexpr int FieldLeft = 104;
constexpr int ListTop = 40;
constexpr int ListHeight = 220;
// The rows are stacked from the list downwards: the name row starts at 40 + 220 + 10 = 270, the
// type row at 300, and the client area ends at 300 + 23 + 10 = 333. A change to ListHeight
// therefore moves everything below it.
constexpr int NameTop = ListTop + ListHeight + 10;
constexpr int TypeTop = NameTop + 30;
constexpr int ClientHeight = TypeTop + ButtonHeight + Margin;

// One row of the list. A file or folder whose name has no Windows-1250 form is still listed, with
// Showable false, so that activating it explains the problem instead of hiding the entry.
struct ListedEntry {
  std::string Name;  // UTF-8, as on disk; empty for the way up
  bool IsFolder = false;
  bool Showable = true;
};

// The state of one dialog from the request to the result. It lives in RunFileDialog's frame, which
// outlasts the modal loop, so the dialog may hold a plain pointer to it. Request stays the
// caller's property.
struct FileDialogRun {
  OPENFILENAMEA* Request = nullptr;
  bool Save = false;
  std::string Caption;
  std::vector<FileType> Types;
  // Zero-based index into Types. It has to stay valid, because OpenFolder uses it to pick the
  // filter without checking it.
  int Type = 0;
  std::string Folder;       // UTF-8, tidy
  std::string InitialName;  // Windows-1250
  // Entries[i] describes row i of the list box; OpenFolder rebuilds both together.
  std::vector<ListedEntry> Entries;
  std::string Chosen;  // UTF-8, the whole path
};

// Kept in UTF-8 for the life of the process. Deliver sets it after a successful choice, so a
// cancelled dialog leaves it as it was.
std::string& RememberedFolder() {
  static std::string folder;
  return folder;
}

// The value CommDlgExtendedError reports. RunFileDialog clears it at the start of each call, so
// after a FALSE result zero means that the user cancelled.
DWORD& LastError() {
  static DWORD error = 0;
  return error;
}

// Valid once InitFileDialog has stored the pointer; the handlers use the result without a null
// check.
FileDialogRun* RunOf(HWND dialog) {
  return reinterpret_cast<FileDialogRun*>(GetWindowLongA(dialog, DWL_USER));
}

// A missing control reads as an empty text. The buffer has one byte more than the length for the
// terminator, and the result is cut at the first zero byte in case fewer characters were copied
// than announced.
std::string TextOf(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = control ? GetWindowTextLengthA(control) : 0;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0) GetWindowTextA(control, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The Windows-1250 form of a name for a message: shown as it is, or as the code page best can.
std::string ForMessage(const std::string& utf8) {
  std::optional<std::string> shown = ShownName(utf8);
  return shown ? *shown : codepage::Cp1250FromUtf8(utf8);
}

// A refusal in a message box; the control that had the focus gets it back, an edit's text
// selected, so that the next name typed replaces the refused one.
void Refuse(HWND dialog, const char* before, const std::string& utf8Name, const char* after) {
  // Read before the message box opens, since the box takes the focus while it is up. Afterwards
  // the window is checked again before it gets the focus back.
  HWND focus = GetFocus();
  std::string text = std::string(before) + ForMessage(utf8Name) + after;
  MessageBoxA(dialog, text.c_str(), RunOf(dialog)->Caption.c_str(), MB_OK | MB_ICONERROR);
  if (IsWindow(focus) && IsChild(dialog, focus)) SetDialogFocus(focus);
}

void RefuseUnshowable(HWND dialog, const std::string& utf8Name) {
  Refuse(dialog, "Název „"_cp1250, utf8Name,
         "“ obsahuje znaky, které zde nelze zobrazit ani napsat. Přejmenujte jej."_cp1250);
}

// The folder line holds as much of the path as fits, its start replaced by an ellipsis.
void ShowFolderLine(HWND dialog, const std::string& shownPath) {
  HWND line = GetDlgItem(dialog, item::FolderLine);
  RECT inside;
  GetClientRect(line, &inside);
  // Leaves 8 units of the client width unused, so that the text doesn't run up to the edges of the
  // field.
  int room = inside.right - inside.left - 8;
  HDC dc = GetDC(line);
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0));
  // The width must be measured in the font the control draws with; a fresh DC has a different one
  // selected.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  auto width = [dc](const std::string& text) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx);
  };
  std::string text = shownPath;
  std::size_t cut = 0;
  // Drops one leading folder at a time. "/home/u/docs" becomes "/u/docs" and then "/docs", each
  // after the ellipsis byte. The search starts past the previous cut, so the first slash is
  // skipped and the loop moves on. When no slash is left, the shortest form stays even if it is
  // too wide.
  while (width(text) > room) {
    cut = shownPath.find('/', cut + 1);
    if (cut == std::string::npos) break;
    text = "\x85" + shownPath.substr(cut);
  }
  // The DC's own font goes back in before the release, because the control's font must not stay
  // selected in a DC that is given up.
  if (old) SelectObject(dc, old);
  ReleaseDC(line, dc);
  SetWindowTextA(line, text.c_str());
}

// Lists the folder's sub-folders and the files of the chosen type; false (nothing changed) when
// the folder cannot be read or its path cannot be shown.
bool OpenFolder(HWND dialog, const std::string& folder, const std::string& select = {}) {
  // Both checks that can fail come before anything is stored, so after a refusal the run and the
  // list still show the previous folder. The new entries are gathered in a local vector for the
  // same reason.
  FileDialogRun* run = RunOf(dialog);
  std::optional<std::string> shownPath = ShownName(folder);
  if (!shownPath) {
    RefuseUnshowable(dialog, LastPart(folder));
    return false;
  }
  std::optional<std::vector<FolderEntry>> read = ReadFolder(folder);
  if (!read) {
    Refuse(dialog, "Složku „"_cp1250, folder, "“ nelze otevřít."_cp1250);
    return false;
  }
  std::vector<ListedEntry> entries;
  for (const FolderEntry& entry : *read) {
    // Names that begin with a dot are left out, which covers hidden files as well as "." and "..".
    // The way up gets its own row further down.
    if (entry.Name.empty() || entry.Name[0] == '.') continue;
    bool isFolder = entry.Kind == PathKind::Folder;
    // The type filter applies to files alone; folders stay listed under every type so that the
    // user can walk through them. Whatever is neither file nor folder is dropped.
    if (!isFolder && (entry.Kind != PathKind::File ||
                      !MatchesType(run->Types[static_cast<std::size_t>(run->Type)], entry.Name))) {
      continue;
    }
    entries.push_back(ListedEntry{entry.Name, isFolder, ShownName(entry.Name).has_value()});
  }
  std::sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
    return ComesBefore(a.Name, a.IsFolder, b.Name, b.IsFolder);
  });
  // Added after the sort so that it is always row 0. The root has no parent and gets no such row,
  // so there row 0 is the first sorted entry.
  if (folder != "/") entries.insert(entries.begin(), ListedEntry{"", true, true});

  // From here on nothing fails. The folder argument may be run->Folder itself, as when the type
  // changes; assigning a string to itself is harmless.
  run->Folder = folder;
  run->Entries = std::move(entries);
  ShowFolderLine(dialog, *shownPath);
  HWND list = GetDlgItem(dialog, item::List);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int selected = -1;
  // Rows are added in the order of Entries, and the list box has no LBS_SORT style, so a row
  // number can be used directly as an index. Sorting in the control would make a click act on the
  // wrong entry.
  for (std::size_t i = 0; i < run->Entries.size(); ++i) {
    const ListedEntry& entry = run->Entries[i];
    std::string shown = entry.Name.empty() ? std::string("[..]") : ForMessage(entry.Name);
    // The brackets are for display only. Handlers take the name from Entries and never parse the
    // row's text.
    if (entry.IsFolder && !entry.Name.empty()) shown = "[" + shown + "]";
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    if (!select.empty() && entry.Name == select) selected = static_cast<int>(i);
  }
  if (selected >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  return true;
}

// Opens the parent with the folder just left selected: from "/home/u/docs" it shows "/home/u" with
// "docs" marked. At the root it does nothing.
void GoUp(HWND dialog) {
  FileDialogRun* run = RunOf(dialog);
  if (run->Folder == "/") return;
  OpenFolder(dialog, ParentFolder(run->Folder), LastPart(run->Folder));
}

// The last checks before a file is chosen: an open needs the file (with OFN_FILEMUSTEXIST), a
// save over an existing file asks first (with OFN_OVERWRITEPROMPT).
void Choose(HWND dialog, const std::string& path) {
  FileDialogRun* run = RunOf(dialog);
  DWORD flags = run->Request->Flags;
  PathKind kind = KindOfPath(path);
  if (kind == PathKind::Folder) {
    // A path can turn out to be a folder here, for instance when the default extension completes a
    // folder's name. It is opened instead of chosen, and the typed name is cleared only if that
    // worked.
    if (OpenFolder(dialog, path)) SetDlgItemTextA(dialog, item::Name, "");
    return;
  }
  // The caller receives the path in Windows-1250, so a path without such a form is refused now,
  // while the user can still pick another. Otherwise Deliver would have to fail after the dialog
  // has closed.
  if (!ShownName(path)) {
    RefuseUnshowable(dialog, LastPart(path));
    return;
  }
  if (kind == PathKind::Other) {
    Refuse(dialog, "„"_cp1250, LastPart(path), "“ není soubor."_cp1250);
    return;
  }
  if (!run->Save && kind == PathKind::Missing && (flags & OFN_FILEMUSTEXIST)) {
    Refuse(dialog, "Soubor „"_cp1250, LastPart(path), "“ neexistuje."_cp1250);
    return;
  }
  if (run->Save && kind == PathKind::File && (flags & OFN_OVERWRITEPROMPT)) {
    std::string question = "Soubor „"_cp1250 + ForMessage(LastPart(path)) +
                           "“ již existuje.\nChcete jej nahradit?"_cp1250;
    // MB_DEFBUTTON2 makes No the default, so a stray Enter doesn't replace the file. On any answer
    // but Yes the dialog stays open with the focus in the name field.
    if (MessageBoxA(dialog, question.c_str(), run->Caption.c_str(), MB_YESNO | MB_DEFBUTTON2) !=
        IDYES) {
      SetDialogFocus(GetDlgItem(dialog, item::Name));
      return;
    }
  }
  // Stored before EndDialog, because RunFileDialog goes straight on to Deliver when the result is
  // IDOK.
  run->Chosen = path;
  EndDialog(dialog, IDOK);
}

// Acts on the selected row for a double click, and for OK when the list has the focus or no name
// is typed. With no selection LB_GETCURSEL gives a negative index, and the dialog just beeps.
void ActivateSelection(HWND dialog) {
  FileDialogRun* run = RunOf(dialog);
  LRESULT index = SendDlgItemMessageA(dialog, item::List, LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= run->Entries.size()) {
    MessageBeep(0);
    return;
  }
  // A copy on purpose: opening a folder replaces run->Entries, which would leave a reference into
  // the old vector dangling.
  const ListedEntry entry = run->Entries[static_cast<std::size_t>(index)];
  if (entry.Name.empty()) {
    GoUp(dialog);
  } else if (!entry.Showable) {
    RefuseUnshowable(dialog, entry.Name);
  } else if (entry.IsFolder) {
    OpenFolder(dialog, TidyPath(run->Folder, entry.Name));
  } else {
    Choose(dialog, TidyPath(run->Folder, entry.Name));
  }
}

// A typed name: a folder (absolute, relative, "~" for home) is opened; a file is chosen, its
// folder having to exist, with the default extension where the name has none.
void TakeTypedName(HWND dialog, const std::string& typed) {
  FileDialogRun* run = RunOf(dialog);
  std::string utf8 = codepage::Utf8FromCp1250(typed);
  // Only "~" alone or before a slash means home: "~/a" becomes the home folder plus "/a", while
  // "~a" stays an ordinary name.
  if (utf8 == "~" || utf8.rfind("~/", 0) == 0) utf8 = HomeFolder() + utf8.substr(1);
  std::string path = TidyPath(run->Folder, utf8);
  if (KindOfPath(path) == PathKind::Folder) {
    if (OpenFolder(dialog, path)) SetDlgItemTextA(dialog, item::Name, "");
    return;
  }
  std::string folder = ParentFolder(path);
  // A trailing slash says that a folder was meant, and the test above has shown that there is
  // none. back() needs a text that isn't empty, which OnOk ensures by sending an empty field to
  // ActivateSelection.
  if (utf8.back() == '/' || KindOfPath(folder) != PathKind::Folder) {
    Refuse(dialog, "Složka „"_cp1250, utf8.back() == '/' ? path : folder, "“ neexistuje."_cp1250);
    return;
  }
  const char* extension = run->Request->lpstrDefExt;
  // With the extension "txt", "dopis" becomes "dopis.txt". When opening, an existing file named
  // just "dopis" is taken as it is. The extension is added before Choose runs, so the checks for a
  // missing or replaced file see the final name.
  if (extension && *extension && !HasExtension(LastPart(path)) &&
      (run->Save || KindOfPath(path) == PathKind::Missing)) {
    path += "." + codepage::Utf8FromCp1250(extension);
  }
  Choose(dialog, path);
}

// Enter pressed in the list arrives here with the list still focused, as PressDefault sends IDOK
// without moving the focus. The selected row then wins over whatever the name field holds; from
// any other control the typed name counts.
void OnOk(HWND dialog) {
  HWND focus = GetFocus();
  std::string typed = TextOf(dialog, item::Name);
  if (focus == GetDlgItem(dialog, item::List) || typed.empty()) {
    ActivateSelection(dialog);
    return;
  }
  TakeTypedName(dialog, typed);
}

// A file picked in the list goes into the name field, as the name the dialog would take.
void OnListSelection(HWND dialog) {
  FileDialogRun* run = RunOf(dialog);
  LRESULT index = SendDlgItemMessageA(dialog, item::List, LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= run->Entries.size()) return;
  const ListedEntry& entry = run->Entries[static_cast<std::size_t>(index)];
  // Selecting a folder or the way up leaves the name field alone, so a name typed for saving
  // survives a walk through the folders.
  if (entry.IsFolder || !entry.Showable) return;
  SetDlgItemTextA(dialog, item::Name, ForMessage(entry.Name).c_str());
}

void OnTypeChange(HWND dialog) {
  FileDialogRun* run = RunOf(dialog);
  LRESULT index = SendDlgItemMessageA(dialog, item::Type, CB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= run->Types.size()) return;
  // Set before the folder is read again, since OpenFolder filters by run->Type.
  run->Type = static_cast<int>(index);
  OpenFolder(dialog, run->Folder);
}

LRESULT InitFileDialog(HWND dialog, FileDialogRun* run) {
  // Must come first: OpenFolder and the message helpers below fetch the run through this slot.
  SetWindowLongA(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(run));
  for (const FileType& type : run->Types) {
    SendDlgItemMessageA(dialog, item::Type, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(type.Name.c_str()));
  }
  SendDlgItemMessageA(dialog, item::Type, CB_SETCURSEL, static_cast<WPARAM>(run->Type), 0);
  SetDlgItemTextA(dialog, item::Name, run->InitialName.c_str());
  // The start folder was checked before; should it have gone meanwhile, the root stands in.
  if (!OpenFolder(dialog, run->Folder)) OpenFolder(dialog, "/");
  SetDialogFocus(GetDlgItem(dialog, item::Name));
  // FALSE tells the dialog manager that the focus has already been set, so it doesn't move it to
  // the first tab stop.
  return FALSE;
}

// IDOK and IDCANCEL act whatever the notification code is, so the buttons, Enter and Escape share
// one path. The other controls react to particular codes and report the rest as handled.
LRESULT OnCommand(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case IDOK:
      OnOk(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    // After the folder buttons the name field has the focus again, ready for a name.
    case item::Up:
      if (code != BN_CLICKED) return TRUE;
      GoUp(dialog);
      SetDialogFocus(GetDlgItem(dialog, item::Name));
      return TRUE;
    case item::Home:
      if (code != BN_CLICKED) return TRUE;
      OpenFolder(dialog, HomeFolder());
      SetDialogFocus(GetDlgItem(dialog, item::Name));
      return TRUE;
    case item::List:
      if (code == LBN_DBLCLK) ActivateSelection(dialog);
      if (code == LBN_SELCHANGE) OnListSelection(dialog);
      return TRUE;
    case item::Type:
      if (code == CBN_SELCHANGE) OnTypeChange(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitFileDialog(dialog, reinterpret_cast<FileDialogRun*>(lParam));
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default:
      return FALSE;
  }
}

// Turns a left, top, width and height into the rectangle the layout wants. A null text is recorded
// as no text at all, which differs from an empty one; the list and the type box use it.
DialogItemLayout Item(const char* className, const char* text, int id, int left, int top, int width,
                      int height, DWORD style, DWORD exStyle = 0) {
  return DialogItemLayout{className,
                          text ? text : "",
                          text != nullptr,
                          id,
                          RECT{left, top, left + width, top + height},
                          WS_CHILD | WS_VISIBLE | style,
                          exStyle};
}

// Columns are worked out from the right edge: Right is 470, the OK and Cancel buttons start at
// 395, and the fields are 395 - 8 - 104 = 283 wide. Each tab stop also carries WS_GROUP, so the
// arrow keys don't wander from one button to the next. The folder line has no WS_TABSTOP, and Tab
// passes it by.
DialogLayout LayoutOf(const FileDialogRun& run) {
  constexpr int Right = ClientWidth - Margin;
  constexpr int HomeLeft = Right - SmallButtonWidth;
  constexpr int UpLeft = HomeLeft - 6 - SmallButtonWidth;
  constexpr int ButtonLeft = Right - ButtonWidth;
  constexpr int FieldWidth = ButtonLeft - 8 - FieldLeft;
  constexpr DWORD Label = SS_LEFT | SS_NOPREFIX;
  DialogLayout layout;
  layout.Caption = run.Caption;
  layout.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  layout.ClientSize = SIZE{ClientWidth, ClientHeight};
  layout.Centre = true;
  layout.Items = {
      Item("Static", "Složka:"_cp1250, item::FolderLabel, Margin, 14, 80, 16, Label),
      Item("Edit", "", item::FolderLine, FieldLeft, 11, UpLeft - 8 - FieldLeft, FieldHeight,
           ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
      Item("Listbox", nullptr, item::List, Margin, ListTop, ClientWidth - 2 * Margin, ListHeight,
           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
           WS_EX_CLIENTEDGE),
      Item("Static", "Název souboru:"_cp1250, item::NameLabel, Margin, NameTop + 3, 92, 16, Label),
      Item("Edit", "", item::Name, FieldLeft, NameTop, FieldWidth, FieldHeight,
           ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE),
      Item("Static", "Typ souboru:", item::TypeLabel, Margin, TypeTop + 3, 92, 16, Label),
      Item("Combobox", nullptr, item::Type, FieldLeft, TypeTop, FieldWidth, 120,
           CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP),
      Item("Button", run.Save ? "Uložit"_cp1250 : "Otevřít"_cp1250, IDOK, ButtonLeft, NameTop - 1,
           ButtonWidth, ButtonHeight, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
      Item("Button", "Storno", IDCANCEL, ButtonLeft, TypeTop - 1, ButtonWidth, ButtonHeight,
           BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP),
      Item("Button", "Nahoru", item::Up, UpLeft, 10, SmallButtonWidth, ButtonHeight,
           BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP),
      Item("Button", "Domů"_cp1250, item::Home, HomeLeft, 10, SmallButtonWidth, ButtonHeight,
           BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP),
  };
  return layout;
}

// The text lpstrFile starts with, read no further than its buffer.
std::string InitialFileText(const OPENFILENAMEA& request) {
  const char* start = request.lpstrFile;
  return std::string(start, strnlen(start, request.nMaxFile));
}

// A start folder must be absolute, exist and have a Windows-1250 form, since OpenFolder would
// refuse it otherwise. An empty candidate simply fails the test.
bool IsShowableFolder(const std::string& path) {
  return !path.empty() && path[0] == '/' && KindOfPath(path) == PathKind::Folder &&
         ShownName(path).has_value();
}

// Where the dialog opens: the folder in the initial name, lpstrInitialDir, the folder the last
// dialog chose a file in, the current folder, the home folder, the root.
void PlaceStart(FileDialogRun& run) {
  const OPENFILENAMEA& request = *run.Request;
  std::string base;
  std::string current = CurrentFolder();
  std::string initial =
      request.lpstrInitialDir ? codepage::Utf8FromCp1250(request.lpstrInitialDir) : std::string();
  // A relative lpstrInitialDir is taken from the current folder, or from the root when that is
  // unknown.
  if (!initial.empty()) initial = TidyPath(current.empty() ? "/" : current, initial);
  for (const std::string& candidate : {initial, RememberedFolder(), current, HomeFolder()}) {
    if (IsShowableFolder(candidate)) {
      base = candidate;
      break;
    }
  }
  if (base.empty()) base = "/";
  run.Folder = base;
  std::string name = codepage::Utf8FromCp1250(InitialFileText(request));
  std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    // The folder part of the initial name is resolved against the base: with base "/home/u",
    // "docs/a.txt" opens "/home/u/docs" and puts "a.txt" in the name field. If that folder can't
    // be used, the base stays, but the name is still stripped of its folder.
    std::string folder = TidyPath(base, name.substr(0, slash + 1));
    if (IsShowableFolder(folder)) run.Folder = folder;
    name = name.substr(slash + 1);
  }
  std::optional<std::string> shown = ShownName(name);
  run.InitialName = shown ? *shown : std::string();
}

// Puts the chosen path into the caller's buffers; FNERR_BUFFERTOOSMALL when it does not fit.
BOOL Deliver(FileDialogRun& run) {
  OPENFILENAMEA& request = *run.Request;
  std::string path = ShownName(run.Chosen).value_or(std::string());
  std::size_t needed = path.size() + 1;
  if (path.empty() || needed > request.nMaxFile) {
    LastError() = path.empty() ? FNERR_INVALIDFILENAME : FNERR_BUFFERTOOSMALL;
    // On a buffer that is too small, its first two bytes receive the size needed, low byte first
    // and capped at 65535. A path of 300 bytes needs 301, stored as 0x2D, 0x01.
    if (!path.empty() && request.nMaxFile >= 2) {
      WORD size = static_cast<WORD>(std::min<std::size_t>(needed, 0xFFFF));
      request.lpstrFile[0] = static_cast<char>(size & 0xFF);
      request.lpstrFile[1] = static_cast<char>(size >> 8);
    }
    return FALSE;
  }
  std::memcpy(request.lpstrFile, path.c_str(), needed);
  // The offsets count bytes of the Windows-1250 path handed to the caller, not of the UTF-8 one.
  // For "/home/u/a.txt" the name starts at 8 and the extension at 8 + 1 + 1 = 10, just past the
  // dot.
  std::size_t nameAt = path.rfind('/') + 1;
  std::string name = path.substr(nameAt);
  request.nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameAt, 0xFFFF));
  std::size_t dot = name.rfind('.');
  request.nFileExtension =
      HasExtension(name) ? static_cast<WORD>(std::min<std::size_t>(nameAt + dot + 1, 0xFFFF)) : 0;
  if (request.lpstrFileTitle && request.nMaxFileTitle > 0) {
    // A title that doesn't fit is cut short and still terminated; unlike a path that is too long,
    // it doesn't make the call fail.
    std::size_t length = std::min<std::size_t>(name.size(), request.nMaxFileTitle - 1);
    std::memcpy(request.lpstrFileTitle, name.data(), length);
    request.lpstrFileTitle[length] = '\0';
  }
  request.nFilterIndex = static_cast<DWORD>(run.Type + 1);
  RememberedFolder() = ParentFolder(run.Chosen);
  return TRUE;
}

BOOL RunFileDialog(OPENFILENAMEA* request, bool save) {
  LastError() = 0;
  if (!request) {
    LastError() = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (request->lStructSize != sizeof(OPENFILENAMEA)) {
    LastError() = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!request->lpstrFile || request->nMaxFile == 0) {
    LastError() = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDialogRun run;
  run.Request = request;
  run.Save = save;
  run.Caption =
      request->lpstrTitle ? request->lpstrTitle : (save ? "Uložit jako"_cp1250 : "Otevřít"_cp1250);
  run.Types = ParseFilter(request->lpstrFilter);
  DWORD index = request->nFilterIndex;
  // nFilterIndex counts from 1: with three types, 2 selects Types[1], while 0 or 4 falls back to
  // the first. Deliver adds the 1 again on the way out.
  run.Type = index >= 1 && index <= run.Types.size() ? static_cast<int>(index - 1) : 0;
  PlaceStart(run);
  INT_PTR result = RunModalDialog(LayoutOf(run), request->hwndOwner, FileDialogProc,
                                  reinterpret_cast<LPARAM>(&run));
  if (result == IDOK) return Deliver(run);
  // A negative result means the dialog didn't run. Cancel also returns FALSE but leaves the error
  // at zero, which is how a caller tells the two apart.
  if (result < 0) LastError() = CDERR_DIALOGFAILURE;
  return FALSE;
}

}  // namespace
}  // namespace platform

BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog) {
  return platform::RunFileDialog(dialog, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA dialog) {
  return platform::RunFileDialog(dialog, true);
}

DWORD CommDlgExtendedError() {
  return platform::LastError();
}
