// Shared libraries loaded on demand: a library found by its bare name gives its functions, and
// a missing library, a missing function and the program's own module each fail with their code.
#include <gtest/gtest.h>

#include "platform/WinBase.h"

namespace {

TEST(Module, ALibraryLoadedByNameGivesItsFunctions) {
  HMODULE math = LoadLibraryA("libm.so.6");
  ASSERT_NE(math, nullptr);
  using Cos = double (*)(double);
  using Generic = void (*)();
  auto cosine = reinterpret_cast<Cos>(reinterpret_cast<Generic>(GetProcAddress(math, "cos")));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetProcAddress(math, "no_such_function_here"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(math));
}

TEST(Module, WhatCannotBeLoadedFailsWithItsCode) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadLibraryA("libzavix-no-such-library.so.1"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The program's own module is no library: it gives no function and is never unloaded.
  HMODULE own = GetModuleHandleA(nullptr);
  EXPECT_EQ(GetProcAddress(own, "cos"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(own));
  EXPECT_EQ(GetModuleHandleA(nullptr), own);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
