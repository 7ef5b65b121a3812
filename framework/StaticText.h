// A static text ("Static", SS_LEFT); its transfer part is its text in a field of TextLimit bytes.
#pragma once

#include "framework/Control.h"

class StaticText : public Control {
 public:
  // Bytes of the text including the terminating zero; 0 = no limit.
  UINT TextLimit = 0;

  StaticText(WindowObject* parent, const char* title, int x, int y, int width, int height, int id,
             UINT textLimit);
  // Attached, and transfer-enabled.
  StaticText(WindowObject* parent, int resourceId, UINT textLimit);

  const char* GetClassName() override;
  UINT Transfer(void* buffer, int direction) override;

  // Characters copied (at most maxCount - 1, zero-terminated).
  int GetText(char* buffer, int maxCount);
  void SetText(const char* text);
  void Clear();
};
