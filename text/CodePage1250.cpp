// The Windows-1250 table for the upper half of the code page and the conversions built on it.
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

namespace codepage {

// Converts single characters and whole texts between Windows-1250, Unicode and UTF-8. Both
// whole-text functions go through one Unicode character at a time: a byte is looked up in
// kUpperHalf and written by AppendUtf8, or DecodeUtf8 reads a character that is then searched for
// in the same table. Bytes below 0x80 are the same in all three and skip the table.
char32_t UnicodeFromCp1250(unsigned char byte) {
  if (byte < 0x80) return byte;
  return kUpperHalf[byte - 0x80];
}

std::optional<unsigned char> Cp1250FromUnicode(char32_t character) {
  int byte = Cp1250ByteOf(character);
  if (byte < 0) return std::nullopt;
  return static_cast<unsigned char>(byte);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example 0x160 becomes C5 A0: 0xC0 | 5, then 0x80 | 0x20.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t DecodeUtf8(const std::string& text, std::size_t at, std::size_t* length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int extra = lead < 0x80         ? 0
              : (lead >> 5) == 6  ? 1
              : (lead >> 4) == 14 ? 2
              : (lead >> 3) == 30 ? 3
                                  : -1;
  *length = 1;
  if (extra < 0) return 0xFFFD;
  if (extra > 0 && at + extra >= text.size()) return 0xFFFD;
  // The mask keeps the lead's payload bits. For E2 82 AC it leaves 2, and the loop builds 0x82,
  // then 0x20AC.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are broken sequences, not characters.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  *length = static_cast<std::size_t>(extra) + 1;
  return c;
}

std::string Utf8FromCp1250(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) AppendUtf8(out, UnicodeFromCp1250(static_cast<unsigned char>(ch)));
  return out;
}

std::string Cp1250FromUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    char32_t c = DecodeUtf8(text, at, &length);
    at += length;
    auto byte = Cp1250FromUnicode(c);
    // U+FFFD is not in the table either, so a broken byte also becomes '?'.
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace codepage
