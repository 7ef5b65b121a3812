// The "..." button: the dialog that the selected linearization choice calls for.
#include "console/MainWindow.h"
#include "console/RangeDialog.h"
#include "console/TemperatureDialog.h"
#include "console/UserLinearizationDialog.h"
#include "conversions/SensorCatalogue.h"
#include "framework/Application.h"
#include "framework/ComboBox.h"

void MainWindow::OpenRangeDialog() {
  // -1 means no choice is shown, as after a failed read of the linearization degree, so no dialog
  // opens.
  const LRESULT index = SensorTypeBox->GetSelIndex();
  if (index < 0) return;
  DialogObject* dialog = nullptr;
  DialogWrites writes;
  // Tested before the last-item case: without resistance wiring the list holds one item, so index
  // 0 is also count - 1 and must open the range dialog.
  if (index == 0) {
    // The display range is entered in the display format.
    if (!DisplayFormatReady()) return;
    auto* range = new RangeDialog(this, Link, CurrentFormat);
    range->Writes = &writes;
    dialog = range;
  } else if (index == SensorTypeBox->GetCount() - 1) {
    auto* user = new UserLinearizationDialog(this, Link);
    user->Writes = &writes;
    dialog = user;
  } else {
    const SensorModel* sensor = Catalogue->At(static_cast<int>(index));
    if (sensor == nullptr) return;
    auto* temperature = new TemperatureDialog(this, Link, sensor, InputWiring);
    temperature->Writes = &writes;
    dialog = temperature;
  }
  TheApplication->RunDialog(dialog);
  // Runs after the dialog has filled the record: what it found updates the kept document first,
  // then what the converter took is journalled as a change against it.
  KeepDialogWrites(writes);
}
