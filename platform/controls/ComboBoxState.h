// The record of one combo box, shared by the combo box's procedure and its drop-down list.
#pragma once

#include "platform/Windows.h"
#include "platform/controls/ItemList.h"
#include "platform/controls/ListView.h"

namespace controls {

struct ComboBoxState {
  ItemList Items;
  int Selection = -1;
  int Highlight = -1;  // the row marked in the open list
  int ListTop = 0;
  bool Dropped = false;
  HWND List = nullptr;           // the popup, made when the list first opens
  HWND Edit = nullptr;           // CBS_DROPDOWN only
  bool SettingEditText = false;  // the box itself is setting its field's text
  int ItemHeight = 13;
  int ListHeight = 0;    // the most the open list may take: the created height less the box
  int DroppedWidth = 0;  // the open list's least width (CB_SETDROPPEDWIDTH)
  bool Focused = false;
  bool ArrowPushed = false;
  HFONT Font = nullptr;
};

ComboBoxState* FindComboBox(HWND combo);

// The rows of the open list inside the popup's client area (within its one-pixel frame).
ListGeometry DropDownGeometry(HWND list, const ComboBoxState& state);

// What the popup reports back to its combo box.
void ChooseFromList(HWND combo, int index);  // a click on an item
void CancelList(HWND combo);                 // a click outside, or the capture went away
void ReleaseArrow(HWND combo);               // the first button release after opening

}  // namespace controls
