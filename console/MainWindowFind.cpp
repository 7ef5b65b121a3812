// "Najít převodník": every listed port that no other program holds is asked, one after another,
// who is there; the first where a converter of this family answers is selected and connected.
// And the last port connected to, offered at the next start.
#include <string>
#include <vector>

#include "console/LastPort.h"
#include "console/MainWindow.h"
#include "console/StatusBar.h"
#include "link/ConverterReading.h"
#include "link/DeviceLink.h"
#include "link/PortComboBox.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"
#include "text/Cp1250Literal.h"

namespace {

constexpr const char* SearchingText = "Hledám převodník: "_cp1250;
constexpr const char* EllipsisText = "…"_cp1250;
constexpr const char* FoundText = "převodník nalezen, připojeno"_cp1250;
constexpr const char* NotFoundText = "Převodník nenalezen (portů vyzkoušeno: "_cp1250;
constexpr const char* SkippedText = ", obsazených vynecháno: "_cp1250;
constexpr const char* UnsavedText = "; port nelze uložit pro příští spuštění"_cp1250;
constexpr const char* LastPortText =
    "Vyberte port převodníku; naposledy použitý je vybrán: "_cp1250;

}  // namespace

void MainWindow::FindConverter() {
  // What the window shows belongs to the converter it had: the search starts from none.
  ConnectTo("");
  PortSelector->Refresh();
  PortSelector->SetSelIndex(-1);
  std::vector<std::string> ports;
  for (int i = 0; i < PortSelector->PortNames->GetCount(); ++i)
    ports.emplace_back(PortSelector->PortNames->At(i));
  int tried = 0;
  int skipped = 0;
  for (const std::string& port : ports) {
    bool held = false;
    {
      HolderScanScope scan;
      held = !DescribePort(port.c_str(), true).Holders.empty();
    }
    if (held) {
      ++skipped;
      continue;
    }
    ++tried;
    ShowStatus(SearchingText + port + EllipsisText);
    // The bar shows which port is asked before the wait for its answer.
    UpdateWindow(Handle);
    // A port that opens and answers with this family's identification is taken; another
    // family's converter, silence, or a port that did not open is passed by.
    bool answers = false;
    if (Link->Open(port.c_str())) {
      const char* identity = Link->Identify();
      answers = identity != nullptr && IsCompatibleFamily(identity);
      Link->Close();
    }
    if (!answers) continue;
    SelectPortInList(port);
    ConnectTo(port);
    if (State == LinkState::Connected) {
      ShowConnected(FoundText);
      return;
    }
    // It answered and then did not: the next port is asked.
    ConnectTo("");
    PortSelector->SetSelIndex(-1);
  }
  ShowStatus(NotFoundText + std::to_string(tried) + SkippedText + std::to_string(skipped) + ")");
}

void MainWindow::OfferLastPort() {
  const std::string port = RememberedPort();
  const int index = PortSelector->IndexOf(port);
  // A port no longer listed is not offered.
  if (index < 0) return;
  PortSelector->SetSelIndex(index);
  ShowStatus(LastPortText + port);
}

void MainWindow::NoteConnectedPort(const std::string& port) {
  if (!RememberPort(port) && !LastPortUnsaved) {
    // Said once per run: the connection itself is fine.
    LastPortUnsaved = true;
    ShowStatus(Status->Text() + UnsavedText);
  }
}
