// The choice of phrases on the product's own help text and on text of a
// small vocabulary: the same every time, a table the format holds, a file
// smaller than LZ77 alone, and codes ordered so that LZ77 finds them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "help_compiler/build_tags.h"
#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/project_file_reader.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/help_compiler/round_trip.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// The help file's bytes for `compression`, with the phrases given.
std::string Build(const Project& given, const HelpModel& model, Compression compression,
                  const std::vector<std::string>& phrases) {
  Project project = given;
  project.compression = compression;
  Diagnostics diagnostics;
  std::string bytes = BuildHelpFile(project, model, phrases, diagnostics);
  EXPECT_EQ(diagnostics.ErrorCount(), 0u);
  return bytes;
}

// One of the product's help files (its metascript's name), compiled by the
// build's quillmark from docs/, as the help compiler reads it.
class ProductHelpTextTest : public FolderTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUILLMARK_SOURCE_DIR) / "docs")) {
      std::string extension = entry.path().extension().string();
      if (extension == ".src" || extension == ".h" || extension == ".bmp")
        fs::copy_file(entry.path(), entry.path().filename());
    }
    std::string name = GetParam();
    RunResult compile = RunProgram("quillmark", "compile " + name);
    ASSERT_EQ(compile.status, 0) << compile.err;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Diagnostics diagnostics;
    ASSERT_TRUE(ReadProjectFile(name + ".HPJ", project, diagnostics));
    for (const ProjectName& file : project.topic_files) ReadTopicFile(file.path, file.name, model, diagnostics);
    SelectBuildTopics(project, model, diagnostics);
    ASSERT_EQ(diagnostics.ErrorCount(), 0u);
    ASSERT_FALSE(model.topics.empty());
  }

  Project project;
  HelpModel model;
};

TEST_P(ProductHelpTextTest, PhrasesAreTheSameEveryTimeAndFitTheTable) {
  std::vector<std::string> phrases = ChoosePhrases(model);
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(phrases, ChoosePhrases(model));
  EXPECT_LE(phrases.size(), kMaxPhrases);
  std::size_t text = 0;
  for (const std::string& phrase : phrases) {
    text += phrase.size();
    EXPECT_GE(phrase.size(), kMinPhraseLength) << phrase;
    EXPECT_EQ(phrase.find_first_of(std::string("\0\r\n", 3)), std::string::npos) << phrase;
    EXPECT_TRUE(phrase.front() != ' ' && phrase.back() != ' ') << "[" << phrase << "]";
  }
  EXPECT_LE(text + 2 * phrases.size(), kMaxPhraseTextSize);
  std::vector<std::string> sorted = phrases;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a phrase twice";
  // The phrase file gives the same table back.
  EXPECT_EQ(ReadPhraseFileText(PhraseFileText(phrases)), phrases);
}

// The help file with its phrases is smaller than with LZ77 alone, and reads
// the same: every title, macro and text.
TEST_P(ProductHelpTextTest, PhrasesMakeTheFileSmallerAndItReadsTheSame) {
  std::vector<std::string> phrases = ChoosePhrases(model);
  std::string medium = Build(project, model, Compression::Medium, {});
  std::string high = Build(project, model, Compression::High, phrases);
  HelpFile plain = round_trip::ReadBack(medium);
  HelpFile coded = round_trip::ReadBack(high);
  ASSERT_NE(coded.File("|Phrases"), nullptr) << "the phrases did not pay";
  EXPECT_LT(high.size(), medium.size());
  EXPECT_EQ(coded.phrases, phrases);
  round_trip::ExpectSameTopics(plain, coded);
}

INSTANTIATE_TEST_SUITE_P(ProductHelpFiles, ProductHelpTextTest, ::testing::Values("quilmk31", "qlkshell"));

// Phrases of several words: the longest that starts at a word is coded,
// and only where it ends with a word.
TEST(PhraseEncoder, CodesTheLongestPhraseOfWholeWords) {
  // Indices: 0 "help", 1 "the help", 2 "the help file", 3 "file is".
  PhraseEncoder encoder({"help", "the help", "the help file", "file is"});
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"the help file is", std::string("\x01\x05", 2) + "is"},
      {"the help files", std::string("\x01\x03", 2) + "files"},  // "file" ends no word here
      {"see the help", "see " + std::string("\x01\x02", 2)},
      {std::string("the help\0file is", 16), std::string("\x01\x02\0\x01\x06", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(encoder.Encode(c.text), c.stored) << c.text;
}

// Sentences of words drawn from a small vocabulary, the same every run: each
// word comes back all the time, pairs of them less often.
HelpModel SmallVocabularyModel(int topics) {
  const char* words[] = {"the",     "help",   "file",   "topic",  "window",  "menu",    "button", "press",
                         "select",  "choose", "open",   "close",  "save",    "print",   "page",   "text",
                         "font",    "colour", "link",   "jump",   "macro",   "browse",  "index",  "search",
                         "setting", "option", "dialog", "list",   "field",   "value",   "name",   "folder",
                         "program", "editor", "header", "number", "context", "string",  "title",  "and",
                         "or",      "to",     "of",     "in",     "for",     "with",    "when",   "you"};
  std::uint32_t seed = 5;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  for (int t = 0; t < topics; ++t) {
    rtf += "#{\\footnote t" + std::to_string(t) + "}\n";
    for (int p = 0; p < 8; ++p) {
      for (int w = 0; w < 60; ++w) {
        rtf += words[next(std::size(words))];
        rtf += w % 12 == 11 ? ". " : " ";
      }
      rtf += "\\par\n";
    }
    rtf += "\\page\n";
  }
  HelpModel model;
  Diagnostics diagnostics;
  EXPECT_TRUE(ReadTopicFileText(rtf + "}", "T.RTF", model, diagnostics));
  return model;
}

// The table runs from the phrase that saves most down: the codes used most
// then share their first byte, and LZ77 copies more of the coded text than
// with the same phrases in the order of their bytes.
TEST(ChoosePhrases, OrdersTheTableSoThatLz77FindsTheCodesAgain) {
  HelpModel model = SmallVocabularyModel(120);
  Project project;
  std::vector<std::string> chosen = ChoosePhrases(model);
  ASSERT_GT(chosen.size(), 200u);
  std::vector<std::string> sorted = chosen;
  std::sort(sorted.begin(), sorted.end());
  std::string medium = Build(project, model, Compression::Medium, {});
  std::string as_chosen = Build(project, model, Compression::High, chosen);
  std::string by_bytes = Build(project, model, Compression::High, sorted);
  EXPECT_LT(as_chosen.size(), by_bytes.size());
  EXPECT_LT(as_chosen.size(), medium.size() - medium.size() / 10) << "less than 10 % smaller";
  EXPECT_EQ(CheckHelpFile(round_trip::ReadBack(as_chosen)), std::vector<std::string>{});
}

}  // namespace
