// The check before a build: each kind of warning, where it points, and the
// lines that must pass without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/build_driver.h"
#include "compiler/script_check.h"
#include "platform/os/text_chunk.h"
#include "tests/support/test_folder.h"

namespace {

struct CheckCase {
  const char* name;
  std::string script;                 // MAIN.SRC
  const char* included;               // PART.SRC, or null
  std::vector<std::string> expected;  // formatted warnings
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptCheckTest : public FolderTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ScriptCheckTest, WarnsOfWhatTheBuildWouldTakeSilently) {
  const CheckCase& c = GetParam();
  WriteFile("MAIN.SRC", c.script);
  if (c.included != nullptr) WriteFile("PART.SRC", c.included);
  std::vector<std::string> got;
  for (const ScriptWarning& warning : CheckMetascript("MAIN.SRC")) {
    got.push_back(FormatWarning(warning, false));
  }
  EXPECT_EQ(got, c.expected);
}

const char kNotRead[] = ": this line and those after it are never read: the .INCLUDE on line ";
const char kOpen[] = " '{' still open at the end of the topic; the topic file will be broken";
const char kClosed[] =
    ": warning: '}' closes a group that the topic never opened; the topic file will be broken";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptCheckTest,
    ::testing::Values(
        // Command words.
        CheckCase{"MisspelledCommand", ".TOPIC a\n.TOPC b\n", nullptr,
                  {"MAIN.SRC:2: warning: '.TOPC' is not a command; the line is topic text "
                   "(did you mean .TOPIC?)"}},
        CheckCase{"IndentedAndLowerCase", "  .titel Intro\n", nullptr,
                  {"MAIN.SRC:1: warning: '.titel' is not a command; the line is topic text "
                   "(did you mean .TITLE?)"}},
        CheckCase{"NothingNear", ".frobnicate x\n", nullptr,
                  {"MAIN.SRC:1: warning: '.frobnicate' is not a command; the line is topic text"}},
        // The nearest word is looked for within two edits, however long the
        // word or how far its length is from a command word's.
        CheckCase{"TwoEditsLonger", ".BOLDITALXY x\n", nullptr,
                  {"MAIN.SRC:1: warning: '.BOLDITALXY' is not a command; the line is topic text "
                   "(did you mean .BOLDITAL?)"}},
        CheckCase{"TwoEditsShorter", ".HPJBAGGE x\n", nullptr,
                  {"MAIN.SRC:1: warning: '.HPJBAGGE' is not a command; the line is topic text "
                   "(did you mean .HPJBAGGAGE?)"}},
        CheckCase{"ThreeEditsAway", ".TOPICXYZ x\n", nullptr,
                  {"MAIN.SRC:1: warning: '.TOPICXYZ' is not a command; the line is topic text"}},
        CheckCase{"ALongWord", ".TOPIC" + std::string(5000, 'X') + "\n", nullptr,
                  {"MAIN.SRC:1: warning: '.TOPIC" + std::string(34, 'X') +
                   "' is not a command; the line is topic text"}},
        CheckCase{"TabAfterTheWord", ".TOPIC\tintro\n", nullptr,
                  {"MAIN.SRC:1: warning: '.TOPIC\\tintro' is not a command; the line is topic text "
                   "(a tab after .TOPIC makes it part of the word; use a space)"}},
        CheckCase{"DotsAndNumbersAreText", "...\n.5 inch\n. x\n.\nend.\n", nullptr, {}},
        CheckCase{"CommandsAndCommentsPass",
                  ".topic a\n;.TOPC in a comment\n  ;note\n.Title x\n.HPJOPT COMPRESS=0\n", nullptr,
                  {}},
        // Braces, per topic.
        CheckCase{"BalancedAndEscaped",
                  ".TOPIC a\n{\\b bold} \\{ \\} \\\\\n.TITLE {\\i t}\n.LINK b \"{x}\"\n", nullptr, {}},
        CheckCase{"OpenAtTheNextTopic", ".TOPIC a\ntext {\\b bold\nmore\n.TOPIC b\nfine\n", nullptr,
                  {std::string("MAIN.SRC:2: warning: 1") + kOpen}},
        CheckCase{"OpenAtTheEnd", ".TOPIC a\n{{x}\n", nullptr,
                  {std::string("MAIN.SRC:2: warning: 1") + kOpen}},
        CheckCase{"OpenedInACommand", ".TOPIC a\n.BOLD {x\n", nullptr,
                  {std::string("MAIN.SRC:2: warning: 1") + kOpen}},
        CheckCase{"ClosedOnce", ".TOPIC a\nx}\n{y}\n", nullptr, {std::string("MAIN.SRC:2") + kClosed}},
        CheckCase{"EscapedBackslashThenBrace", ".TOPIC a\n\\\\}\n", nullptr,
                  {std::string("MAIN.SRC:2") + kClosed}},
        CheckCase{"TopicsCountApart", ".TOPIC a\n{\n.TOPIC b\n}\n", nullptr,
                  {std::string("MAIN.SRC:2: warning: 1") + kOpen, std::string("MAIN.SRC:4") + kClosed}},
        CheckCase{"ProjectLinesAreNotCounted", ".TOPIC a\n.HPJCONFIG BrowseButtons({)\n", nullptr, {}},
        CheckCase{"AcrossAnInclude", ".TOPIC a\n{\n.INCLUDE PART.SRC\n", "}\n", {}},
        CheckCase{"OpenInTheIncludedFile", ".TOPIC a\n.INCLUDE PART.SRC\n", "\n{x\n",
                  {std::string("PART.SRC:2: warning: 1") + kOpen}},
        // Lines after an .INCLUDE.
        CheckCase{"LinesAfterAnInclude", ".TOPIC a\n.INCLUDE PART.SRC\n\n; note\nlost\nlost too\n",
                  "text\n", {std::string("MAIN.SRC:5: warning") + kNotRead + "2 does not return"}},
        CheckCase{"OnlyBlanksAndCommentsAfter", ".INCLUDE PART.SRC\n  \n;end\n\n", "text\n", {}},
        CheckCase{"IncludedFilesAreCheckedToo", ".INCLUDE part.src\n", ".TOPC x\n",
                  {"part.src:1: warning: '.TOPC' is not a command; the line is topic text "
                   "(did you mean .TOPIC?)"}},
        CheckCase{"AMissingIncludeIsLeftToTheBuild", ".INCLUDE nowhere.src\nlost\n", nullptr,
                  {std::string("MAIN.SRC:2: warning") + kNotRead + "1 does not return"}},
        CheckCase{"ALoopEnds", ".INCLUDE PART.SRC\n", ".INCLUDE MAIN.SRC\n", {}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

using ScriptCheckLargeTest = FolderTest;

// A file of many blocks is summarised a chunk at a time, on several
// threads; what carries from chunk to chunk (line numbers, a topic's open
// braces, an .INCLUDE) must come out as from one reading.
TEST_F(ScriptCheckLargeTest, AFileOfManyChunksIsCheckedAsOne) {
  std::string script;
  const std::string text = "Some text of a topic, long enough to fill the blocks of the file.\n";
  for (size_t line = 1; line <= 40000; ++line) {
    switch (line) {
      case 1: script += ".TOPIC a\n"; break;
      case 10000: script += ".TOPC x\n"; break;
      case 12000: script += "{\\b open\n"; break;
      case 20000: script += "closed}\n"; break;  // no warning: the same topic
      case 25000: script += "}\n"; break;
      case 26000: script += ".TOPIC b\n"; break;
      case 27000: script += "{\n"; break;
      case 28000: script += ".INCLUDE PART.SRC\n"; break;
      case 39990: script += "lost\n"; break;
      default: script += line > 28000 ? "\n" : text;
    }
  }
  ASSERT_GT(script.size(), 4u * 262144u);
  WriteFile("MAIN.SRC", script);
  WriteFile("PART.SRC", "}\n.TOPC y\n");
  std::vector<std::string> got;
  for (const ScriptWarning& warning : CheckMetascript("MAIN.SRC")) got.push_back(FormatWarning(warning, false));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "MAIN.SRC:10000: warning: '.TOPC' is not a command; the line is topic text "
                     "(did you mean .TOPIC?)",
                     std::string("MAIN.SRC:25000") + kClosed,
                     std::string("MAIN.SRC:39990: warning") + kNotRead + "28000 does not return",
                     "PART.SRC:2: warning: '.TOPC' is not a command; the line is topic text "
                     "(did you mean .TOPIC?)",
                 }));
}

// Lines longer than the check holds are gone through in pieces: their
// first word, braces anywhere in them, an escape that a piece ends in, CR
// LF line ends and a Ctrl-Z must come out as for short lines.
TEST_F(ScriptCheckLargeTest, LinesOfMegabytesAreCheckedInPieces) {
  const std::string megabytes(3 << 20, 'x');
  std::string script = "\xEF\xBB\xBF.TOPIC a\r\n";                 // 1
  script += "{" + megabytes + "}}\r\n";                              // 2: one '}' too many
  script += ".TOPC " + megabytes + "\n";                              // 3
  script += std::string(1 << 20, '\\') + "{" + megabytes + "\n";    // 4: escaped backslashes, then '{'
  script += ".TOPIC b\n";                                             // 5
  script += ".TITLE " + megabytes + "\\{\n";                          // 6: escaped
  script += ".INCLUDE PART.SRC\n";                                    // 7
  script += std::string(2 << 20, ' ') + "\r\n;" + megabytes + "\n";  // 8, 9: blank, comment
  script += megabytes + "lost\x1A.TOPC never read\n";                // 10
  WriteFile("MAIN.SRC", script);
  WriteFile("PART.SRC", "text\n");
  std::vector<std::string> got;
  for (const ScriptWarning& warning : CheckMetascript("MAIN.SRC")) got.push_back(FormatWarning(warning, false));
  EXPECT_EQ(got, (std::vector<std::string>{
                     std::string("MAIN.SRC:2") + kClosed,
                     "MAIN.SRC:3: warning: '.TOPC' is not a command; the line is topic text "
                     "(did you mean .TOPIC?)",
                     std::string("MAIN.SRC:4: warning: 1") + kOpen,
                     std::string("MAIN.SRC:10: warning") + kNotRead + "7 does not return",
                 }));
}

// A line that begins just where a block ends belongs to that block's
// chunk, which runs to the first newline at or past the block's end; the
// next block's chunk starts after it. Here that line is long.
TEST_F(ScriptCheckLargeTest, ALongLineThatBeginsWhereABlockEndsIsCheckedOnce) {
  std::string script = ".TOPIC a\n";
  script += std::string(TextChunk::kBlockSize - script.size() - 1, 'x') + "\n";
  ASSERT_EQ(script.size(), TextChunk::kBlockSize);
  script += ".TOPC " + std::string(2u << 20, 'y') + "\n.TOPC z\n";
  WriteFile("MAIN.SRC", script);
  std::vector<std::string> got;
  for (const ScriptWarning& warning : CheckMetascript("MAIN.SRC")) got.push_back(FormatWarning(warning, false));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "MAIN.SRC:3: warning: '.TOPC' is not a command; the line is topic text "
                     "(did you mean .TOPIC?)",
                     "MAIN.SRC:4: warning: '.TOPC' is not a command; the line is topic text "
                     "(did you mean .TOPIC?)",
                 }));
}

using ScriptCheckExampleTest = FolderTest;

TEST_F(ScriptCheckExampleTest, TheBundledExampleHasNoWarnings) {
  for (const char* name : {"guide.src", "reference.src"}) {
    std::filesystem::copy_file(std::string(QUILLMARK_SOURCE_DIR) + "/examples/" + name, name);
  }
  EXPECT_TRUE(CheckMetascript(DeriveNames("guide").InFilename).empty());
}

TEST(ScriptCheckFormatTest, AsErrorSaysError) {
  ScriptWarning warning{"A.SRC", 7, "x"};
  EXPECT_EQ(FormatWarning(warning, false), "A.SRC:7: warning: x");
  EXPECT_EQ(FormatWarning(warning, true), "A.SRC:7: error: x");
}

}  // namespace
