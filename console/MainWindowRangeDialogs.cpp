// The "..." button: the dialog that the selected linearization choice calls for.
#include "console/MainWindow.h"
#include "console/RangeDialog.h"
#include "console/TemperatureDialog.h"
#include "console/UserLinearizationDialog.h"
#include "conversions/SensorCatalogue.h"
#include "framework/Application.h"
#include "framework/ComboBox.h"

void MainWindow::OpenRangeDialog() {
  const LRESULT index = SensorTypeBox->GetSelIndex();
  if (index < 0) return;
  DialogObject* dialog = nullptr;
  if (index == 0) {
    dialog = new RangeDialog(this, Link, CurrentFormat);
  } else if (index == SensorTypeBox->GetCount() - 1) {
    dialog = new UserLinearizationDialog(this, Link);
  } else {
    const SensorModel* sensor = Catalogue->At(static_cast<int>(index));
    if (sensor == nullptr) return;
    dialog = new TemperatureDialog(this, Link, sensor, InputWiring);
  }
  TheApplication->RunDialog(dialog);
}
