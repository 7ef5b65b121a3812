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
  ForgetShown();
  WriteInteger(Handle, value);
}

void NumericEdit::SetFixed(int decimals, float value) {
  WriteFixed(Handle, decimals, value);
  RememberShown(value);
}

void NumericEdit::SetScaled(int decimals, int shift, float value) {
  ForgetShown();
  WriteScaled(Handle, decimals, shift, value);
}

void NumericEdit::SetFloat(float value) {
  WriteFloat(Handle, value);
  RememberShown(value);
}

std::string NumericEdit::CurrentText() {
  const int length = GetWindowTextLengthA(Handle);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const int copied = GetWindowTextA(Handle, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

void NumericEdit::RememberShown(float value) {
  Shown = value;
  // The text as the edit holds it, after any limit of its own.
  ShownText = CurrentText();
}

std::optional<float> NumericEdit::ValueAsShown() {
  if (!Shown || CurrentText() != ShownText) return std::nullopt;
  return Shown;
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
