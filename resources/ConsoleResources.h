// The console's resources: dialog templates 4 (range), 5 (temperature), 6 (user linearization)
// and icon 1 (the main window's class icon), registered with the platform's resource loader.
#pragma once

#include "platform/Resources.h"

// Template and icon ids as the console asks for them.
inline constexpr int RangeDialogTemplateId = 4;
inline constexpr int TemperatureDialogTemplateId = 5;
inline constexpr int UserLinearizationDialogTemplateId = 6;
inline constexpr int ConsoleIconId = 1;

// Registers the three templates and the icon; called once at start, before any window exists.
// Calling it again registers the same data again (harmless).
void RegisterConsoleResources();

// The data itself, for the loader and for tests that compare the templates item by item.
const DialogTemplate& RangeDialogTemplate();
const DialogTemplate& TemperatureDialogTemplate();
const DialogTemplate& UserLinearizationDialogTemplate();
const IconImage& ConsoleIcon();
