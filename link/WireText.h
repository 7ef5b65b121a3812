// The converter's texts (Windows-1250 on the wire) as UTF-8 and back, for programs that show
// them outside the window system: the command line's documents and messages.
#pragma once

#include <string>

std::string Utf8FromWireText(const std::string& text);
// Characters the code page cannot hold become '?'.
std::string WireTextFromUtf8(const std::string& text);
