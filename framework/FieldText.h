// The text writers the numeric fields share: a number in one of the console's text forms
// written as a window's text.
#pragma once

#include "platform/Windows.h"

void WriteInteger(HWND handle, int32_t value);
void WriteFloat(HWND handle, float value);
void WriteFixed(HWND handle, int decimals, float value);
void WriteScaled(HWND handle, int decimals, int shift, float value);
