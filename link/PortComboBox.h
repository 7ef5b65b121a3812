// The port list at the top of the main window: a drop-down list that owns the port names read
// from the serial device map and lists them in that list's order (shorter names first).
#pragma once

#include <string>

#include "framework/ComboBox.h"

class PortNameList;

class PortComboBox : public ComboBox {
 public:
  PortNameList* PortNames = nullptr;  // owned

  // Init: a drop-down list (not editable, no text limit; its style asks for sorting, but the
  // names are inserted at the end, which does not sort) and the port names, read now.
  PortComboBox(WindowObject* parent, int id, int x, int y, int width, int height);

  // Appends every name, first to last; selects none.
  void Setup() override;
  // Reads the serial device map again and lists what it holds now, in the list's order. The port
  // that was selected stays selected while it is still there (nothing is notified).
  void Refresh();
  // Frees the names, then finalises the combo box.
  void Done() override;

  // The selected item's whole name, or an empty text when none is selected.
  std::string SelectedName();
};
