#include "compiler/topic_file.h"

#include <gtest/gtest.h>

#include "tests/compiler/topic_expectations.h"
#include "tests/support/test_folder.h"

namespace {

class TopicFileTest : public FolderTest {
 protected:
  // The topic file written for `script`, between prologue and closing topic
  // ("\\page" included), with its line ends turned back into "\n".
  std::string Body(const std::string& script) {
    WriteFile("T.SRC", script);
    EXPECT_EQ(CreateHelpFromMetascript("T.SRC", "T.RTF"), -1);
    std::string file = ReadFile("T.RTF");
    std::string expected_start = Crlf(kTopicPrologue);
    std::string expected_end = Crlf(kClosingTopic);
    EXPECT_EQ(file.substr(0, expected_start.size()), expected_start);
    EXPECT_GE(file.size(), expected_start.size() + expected_end.size());
    EXPECT_EQ(file.substr(file.size() - expected_end.size()), expected_end);
    std::string body = file.substr(expected_start.size(),
                                   file.size() - expected_start.size() - expected_end.size());
    EXPECT_EQ(Crlf(Plain(body)), body) << "every line end is CR LF";
    return Plain(body);
  }

  static std::string Plain(const std::string& crlf) {
    std::string out;
    for (char c : crlf) if (c != '\r') out += c;
    return out;
  }
};

TEST_F(TopicFileTest, WorkedExample) {
  EXPECT_EQ(Body("; sample\n"
                 ".TOPIC intro\n"
                 ".TITLE Introduction\n"
                 ".KEYWORD start;overview\n"
                 "Welcome.\n"
                 "\n"
                 ".UL Read this\n"
                 ".TOPIC next\n"
                 "More text.\n"),
            "#{\\footnote intro}\n"
            "${\\footnote Introduction\n}\n"
            "K{\\footnote ;start;overview\n}\n"
            "Welcome.\n"
            "\\par\n"
            "{\\ul Read this\n}"
            "\\page\n"
            "#{\\footnote next}\n"
            "${\\footnote next}\n"
            "More text.\n"
            "\\page");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(TopicFileTest, EmptyScriptGivesPrologueAndClosingTopicOnly) {
  EXPECT_EQ(Body(""), "");
}

TEST_F(TopicFileTest, TopicCommands) {
  struct { const char* script; const char* body; } cases[] = {
      // Text before the first topic gets an empty title and shares its page.
      {"Hello\n.TOPIC a\nx\n", "${\\footnote }\nHello\n#{\\footnote a}\n${\\footnote a}\nx\n\\page"},
      // A .TITLE after text gives a second title; two .TITLEs give two.
      {".TOPIC a\nx\n.TITLE T\n", "#{\\footnote a}\n${\\footnote a}\nx\n${\\footnote T\n}\n\\page"},
      {".TOPIC a\n.TITLE A\n.TITLE B\n", "#{\\footnote a}\n${\\footnote A\n}\n${\\footnote B\n}\n\\page"},
      // Spaces only are text, not a blank line; an unknown command is text.
      {".TOPIC a\n   \n.FOO bar\n", "#{\\footnote a}\n${\\footnote a}\n   \n.FOO bar\n\\page"},
      // The project file's commands write nothing and bring no title.
      {".TOPIC a\n.HPJOPT x\n.hpjmap a.h\n", "#{\\footnote a}\n\\page"},
      // Underlines: .UL opens without a space and closes with "}" alone.
      {".ULBOLD b\n.ULITALIC i\n.ULBOLDITAL bi\n",
       " {\\ul\\b b\n}  {\\ul\\i i\n}  {\\ul\\b\\i bi\n} "},
      // Command words in any case; the tab belongs to the word.
      {".topic Intro more\n.TOPIC\tx\n", "#{\\footnote Intro}\n${\\footnote Intro}\n.TOPIC\tx\n\\page"},
      // The rest of the line keeps all but one space; without a newline it is empty.
      {".TOPIC a\n.TITLE   Two words\n.TITLE", "#{\\footnote a}\n${\\footnote   Two words\n}\n${\\footnote }\n\\page"},
      // A topic begun in one file goes on in the file it includes.
      {".TOPIC a\n.INCLUDE INC.SRC\n", "#{\\footnote a}\n${\\footnote a}\nincluded\n\\page"},
  };
  WriteFile("INC.SRC", "included\n");
  for (const auto& c : cases) EXPECT_EQ(Body(c.script), c.body) << c.script;
}

TEST_F(TopicFileTest, TopicWithoutNameAndBlankLineFirst) {
  EXPECT_EQ(Body("\n.TOPIC\n"), "\\par\n#{\\footnote }\n\\page");
}

TEST_F(TopicFileTest, MissingScriptCreatesNothing) {
  EXPECT_EQ(CreateHelpFromMetascript("NONE.SRC", "NONE.RTF"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_FALSE(FileExists("NONE.RTF"));
}

TEST_F(TopicFileTest, OutputThatCannotBeCreated) {
  WriteFile("T.SRC", "x\n");
  WriteFile("T.RTF/inside", "");  // the output name is a folder
  EXPECT_EQ(CreateHelpFromMetascript("T.SRC", "T.RTF"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{11});
}

TEST_F(TopicFileTest, FailedIncludeKeepsWhatWasWrittenWithoutClosingTopic) {
  WriteFile("T.SRC", ".TOPIC a\n.INCLUDE gone.src\nnever\n");
  EXPECT_EQ(CreateHelpFromMetascript("T.SRC", "T.RTF"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_EQ(ReadFile("T.RTF"), Crlf(kTopicPrologue + "#{\\footnote a}\n"));
}

TEST_F(TopicFileTest, AFullDiskIsReportedOncePerFileAndFailsThePass) {
  WriteFile("T.SRC", std::string(2000000, 'x') + "\n" + std::string(2000000, 'y') + "\n");
  EXPECT_EQ(CreateHelpFromMetascript("T.SRC", "/dev/full"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{9});
  EXPECT_EQ(platform.messages[0].subject, "/dev/full");
}

TEST_F(TopicFileTest, AFailureAtCloseIsReportedToo) {
  WriteFile("T.SRC", "small\n");
  EXPECT_EQ(CreateHelpFromMetascript("T.SRC", "/dev/full"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{9});
}

TEST_F(TopicFileTest, OutputNameFoundWithoutRegardToCase) {
  WriteFile("docs/guide.src", ".TOPIC a\n");
  WriteFile("docs/guide.rtf", "old");
  EXPECT_EQ(CreateHelpFromMetascript("DOCS/GUIDE.SRC", "DOCS\\GUIDE.RTF"), -1);
  EXPECT_NE(ReadFile("docs/guide.rtf"), "old");
  EXPECT_FALSE(FileExists("DOCS"));
  EXPECT_FALSE(FileExists("docs/GUIDE.RTF"));
}

}  // namespace
