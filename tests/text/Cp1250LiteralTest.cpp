// The Czech texts written in UTF-8 reach the window as the Windows-1250 bytes the run-time
// conversion and the C library's converter give for them.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

namespace {

// What the C library makes of a UTF-8 text in Windows-1250; empty when it cannot convert it.
std::string ReferenceCp1250(const std::string& utf8) {
  iconv_t cd = iconv_open("CP1250", "UTF-8");
  std::string in = utf8, out(in.size() + 1, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

TEST(Cp1250Literal, EveryLetterOfTheCodePageConvertsAsTheCLibrarySays) {
  struct Row {
    const char* Utf8;
    const char* Converted;
  };
  const Row rows[] = {
      {"", ""_cp1250},
      {"Vstup 1", "Vstup 1"_cp1250},
      {"převodník neodpovídá", "převodník neodpovídá"_cp1250},
      {"Uživatelská linearizace", "Uživatelská linearizace"_cp1250},
      {"ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ áčďéěíňóřšťúůýž", "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ áčďéěíňóřšťúůýž"_cp1250},
      {"ĄĆĘŁŃŚŹŻ ąćęłńśźż ÄÖÜß äöüß ŐŰőű ĹĽŔ ĺľŕ ĂŞŢ ăşţ", "ĄĆĘŁŃŚŹŻ ąćęłńśźż ÄÖÜß äöüß ŐŰőű ĹĽŔ ĺľŕ ĂŞŢ ăşţ"_cp1250},
      {"°C ± × ÷ µ § € „“ ‚‘ – — … ‰ ™ •", "°C ± × ÷ µ § € „“ ‚‘ – — … ‰ ™ •"_cp1250},
  };
  for (const Row& row : rows) {
    std::string expected = ReferenceCp1250(row.Utf8);
    EXPECT_FALSE(expected.empty() && row.Utf8[0] != '\0') << row.Utf8;
    EXPECT_EQ(std::string(row.Converted), expected) << row.Utf8;
    EXPECT_EQ(std::string(row.Converted), codepage::Cp1250FromUtf8(row.Utf8)) << row.Utf8;
    EXPECT_EQ(codepage::Utf8FromCp1250(row.Converted), row.Utf8) << row.Utf8;
  }
}

TEST(Cp1250Literal, TheSameTextIsOneStorage) {
  EXPECT_EQ("Zápis"_cp1250, "Zápis"_cp1250);
  EXPECT_STREQ("Z\xE1pis", "Zápis"_cp1250);
}

}  // namespace
