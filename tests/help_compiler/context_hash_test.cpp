#include "help_compiler/context_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(ContextHashTest, MatchesTheValuesOfRealHelpFiles) {
  struct {
    const char* context;
    std::int32_t hash;
  } cases[] = {
      {"Intro", 87923292},          {"Contents", 636769674},
      {"CONTENTS", 636769674},      {"Classes", -270949234},
      {"IDH_FILE_OPEN", 1824985967}, {"Quillmark_Main_Window", -55112543},
      {"a.b_c", 59107561},
  };
  for (const auto& c : cases) EXPECT_EQ(ContextHash(c.context), c.hash) << c.context;
}

TEST(ContextHashTest, ValidStringsAreLettersDigitsDotsAndUnderscores) {
  for (const char* good : {"a", "Z9", "a.b_c", "0123456789", "IDH_FILE_OPEN"})
    EXPECT_TRUE(IsValidContextString(good)) << good;
  for (const char* bad : {"", "a b", "a-b", "a!b", "ctx>win", "ctx@file", "\xe9t\xe9"})
    EXPECT_FALSE(IsValidContextString(bad)) << bad;
}

}  // namespace
