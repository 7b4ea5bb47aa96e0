// Tables: \trowd ... \row in a topic file become table records (0x23) that
// the reader finds cell by cell; a row the format cannot hold is a warning
// and its text stays as paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/topic_file_reader.h"

namespace {

const std::string kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n#{\\footnote t}\n${\\footnote Table}\n";

struct Built {
  Diagnostics diagnostics;
  HelpModel model;
  std::optional<HelpFile> file;
};

Built Build(const std::string& body, Compression compression = Compression::None) {
  Built built;
  EXPECT_TRUE(ReadTopicFileText(kHead + body + "}", "T.RTF", built.model, built.diagnostics));
  Project project;
  project.compression = compression;
  HelpFileRead read = ReadHelpFile(BuildHelpFile(project, built.model, built.diagnostics));
  EXPECT_TRUE(read.file) << read.error;
  built.file = read.file;
  return built;
}

std::vector<std::string> Messages(const Diagnostics& diagnostics) {
  std::vector<std::string> lines;
  for (const Message& message : diagnostics.Messages()) lines.push_back(FormatMessage(message));
  return lines;
}

// Two rows of three cells; a cell of two paragraphs and one with a jump.
const std::string kTable =
    "Before.\\par\n"
    "\\trowd\\trgaph108\\trleft-108\\cellx2880\\cellx5760\\cellx8640\n"
    "\\pard\\intbl Name\\cell Size\\cell\\qc Kind\\cell\\row\n"
    "\\pard\\intbl {\\b first}\\cell 12\\par 14\\cell {\\uldb back}{\\v t}\\cell\\row\n"
    "\\pard After.\\par\n";

TEST(Tables, EachRowIsATableRecordWithItsCellsAndColumns) {
  Built built = Build(kTable);
  EXPECT_EQ(Messages(built.diagnostics), std::vector<std::string>{});
  ASSERT_TRUE(built.file);
  EXPECT_EQ(CheckHelpFile(*built.file), std::vector<std::string>{});
  ASSERT_EQ(built.file->topics.size(), 1u);
  const StoredTopic& topic = built.file->topics[0];
  ASSERT_EQ(topic.records.size(), 4u);
  EXPECT_EQ(topic.records[1].record_type, 0x23);
  // Columns in tenths of twips: the first column's text starts at
  // -108 + 108 = 0; each text is its cell less twice the gap.
  EXPECT_EQ(TopicText(topic),
            "[f0]Before.\n"
            "[row 0+277 22+266 22+266]\n"
            "[cell 0][f0]Name\n[cell 1][f0]Size\n[cell 2][f0]Kind\n"
            "[row 0+277 22+266 22+266]\n"
            "[cell 0][f1]first\n[cell 1][f0]12\n14\n[cell 2][f0][jump 00000024]back[/]\n"
            "[f0]After.\n");
  EXPECT_EQ(topic.records[1].paragraph_bits, 0x0800);  // the last cell's \\qc
}

TEST(Tables, ReadTheSameWithPhraseCompression) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += kTable + "The table of the help compiler lists the help files.\\par\n";
  Built plain = Build(body);
  Built coded = Build(body, Compression::High);
  ASSERT_TRUE(plain.file && coded.file);
  ASSERT_NE(coded.file->File("|Phrases"), nullptr);
  EXPECT_EQ(CheckHelpFile(*coded.file), std::vector<std::string>{});
  EXPECT_EQ(TopicText(plain.file->topics[0]), TopicText(coded.file->topics[0]));
}

// Rows the format cannot hold: a warning, and the cells' text as paragraphs.
TEST(Tables, ARowTheFormatCannotHoldIsKeptAsParagraphs) {
  std::string many = "\\trowd";
  for (int c = 1; c <= 33; ++c) many += "\\cellx" + std::to_string(c * 200);
  struct Case {
    const char* name;
    std::string row;
    std::string message;
    std::string first = "a";
    std::string second = "b";
  };
  const std::string long_a = "a" + std::string(100, 'y'), long_b = "b" + std::string(29990, 'x');
  const Case cases[] = {
      {"33 columns", many + "\\intbl a\\cell b\\cell\\row\n",
       "Warning 4671: T.RTF, topic 1: a table of 33 columns (at most 32): its text is kept as paragraphs"},
      {"more cells than edges", "\\trowd\\cellx2000\\intbl a\\cell b\\cell\\row\n",
       "Warning 4652: T.RTF, topic 1: a table row of 2 cells and 1 cell edges: its text is kept as paragraphs"},
      {"no \\cellx", "\\intbl a\\cell b\\cell\\row\n",
       "Warning 4652: T.RTF, topic 1: a table row without cells (\\cellx): its text is kept as paragraphs"},
      {"a row too long for one record",
       "\\trowd\\cellx3000\\cellx6000\\intbl " + long_a + "\\cell " + long_b + "\\cell\\row\n",
       "Warning 4652: T.RTF, topic 1: a table row of more than 30000 characters: its text is kept as paragraphs",
       long_a, long_b},
      {"edges out of order", "\\trowd\\cellx3000\\cellx2000\\intbl a\\cell b\\cell\\row\n",
       "Warning 4652: T.RTF, topic 1: table cells that overlap or go beyond the page: its text is kept as "
       "paragraphs"},
  };
  for (const Case& c : cases) {
    Built built = Build(c.row + "\\pard after\\par\n");
    EXPECT_EQ(Messages(built.diagnostics), std::vector<std::string>{c.message}) << c.name;
    ASSERT_TRUE(built.file) << c.name;
    EXPECT_EQ(TopicText(built.file->topics[0]), "[f0]" + c.first + "\n[f0]" + c.second + "\n[f0]after\n")
        << c.name;
  }
}

}  // namespace
