// The numeric fields' text writers over the console's number texts.
#include "framework/FieldText.h"

#include "conversions/NumberText.h"

// Shows numbers as window text: each writer has a number text function build the string and passes
// it to SetWindowTextA before the temporary is destroyed at the end of the statement.
void WriteInteger(HWND handle, int32_t value) {
  SetWindowTextA(handle, IntegerText(value).c_str());
}

void WriteFloat(HWND handle, float value) {
  SetWindowTextA(handle, ScientificText(value).c_str());
}

void WriteFixed(HWND handle, int decimals, float value) {
  SetWindowTextA(handle, FixedText(decimals, value).c_str());
}

void WriteScaled(HWND handle, int decimals, int shift, float value) {
  SetWindowTextA(handle, ScaledText(decimals, shift, value).c_str());
}
