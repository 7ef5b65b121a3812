// "Historie změn": one converter's journal entries, the newest first (when, what made it, how
// many settings it changed); the selected entry shows what it changed (setting, before, after).
// "Vrátit", after a confirmation, ends the dialog with IDOK and the entry's index in `Chosen`;
// the caller puts that entry's as-found back. Nothing is written here.
#pragma once

#include "console/ChangeLists.h"
#include "framework/DialogObject.h"

class HistoryDialog : public GreyDialog {
 public:
  // chosen: where "Vrátit" leaves the entry's index (untouched otherwise).
  HistoryDialog(WindowObject* parent, const HistoryView& view, int* chosen);

  void Setup() override;
  void ChildNotify(WindowMessage& msg, UINT id) override;
  void Ok(WindowMessage& msg) override;

 private:
  int Selected() const;
  void ShowSelected();
  void Revert();

  const HistoryView& View;
  int* Chosen;
};
