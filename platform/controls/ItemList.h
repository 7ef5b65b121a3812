// The items of a list box or of a combo box's list: texts with their data, the selection
// marks of a multiple-selection list, sorted insertion and the prefix searches.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace controls {

class ItemList {
 public:
  struct Item {
    std::string Text;
    LPARAM Data = 0;
    bool Selected = false;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  const Item& At(int index) const { return items_[static_cast<std::size_t>(index)]; }
  Item& At(int index) { return items_[static_cast<std::size_t>(index)]; }

  // Adds at the sorted place (after the items that compare equal) or at the end.
  int Add(const std::string& text, bool sorted);
  // Inserts before `index`; −1 appends. Answers the new index, or −1 when `index` lies past
  // the end.
  int Insert(int index, const std::string& text);
  bool Remove(int index);
  void Clear() { items_.clear(); }

  // The first item after `start` (−1: from the top) whose text begins with `prefix`, or equals
  // `text` for the exact search, without regard to case; the search wraps round once. −1 when
  // none matches.
  int FindPrefix(int start, const std::string& prefix) const;
  int FindExact(int start, const std::string& text) const;

 private:
  template <typename Match>
  int Search(int start, Match match) const;

  std::vector<Item> items_;
};

// A position in the list kept valid as items come and go: an insertion before it moves it
// down, the removal of its own item clears it.
int ShiftAfterInsert(int position, int inserted);
int ShiftAfterRemove(int position, int removed);

// ---- the item messages a list box and a combo box answer alike -----------------------------
// The arguments are the messages' own; an index that names no item answers −1 (LB_ERR and
// CB_ERR), a change that took answers 0 (LB_OKAY and CB_OKAY).

// LB_GETTEXT, CB_GETLBTEXT: the item's text and its terminating zero into the buffer, which
// the caller sized with the length message; the length.
LRESULT CopyItemText(const ItemList& items, WPARAM which, LPARAM buffer);
// LB_GETTEXTLEN, CB_GETLBTEXTLEN.
LRESULT ItemTextLength(const ItemList& items, WPARAM which);
// LB_GETITEMDATA, CB_GETITEMDATA; LB_SETITEMDATA, CB_SETITEMDATA.
LRESULT ItemData(const ItemList& items, WPARAM which);
LRESULT SetItemData(ItemList& items, WPARAM which, LPARAM data);
// LB_FINDSTRING, CB_FINDSTRING (a prefix) and their EXACT forms, after the item `start`.
LRESULT FindItem(const ItemList& items, WPARAM start, LPARAM text, bool exact);

}  // namespace controls
