// The Windows-1250 table checked byte for byte against the C library's own converter, and the
// UTF-8 conversions the display server's titles, keyboard and clipboard use.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/CodePage1250.h"

namespace {

using codepage::Cp1250FromUnicode;
using codepage::Cp1250FromUtf8;
using codepage::UnicodeFromCp1250;
using codepage::Utf8FromCp1250;

// The character the C library's converter gives for one byte; 0 when it has none.
char32_t ReferenceCharacter(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[2] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = sizeof(out);
  // Null buffers put the descriptor back into its initial state, so a byte that failed earlier
  // cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  return out[0];
}

TEST(CodePage1250, EveryByteMatchesTheCLibrarysTable) {
  // Naming the byte order keeps a byte order mark out of the output, so the first unit is already
  // the character.
  iconv_t cd = iconv_open("UTF-32LE", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP1250";
  int compared = 0;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t expected = ReferenceCharacter(cd, static_cast<unsigned char>(byte));
    // The helper gives 0 both for a failure and for a real NUL, so byte 0 goes through the full
    // comparison.
    if (expected == 0 && byte != 0) {
      // Undefined in the code page: passed through as the control of the same number.
      EXPECT_EQ(UnicodeFromCp1250(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
      continue;
    }
    ++compared;
    EXPECT_EQ(UnicodeFromCp1250(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
    auto back = Cp1250FromUnicode(expected);
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(*back, byte);
  }
  iconv_close(cd);
  // At least 250 of the 256 bytes must have had a reference character, or the loop could pass with
  // hardly anything compared.
  EXPECT_GE(compared, 250);
}

struct TextCase {
  const char* Name;
  std::string Cp1250;
  std::string Utf8;
};

TEST(CodePage1250, TextsConvertBothWays) {
  // A literal is split after a hex escape when the next letter is itself a hex digit: in "\xF8"
  // "e" the escape would otherwise take in the e.
  const TextCase cases[] = {
      {"ascii", "Port COM1", "Port COM1"},
      {"converter",
       "P\xF8"
       "evodn\xEDk",
       "P\xC5\x99"
       "evodn\xC3\xADk"},
      {"capitals", "\xC8\xD8\x8A\x8E", "\xC4\x8C\xC5\x98\xC5\xA0\xC5\xBD"},
      {"degree",
       "25 \xB0"
       "C",
       "25 \xC2\xB0"
       "C"},
      {"quotes and dash",
       "\x84"
       "a\x93 \x96",
       "\xE2\x80\x9E"
       "a\xE2\x80\x9C \xE2\x80\x93"},
      {"euro", "\x80", "\xE2\x82\xAC"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Utf8FromCp1250(c.Cp1250), c.Utf8) << c.Name;
    EXPECT_EQ(Cp1250FromUtf8(c.Utf8), c.Cp1250) << c.Name;
  }
}

TEST(CodePage1250, UnknownAndBrokenInputBecomesQuestionMarks) {
  // Cp1250 holds the expected result here. A well-formed character without a counterpart gives one
  // mark, however many bytes it has, while the malformed C0 AF gives two and ED A0 80 three, one
  // for each byte.
  const TextCase cases[] = {
      {"cyrillic", "a?b",
       "a\xD0\x96"
       "b"},
      {"emoji", "?", "\xF0\x9F\x98\x80"},
      {"lone continuation", "?x", "\x80x"},
      {"cut sequence", "x?", "x\xC5"},
      {"overlong slash", "??", "\xC0\xAF"},
      {"surrogate", "???", "\xED\xA0\x80"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(Cp1250FromUtf8(c.Utf8), c.Cp1250) << c.Name;
  // This is the character D0 96 encodes above; asked for alone, it gives no value instead of a
  // question mark.
  EXPECT_FALSE(Cp1250FromUnicode(0x0416).has_value());
}

}  // namespace
