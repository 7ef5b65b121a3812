// What a range dialog read of the converter when it opened and what its OK wrote and the
// converter took: the main window keeps the one as its document's as-found and the other as
// the change (console/MainWindowJournal.cpp).
#pragma once

#include "link/SettingWrites.h"

struct DialogWrites {
  ConverterSettings Found;  // read when the dialog opened
  ConverterSettings Taken;  // written on OK and answered positively
  bool Written = false;     // OK wrote
};
