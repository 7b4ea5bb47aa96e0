#include "help_compiler/diagnostics.h"

#include <gtest/gtest.h>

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
