// The differences between a configuration file and the converter, setting by setting: what the
// converter holds and what the file holds. Loading asks "Zapsat" or "Storno" (Execute answers
// IDOK for "Zapsat"); comparing only closes. A file that changes nothing says so, and its
// "Zapsat" is grey. Nothing is written here: the caller writes after IDOK.
#pragma once

#include "console/ChangeLists.h"
#include "framework/DialogObject.h"

class DifferencesDialog : public GreyDialog {
 public:
  DifferencesDialog(WindowObject* parent, const DifferencesView& view);

  void Setup() override;
  void Ok(WindowMessage& msg) override;

 private:
  // "Zapsat" can be chosen: a load with something to write.
  bool Writable() const;

  const DifferencesView& View;
};
