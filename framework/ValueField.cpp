// The value display: a right-aligned sunken static text with the console's number and code
// texts.
#include "framework/ValueField.h"

#include "conversions/NumberText.h"
#include "framework/FieldText.h"

// Turns each value into text and writes it straight to the static control at Handle, which must
// exist by then; neither the value nor the text is kept here, and a text limit of 0 goes to the
// base.
ValueField::ValueField(WindowObject* parent, const char* title, int x, int y, int width, int height)
    : StaticText(parent, title, x, y, width, height, 0, 0) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT;
  Attributes.ExStyle = WS_EX_CLIENTEDGE;
}

ValueField::ValueField(WindowObject* parent, int resourceId) : StaticText(parent, resourceId, 0) {}

void ValueField::SetInteger(int32_t value) {
  WriteInteger(Handle, value);
}

void ValueField::SetFixed(int decimals, float value) {
  WriteFixed(Handle, decimals, value);
}

void ValueField::SetScaled(int decimals, int shift, float value) {
  WriteScaled(Handle, decimals, shift, value);
}

void ValueField::ShowVersion(uint16_t word) {
  SetWindowTextA(Handle, VersionText(word).c_str());
}

void ValueField::ShowInputWiring(uint8_t code) {
  // The low three bits pick the name, so the index stays within 0 to 7: code 9 shows entry 1.
  SetWindowTextA(Handle, InputWiringNames[code & 7]);
}

void ValueField::ShowOutputConfig(uint8_t code) {
  // Two bits count here: code 6 shows entry 2.
  SetWindowTextA(Handle, OutputConfigNames[code & 3]);
}

void ValueField::ShowRange(int32_t low, int32_t high) {
  SetWindowTextA(Handle, RangeText(low, high).c_str());
}
