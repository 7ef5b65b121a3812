// The demonstration window: every control kind created at its place, filled in Setup, and
// two buttons whose notifications arrive through the framework's routing.
#include "tests/framework/DemoWindow.h"

#include <string>

// Builds a window whose constructor only lays out the children; their contents are put in by
// `Setup`. Clicks on the two buttons come back to `ChildNotify`, which picks the handler by id.
// The handlers write their results into the value field and then tell `Report`.
DemoWindow::DemoWindow(const char* title) : Window(nullptr, title) {
  Attributes.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  Attributes.X = 40;
  Attributes.Y = 40;
  Attributes.Width = 430;
  Attributes.Height = 300;
  EnableKeyboardHandling();
  Group = new GroupBox(this, "Choices", 10, 5, 190, 110, DemoGroupId);
  Check = new CheckBox(this, "Checked", 20, 25, 150, 20, DemoCheckId);
  RadioA = new RadioButton(this, "First", 20, 50, 150, 20, DemoRadioAId);
  RadioB = new RadioButton(this, "Second", 20, 75, 150, 20, DemoRadioBId);
  Label = new StaticText(this, "Nothing chosen", 10, 125, 190, 20, DemoLabelId, 0);
  Edit = new EditBox(this, "Edit me", 10, 150, 190, 24, DemoEditId, 32, false);
  Count = new Button(this, "Count", 10, 185, 90, 26, DemoCountId);
  CopyNumber = new Button(this, "Copy", 110, 185, 90, 26, DemoCopyId);
  List = new ListBox(this, 215, 10, 190, 90, DemoListId);
  Combo = new ComboBox(this, 215, 110, 190, 120, DemoComboId, 16, false);
  Value = new ValueField(this, "", 215, 150, 190, 22);
  Number = new NumericEdit(this, "12.5", 215, 185, 190, 24, DemoNumberId);
}

void DemoWindow::Setup() {
  // Goes first, since the calls below send messages to controls and need their windows.
  Window::Setup();
  for (const char* item : {"Pt 100", "Ni 1000", "Pt 1000"}) List->AddString(item);
  for (const char* item : {"COM1", "COM2", "COM10"}) Combo->AddString(item);
  Combo->SetSelIndex(0);
  RadioA->SetCheck(1);
  Value->SetInteger(0);
}

void DemoWindow::ChildNotify(WindowMessage& msg, UINT id) {
  // The notification code in the high word must match too; a button's other notifications go on to
  // the base class.
  if (id == DemoCountId && HIWORD(msg.WParam) == BN_CLICKED) {
    CountPressed();
  } else if (id == DemoCopyId && HIWORD(msg.WParam) == BN_CLICKED) {
    CopyPressed();
  } else {
    Window::ChildNotify(msg, id);
  }
}

void DemoWindow::CountPressed() {
  Value->SetInteger(++Presses);
  // An empty std::function throws when called, so `Report` may be left unset.
  if (Report) Report("count " + std::to_string(Presses));
}

void DemoWindow::CopyPressed() {
  Value->SetFixed(2, Number->GetFloat());
  char choice[32] = {};
  // The count excludes the zero, hence one less than the buffer. With nothing selected the result
  // is -1, the label keeps its text and the report ends in a blank.
  if (List->GetSelString(choice, sizeof choice - 1) > 0) Label->SetText(choice);
  char shown[32] = {};
  Value->GetText(shown, sizeof shown);
  if (Report) Report(std::string("copy ") + shown + " " + choice);
}

void DemoApplication::NewMainWindow() {
  auto* window = new DemoWindow(Name);
  // Copied at this moment, so it must be set on the application earlier.
  window->Report = Report;
  MainWindow = window;
}
