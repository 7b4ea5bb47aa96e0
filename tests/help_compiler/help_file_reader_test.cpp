#include "help_compiler/help_file_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/lz77.h"
#include "tests/help_compiler/help_file_fixtures.h"
#include "tests/help_compiler/round_trip.h"

using namespace help_fixtures;

namespace {

const StoredTopic* TopicOfContext(const HelpFile& help, std::string_view context) {
  auto contexts = help.ContextOffsets();
  auto it = contexts.find(ContextHash(context));
  return it == contexts.end() ? nullptr : help.TopicAt(it->second);
}

std::string TopicTitle(const HelpFile& help, std::uint32_t offset) {
  const StoredTopic* topic = help.TopicAt(offset);
  return topic ? topic->title : "(none)";
}

std::vector<std::int32_t> JumpHashes(const StoredTopic& topic) {
  std::vector<std::int32_t> hashes;
  for (const StoredTextRecord& record : topic.records)
    for (const TextPiece& piece : record.pieces)
      if (piece.kind == TextPiece::Kind::Jump || piece.kind == TextPiece::Kind::Popup) hashes.push_back(piece.value);
  return hashes;
}

// The lines of one section of a project file, without comments and blanks.
std::vector<std::string> SectionLines(const std::string& project, const std::string& section) {
  std::vector<std::string> lines;
  std::istringstream in(project);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    if (inside && !line.empty() && line[0] != ';') lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(HelpFixturesTest, ContextHashGivesTheValuesOfRealFiles) {
  EXPECT_EQ(ContextHash("Intro"), 87923292);
  EXPECT_EQ(ContextHash("CONTENTS"), 636769674);
  EXPECT_EQ(ContextHash("Classes"), -270949234);
  EXPECT_EQ(ContextHash("IDH_FILE_OPEN"), 1824985967);
  EXPECT_EQ(ContextHash("Quillmark_Main_Window"), -55112543);
  EXPECT_EQ(ContextHash("a.b_c"), 59107561);
}

// doc.hlp, made by the Windows 3.1 help compiler from the LaTeX source of
// the wxWidgets help sample (COMPRESS=HIGH). The table below was read out of
// the file once by hand and checked against its source doc.tex, the
// contents doc.hhc and the project doc.hpj of the same package.
TEST(HelpFileReaderTest, ReadsTheReal31FileWhole) {
  REQUIRE_DOC_HLP();
  std::string folder = FixtureFolder();
  HelpFile help = round_trip::ReadBack(ReadWholeFile(folder + "/doc.hlp"));
  EXPECT_EQ(help.system.minor, 21);
  EXPECT_EQ(help.system.flags, 4);  // LZ77
  EXPECT_EQ(help.phrases.size(), 9u);
  EXPECT_TRUE(help.closing_header);
  EXPECT_EQ(CheckHelpFile(help), std::vector<std::string>{});

  struct Expected {
    const char* context;  // "" for the untitled topics tex2rtf leaves
    const char* title;
    const char* keyword;
    const char* browse_back;  // context of the topic before in the browse sequence
    const char* browse_forward;
    const char* macro;
    std::vector<const char*> jumps;
    const char* text;  // a line of its text, as doc.tex has it
  };
  const char* const kUp = "DisableButton(\"Up\")";
  const char* const kUpToIntro = "EnableButton(\"Up\");ChangeButtonBinding(\"Up\", \"JumpId(`doc.hlp', `intro')\")";
  const std::vector<Expected> expected = {
      {"Contents", "Contents", "Contents", nullptr, "intro", kUp, {"intro", "chapter2"}, "by Julian Smart"},
      {"intro", "Introduction", "Introduction", "Contents", "classes", kUp, {"classes", "functions", "about"},
       "where hc is the help compiler."},
      {"chapter2", "Chapter 2", "Chapter 2", "about", nullptr, kUp, {},
       "Another chapter in this enticing little manual."},
      {"", "", nullptr, nullptr, nullptr, nullptr, {}, nullptr},
      {"classes", "Classes", "Classes", "intro", "functions", kUpToIntro, {},
       "This would say something about classes, but doesn't yet."},
      {"functions", "Functions", "Functions", "classes", "about", kUpToIntro, {},
       "This would say something about functions, but doesn't yet."},
      {"about", "About", "About", "functions", "chapter2", kUpToIntro, {},
       "About this HelpDemo: this file is really not much of a demo, but it's a start."},
      {"", "", nullptr, nullptr, nullptr, nullptr, {}, nullptr},
      {"", "", nullptr, nullptr, nullptr, nullptr, {}, nullptr},
      {"", "", nullptr, nullptr, nullptr, nullptr, {}, nullptr},
      {"", "", nullptr, nullptr, nullptr, nullptr, {}, nullptr},
  };
  ASSERT_EQ(help.topics.size(), expected.size());
  std::map<std::string, std::vector<std::string>> keywords;  // keyword -> titles
  for (const StoredKeyword& keyword : help.keywords)
    for (std::uint32_t offset : keyword.offsets) keywords[keyword.text].push_back(TopicTitle(help, offset));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const StoredTopic& topic = help.topics[i];
    SCOPED_TRACE("topic " + std::to_string(i) + " " + e.title);
    EXPECT_EQ(topic.number, static_cast<std::int32_t>(i));
    EXPECT_EQ(topic.title, e.title);
    if (*e.context) {
      EXPECT_EQ(TopicOfContext(help, e.context), &topic);
    }
    if (e.keyword) {
      EXPECT_EQ(keywords[e.keyword], std::vector<std::string>{e.title});
    }
    auto browse = [&](const char* context, std::int32_t offset) {
      if (!context) return offset == -1;
      const StoredTopic* target = TopicOfContext(help, context);
      return offset != -1 && target && help.TopicAt(static_cast<std::uint32_t>(offset)) == target;
    };
    EXPECT_TRUE(browse(e.browse_back, topic.browse_back));
    EXPECT_TRUE(browse(e.browse_forward, topic.browse_forward));
    EXPECT_EQ(topic.macros, e.macro ? std::vector<std::string>{e.macro} : std::vector<std::string>{});
    std::vector<std::int32_t> jumps;
    for (const char* context : e.jumps) jumps.push_back(ContextHash(context));
    EXPECT_EQ(JumpHashes(topic), jumps);
    if (e.text) {
      EXPECT_NE(TopicText(topic).find(e.text), std::string::npos) << TopicText(topic);
    }
  }
  EXPECT_EQ(help.keywords.size(), 6u);
  EXPECT_EQ(help.ContextOffsets().size(), 6u);

  // [OPTIONS], [CONFIG] and [MAP] as the project file gives them.
  std::string project = ReadWholeFile(folder + "/doc.hpj");
  std::vector<std::string> config;
  for (const SystemRecord& record : help.system.records) {
    if (record.type == 4) config.push_back(record.data.substr(0, record.data.find('\0')));
    if (record.type == 1) {
      EXPECT_EQ("TITLE=" + record.data.substr(0, record.data.find('\0')), SectionLines(project, "OPTIONS")[1]);
    }
    if (record.type == 3) {
      EXPECT_EQ(help.TopicAt(Get32(record.data, 0)), TopicOfContext(help, "Contents"));
    }
  }
  EXPECT_EQ(config, SectionLines(project, "CONFIG"));
  std::map<std::string, std::int32_t> map_numbers;
  std::regex define(R"(#define\s+(\w+)\s+(\d+))");
  for (const std::string& line : SectionLines(project, "MAP")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, define)) << line;
    map_numbers[m[1]] = std::stoi(m[2]);
  }
  ASSERT_EQ(map_numbers.size(), 4u);
  ASSERT_EQ(help.map.size(), map_numbers.size());
  for (const auto& [context, number] : map_numbers) {
    SCOPED_TRACE(context);
    auto it = std::find_if(help.map.begin(), help.map.end(), [&](const StoredMapNumber& m) { return m.number == number; });
    ASSERT_NE(it, help.map.end());
    EXPECT_EQ(help.TopicAt(it->offset), TopicOfContext(help, context));
  }
  // doc.h numbers the pages doc1..doc4 of the HTML version; doc.hhc names
  // the context each page holds.
  const std::map<std::string, std::string> page_contexts = {
      {"doc1", "intro"}, {"doc2", "classes"}, {"doc3", "functions"}, {"doc4", "about"}};
  std::string header = ReadWholeFile(folder + "/doc.h");
  int pages = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it) {
    auto page = page_contexts.find((*it)[1]);
    if (page == page_contexts.end()) continue;
    ++pages;
    EXPECT_EQ(map_numbers[page->second], std::stoi((*it)[2])) << page->first;
  }
  EXPECT_EQ(pages, 4);
}

TEST(HelpFileReaderTest, TopicsReadTheSameAfterTheirBlockIsEncodedAgain) {
  REQUIRE_DOC_HLP();
  std::string original = ReadWholeFile(FixtureFolder() + "/doc.hlp");
  HelpFile help = round_trip::ReadBack(original);
  std::vector<std::pair<std::string, std::string>> files;
  for (const InternalFile& file : help.files) {
    std::string content = file.content;
    if (file.name == "|TOPIC") {
      ASSERT_LE(content.size(), 4096u);  // one block
      Lz77Decoded body = Lz77Decode(std::string_view(content).substr(12), 0x4000 - 12);
      ASSERT_TRUE(body.ok()) << body.error;
      content = content.substr(0, 12) + Lz77Encode(body.data);
    }
    files.emplace_back(file.name, content);
  }
  HelpFile again = round_trip::ReadBack(PackHelpFile(files));
  ASSERT_EQ(again.topics.size(), help.topics.size());
  for (std::size_t i = 0; i < help.topics.size(); ++i) {
    EXPECT_EQ(TopicText(again.topics[i]), TopicText(help.topics[i]));
    EXPECT_EQ(again.topics[i].offset, help.topics[i].offset);
  }
  EXPECT_EQ(CheckHelpFile(again), std::vector<std::string>{});
}

TEST(HelpFileReaderTest, ReadsASmallFileWithAJumpAndAMacro) {
  HelpFile help = round_trip::ReadBack(PackHelpFile(SmallHelpFiles(SmallTopics())));
  ASSERT_EQ(help.topics.size(), 2u);
  EXPECT_EQ(help.topics[1].offset, 17u);
  EXPECT_EQ(help.topics[1].macros, std::vector<std::string>{"BrowseButtons()"});
  EXPECT_EQ(TopicText(help.topics[0]), "[f0]Go to [jump " + [] {
              char hex[16];
              std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(ContextHash("second")));
              return std::string(hex);
            }() + "]Second[/]\n");
  EXPECT_EQ(TopicOfContext(help, "second"), &help.topics[1]);
  EXPECT_EQ(CheckHelpFile(help), std::vector<std::string>{});
}

TEST(HelpFileReaderTest, ShowsJumpsIntoOtherFilesAndWindows) {
  using namespace std::string_literals;
  struct Case {
    std::string target;  // the argument of 0xEB after its length
    std::string marks;
  };
  std::string hash = HashBytes("second");
  const Case cases[] = {
      {"\x00"s + hash, "[jump %]x[/]\n"},
      {"\x01"s + hash + "\0"s, "[jump %>0]x[/]\n"},
      {"\x04"s + hash + "other.hlp\0"s, "[jump %@\"other.hlp\"]x[/]\n"},
      // The window's name comes before the file's, as the viewer reads them.
      {"\x06"s + hash + "second\0other.hlp\0"s, "[jump %>\"second\"@\"other.hlp\"]x[/]\n"},
  };
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(ContextHash("second")));
  for (const Case& c : cases) {
    std::string length;
    Put16(length, static_cast<std::uint32_t>(c.target.size()));
    std::vector<Link> topics = SmallTopics();
    topics[3] = TextLink("\xEB"s + length + c.target + "\x89\x82\xFF", {"", "x", "", ""});
    HelpFile help = round_trip::ReadBack(PackHelpFile(SmallHelpFiles(topics)));
    ASSERT_EQ(help.topics.size(), 2u);
    std::string expected = c.marks;
    expected.replace(expected.find('%'), 1, hex);
    EXPECT_EQ(TopicText(help.topics[1]), expected);
  }
}

// Trees of several levels with small pages: every key is found from the
// root as a viewer looks it up; an index that holds each child's last key
// instead of the next child's first loses keys, and the check says so.
TEST(HelpFileReaderTest, LooksUpKeysFromTheRootOfTreesOfAnyDepth) {
  for (bool last_keys : {false, true}) {
    SCOPED_TRACE(last_keys ? "last keys in the index" : "first keys in the index");
    std::vector<std::pair<std::int32_t, std::uint32_t>> hashes = {{ContextHash("first"), 0},
                                                                  {ContextHash("second"), 17}};
    for (int i = 0; i < 3000; ++i) hashes.emplace_back(ContextHash("topic_" + std::to_string(i)), 0);
    TreeOptions options;
    options.page_size = 64;
    options.last_keys_in_index = last_keys;
    std::vector<std::pair<std::string, std::string>> files = SmallHelpFiles(SmallTopics());
    files[0].second = ContextFile(hashes, options);
    HelpFile help = round_trip::ReadBack(PackHelpFile(files));
    ASSERT_TRUE(help.context);
    EXPECT_GE(help.context->levels, 3);
    ASSERT_EQ(help.context->entries.size(), hashes.size());
    std::size_t found = 0;
    for (const auto& [hash, offset] : hashes)
      if (LookUp(*help.context, Int32Key(hash)) == Key32(offset)) ++found;
    std::vector<std::string> problems = CheckHelpFile(help);
    if (!last_keys) {
      EXPECT_EQ(found, hashes.size());
      EXPECT_EQ(problems, std::vector<std::string>{});
    } else {
      EXPECT_LT(found, hashes.size());
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find("|CONTEXT: "), std::string::npos) << problems[0];
      EXPECT_NE(problems[0].find("not found from the root"), std::string::npos) << problems[0];
    }
    EXPECT_EQ(LookUp(*help.context, Int32Key(ContextHash("absent"))), std::nullopt);
  }
}
