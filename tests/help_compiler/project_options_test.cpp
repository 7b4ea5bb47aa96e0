// The [OPTIONS] stored outside the topics: ICON and CITATION as |SYSTEM
// records, FORCEFONT and MAPFONTSIZE in |FONT, MULTIKEY as keyword tables
// of their own; each compiled and read back.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "help_compiler/help_compiler.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "tests/support/test_folder.h"

namespace {

// Two topics: 8, 10 and 14 point text; A and K keywords; a B footnote that no
// MULTIKEY names.
const char kTopicFile[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\n"
    "#{\\footnote one}${\\footnote One}K{\\footnote shared}A{\\footnote alpha; shared }"
    "B{\\footnote beta}\n\\fs16 small \\fs20 ten \\f1\\fs28 large\\par\n\\page\n"
    "#{\\footnote two}${\\footnote Two}A{\\footnote shared}\nText.\\par\n}\n";

class ProjectOptionsTest : public FolderTest {
 protected:
  HelpFile Build(const std::string& options) {
    WriteFile("GUIDE.RTF", kTopicFile);
    WriteFile("GUIDE.HPJ", "[OPTIONS]\n" + options + "[FILES]\nGUIDE.RTF\n");
    Diagnostics diagnostics;
    HelpCompileOutcome outcome = CompileHelpProject("GUIDE.HPJ", diagnostics);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(diagnostics.Messages().empty()) << FormatMessage(diagnostics.Messages()[0]);
    HelpFileRead read = ReadHelpFile(ReadFile("GUIDE.HLP"));
    if (!read.file) {
      ADD_FAILURE() << read.error;
      return {};
    }
    EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{});
    return *read.file;
  }
};

std::map<std::string, std::set<std::string>> TitlesByKeyword(const HelpFile& help,
                                                              const std::vector<StoredKeyword>& keywords) {
  std::map<std::string, std::set<std::string>> out;
  for (const StoredKeyword& keyword : keywords)
    for (std::uint32_t offset : keyword.offsets) out[keyword.text].insert(help.TopicAt(offset)->title);
  return out;
}

TEST_F(ProjectOptionsTest, MultikeyLettersGetKeywordTablesOfTheirOwn) {
  HelpFile help = Build("MULTIKEY=A\n");
  ASSERT_EQ(help.letter_keywords.size(), 1u);
  EXPECT_EQ(TitlesByKeyword(help, help.letter_keywords.at('A')),
            (std::map<std::string, std::set<std::string>>{{"alpha", {"One"}}, {"shared", {"One", "Two"}}}));
  EXPECT_EQ(TitlesByKeyword(help, help.keywords),
            (std::map<std::string, std::set<std::string>>{{"shared", {"One"}}}));
  EXPECT_NE(help.File("|AWMAP"), nullptr);
  EXPECT_EQ(help.File("|BWBTREE"), nullptr);  // B is no MULTIKEY letter
}

TEST_F(ProjectOptionsTest, IconAndCitationAreSystemRecords) {
  std::string icon("\0\0\1\0\1\0" "rest of the icon", 22);
  WriteFile("guide.ico", icon);
  HelpFile help = Build("ICON=GUIDE.ICO\nCITATION=From the guide\n");
  std::map<int, std::string> records;
  for (const SystemRecord& record : help.system.records) records[record.type] = record.data;
  EXPECT_EQ(records[5], icon);
  EXPECT_EQ(records[8], std::string("From the guide\0", 15));
}

TEST_F(ProjectOptionsTest, ForcefontAndMapfontsizeChangeTheFonts) {
  HelpFile plain = Build("");
  HelpFile changed = Build("FORCEFONT=Courier New\nMAPFONTSIZE=8-10:12\nMAPFONTSIZE=14:16\n");
  ASSERT_EQ(plain.fonts.size(), changed.fonts.size());
  std::multiset<int> sizes_before, sizes_after;
  for (std::size_t i = 0; i < plain.fonts.size(); ++i) {
    sizes_before.insert(plain.fonts[i].half_points);
    sizes_after.insert(changed.fonts[i].half_points);
  }
  EXPECT_EQ(sizes_before, (std::multiset<int>{16, 20, 28}));
  EXPECT_EQ(sizes_after, (std::multiset<int>{24, 24, 32}));
  for (const std::string& face : changed.face_names) EXPECT_EQ(face, "Courier New");
}

}  // namespace
