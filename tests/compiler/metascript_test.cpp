#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/metascript.h"
#include "tests/support/test_folder.h"

namespace {

using namespace std::string_literals;

struct ParseCase {
  std::string input;
  std::string separators;
  size_t start;
  bool upper;
  size_t max;
  std::string token;
  size_t index;
};

TEST(ParseTest, TakesOneTokenAndStopsAtItsSeparator) {
  const ParseCase cases[] = {
      {".topic intro\n", " \n", 0, true, kNoLimit, ".TOPIC", 6},
      {".topic intro\n", " \n", 6, false, kNoLimit, "intro", 12},
      {"   ", " \n", 0, false, kNoLimit, "", 3},             // separators only
      {"abc", " \n", 3, false, kNoLimit, "", 3},             // at the end
      {"  ;comment\n", " \n", 0, true, kNoLimit, ";COMMENT", 10},
      {".TOPIC\tintro\n", " \n", 0, true, kNoLimit, ".TOPIC\tINTRO", 12},  // a tab is no separator
      {" a;;b\n", ";\n", 2, false, kNoLimit, "b", 5},        // ';;' counts as one
      {"abcdef", " \n", 0, false, 3, "abc", 3},              // MaxLen taken
      {"x\"text\" tail", "\"", 1, false, kNoLimit, "text", 6},
  };
  for (const ParseCase& c : cases) {
    std::string token = "stale";
    EXPECT_EQ(Parse(c.input, c.separators, c.start, c.upper, c.max, token), c.index) << c.input;
    EXPECT_EQ(token, c.token) << c.input;
  }
}

TEST(ParseTest, StartBeyondTheInputLeavesTheBufferAlone) {
  std::string token = "kept";
  EXPECT_EQ(Parse("abc", " \n", 4, false, kNoLimit, token), 0u);
  EXPECT_EQ(token, "kept");
}

class ReaderTest : public FolderTest {
 protected:
  // The lines a reader hands on, with their command words.
  std::vector<std::string> Lines(const std::string& name) { return Lines(name, ScriptReader()); }
  std::vector<std::string> Lines(const std::string& name, ScriptReader reader) {
    std::vector<std::string> lines;
    if (!reader.Open(name)) return {"<cannot open>"};
    ScriptLine line;
    while (reader.Next(line)) lines.push_back(std::string(line.NextLine));
    if (reader.failed()) lines.push_back("<failed>");
    return lines;
  }
};

TEST_F(ReaderTest, FileBytesFollowTheTextRules) {
  // A byte order mark is skipped, carriage returns are dropped, a NUL is a
  // character and Ctrl-Z ends the input.
  WriteFile("a.src", "\xEF\xBB\xBF.TOPIC a\r\nx\ry\0z\r\n\x1Alost\n"s);
  EXPECT_EQ(Lines("a.src"), (std::vector<std::string>{".TOPIC a\n", std::string("xy\0z\n", 5)}));
}

TEST_F(ReaderTest, CommentsAreSkippedAndLastLineMayLackItsNewline) {
  WriteFile("a.src", "  ;comment\n;;;\nx ; y\n;note\nlast");
  EXPECT_EQ(Lines("a.src"), (std::vector<std::string>{"x ; y\n", "last"}));
}

TEST_F(ReaderTest, ALongLineIsOneLine) {
  std::string line(100000, 'x');
  WriteFile("a.src", line + "\nend\n");
  EXPECT_EQ(Lines("a.src"), (std::vector<std::string>{line + "\n", "end\n"}));
}

TEST_F(ReaderTest, IncludeContinuesInTheNamedFileAndNeverReturns) {
  WriteFile("a.src", "one\n.include b.src trailing\nnever\n");
  WriteFile("b.src", "two\n");
  EXPECT_EQ(Lines("a.src"), (std::vector<std::string>{"one\n", "two\n"}));
}

TEST_F(ReaderTest, NamesAreFoundWithoutRegardToCase) {
  WriteFile("docs/Part.Src", "found\n");
  WriteFile("a.src", ".INCLUDE DOCS\\PART.SRC\n");
  EXPECT_EQ(Lines("A.SRC"), (std::vector<std::string>{"found\n"}));
}

TEST_F(ReaderTest, AMissingIncludeIsReportedWithTheLineThatNamesIt) {
  WriteFile("a.src", "one\n\n.INCLUDE missing.src\n");
  EXPECT_EQ(Lines("a.src"), (std::vector<std::string>{"one\n", "\n", "<failed>"}));
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_EQ(platform.messages[0].subject, "a.src:3: missing.src");
}

TEST_F(ReaderTest, IncludeLoopsAreReportedNotFollowed) {
  struct { const char* name; std::vector<std::pair<const char*, const char*>> files; } loops[] = {
      {"self", {{"a.src", "x\n.INCLUDE A.SRC\n"}}},
      {"two", {{"a.src", ".INCLUDE b.src\n"}, {"b.src", ".INCLUDE ./a.src\n"}}},
      {"many", {{"a.src", ".INCLUDE b.src\n"}, {"b.src", ".INCLUDE c.src\n"},
                {"c.src", ".INCLUDE d.src\n"}, {"d.src", ".INCLUDE b.src\n"}}},
  };
  for (const auto& loop : loops) {
    platform.messages.clear();
    for (const auto& [name, text] : loop.files) WriteFile(name, text);
    EXPECT_EQ(Lines("a.src").back(), "<failed>") << loop.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{17}) << loop.name;
  }
}

TEST_F(ReaderTest, AFolderOrAMissingFileCannotBeOpened) {
  WriteFile("dir.src/inside", "");
  EXPECT_EQ(Lines("dir.src"), std::vector<std::string>{"<cannot open>"});
  EXPECT_EQ(Lines("missing.src"), std::vector<std::string>{"<cannot open>"});
  WriteFile("a.src", ".INCLUDE dir.src\n");
  EXPECT_EQ(Lines("a.src"), std::vector<std::string>{"<failed>"});
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
}

TEST_F(ReaderTest, ACommandReaderSkipsOtherLinesButFollowsIncludes) {
  WriteFile("a.src", "text\n .topic a\n;.TOPIC b\n.TITLE t\n.TOPIC\tc\n.INCLUDE b.src\n");
  WriteFile("b.src", "more\n.TOPIC d\n.HPJOPT x\n.TOPIC");
  EXPECT_EQ(Lines("a.src", ScriptReader(Command::Topic)),
            (std::vector<std::string>{" .topic a\n", ".TOPIC d\n", ".TOPIC"}));
}

TEST_F(ReaderTest, AChangedFileIsReadAnew) {
  WriteFile("a.src", "first\n");
  EXPECT_EQ(Lines("a.src"), std::vector<std::string>{"first\n"});
  WriteFile("a.src", "second, longer\n");
  EXPECT_EQ(Lines("a.src"), std::vector<std::string>{"second, longer\n"});
  ForgetScripts();
}

TEST(ScriptLineTest, RestOfLineSkipsOneSeparator) {
  struct { const char* line; const char* rest; } cases[] = {
      {".TITLE   Two words\n", "  Two words\n"},
      {".TITLE\n", ""},
      {".TITLE", ""},
      {".TITLE \n", "\n"},
  };
  for (const auto& c : cases) {
    ScriptLine line;
    line.NextLine = c.line;
    std::string word;
    line.StartNext = Parse(line.NextLine, " \n", 0, true, kNoLimit, word);
    EXPECT_EQ(line.Rest(), c.rest) << c.line;
  }
}

}  // namespace
