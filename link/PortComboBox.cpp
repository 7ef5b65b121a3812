// The port list: its names come from the serial device map once, when the object is built.
#include "link/PortComboBox.h"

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
