// The port list at the top of the main window: a drop-down list that owns the port names read
// from the serial device map and lists them in that list's order (shorter names first), each
// with what is behind it ("ttyUSB0 – FT232R USB UART, FTDI").
#pragma once

#include <string>

#include "framework/ComboBox.h"

class PortNameList;

class PortComboBox : public ComboBox {
 public:
  PortNameList* PortNames = nullptr;  // owned; item i is the port PortNames->At(i)

  // Init: a drop-down list (not editable, no text limit; its style asks for sorting, but the
  // names are inserted at the end, which does not sort) and the port names, read now.
  PortComboBox(WindowObject* parent, int id, int x, int y, int width, int height);

  // Appends every port, first to last; selects none.
  void Setup() override;
  // Reads the serial device map again and lists what it holds now, in the list's order. The port
  // that was selected stays selected while it is still there (nothing is notified).
  void Refresh();
  // Frees the names, then finalises the combo box.
  void Done() override;

  // The selected item's port name (never its description), or an empty text when none is
  // selected.
  std::string SelectedName();
  // The item of the port of that name, or -1 when it is not listed.
  int IndexOf(const std::string& port) const;

 private:
  // Fills the list from PortNames, each port with its description, and opens the list wide
  // enough for the longest item.
  void FillItems();
};
