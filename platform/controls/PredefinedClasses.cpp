// Registration of the predefined control classes (and the drop-down list's popup class).
#include "platform/controls/PredefinedClasses.h"

#include "platform/Windows.h"
#include "platform/controls/ButtonControl.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/EditControl.h"
#include "platform/controls/ListBoxControl.h"
#include "platform/controls/StaticControl.h"

// Registers the control classes from a table of name, window procedure and style, so that windows
// can be created by class name. The first call does the work and sets a flag that makes later
// calls return at once.
void RegisterPredefinedClasses() {
  // Once per process: every start of the display, and InitCommonControls, ask again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  struct ClassEntry {
    const char* Name;
    WNDPROC Procedure;
    UINT Style;
  };
  // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which the list box needs for
  // LBN_DBLCLK. Classes with style 0 get two ordinary presses instead.
  const ClassEntry entries[] = {
      {"Button", controls::ButtonProcedure, CS_DBLCLKS},
      {"Static", controls::StaticProcedure, 0},
      {"Edit", controls::EditProcedure, CS_DBLCLKS},
      {"Listbox", controls::ListBoxProcedure, CS_DBLCLKS},
      {"Combobox", controls::ComboBoxProcedure, CS_DBLCLKS},
      {controls::kDropDownListClass, controls::DropDownListProcedure, 0},
  };
  for (const ClassEntry& entry : entries) {
    WNDCLASSA windowClass;
    windowClass.style = entry.Style;
    windowClass.lpfnWndProc = entry.Procedure;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = entry.Name;
    RegisterClassA(&windowClass);
  }
}
