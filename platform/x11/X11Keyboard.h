// Key symbols of the X server turned into the virtual-key codes and Windows-1250 text the
// window manager's keyboard input takes.
#pragma once

#include <string>

namespace platform {

// The virtual-key code for a key symbol (letters by their capital, digits by themselves), or 0
// for keys the controls do not know by code.
int VirtualKeyFromKeysym(unsigned long keysym);

// The character a key symbol types, or 0 when it types none: the Latin-1 symbols, the Latin-2
// ones (the Czech letters, which xdotool and Czech layouts send), and the Unicode symbols.
char32_t UnicodeFromKeysym(unsigned long keysym);

// The Windows-1250 text of a key press: the symbol's character if the code page has it,
// else the control character the X library gave (Ctrl+C gives 0x03, Return 0x0D), else none.
std::string KeyText(unsigned long keysym, const std::string& lookedUp);

// Dead keys (a Czech keyboard types d, t and n with caron through one): true for the accent
// keys this composes.
bool IsDeadKey(unsigned long keysym);
// The letter an accent key followed by `base` makes (caron, acute, ring above), or 0 when the
// pair makes none.
char32_t ComposeDeadKey(unsigned long deadKeysym, char32_t base);

}  // namespace platform
