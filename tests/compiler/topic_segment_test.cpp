// A metascript larger than one block is made in chunks on several threads,
// each chunk without knowing the topic it starts in, and joined in order.
// Its files must be those of the same lines read one after the other: here,
// the same lines spread over small files that include each other, which
// are read in one piece each.
#include "compiler/topic_segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "compiler/header_file.h"
#include "compiler/project_file.h"
#include "compiler/topic_file.h"
#include "tests/compiler/topic_expectations.h"
#include "tests/support/test_folder.h"

namespace {

constexpr size_t kBlock = TextChunk::kBlockSize;

// Lines of topics in many shapes: with and without titles, with long runs
// of commands or blank lines before their first text, text before the
// first topic, comments, CR LF.
std::vector<std::string> RandomLines(unsigned seed, size_t size) {
  std::mt19937 random(seed);
  const char* const commands[] = {".BOLD a;b", ".LINK t \" go \"", ".KEYWORD k", ".BROWSE s:1",
                                  ".FONTSIZE 12", ".CFORE 3", ".HPJMAP ids.h", ".BITMAP x.bmp",
                                  "; a comment", "", " .ul under", ".HPJOPT A=1"};
  std::vector<std::string> lines;
  size_t total = 0;
  auto add = [&](std::string line) {
    line += random() % 4 == 0 ? "\r\n" : "\n";
    total += line.size();
    lines.push_back(std::move(line));
  };
  add("text before any topic");
  add(".TITLE early");
  for (int topic = 0; total < size; ++topic) {
    add(random() % 10 == 0 ? ".TOPIC" : ".topic t" + std::to_string(topic));
    if (random() % 2 == 0) add(".TITLE Topic " + std::to_string(topic));
    size_t before_text = random() % 8 == 0 ? random() % 6000 : random() % 4;
    for (size_t i = 0; i < before_text; ++i) add(commands[random() % std::size(commands)]);
    for (size_t i = random() % 20; i > 0; --i) add("Some text of the topic, line " + std::to_string(i));
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += lines[i];
  return text;
}

// The lines as BIG.SRC, in one file, and as SMALL.SRC and the files it
// includes, none larger than a block unless it holds one longer line.
void WriteBoth(const std::vector<std::string>& lines) {
  WriteFile("BIG.SRC", Join(lines, 0, lines.size()));
  std::string name = "SMALL.SRC";
  size_t from = 0;
  for (int part = 1; from < lines.size(); ++part) {
    size_t to = from;
    size_t size = 0;
    do {
      size += lines[to++].size();
    } while (to < lines.size() && size + lines[to].size() < kBlock / 2);
    std::string next = "part" + std::to_string(part) + ".src";
    WriteFile(name, Join(lines, from, to) + (to < lines.size() ? ".INCLUDE " + next + "\n" : ""));
    name = next;
    from = to;
  }
}

// Where two texts first differ, npos when they do not; the texts are too
// large for a readable difference.
size_t FirstDifference(const std::string& a, const std::string& b) {
  auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return in_a == a.end() && in_b == b.end() ? std::string::npos : static_cast<size_t>(in_a - a.begin());
}

std::string Repeat(std::string_view text, size_t times) {
  std::string repeated;
  for (size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class TopicSegmentTest : public FolderTest {};

TEST_F(TopicSegmentTest, ALargeFileGivesTheFilesOfItsLinesReadInOrder) {
  const std::string header = "IDS.HHH";  // named in the map section
  Header = &header;
  for (unsigned seed : {1u, 2u, 3u}) {
    WriteBoth(RandomLines(seed, 6 * kBlock));
    // Both builds write files of the same names, which the files name.
    std::vector<std::string> files[2];
    for (int build = 0; build < 2; ++build) {
      std::string source = build == 0 ? "BIG.SRC" : "SMALL.SRC";
      ASSERT_EQ(CreateHelpFromMetascript(source, "OUT.RTF"), -1) << seed;
      ASSERT_EQ(CreateHeaderFromMetascript(source, "OUT.HHH"), -1) << seed;
      std::remove("OUT.HPJ");  // the pass appends to it
      ASSERT_EQ(CreateHPJMapFromMetascript(source, "OUT.HPJ"), -1) << seed;
      for (const char* name : {"OUT.RTF", "OUT.HHH", "OUT.HPJ"}) files[build].push_back(ReadFile(name));
    }
    for (size_t i = 0; i < files[0].size(); ++i) {
      EXPECT_EQ(FirstDifference(files[0][i], files[1][i]), std::string::npos) << "seed " << seed << ", file " << i;
    }
    EXPECT_TRUE(platform.messages.empty());
  }
  Header = nullptr;
}

TEST_F(TopicSegmentTest, AChunkFillsInTheTopicItStartsIn) {
  std::string blanks(kBlock + 100, '\n');  // the next line is in the second chunk
  struct Case {
    const char* name;
    std::string script;
    std::string body;
  } cases[] = {
      {"a topic without a title", ".TOPIC a\n" + blanks + "text\n",
       "#{\\footnote a}\n" + Repeat("\\par\n", blanks.size()) + "${\\footnote a}\ntext\n"},
      {"a topic with a title", ".TOPIC a\n.TITLE A\n" + blanks + "text\n",
       "#{\\footnote a}\n${\\footnote A\n}\n" + Repeat("\\par\n", blanks.size()) + "text\n"},
      {"the topic before is closed", ".TOPIC a\n" + blanks + ".TOPIC b\ntext\n",
       "#{\\footnote a}\n" + Repeat("\\par\n", blanks.size()) +
           "\\page\n#{\\footnote b}\n${\\footnote b}\ntext\n"},
      {"no topic yet", blanks + ".TOPIC b\n", Repeat("\\par\n", blanks.size()) + "#{\\footnote b}\n"},
  };
  for (const Case& c : cases) {
    WriteFile("T.SRC", c.script);
    ASSERT_EQ(CreateHelpFromMetascript("T.SRC", "T.RTF"), -1) << c.name;
    std::string closing = c.script.find(".TOPIC") != std::string::npos ? "\\page" : "";
    std::string expected = Crlf(kTopicPrologue + c.body + closing + kClosingTopic);
    std::string file = ReadFile("T.RTF");
    size_t at = FirstDifference(file, expected);
    EXPECT_EQ(at, std::string::npos) << c.name << ": " << file.substr(std::min(at, file.size()), 80) << " | "
                                     << expected.substr(std::min(at, expected.size()), 80);
  }
}

TEST_F(TopicSegmentTest, ALineOfMegabytesIsWrittenWhole) {
  const std::string line(5'000'000, 'x');
  struct Case {
    const char* name;
    std::string script;
    std::string body;
  } cases[] = {
      {"to its newline", ".TOPIC a\n" + line + "\nafter\n", "#{\\footnote a}\n${\\footnote a}\n" + line + "\nafter\n"},
      {"to a Ctrl-Z in it", ".TOPIC a\n" + line + "\x1A" + line + "\nlost\n",
       "#{\\footnote a}\n${\\footnote a}\n" + line},
  };
  for (const Case& c : cases) {
    WriteFile("T.SRC", c.script);
    ASSERT_EQ(CreateHelpFromMetascript("T.SRC", "T.RTF"), -1) << c.name;
    std::string expected = Crlf(kTopicPrologue + c.body + "\\page" + kClosingTopic);
    EXPECT_EQ(FirstDifference(ReadFile("T.RTF"), expected), std::string::npos) << c.name;
  }
}

TEST_F(TopicSegmentTest, AFailedIncludeDeepInALargeFileNamesItsLine) {
  std::vector<std::string> lines = RandomLines(4, 3 * kBlock);
  size_t at = lines.size() * 2 / 3;
  lines.insert(lines.begin() + static_cast<long>(at), ".INCLUDE gone.src\n");
  WriteFile("BIG.SRC", Join(lines, 0, lines.size()));
  EXPECT_EQ(CreateHelpFromMetascript("BIG.SRC", "BIG.RTF"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_EQ(platform.messages.at(0).subject, "BIG.SRC:" + std::to_string(at + 1) + ": gone.src");
}

TEST_F(TopicSegmentTest, AFullDiskStopsALargeBuildWithOneMessage) {
  std::vector<std::string> lines = RandomLines(5, 8 * kBlock);
  for (bool with_failed_include : {false, true}) {
    platform.messages.clear();
    // An include that would fail lies behind the point where the disk is
    // full: the pass stops before it and shows only the write failure.
    if (with_failed_include) lines.push_back(".INCLUDE gone.src\n");
    WriteFile("BIG.SRC", Join(lines, 0, lines.size()));
    EXPECT_EQ(CreateHelpFromMetascript("BIG.SRC", "/dev/full"), 0);
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{9}) << with_failed_include;
  }
}

}  // namespace
