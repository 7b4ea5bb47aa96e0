// Phrase compression: the choice of phrases, the coding of LinkData2, the
// phrase file, and a help file read back the same with and without phrases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/help_compiler/round_trip.h"

namespace {

// Topics whose sentences repeat far apart, as help text does; with a title
// and an entry macro that use the same words.
std::string RepetitiveTopicFile(int topics) {
  const char* sentences[] = {
      "The help compiler reads the project file and writes the help file. ",
      "Choose a topic from the contents to read about the compiler. ",
      "Every topic file names its topics with context strings. ",
      "A jump takes the reader to another topic of the help file. ",
  };
  std::string rtf = "{\\rtf1\\ansi \\deff0\n{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  for (int t = 0; t < topics; ++t) {
    rtf += "#{\\footnote topic" + std::to_string(t) + "}\n";
    rtf += "${\\footnote The help compiler topic " + std::to_string(t) + "}\n";
    rtf += "!{\\footnote BrowseButtons()}\n";
    for (int p = 0; p < 6; ++p) {
      for (int s = 0; s < 4; ++s) rtf += sentences[(t + p + s) % 4];
      rtf += "Paragraph " + std::to_string(p) + " of topic " + std::to_string(t) + ".";
      if (t > 0 && p == 2) rtf += " See {\\uldb the help file}{\\v topic0}.";
      rtf += "\\par\n";
    }
    rtf += "\\page\n";
  }
  return rtf + "}";
}

HelpModel ModelOf(const std::string& rtf) {
  HelpModel model;
  Diagnostics diagnostics;
  EXPECT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, diagnostics));
  return model;
}

HelpFile Build(const HelpModel& model, Compression compression) {
  Project project;
  project.compression = compression;
  Diagnostics diagnostics;
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  EXPECT_EQ(diagnostics.ErrorCount(), 0u);
  HelpFileRead read = ReadHelpFile(bytes);
  EXPECT_TRUE(read.file) << read.error;
  return read.file ? *read.file : HelpFile{};
}

TEST(ChoosePhrases, KeepsRepeatedWordsAndPairsTheSameEveryTime) {
  HelpModel model = ModelOf(RepetitiveTopicFile(40));
  std::vector<std::string> phrases = ChoosePhrases(model);
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(phrases, ChoosePhrases(ModelOf(RepetitiveTopicFile(40))));
  std::vector<std::string> unique = phrases;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "a phrase twice";
  // "compiler" comes back in every topic: alone or in a pair, it is coded.
  EXPECT_TRUE(std::any_of(phrases.begin(), phrases.end(),
                          [](const std::string& p) { return p.find("compiler") != std::string::npos; }));
  bool pair = false;
  for (const std::string& phrase : phrases) {
    EXPECT_GE(phrase.size(), kMinPhraseLength) << phrase;
    EXPECT_EQ(phrase.find_first_of(std::string("\0\r\n", 3)), std::string::npos) << phrase;
    pair = pair || phrase.find(' ') != std::string::npos;
  }
  EXPECT_TRUE(pair) << "no pair of words was chosen";
  EXPECT_LE(ChoosePhrases(model, 3).size(), 3u);
}

TEST(ChoosePhrases, AWordUsedOnceIsNoPhrase) {
  HelpModel model = ModelOf("{\\rtf1 {\\fonttbl{\\f0 Arial;}}#{\\footnote a}\nsingular words only here\\par}");
  EXPECT_EQ(ChoosePhrases(model), std::vector<std::string>{});
}

TEST(PhraseEncoder, CodesWholeWordsAndTheSpaceAfterThem) {
  // Indices: 0 "file", 1 "help", 2 "the help".
  PhraseEncoder encoder({"file", "help", "the help"});
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"help", std::string("\x01\x02", 2)},
      {"help file", std::string("\x01\x03\x01\x00", 4)},
      {"the help file.", std::string("\x01\x05", 2) + "file."},
      {std::string("help\0file", 9), std::string("\x01\x02\0\x01\x00", 5)},
      {"helpful files", "helpful files"},  // no whole word is a phrase
      {"no phrase", "no phrase"},
      {"help \x05 help", "help \x05 help"},  // a byte a reader would take for a code
  };
  for (const Case& c : cases) EXPECT_EQ(encoder.Encode(c.text), c.stored) << c.text;
}

// The phrases chosen for a build are stored as far as they pay: the first
// of the choice, all or fewer where the last would fill no fewer blocks.
TEST(PhrasesFile, IsReadBackWithItsPhrases) {
  HelpModel model = ModelOf(RepetitiveTopicFile(40));
  HelpFile help = Build(model, Compression::High);
  std::vector<std::string> chosen = ChoosePhrases(model);
  ASSERT_FALSE(help.phrases.empty());
  ASSERT_LE(help.phrases.size(), chosen.size());
  EXPECT_TRUE(std::equal(help.phrases.begin(), help.phrases.end(), chosen.begin()));
  EXPECT_EQ(CheckHelpFile(help), std::vector<std::string>{});
}

// What a reader finds of every topic must not depend on phrase compression;
// and the coded file must be smaller and really coded.
TEST(PhraseCompression, EveryTopicReadsTheSameWithAndWithoutPhrases) {
  HelpModel model = ModelOf(RepetitiveTopicFile(60));
  HelpFile plain = Build(model, Compression::None);
  HelpFile coded = Build(model, Compression::High);
  EXPECT_EQ(plain.File("|Phrases"), nullptr);
  ASSERT_NE(coded.File("|Phrases"), nullptr);
  round_trip::ExpectSameTopics(plain, coded);
  int coded_links = 0;
  for (const TopicLink& link : coded.links)
    if (link.block_size - link.data_len1 < link.data_len2) ++coded_links;
  EXPECT_GT(coded_links, 0);
  EXPECT_LT(coded.File("|TOPIC")->used_space, plain.File("|TOPIC")->used_space);
}

TEST(PhraseFileText, ReadsWhatTheBuildWrites) {
  std::vector<std::string> phrases = {"Help Compiler", "file", "the help"};
  EXPECT_EQ(PhraseFileText(phrases), "Help Compiler\r\nfile\r\nthe help\r\n");
  EXPECT_EQ(ReadPhraseFileText(PhraseFileText(phrases)), phrases);
}

TEST(PhraseFileText, KeepsTheLinesOrderAndLeavesOutWhatCannotBeAPhrase) {
  // LF and CR LF lines, unsorted, repeated, empty, too short, and one with
  // a byte that a reader would take for a code.
  std::string text = "the help\nfile\r\n\na\nfile\n\x03odd\nHelp Compiler";
  EXPECT_EQ(ReadPhraseFileText(text), (std::vector<std::string>{"the help", "file", "Help Compiler"}));
}

// HIGH is never larger than MEDIUM: where the phrases cost more than they
// save (a short topic file of a few words said again and again, which LZ77
// finds alone), the file is written without them.
TEST(PhraseCompression, HighIsNeverLargerThanMedium) {
  for (int topics : {1, 3, 60}) {
    HelpModel model = ModelOf(RepetitiveTopicFile(topics));
    Project project;
    Diagnostics diagnostics;
    project.compression = Compression::Medium;
    std::size_t medium = BuildHelpFile(project, model, diagnostics).size();
    project.compression = Compression::High;
    std::string high = BuildHelpFile(project, model, diagnostics);
    EXPECT_LE(high.size(), medium) << topics;
    HelpFileRead read = ReadHelpFile(high);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{}) << topics;
  }
}

}  // namespace
