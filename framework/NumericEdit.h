// A number entry field: a right-aligned edit that shows numbers in the console's text forms and
// reads them back (0 for text that is not a number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/EditBox.h"

class NumericEdit : public EditBox {
 public:
  // Created without horizontal scrolling, so typing stops at the visible width.
  NumericEdit(WindowObject* parent, const char* title, int x, int y, int width, int height, int id);
  NumericEdit(WindowObject* parent, int resourceId);

  void SetInteger(int32_t value);
  void SetFixed(int decimals, float value);
  void SetScaled(int decimals, int shift, float value);
  void SetFloat(float value);
  int32_t GetInteger();
  float GetFloat();
  float GetScaled(int shift);

  // The float last shown with SetFixed or SetFloat, while the edit still shows the text it was
  // shown as: an entry left as shown stands for the value read, not for its rounded text (a
  // "Nan" for the very bits it came from). None once the text differs or another value is set.
  std::optional<float> ValueAsShown();

 private:
  void RememberShown(float value);
  void ForgetShown() { Shown.reset(); }
  std::string CurrentText();

  std::optional<float> Shown;
  std::string ShownText;
};
