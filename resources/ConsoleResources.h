// The console's resources: dialog templates 4 (range), 5 (temperature), 6 (user linearization),
// 7 (sensor matching), 8 (differences), 9 (history), 10 (about) and icon 1 (the main window's class icon), registered with the platform's resource loader.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Resources.h"

// Template and icon ids as the console asks for them.
inline constexpr int RangeDialogTemplateId = 4;
inline constexpr int TemperatureDialogTemplateId = 5;
inline constexpr int UserLinearizationDialogTemplateId = 6;
inline constexpr int ConsoleIconId = 1;
// Sensor matching, opened from the user linearization dialog's button beside OK.
inline constexpr int SensorMatchDialogTemplateId = 7;
inline constexpr int SensorMatchButtonId = 114;

// The items of template 7: the curve, its constants R0, A, B, C (four edits from R0's id on), a
// CSV file of calibration points, the range in degrees C, the degree, the button that computes,
// and the three results: the worst error and the errors at both ends.
inline constexpr int SensorMatchCurveBoxId = 101;
inline constexpr int SensorMatchR0EditId = 102;
inline constexpr int SensorMatchFileEditId = 106;
inline constexpr int SensorMatchMinEditId = 107;
inline constexpr int SensorMatchMaxEditId = 108;
inline constexpr int SensorMatchDegreeBoxId = 109;
inline constexpr int SensorMatchComputeButtonId = 110;
inline constexpr int SensorMatchWorstId = 111;
inline constexpr int SensorMatchLowEndId = 112;
inline constexpr int SensorMatchHighEndId = 113;
// Where the error plot is drawn, in dialog units (left, top, right, bottom).
inline constexpr int SensorMatchPlotArea[4] = {112, 16, 285, 100};

// The differences between a configuration file and the converter: a title line naming the file,
// a summary line, the rows (setting, on the converter, in the file) under their headings, and
// "Zapsat" (IDOK) beside "Storno" (IDCANCEL).
inline constexpr int DifferencesDialogTemplateId = 8;
inline constexpr int DifferencesTitleId = 101;
inline constexpr int DifferencesSummaryId = 102;
inline constexpr int DifferencesListId = 103;
// Where the second and third columns of a row start, in dialog units from the row's text.
inline constexpr int ChangeColumns[2] = {125, 210};

// The history of one converter: the unit line, its journal entries (time, what made it, how many
// settings it changed), the changes of the selected entry (setting, before, after), "Vrátit" and
// "Zavřít" (IDCANCEL).
inline constexpr int HistoryDialogTemplateId = 9;
inline constexpr int HistoryUnitId = 101;
inline constexpr int HistoryEntriesId = 102;
inline constexpr int HistoryChangesId = 103;
inline constexpr int HistoryRevertId = 104;
inline constexpr int HistoryColumns[2] = {95, 175};

// About the program: its name, its version and where the history of changes is kept.
inline constexpr int AboutDialogTemplateId = 10;
inline constexpr int AboutNameId = 101;
inline constexpr int AboutVersionId = 102;
inline constexpr int AboutJournalId = 103;

// Registers the templates and the icon; called once at start, before any window exists.
// Calling it again registers the same data again (harmless).
void RegisterConsoleResources();

// The data itself, for the loader and for tests that compare the templates item by item.
const DialogTemplate& RangeDialogTemplate();
const DialogTemplate& TemperatureDialogTemplate();
const DialogTemplate& UserLinearizationDialogTemplate();
const DialogTemplate& SensorMatchDialogTemplate();
const DialogTemplate& DifferencesDialogTemplate();
const DialogTemplate& HistoryDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
const IconImage& ConsoleIcon();

// The same picture laid out for a desktop icon of `size` pixels square (16, 24, 32, 48, 64, 128
// or 256), each pixel 0xAARRGGBB, rows top to bottom; empty for any other size. At 32 it is
// the window's icon pixel for pixel.
std::vector<std::uint32_t> ConsoleIconPixels(int size);
