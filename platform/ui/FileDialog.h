// The items of the open and save dialogs by id, for the drivers and tests that work them as a
// person would (the dialogs themselves are GetOpenFileNameA and GetSaveFileNameA).
#pragma once

namespace platform::filedialog {

constexpr int FolderLabel = 1100;
constexpr int FolderLine = 1101;  // the folder shown, its start elided when it is long
constexpr int List = 1102;        // "[..]", the sub-folders as "[name]", then the files
constexpr int NameLabel = 1103;
constexpr int Name = 1104;
constexpr int TypeLabel = 1105;
constexpr int Type = 1106;
constexpr int Up = 1107;
constexpr int Home = 1108;
// "Otevřít" or "Uložit" is IDOK, "Storno" IDCANCEL.

}  // namespace platform::filedialog
