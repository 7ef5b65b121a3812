// The port list: its names come from the serial device map when the object is built, and again
// each time the list is opened.
#include "link/PortComboBox.h"

#include <cstring>

#include "link/PortNameList.h"

PortComboBox::PortComboBox(WindowObject* parent, int id, int x, int y, int width, int height)
    : ComboBox(parent, x, y, width, height, id, 0, false) {
  PortNames = new PortNameList();
}

void PortComboBox::Setup() {
  ComboBox::Setup();
  for (int i = 0; i < PortNames->GetCount(); ++i) InsertString(PortNames->At(i), -1);
}

void PortComboBox::Done() {
  PortNames->Free();
  PortNames = nullptr;
  ComboBox::Done();
}

std::string PortComboBox::SelectedName() {
  const LRESULT index = GetSelIndex();
  if (index < 0) return {};
  const LRESULT length = GetStringLen(static_cast<int>(index));
  if (length <= 0) return {};
  // Sized from the item itself, so a name of any length comes back whole (a cut name could
  // open another port: ttyUSB10 is not ttyUSB1).
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  if (GetSelString(name.data(), static_cast<int>(length)) < 0) return {};
  name.resize(std::strlen(name.c_str()));
  return name;
}

void PortComboBox::Refresh() {
  const std::string selected = SelectedName();
  auto* fresh = new PortNameList();
  PortNames->Free();
  PortNames = fresh;
  ClearList();
  int keep = -1;
  for (int i = 0; i < PortNames->GetCount(); ++i) {
    InsertString(PortNames->At(i), -1);
    if (!selected.empty() && selected == PortNames->At(i)) keep = i;
  }
  if (keep >= 0) SetSelIndex(keep);
}
