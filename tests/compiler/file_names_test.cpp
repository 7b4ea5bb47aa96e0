#include <gtest/gtest.h>

#include "compiler/build_driver.h"
#include "compiler/file_names.h"

namespace {

struct NameCase {
  const char* source;
  const char* in;
  const char* out;
  const char* hpj;
  const char* header;
};

class DeriveNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeriveNamesTest, GivesTheFourNamesOfABuild) {
  const NameCase& c = GetParam();
  BuildNames names = DeriveNames(c.source);
  EXPECT_EQ(names.InFilename, c.in);
  EXPECT_EQ(names.OutFilename, c.out);
  EXPECT_EQ(names.HPJFilename, c.hpj);
  EXPECT_EQ(names.HeaderFilename, c.header);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DeriveNamesTest,
    ::testing::Values(
        NameCase{"guide.src", "GUIDE.SRC", "GUIDE.RTF", "GUIDE.HPJ", "GUIDE.HHH"},
        NameCase{"guide", "GUIDE.SRC", "GUIDE.RTF", "GUIDE.HPJ", "GUIDE.HHH"},
        NameCase{"notes.txt", "NOTES.TXT", "NOTES.RTF", "NOTES.HPJ", "NOTES.HHH"},
        // The extension C is stripped, then everything after the first '.'.
        NameCase{"a.b.c", "A.B.C", "A.RTF", "A.HPJ", "A.HHH"},
        // A four-letter extension is not stripped, but replaced.
        NameCase{"guide.help", "GUIDE.HELP", "GUIDE.RTF", "GUIDE.HPJ", "GUIDE.HHH"},
        NameCase{"a", "A.SRC", "A.RTF", "A.HPJ", "A.HHH"},
        NameCase{"report.rtf", "REPORT.RTF", "REPORT.RTF", "REPORT.HPJ", "REPORT.HHH"},
        // A '.' in a folder name is no extension.
        NameCase{"v.1\\x", "V.1\\X.SRC", "V.1\\X.RTF", "V.1\\X.HPJ", "V.1\\X.HHH"},
        NameCase{"v.1/x", "V.1/X.SRC", "V.1/X.RTF", "V.1/X.HPJ", "V.1/X.HHH"},
        NameCase{"./guide", "./GUIDE.SRC", "./GUIDE.RTF", "./GUIDE.HPJ", "./GUIDE.HHH"},
        NameCase{"../docs/guide", "../DOCS/GUIDE.SRC", "../DOCS/GUIDE.RTF", "../DOCS/GUIDE.HPJ",
                 "../DOCS/GUIDE.HHH"},
        NameCase{"docs\\guide.src", "DOCS\\GUIDE.SRC", "DOCS\\GUIDE.RTF", "DOCS\\GUIDE.HPJ",
                 "DOCS\\GUIDE.HHH"}));

TEST(FileNamesTest, HasExtensionLooksAtTheLastPartOnly) {
  EXPECT_EQ(HasExtension("guide.src"), 5u);
  EXPECT_EQ(HasExtension("guide"), 0u);
  EXPECT_EQ(HasExtension("a"), 0u);
  EXPECT_EQ(HasExtension(""), 0u);
  EXPECT_EQ(HasExtension(".profile"), 0u);  // a '.' at index 0 is no extension
  EXPECT_EQ(HasExtension("v.1\\x"), 0u);
  EXPECT_EQ(HasExtension("docs/a.b"), 6u);
}

TEST(FileNamesTest, StripExtensionRemovesOneToThreeCharacters) {
  struct { const char* name; const char* stripped; int result; } cases[] = {
      {"guide.src", "guide", -1}, {"guide.c", "guide", -1}, {"guide.", "guide", -1},
      {"guide.help", "guide.help", 0}, {"guide", "guide", 0}, {"v.1\\x", "v.1\\x", 0},
      {"ab", "ab", 0}, {".c", "", -1},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(StripExtension(name), c.result) << c.name;
    EXPECT_EQ(name, c.stripped) << c.name;
  }
}

TEST(FileNamesTest, AddExtensionReplacesFromTheFirstDot) {
  struct { const char* name; const char* result; } cases[] = {
      {"guide", "guide.RTF"}, {"a.b", "a.RTF"}, {"a.b.c", "a.RTF"},
      {"v.1\\x", "v.1\\x.RTF"}, {"docs/x.y.z", "docs/x.RTF"},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    AddExtension(name, "RTF");
    EXPECT_EQ(name, c.result) << c.name;
  }
}

TEST(FileNamesTest, UpStrChangesAsciiLettersOnly) {
  std::string name = "docs/gu\xe9ide-1.src";
  EXPECT_EQ(UpStr(name), name.size());
  EXPECT_EQ(name, "DOCS/GU\xe9IDE-1.SRC");
}

TEST(FileNamesTest, NamesHaveNoLengthLimit) {
  std::string folder(300, 'f');
  BuildNames names = DeriveNames(folder + "/guide");
  EXPECT_EQ(names.OutFilename, std::string(300, 'F') + "/GUIDE.RTF");
}

}  // namespace
