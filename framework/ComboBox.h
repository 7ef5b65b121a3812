// A combo box ("Combobox", drop-down list or editable, sorted), its text, its text limit and its
// transfer record.
#pragma once

#include "framework/ListBox.h"

// The combo box's part of a transfer buffer: Strings, then the text in a field of TextLimit
// bytes right behind it.
#pragma pack(push, 1)
struct ComboTransferRecord {
  const StringList* Strings = nullptr;
  char* Text() { return reinterpret_cast<char*>(this) + sizeof(Strings); }
};
#pragma pack(pop)

class ComboBox : public ListBox {
 public:
  UINT TextLimit = 0;  // as StaticText's, for the edit text

  ComboBox(WindowObject* parent, int x, int y, int width, int height, int id, UINT textLimit,
           bool editable);
  ComboBox(WindowObject* parent, int resourceId, UINT textLimit);

  const char* GetClassName() override;
  UINT Transfer(void* buffer, int direction) override;
  // The inherited Setup, then CB_LIMITTEXT with TextLimit - 1 when TextLimit is not 0.
  void Setup() override;
  UINT MessageFor(int operation) override;

  int GetText(char* buffer, int maxCount);
  // Selects the first item that begins with text; only text that matches no item becomes the
  // combo box's own window text.
  void SetText(const char* text);
};
