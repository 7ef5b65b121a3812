// The Windows-1250 code page the "A" interfaces carry, and its conversions to Unicode and UTF-8
// for the places where text meets the glyphs, the keyboard and the display server's clipboard.
#pragma once

#include <optional>
#include <string>

namespace codepage {

// The Unicode character a Windows-1250 byte stands for. The five bytes the code page leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) pass through as the C1 control of the same value.
char32_t UnicodeFromCp1250(unsigned char byte);

// The Windows-1250 byte for a Unicode character, or none where the code page has no such letter.
std::optional<unsigned char> Cp1250FromUnicode(char32_t character);

// Whole texts. Characters that the target cannot hold become '?'; a broken UTF-8 sequence
// counts as one unknown character per byte.
std::string Utf8FromCp1250(const std::string& text);
std::string Cp1250FromUtf8(const std::string& text);

// One character of a UTF-8 text starting at `at`: the character and the bytes it takes, or
// U+FFFD and 1 for a broken sequence.
char32_t DecodeUtf8(const std::string& text, std::size_t at, std::size_t* length);
void AppendUtf8(std::string& out, char32_t character);

}  // namespace codepage
