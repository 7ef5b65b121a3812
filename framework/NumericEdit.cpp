// The number entry field: a right-aligned edit written in the console's number texts and read
// back from its first 15 (integer) or 31 (float) characters.
#include "framework/NumericEdit.h"

#include "conversions/NumberText.h"
#include "framework/FieldText.h"

namespace {
constexpr int IntegerBuffer = 16;  // 15 characters and the zero
constexpr int FloatBuffer = 32;    // 31 characters and the zero
}  // namespace

NumericEdit::NumericEdit(WindowObject* parent, const char* title, int x, int y, int width,
                         int height, int id)
    : EditBox(parent, title, x, y, width, height, id, 0, false) {
  Attributes.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_RIGHT;
}

NumericEdit::NumericEdit(WindowObject* parent, int resourceId) : EditBox(parent, resourceId, 0) {}

void NumericEdit::SetInteger(int32_t value) {
  WriteInteger(Handle, value);
}

void NumericEdit::SetFixed(int decimals, float value) {
  WriteFixed(Handle, decimals, value);
}

void NumericEdit::SetScaled(int decimals, int shift, float value) {
  WriteScaled(Handle, decimals, shift, value);
}

void NumericEdit::SetFloat(float value) {
  WriteFloat(Handle, value);
}

int32_t NumericEdit::GetInteger() {
  char text[IntegerBuffer] = {};
  GetWindowTextA(Handle, text, IntegerBuffer);
  return ParseInteger(text);
}

float NumericEdit::GetFloat() {
  char text[FloatBuffer] = {};
  GetWindowTextA(Handle, text, FloatBuffer);
  return ParseFloat(text);
}

float NumericEdit::GetScaled(int shift) {
  char text[FloatBuffer] = {};
  GetWindowTextA(Handle, text, FloatBuffer);
  return ParseScaled(text, shift);
}
