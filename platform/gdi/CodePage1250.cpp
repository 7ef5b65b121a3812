// The Windows-1250 table for the upper half of the code page and the conversions built on it.
#include "platform/gdi/CodePage1250.h"

#include <array>

namespace platform {
namespace {

// Bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

}  // namespace

char32_t UnicodeFromCp1250(unsigned char byte) {
  if (byte < 0x80) return byte;
  // Byte 0x8A is entry 10 of the table, 0x0160. Bytes such as 0x81 map to the control code of the
  // same number, so every byte has a character and no error result is needed.
  return kUpperHalf[byte - 0x80];
}

// The reverse of UnicodeFromCp1250, by a linear search of the same table: 0x0160 is found at entry
// 10 and gives 0x8A. The replacement character 0xFFFD is not in the table, so it comes back empty
// like other characters outside the code page.
std::optional<unsigned char> Cp1250FromUnicode(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Writes one to four bytes by the size of the value: 0x20AC takes the three-byte branch and
// becomes E2 82 AC. The value is not checked, so the caller must pass a real code point.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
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

// Reads one character at `at`, which must be below the size of the text. On failure it returns
// 0xFFFD and leaves the length at 1, so a caller that adds the length moves on and tries again at
// the next byte.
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
  // The last byte needed is at + extra: a three-byte lead at 0 needs index 2, so a text of two
  // bytes is cut short.
  if (extra > 0 && at + extra >= text.size()) return 0xFFFD;
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes.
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
    // A valid character outside the code page gives one question mark, while a broken sequence
    // gives one for each byte skipped: a lone E2 82 becomes two. Each turn consumes at least one
    // byte and adds exactly one, so the reserved size is enough.
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace platform
