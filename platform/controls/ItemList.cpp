// The shared item list of list boxes and combo boxes.
#include "platform/controls/ItemList.h"

#include <algorithm>

#include "platform/controls/ControlSupport.h"

namespace controls {

// Keeps item texts in order, each with a data value and a selection mark, and answers the item
// messages common to list boxes and combo boxes. The message functions turn WPARAM into an index,
// check it with Valid and answer -1 on failure; both searches share one circular scan. Sorted
// adding finds its place by a linear scan that relies on the list being in order already.
// Positions held outside the list must be passed through the Shift functions after each insertion
// or removal.
int ItemList::Add(const std::string& text, bool sorted) {
  std::size_t place = items_.size();
  if (sorted) {
    place = 0;
    while (place < items_.size() && CompareNoCase(items_[place].Text, text) <= 0) ++place;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(place), Item{text, 0, false});
  return static_cast<int>(place);
}

int ItemList::Insert(int index, const std::string& text) {
  if (index < 0) index = Count();
  if (index > Count()) return -1;
  items_.insert(items_.begin() + index, Item{text, 0, false});
  return index;
}

bool ItemList::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

template <typename Match>
int ItemList::Search(int start, Match match) const {
  int count = Count();
  if (count == 0) return -1;
  // The start item itself is tried last: with 3 items and start 1 the order is 2, 0, 1. A start
  // past the end counts as -1.
  int first = (start < 0 || start >= count) ? 0 : start + 1;
  for (int step = 0; step < count; ++step) {
    int index = (first + step) % count;
    if (match(items_[static_cast<std::size_t>(index)].Text)) return index;
  }
  return -1;
}

int ItemList::FindPrefix(int start, const std::string& prefix) const {
  return Search(start, [&](const std::string& text) { return StartsWithNoCase(text, prefix); });
}

int ItemList::FindExact(int start, const std::string& text) const {
  return Search(start, [&](const std::string& item) { return EqualsNoCase(item, text); });
}

// An insertion at the position itself pushes that item down too: position 2 becomes 3 after an
// insertion at 2. A negative position, meaning none, stays as it is.
int ShiftAfterInsert(int position, int inserted) {
  return (position >= 0 && inserted <= position) ? position + 1 : position;
}

int ShiftAfterRemove(int position, int removed) {
  if (position < 0) return position;
  if (position == removed) return -1;
  return position > removed ? position - 1 : position;
}

// This lets the functions below return plain -1 and 0 for both kinds of control.
static_assert(LB_ERR == -1 && CB_ERR == -1 && LB_OKAY == 0 && CB_OKAY == 0,
              "the list box and the combo box answer their item messages alike");

// The returned length leaves out the terminating zero, so the buffer needs one byte more than
// that.
LRESULT CopyItemText(const ItemList& items, WPARAM which, LPARAM buffer) {
  int index = IndexArgument(which);
  if (!items.Valid(index) || buffer == 0) return -1;
  const std::string& text = items.At(index).Text;
  char* out = reinterpret_cast<char*>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = '\0';
  return static_cast<LRESULT>(text.size());
}

LRESULT ItemTextLength(const ItemList& items, WPARAM which) {
  int index = IndexArgument(which);
  return items.Valid(index) ? static_cast<LRESULT>(items.At(index).Text.size()) : -1;
}

// An item whose stored data is -1 gives the same answer as an invalid index.
LRESULT ItemData(const ItemList& items, WPARAM which) {
  int index = IndexArgument(which);
  return items.Valid(index) ? items.At(index).Data : -1;
}

LRESULT SetItemData(ItemList& items, WPARAM which, LPARAM data) {
  int index = IndexArgument(which);
  if (!items.Valid(index)) return -1;
  items.At(index).Data = data;
  return 0;
}

LRESULT FindItem(const ItemList& items, WPARAM start, LPARAM text, bool exact) {
  int from = IndexArgument(start);
  std::string wanted = TextArgument(text);
  int found = exact ? items.FindExact(from, wanted) : items.FindPrefix(from, wanted);
  return found < 0 ? -1 : found;
}

}  // namespace controls
