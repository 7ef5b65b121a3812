// The list box: the shared list operations through the message table, the selected item's
// text, and the list transfer with single or multiple selection.
#include "framework/ListBox.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The messages of the list operations: 12 for list boxes, then 12 for combo boxes.
constexpr UINT ListMessages[2 * ListOperationCount] = {
    LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXT,      LB_GETTEXTLEN,   LB_SELECTSTRING, LB_GETCURSEL,    LB_SETCURSEL,
    LB_GETITEMDATA,  LB_SETITEMDATA,  CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING,
    CB_RESETCONTENT, CB_GETCOUNT,     CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_SELECTSTRING,
    CB_GETCURSEL,    CB_SETCURSEL,    CB_GETITEMDATA,  CB_SETITEMDATA,
};

}  // namespace

// The table lookup for a list box (base 0) or a combo box (base 12); WM_NULL for an operation
// outside the table rather than a read beyond it.
UINT ListMessageFor(int base, int operation) {
  if (operation < 0 || operation >= ListOperationCount) return WM_NULL;
  return ListMessages[base + operation];
}

ListBox::ListBox(WindowObject* parent, int x, int y, int width, int height, int id)
    : Control(parent, nullptr, x, y, width, height, id) {
  Attributes.Style =
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOTIFY | LBS_SORT;
  Attributes.ExStyle = WS_EX_CLIENTEDGE;
}

ListBox::ListBox(WindowObject* parent, int resourceId) : Control(parent, resourceId) {
  EnableTransfer();
}

const char* ListBox::GetClassName() {
  return "Listbox";
}

UINT ListBox::Transfer(void* buffer, int direction) {
  // A size query may come without a buffer.
  if (direction != TransferGet && direction != TransferSet) return sizeof(ListTransferRecord);
  // Parts of a transfer buffer lie back to back, so the record is copied in and out whole.
  ListTransferRecord record;
  std::memcpy(&record, buffer, sizeof record);
  // The window's current style decides, not the attributes it was made with.
  const bool multiple = (GetWindowLongA(Handle, GWL_STYLE) & LBS_MULTIPLESEL) != 0;
  // A record left at the single-selection default (-1) on a multiple-selection list holds no
  // selection record: -1 is never freed or read as one.
  if (multiple && record.Selection.Index == NoListSelection) record.Selection.Items = nullptr;
  if (direction == TransferGet) {
    if (multiple) {
      std::free(record.Selection.Items);
      record.Selection.Items = nullptr;
      const LRESULT count = SendMessageA(Handle, LB_GETSELCOUNT, 0, 0);
      if (count > 0) {
        auto* selection = static_cast<MultiSelection*>(
            std::malloc(static_cast<std::size_t>(count + 1) * sizeof(std::int32_t)));
        if (selection != nullptr) {
          selection->Count = static_cast<std::int32_t>(count);
          SendMessageA(Handle, LB_GETSELITEMS, static_cast<WPARAM>(count),
                       reinterpret_cast<LPARAM>(selection->Items()));
        }
        record.Selection.Items = selection;
      }
    } else {
      record.Selection.Index = GetSelIndex();
    }
    std::memcpy(buffer, &record, sizeof record);
  } else if (direction == TransferSet) {
    FillFrom(record.Strings);
    if (multiple) {
      SendMessageA(Handle, LB_SETSEL, FALSE, -1);
      if (MultiSelection* selection = record.Selection.Items; selection != nullptr) {
        for (std::int32_t i = 0; i < selection->Count; ++i) {
          SendMessageA(Handle, LB_SETSEL, TRUE, selection->Items()[i]);
        }
      }
    } else {
      SetSelIndex(static_cast<int>(record.Selection.Index));
    }
  }
  return sizeof(ListTransferRecord);
}

UINT ListBox::MessageFor(int operation) {
  return ListMessageFor(0, operation);
}

LRESULT ListBox::AddString(const char* text) {
  return SendMessageA(Handle, MessageFor(ListAddString), 0, reinterpret_cast<LPARAM>(text));
}

LRESULT ListBox::InsertString(const char* text, int index) {
  return SendMessageA(Handle, MessageFor(ListInsertString), static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(text));
}

void ListBox::ClearList() {
  SendMessageA(Handle, MessageFor(ListResetContent), 0, 0);
}

LRESULT ListBox::GetCount() {
  return SendMessageA(Handle, MessageFor(ListGetCount), 0, 0);
}

LRESULT ListBox::GetString(char* buffer, int index) {
  return SendMessageA(Handle, MessageFor(ListGetText), static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(buffer));
}

LRESULT ListBox::GetStringLen(int index) {
  return SendMessageA(Handle, MessageFor(ListGetTextLength), static_cast<WPARAM>(index), 0);
}

LRESULT ListBox::SelectString(const char* text, int startIndex) {
  return SendMessageA(Handle, MessageFor(ListSelectString), static_cast<WPARAM>(startIndex),
                      reinterpret_cast<LPARAM>(text));
}

LRESULT ListBox::GetSelIndex() {
  return SendMessageA(Handle, MessageFor(ListGetSelection), 0, 0);
}

void ListBox::SetSelIndex(int index) {
  SendMessageA(Handle, MessageFor(ListSetSelection), static_cast<WPARAM>(index), 0);
}

int ListBox::GetSelString(char* buffer, int maxCount) {
  const LRESULT index = GetSelIndex();
  if (index < 0 || maxCount < 0) return -1;
  const LRESULT length = GetStringLen(static_cast<int>(index));
  if (maxCount >= length) return static_cast<int>(GetString(buffer, static_cast<int>(index)));
  char* space = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
  if (space == nullptr) return -1;
  space[0] = '\0';
  GetString(space, static_cast<int>(index));
  const std::size_t copied = strnlen(space, static_cast<std::size_t>(maxCount));
  std::memcpy(buffer, space, copied);
  buffer[copied] = '\0';
  delete[] space;
  return maxCount;
}

void ListBox::FillFrom(const StringList* strings) {
  ClearList();
  if (strings == nullptr) return;
  for (const std::string& text : *strings) AddString(text.c_str());
}
