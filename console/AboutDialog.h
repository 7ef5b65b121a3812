// "O programu": the program's name, its version and where the history of changes is kept.
#pragma once

#include "console/ChangeLists.h"
#include "framework/DialogObject.h"

class AboutDialog : public GreyDialog {
 public:
  AboutDialog(WindowObject* parent, const AboutFacts& facts);

  void Setup() override;

 private:
  const AboutFacts& Facts;
};
