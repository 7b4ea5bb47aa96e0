#include "help_compiler/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(DiagnosticsTest, MessagesNameTheirPlaceAndWarningsFollowTheLevel) {
  Diagnostics diagnostics;
  diagnostics.SetWarningLevel(2);
  diagnostics.Warning(4113, 1, {"GUIDE.RTF", 0, 3}, "unresolved jump or pop-up 'gloss_x'");
  diagnostics.Warning(4000, 3, {"GUIDE.RTF", 0, 1}, "dropped: above the level");
  diagnostics.Error(1230, {"GUIDE.HPJ", 12, 0}, "bad line");
  diagnostics.Error(1100, {}, "no place");
  ASSERT_EQ(diagnostics.Messages().size(), 3u);
  EXPECT_EQ(diagnostics.ErrorCount(), 2);
  EXPECT_EQ(diagnostics.WarningCount(), 1);
  EXPECT_EQ(FormatMessage(diagnostics.Messages()[0]),
            "Warning 4113: GUIDE.RTF, topic 3: unresolved jump or pop-up 'gloss_x'");
  EXPECT_EQ(FormatMessage(diagnostics.Messages()[1]), "Error 1230: GUIDE.HPJ, line 12: bad line");
  EXPECT_EQ(FormatMessage(diagnostics.Messages()[2]), "Error 1100: no place");
}

TEST(DiagnosticsTest, WrittenMessagesAreEveryLineInOrderPastTheWriteBlocks) {
  // Far more than one block of output: each line whole, none lost at a
  // block's end or after the last.
  Diagnostics diagnostics;
  std::string expected;
  for (int i = 0; i < 3001; ++i) {
    diagnostics.Warning(4113, 1, {"GUIDE.RTF", 0, i + 1}, "unresolved jump or pop-up 'x" + std::to_string(i) + "'");
    expected += FormatMessage(diagnostics.Messages().back()) + "\n";
  }
  ASSERT_GT(expected.size(), 3u << 16);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  WriteMessages(out, diagnostics);
  std::rewind(out);
  std::string written;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, out)) > 0;) written.append(block, got);
  std::fclose(out);
  EXPECT_EQ(written, expected);
}
