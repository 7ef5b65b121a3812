// What the bar tells after a write (written, refused, or not confirmed), the display format
// when a failed exchange has left it unknown, and the live values the converter refused or did
// not answer while it answered others.
#include <string>

#include "console/MainWindow.h"
#include "console/StatusBar.h"
#include "framework/ComboBox.h"
#include "framework/ValueField.h"
#include "link/DeviceLink.h"
#include "text/Cp1250Literal.h"

namespace {

// The values as the window's labels name them, in the live reading's order.
const char* const LiveValueNames[LiveValueCount] = {"Vstup 1", "Vstup 2", "Hodnota 1",
                                                    "Hodnota 2"};

std::string Joined(const std::string& list, const char* name) {
  return list.empty() ? std::string(name) : list + ", " + name;
}

}  // namespace

void MainWindow::ReportWrite(const char* name, bool written) {
  const char* outcome = nullptr;
  if (written) {
    outcome = "zapsáno: "_cp1250;
  } else if (Link->LastFailure() == LinkFailure::Negative) {
    outcome = "převodník zápis odmítl: "_cp1250;
  } else {
    // No answer, or a broken one: the converter may have taken the value or not.
    outcome = "převodník zápis nepotvrdil: "_cp1250;
  }
  ShowStatus(PortLabel + ": " + outcome + name);
}

void MainWindow::LoseDisplayFormat() {
  FormatKnown = false;
  FormatBox->SetSelIndex(-1);
  // Values on an unknown scale are not shown.
  for (ValueField* field : {Value1Field, Value2Field, DifferenceField}) field->Clear();
  ShowConnected("připojeno"_cp1250);
}

const char* MainWindow::FormatUnknownText() {
  return "formát zobrazení není znám, vyberte jej"_cp1250;
}

bool MainWindow::DisplayFormatReady() {
  if (FormatKnown) return true;
  uint8_t format = 0;
  if (Link->ReadDisplayFormat(format)) {
    FormatBox->SetSelIndex(format <= 2 ? format : -1);
    if (format == CurrentFormat) {
      FormatKnown = true;
      ShowConnected("připojeno"_cp1250);
      return true;
    }
    // The converter holds another format than the values on screen were shown in: they are
    // read again in it (held values of an unknown scale are not rescaled), and the user looks
    // at them before anything is written.
    ApplyDisplayFormat(format);
    FormatKnown = true;
    ShowStatus(PortLabel + ": " + "formát zobrazení přečten znovu, hodnoty načteny v něm"_cp1250);
    return false;
  }
  char caption[64] = {};
  GetWindowTextA(Handle, caption, sizeof caption);
  MessageBoxA(Handle,
              "Formát zobrazení převodníku není znám, hodnotu nelze převést. "
              "Vyberte formát znovu."_cp1250,
              caption, MB_OK | MB_ICONERROR);
  return false;
}

std::string MainWindow::LiveGapsText(const LiveRound& reading) const {
  std::string refused;
  std::string silent;
  for (int i = 0; i < LiveValueCount; ++i) {
    if (!reading.Outcome[i] || *reading.Outcome[i] == LinkFailure::None) continue;
    if (*reading.Outcome[i] == LinkFailure::Negative) {
      refused = Joined(refused, LiveValueNames[i]);
    } else {
      silent = Joined(silent, LiveValueNames[i]);
    }
  }
  std::string text;
  if (!refused.empty()) text = "převodník čtení odmítl: "_cp1250 + refused;
  if (!silent.empty()) {
    text += (text.empty() ? "" : "; ") + std::string("bez odpovědi: "_cp1250) + silent;
  }
  return text;
}
