// The shared item list of list boxes and combo boxes.
#include "platform/controls/ItemList.h"

#include "platform/controls/ControlSupport.h"

namespace controls {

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

int ShiftAfterInsert(int position, int inserted) {
  return (position >= 0 && inserted <= position) ? position + 1 : position;
}

int ShiftAfterRemove(int position, int removed) {
  if (position < 0) return position;
  if (position == removed) return -1;
  return position > removed ? position - 1 : position;
}

}  // namespace controls
