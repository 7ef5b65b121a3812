// The converter's texts as UTF-8: the platform's Windows-1250 table does the work.
#include "link/WireText.h"

#include "platform/gdi/CodePage1250.h"

std::string Utf8FromWireText(const std::string& text) {
  return platform::Utf8FromCp1250(text);
}

std::string WireTextFromUtf8(const std::string& text) {
  return platform::Cp1250FromUtf8(text);
}
