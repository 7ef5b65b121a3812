// The port list: its names come from the serial device map when the object is built, and again
// each time the list is opened; each item is a port's name and what is behind it.
#include "link/PortComboBox.h"

#include <algorithm>

#include "link/PortDescription.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"
#include "platform/Windows.h"

namespace {

// Beside the text of the widest item, the open list has its frame, the row's margins and room
// for a scroll bar.
constexpr int ListExtra = 2 + 3 + 16 + 4;

}  // namespace

PortComboBox::PortComboBox(WindowObject* parent, int id, int x, int y, int width, int height)
    : ComboBox(parent, x, y, width, height, id, 0, false) {
  PortNames = new PortNameList();
}

void PortComboBox::Setup() {
  ComboBox::Setup();
  FillItems();
}

void PortComboBox::Done() {
  PortNames->Free();
  PortNames = nullptr;
  ComboBox::Done();
}

void PortComboBox::FillItems() {
  // The far ends of the virtual ports come from one look at every process.
  HolderScanScope scan;
  HDC dc = GetDC(Handle);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(Handle, WM_GETFONT, 0, 0));
  HGDIOBJ previous = dc != nullptr && font != nullptr ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (int i = 0; i < PortNames->GetCount(); ++i) {
    const std::string name = PortNames->At(i);
    const std::string text = PortListText(name, DescribePort(name.c_str(), true));
    InsertString(text.c_str(), -1);
    SIZE extent{};
    if (dc != nullptr &&
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
      widest = std::max<int>(widest, extent.cx);
    }
  }
  if (previous != nullptr) SelectObject(dc, previous);
  if (dc != nullptr) ReleaseDC(Handle, dc);
  // No wider than the window the list opens over.
  RECT client{};
  int width = widest + ListExtra;
  if (GetClientRect(GetParent(Handle), &client)) width = std::min<int>(width, client.right);
  SendMessageA(Handle, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

std::string PortComboBox::SelectedName() {
  const LRESULT index = GetSelIndex();
  if (index < 0 || PortNames == nullptr) return {};
  // The item's place names the port: its text, with a description after the name, is never
  // read back as a name.
  const char* name = PortNames->At(static_cast<int>(index));
  return name != nullptr ? std::string(name) : std::string();
}

int PortComboBox::IndexOf(const std::string& port) const {
  if (PortNames == nullptr || port.empty()) return -1;
  for (int i = 0; i < PortNames->GetCount(); ++i)
    if (port == PortNames->At(i)) return i;
  return -1;
}

void PortComboBox::Refresh() {
  const std::string selected = SelectedName();
  auto* fresh = new PortNameList();
  PortNames->Free();
  PortNames = fresh;
  ClearList();
  FillItems();
  const int keep = IndexOf(selected);
  if (keep >= 0) SetSelIndex(keep);
}
