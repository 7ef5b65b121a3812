// A list box ("Listbox", sorted, notifying), the list operations shared with the combo box
// through one message table, and the list box's transfer record.
#pragma once

#include <string>
#include <vector>

#include "framework/Control.h"

// The items a transfer fills a list with, in order; the owner keeps it alive across the
// transfer.
using StringList = std::vector<std::string>;

// The list operations; MessageFor gives the message of the list box or the combo box.
enum ListOperation : int {
  ListAddString = 0,
  ListInsertString = 1,
  ListDeleteString = 2,
  ListResetContent = 3,
  ListGetCount = 4,
  ListGetText = 5,
  ListGetTextLength = 6,
  ListSelectString = 7,
  ListGetSelection = 8,
  ListSetSelection = 9,
  ListGetItemData = 10,
  ListSetItemData = 11,
};
inline constexpr int ListOperationCount = 12;

// The selected items of a multiple-selection list: Count, then Count indexes, allocated with
// exactly (Count + 1) * 4 bytes (std::malloc) by the list box's TransferGet and released
// (std::free) by the next one; the buffer's owner releases the last one.
struct MultiSelection {
  int32_t Count;
  int32_t* Items() { return reinterpret_cast<int32_t*>(this + 1); }
};
static_assert(sizeof(MultiSelection) == 4);

// The index of no selection in a single-selection record.
inline constexpr INT_PTR NoListSelection = -1;

// Transfer buffers are packed: the parts of the children lie back to back.
#pragma pack(push, 1)
struct ListTransferRecord {
  // The default record of a single-selection list selects nothing (-1); that of a
  // multiple-selection list holds no selection record (nil).
  ListTransferRecord() = default;
  explicit ListTransferRecord(bool multipleSelection) {
    if (multipleSelection) Selection.Items = nullptr;
  }

  const StringList* Strings = nullptr;  // always present, possibly empty
  union {
    INT_PTR Index;          // single selection: the selected index, -1 for none
    MultiSelection* Items;  // multiple selection (LBS_MULTIPLESEL): the record, or null
  } Selection{NoListSelection};
};
#pragma pack(pop)

class ListBox : public Control {
 public:
  ListBox(WindowObject* parent, int x, int y, int width, int height, int id);
  // Attached, and transfer-enabled.
  ListBox(WindowObject* parent, int resourceId);

  const char* GetClassName() override;
  UINT Transfer(void* buffer, int direction) override;

  // ---- appended virtual operation ----
  virtual UINT MessageFor(int operation);

  // Each is one message on Handle; the result comes back unchanged (negative for no
  // selection, no match or an error).
  LRESULT AddString(const char* text);
  LRESULT InsertString(const char* text, int index);
  void ClearList();
  LRESULT GetCount();
  LRESULT GetString(char* buffer, int index);
  LRESULT GetStringLen(int index);
  LRESULT SelectString(const char* text, int startIndex);
  LRESULT GetSelIndex();
  void SetSelIndex(int index);
  // The selected item's text, at most maxCount characters and a zero (buffer holds
  // maxCount + 1 bytes); -1 with buffer untouched when nothing is selected.
  int GetSelString(char* buffer, int maxCount);

 protected:
  // Clears the list and adds every text of strings (nothing for null).
  void FillFrom(const StringList* strings);
};
