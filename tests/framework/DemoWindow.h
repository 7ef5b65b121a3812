// A main window with one control of every kind, built through the framework: the program
// framework_demo shows it on the display, and the tests drive it headless.
#pragma once

#include <functional>
#include <string>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/CheckBox.h"
#include "framework/ComboBox.h"
#include "framework/EditBox.h"
#include "framework/GroupBox.h"
#include "framework/ListBox.h"
#include "framework/NumericEdit.h"
#include "framework/RadioButton.h"
#include "framework/StaticText.h"
#include "framework/ValueField.h"
#include "framework/Window.h"

// Control ids of the demonstration window.
enum DemoId : int {
  DemoGroupId = 100,
  DemoCountId = 101,
  DemoCheckId = 102,
  DemoRadioAId = 103,
  DemoRadioBId = 104,
  DemoLabelId = 105,
  DemoEditId = 106,
  DemoListId = 107,
  DemoComboId = 108,
  DemoNumberId = 109,
  DemoCopyId = 110,
};

class DemoWindow : public Window {
 public:
  explicit DemoWindow(const char* title);

  GroupBox* Group;
  Button* Count;
  CheckBox* Check;
  RadioButton* RadioA;
  RadioButton* RadioB;
  StaticText* Label;
  EditBox* Edit;
  ListBox* List;
  ComboBox* Combo;
  ValueField* Value;
  NumericEdit* Number;
  Button* CopyNumber;
  int Presses = 0;
  // Told what each button did ("count 2", "copy 3.50 Pt 100"); the program prints it.
  std::function<void(const std::string&)> Report;

  void Setup() override;
  void ChildNotify(WindowMessage& msg, UINT id) override;

 private:
  // "Count" pressed: the value field shows how often.
  void CountPressed();
  // "Copy": the number entered is shown in the value field, and the list's choice in the label.
  void CopyPressed();
};

class DemoApplication : public Application {
 public:
  std::function<void(const std::string&)> Report;
  void NewMainWindow() override;
};
