// Czech texts written once, in UTF-8, where a reader finds them: `"převodník neodpovídá"_cp1250`
// is the Windows-1250 text the window shows, converted while compiling. A letter the code page
// cannot hold, or a broken UTF-8 sequence, stops the build at that text.
#pragma once

#include <array>
#include <cstddef>

namespace codepage {

// The Unicode characters of bytes 0x80 to 0xFF; the lower half of the code page is ASCII. The five
// bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for the C1 control of
// the same value.
inline constexpr std::array<char16_t, 128> kUpperHalf = {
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

// The byte for a character, or -1 where the code page has no such letter.
constexpr int Cp1250ByteOf(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) return static_cast<int>(0x80 + i);
  }
  return -1;
}

namespace detail {

// Not constexpr on purpose: reaching it while compiling a text is the error that names the text.
void TextHasALetterWindows1250CannotHold();
void TextIsBrokenUtf8();

template <std::size_t N>
struct Utf8Text {
  char Bytes[N] = {};
  consteval Utf8Text(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) Bytes[i] = text[i];
  }
};

// A text of N bytes with its terminating zero; the Windows-1250 form is never longer.
template <std::size_t N>
consteval std::array<char, N> ToCp1250(const char (&utf8)[N]) {
  std::array<char, N> out{};
  std::size_t length = N - 1, at = 0, put = 0;
  while (at < length) {
    unsigned char lead = static_cast<unsigned char>(utf8[at]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || at + extra >= length) TextIsBrokenUtf8();
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
      unsigned char next = static_cast<unsigned char>(utf8[at + i]);
      if ((next & 0xC0) != 0x80) TextIsBrokenUtf8();
      c = (c << 6) | (next & 0x3F);
    }
    int byte = Cp1250ByteOf(c);
    if (byte < 0) TextHasALetterWindows1250CannotHold();
    out[put++] = static_cast<char>(byte);
    at += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

template <Utf8Text Text>
struct Cp1250Storage {
  static constexpr std::array<char, sizeof(Text.Bytes)> Bytes = ToCp1250(Text.Bytes);
};

}  // namespace detail
}  // namespace codepage

// The text in Windows-1250, zero-terminated, in static storage.
template <codepage::detail::Utf8Text Text>
constexpr const char* operator""_cp1250() {
  return codepage::detail::Cp1250Storage<Text>::Bytes.data();
}
