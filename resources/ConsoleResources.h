// The console's resources: dialog templates 4 (range), 5 (temperature), 6 (user linearization)
// and icon 1 (the main window's class icon), registered with the platform's resource loader.
#pragma once

#include <cstdint>
#include <vector>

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

// The same picture laid out for a desktop icon of `size` pixels square (16, 24, 32, 48, 64, 128
// or 256), each pixel 0xAARRGGBB, rows top to bottom; empty for any other size. At 32 it is
// the window's icon pixel for pixel.
std::vector<std::uint32_t> ConsoleIconPixels(int size);
