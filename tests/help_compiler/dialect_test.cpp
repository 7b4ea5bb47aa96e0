// A small project that uses the rest of the dialect: windows, an alias,
// build tags, a non-scrolling region, paragraph formatting, and jumps into a
// secondary window and into another help file. What dump reads back must be
// what the project and topic files meant; the hashes come from the
// fixtures' own hash, not the compiler's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "help_compiler/dump.h"
#include "help_compiler/help_compiler.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "tests/help_compiler/help_file_fixtures.h"
#include "tests/support/test_folder.h"

namespace {

const char kProject[] =
    "[OPTIONS]\n"
    "TITLE=Dialect\n"
    "BUILD=ADVANCED & ~DRAFT\n"
    "[FILES]\n"
    "DIALECT.RTF\n"
    "[BUILDTAGS]\n"
    "ADVANCED\n"
    "DRAFT\n"
    "[ALIAS]\n"
    "start = intro\n"
    "[WINDOWS]\n"
    "main = \"Dialect Guide\", (0, 0, 1023, 1023), 1, (255, 255, 255), (192, 192, 192)\n"
    "note = \"Note\", (512, 10, 500, 300), , (255, 255, 224)\n";

const char kTopics[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
    "\\keepn #{\\footnote intro}${\\footnote Intro}Intro title\\par\n"
    "\\pard See {\\uldb Glossary}{\\v gloss>note}, {\\uldb Other}{\\v other_topic@OTHER.HLP},\n"
    "a {\\ul word}{\\v %gloss} and {\\uldb both}{\\v index>note@OTHER.HLP}.\\par\n"
    "\\pard\\qr\\li720\\ri360\\fi-360\\sb120\\sa240\\sl280\\tx1440\\tqr\\tx2880 Right\\tab one\\tab two\\par\n"
    "\\page\n"
    "#{\\footnote gloss}${\\footnote Glossary}*{\\footnote advanced}Words.\\par\n"
    "\\page\n"
    "#{\\footnote draft}${\\footnote Draft}*{\\footnote ADVANCED; DRAFT}Not built.\\par\n"
    "\\page\n"
    "#{\\footnote plain}${\\footnote Plain}Always built.\\par\n"
    "}\n";

std::string HashText(const char* context) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(help_fixtures::ContextHash(context)));
  return text;
}

class DialectTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    WriteFile("DIALECT.HPJ", Crlf(kProject));
    WriteFile("DIALECT.RTF", kTopics);
    Diagnostics diagnostics;
    HelpCompileOutcome outcome = CompileHelpProject("DIALECT.HPJ", diagnostics);
    std::string messages;
    for (const Message& message : diagnostics.Messages()) messages += FormatMessage(message) + "\n";
    ASSERT_EQ(outcome.status, 0) << messages;
    EXPECT_EQ(messages, "");
  }
};

TEST_F(DialectTest, DumpShowsWindowsAliasesBuildTagsRegionsAndJumps) {
  std::ostringstream out, err;
  ASSERT_EQ(RunDump("DIALECT.HLP", out, err), 0) << out.str() << err.str();
  const std::string dump = out.str();
  const std::string expected[] = {
      "  window \"main\" (main): caption \"Dialect Guide\" x 0 y 0 width 1023 height 1023 maximize 1 "
      "colour (255, 255, 255) non-scrolling colour (192, 192, 192)\n",
      "  window \"note\" (secondary): caption \"Note\" x 512 y 10 width 500 height 300 "
      "colour (255, 255, 224)\n",
      // The topic tagged DRAFT is left out; the others are built.
      "|TOPIC: 1 blocks, 9 links, 3 topics\n",
      "): \"Intro\"\n  non-scrolling region: 1 paragraph from ",
      "  context " + HashText("intro") + "\n",
      "  context " + HashText("start") + "\n",  // the alias, on the topic it names
      "[jump " + HashText("gloss") + ">\"note\"]Glossary[/]",
      "[jump " + HashText("other_topic") + "@\"OTHER.HLP\"]Other[/]",
      "[popup hidden " + HashText("gloss") + "]word[/]",
      "[jump " + HashText("index") + ">\"note\"@\"OTHER.HLP\"]both[/]",
      "): \"Glossary\"\n",
      "): \"Plain\"\n",
      "checks: no problem found\n",
  };
  for (const std::string& part : expected) EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
  EXPECT_EQ(dump.find("Draft"), std::string::npos);
  EXPECT_EQ(dump.find("Not built"), std::string::npos);
}

TEST_F(DialectTest, ParagraphFormattingIsStoredInTheFormatsUnits) {
  HelpFileRead read = ReadHelpFile(ReadFile("DIALECT.HLP"));
  ASSERT_TRUE(read.file) << read.error;
  const StoredTopic& intro = read.file->topics.at(0);
  ASSERT_EQ(intro.records.size(), 3u);
  // The title paragraph is the non-scrolling region, the rest scrolls.
  EXPECT_EQ(intro.non_scroll, intro.records[0].position);
  EXPECT_EQ(intro.scroll, intro.records[1].position);
  EXPECT_EQ(read.file->topics.at(1).non_scroll, -1);

  const StoredTextRecord& right = intro.records[2];
  EXPECT_EQ(right.paragraph_bits & 0x0C00, 0x0400);  // right-aligned, not centred
  const StoredParagraphInfo& info = right.paragraph;
  EXPECT_EQ(info.space_before, 12);  // twips / 10
  EXPECT_EQ(info.space_after, 24);
  EXPECT_EQ(info.line_spacing, 28);
  EXPECT_EQ(info.left_indent, 72);
  EXPECT_EQ(info.right_indent, 36);
  EXPECT_EQ(info.first_indent, -36);
  EXPECT_EQ(info.tabs, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{144, 0}, {288, 1}}));
  EXPECT_EQ(intro.records[1].paragraph_bits, 0);
}

TEST_F(DialectTest, WindowRecordsAreNinetyBytesInTheProjectsOrder) {
  HelpFileRead read = ReadHelpFile(ReadFile("DIALECT.HLP"));
  ASSERT_TRUE(read.file) << read.error;
  int records = 0;
  for (const SystemRecord& record : read.file->system.records)
    if (record.type == 6) {
      ++records;
      EXPECT_EQ(record.data.size(), 90u);
    }
  EXPECT_EQ(records, 2);
  ASSERT_EQ(read.file->windows.size(), 2u);
  const StoredWindow& note = read.file->windows[1];
  EXPECT_EQ(note.name, "note");
  EXPECT_EQ(note.type, "secondary");
  // type, name, caption, x, y, width, height, rgb; no maximize, no rgb-nsr.
  EXPECT_EQ(note.flags, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x100);
  EXPECT_EQ(note.rgb, 0x00E0FFFFu);  // COLORREF 0x00BBGGRR
}

// The same topics, windows and jumps whatever the compression.
TEST_F(DialectTest, CompressedFilesHoldTheSameTopicsAndWindows) {
  HelpFileRead plain = ReadHelpFile(ReadFile("DIALECT.HLP"));
  ASSERT_TRUE(plain.file) << plain.error;
  for (const char* compress : {"MEDIUM", "HIGH"}) {
    SCOPED_TRACE(compress);
    std::string project = kProject;
    project.insert(project.find("[FILES]"), std::string("COMPRESS=") + compress + "\n");
    WriteFile("PACKED.HPJ", Crlf(project));
    Diagnostics diagnostics;
    ASSERT_EQ(CompileHelpProject("PACKED.HPJ", diagnostics).status, 0);
    HelpFileRead packed = ReadHelpFile(ReadFile("PACKED.HLP"));
    ASSERT_TRUE(packed.file) << packed.error;
    EXPECT_EQ(CheckHelpFile(*packed.file), std::vector<std::string>{});
    ASSERT_EQ(packed.file->topics.size(), plain.file->topics.size());
    for (std::size_t t = 0; t < plain.file->topics.size(); ++t) {
      EXPECT_EQ(TopicText(packed.file->topics[t]), TopicText(plain.file->topics[t]));
      EXPECT_EQ(packed.file->topics[t].non_scroll == -1, plain.file->topics[t].non_scroll == -1);
    }
    ASSERT_EQ(packed.file->windows.size(), 2u);
    EXPECT_EQ(packed.file->windows[1].caption, "Note");
  }
}

}  // namespace
