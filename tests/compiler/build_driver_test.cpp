#include "compiler/build_driver.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

namespace {

using BuildDriverTest = FolderTest;

TEST_F(BuildDriverTest, WritesTheThreeFiles) {
  WriteFile("guide.src", ".TOPIC intro\nWelcome.\n");
  EXPECT_EQ(MakeHelp("guide.src"), 1);
  EXPECT_TRUE(FileExists("GUIDE.RTF"));
  EXPECT_TRUE(FileExists("GUIDE.HHH"));
  EXPECT_TRUE(FileExists("GUIDE.HPJ"));
  EXPECT_TRUE(platform.messages.empty());  // the caller shows the success
}

TEST_F(BuildDriverTest, HoldsTheWaitCursorAndCaptureAndRestoresThem) {
  WriteFile("guide.src", "");
  HCURSOR before = platform.cursor();
  EXPECT_EQ(MakeHelp("guide"), 1);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"capture", "cursor", "cursor", "release"}));
  EXPECT_EQ(platform.cursor(), before);
  EXPECT_EQ(platform.capture(), nullptr);
}

TEST_F(BuildDriverTest, RefusedNamesTouchNoFile) {
  struct { const char* source; unsigned code; } cases[] = {{"", 2}, {"report.rtf", 14}};
  for (const auto& c : cases) {
    platform.messages.clear();
    platform.calls.clear();
    WriteFile("REPORT.RTF", "kept");
    EXPECT_EQ(MakeHelp(c.source), 0);
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{c.code});
    EXPECT_EQ(platform.calls.back(), "release");
    EXPECT_EQ(ReadFile("REPORT.RTF"), "kept");
  }
}

TEST_F(BuildDriverTest, StopsAtTheFirstFailingPass) {
  EXPECT_EQ(MakeHelp("missing"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_EQ(platform.messages[0].subject, "MISSING.SRC");
  EXPECT_FALSE(FileExists("MISSING.RTF"));
}

TEST_F(BuildDriverTest, AFailedHeaderPassWritesNoOutput) {
  WriteFile("guide.src", ".TOPIC a\n");
  WriteFile("GUIDE.HHH/x", "");
  EXPECT_EQ(MakeHelp("guide"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{12});
  EXPECT_FALSE(FileExists("GUIDE.RTF"));
  EXPECT_FALSE(FileExists("GUIDE.HPJ"));
}

TEST_F(BuildDriverTest, BuildsInAFolderWhateverItsCase) {
  WriteFile("docs/guide.src", ".TOPIC a\n");
  EXPECT_EQ(MakeHelp("DOCS\\guide"), 1);
  EXPECT_TRUE(FileExists("docs/GUIDE.RTF"));
  EXPECT_FALSE(FileExists("DOCS"));
  EXPECT_EQ(MakeHelp("v.1/x"), 0);  // no such folder
  EXPECT_EQ(platform.messages.back().subject, "V.1/X.SRC");
}

TEST_F(BuildDriverTest, SameScriptGivesSameFiles) {
  WriteFile("guide.src", ".TOPIC a\n.INCLUDE b.src\n");
  WriteFile("b.src", ".TOPIC b\ntext\n");
  ASSERT_EQ(MakeHelp("guide"), 1);
  std::string rtf = ReadFile("GUIDE.RTF"), hhh = ReadFile("GUIDE.HHH"), hpj = ReadFile("GUIDE.HPJ");
  ASSERT_EQ(MakeHelp("guide"), 1);
  EXPECT_EQ(ReadFile("GUIDE.RTF"), rtf);
  EXPECT_EQ(ReadFile("GUIDE.HHH"), hhh);
  EXPECT_EQ(ReadFile("GUIDE.HPJ"), hpj);
}

}  // namespace
