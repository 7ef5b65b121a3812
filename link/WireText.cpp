// The converter's texts as UTF-8: the platform's Windows-1250 table does the work.
#include "link/WireText.h"

#include "text/CodePage1250.h"

std::string Utf8FromWireText(const std::string& text) {
  return codepage::Utf8FromCp1250(text);
}

std::string WireTextFromUtf8(const std::string& text) {
  return codepage::Cp1250FromUtf8(text);
}
