// The map from topic file lines to the metascript lines that wrote them:
// every topic and hotspot must be found at the script line that made it,
// whether the file was made in one piece or in chunks on several threads,
// and keeping the map must not change the topic file.
#include "compiler/topic_line_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compiler/topic_file.h"
#include "platform/os/text_chunk.h"
#include "tests/support/test_folder.h"

void PrintTo(const ScriptPlace& place, std::ostream* out) { *out << place.file << ":" << place.line; }

namespace {

constexpr size_t kBlock = TextChunk::kBlockSize;

TEST(TopicLineMap, AProblemBelongsToItsHotspotOnItsLineElseToItsTopic) {
  TopicLineMap map;
  map.AddHotspot(28, "GUIDE.SRC", 1, "early", "");  // before the first topic
  map.AddTopic(30, "GUIDE.SRC", 2, "intro");
  map.AddHotspot(34, "GUIDE.SRC", 9, "usage", "How to");
  map.AddHotspot(34, "GUIDE.SRC", 10, "gloss", "pic.bmp");  // hotspots that share a line
  map.AddHotspot(34, "GUIDE.SRC", 11, "usage", "");
  map.AddTopic(40, "part.src", 1, "more");  // in an included file
  map.AddHotspot(41, "GUIDE.SRC", 3, "back", "");  // not met in a build, but files are kept apart
  map.EndAt(50);
  struct Case {
    size_t topic_line;
    std::string_view name;
    std::optional<ScriptPlace> place;
  } cases[] = {
      {1, "", std::nullopt},
      {28, "early", ScriptPlace{"GUIDE.SRC", 1}},
      {29, "", ScriptPlace{"GUIDE.SRC", 1}},
      {30, "intro", ScriptPlace{"GUIDE.SRC", 2}},
      {33, "", ScriptPlace{"GUIDE.SRC", 2}},
      {33, "gloss", ScriptPlace{"GUIDE.SRC", 2}},  // only the line's own count
      {34, "", ScriptPlace{"GUIDE.SRC", 2}},       // a problem of the topic
      {34, "GLOSS", ScriptPlace{"GUIDE.SRC", 10}},
      {34, "Pic.Bmp", ScriptPlace{"GUIDE.SRC", 10}},
      {34, "usage", ScriptPlace{"GUIDE.SRC", 11}},
      {34, "other", ScriptPlace{"GUIDE.SRC", 2}},
      {39, "gloss", ScriptPlace{"GUIDE.SRC", 10}},
      {40, "", ScriptPlace{"part.src", 1}},
      {41, "back", ScriptPlace{"GUIDE.SRC", 3}},
      {49, "", ScriptPlace{"part.src", 1}},
      {50, "", std::nullopt},
      {9999, "back", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.Find(c.topic_line, c.name), c.place) << c.topic_line << " " << c.name;
  }
  map.Clear();
  EXPECT_EQ(map.Find(30), std::nullopt);
}

// Lines of topics and hotspots, each with a name of its own (kept in
// `names`), and lines in many shapes around them: text, blank lines, comments,
// CR LF, other commands, long runs of lines without a topic, topics without
// a title (whose title a later chunk may have to fill in).
std::vector<std::string> NamedLines(unsigned seed, size_t size, std::vector<std::string>& names) {
  std::mt19937 random(seed);
  const char* const filler[] = {".BOLD a;b", ".KEYWORD k", ".BROWSE s:1", ".FONTSIZE 12", "; comment",
                                "", " .ul under", ".HPJOPT A=1", ".TITLE A title", "Some text."};
  std::vector<std::string> lines;
  size_t total = 0;
  int count = 0;
  auto add = [&](std::string line, bool named) {
    if (named) names.push_back(line);
    line += random() % 4 == 0 ? "\r\n" : "\n";
    total += line.size();
    lines.push_back(std::move(line));
  };
  add("text before the first topic", false);
  while (total < size) {
    std::string n = std::to_string(count++);
    switch (random() % 8) {
      case 0: case 1: add(".TOPIC t" + n, true); break;
      case 2: add(".LINK j" + n + " \" go \"", true); break;
      case 3: add(".pop p" + n + " \"see\"", true); break;
      case 4: add(".BMLINK b" + n + " \"pic.bmp\"", true); break;
      case 5: add(".MACROLINK m" + n + "() \"run\"", true); break;
      case 6:
        for (size_t i = random() % 8 == 0 ? random() % (kBlock / 8) : 1; i > 0; --i) add("", false);
        break;
      default:
        for (size_t i = random() % 6; i > 0; --i) add(filler[random() % std::size(filler)], false);
    }
  }
  return lines;
}

// Writes `lines` as SOURCE alone (parts = 1) or as SOURCE and files that it
// includes; gives each named line's place.
std::map<std::string, ScriptPlace> WriteScript(const std::vector<std::string>& lines, size_t parts,
                                               std::vector<std::string>& file_names) {
  std::map<std::string, ScriptPlace> places;
  file_names.assign(1, "SOURCE.SRC");
  file_names.reserve(parts);  // the places view the names
  size_t per_part = (lines.size() + parts - 1) / parts;
  for (size_t part = 0, from = 0; from < lines.size(); ++part, from += per_part) {
    size_t to = std::min(lines.size(), from + per_part);
    std::string text;
    for (size_t i = from; i < to; ++i) {
      text += lines[i];
      std::string_view line = lines[i];
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
      std::string word = std::string(line.substr(line.find(' ') + 1));
      word = word.substr(0, word.find(' '));
      places[word] = {file_names[part], i - from + 1};
    }
    if (to < lines.size()) {
      file_names.push_back("part" + std::to_string(part + 1) + ".src");
      text += ".INCLUDE " + file_names.back() + "\n";
    }
    WriteFile(file_names[part], text);
  }
  return places;
}

// The names that line `text` of the topic file carries for topics and
// hotspots: "#{\footnote t1}", "{\v j2}", "{\v !m5()}" (named m5()).
std::vector<std::string> NamesOnLine(std::string_view text) {
  std::vector<std::string> names;
  for (std::string_view open : {"#{\\footnote ", "{\\v "}) {
    for (size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
      std::string_view name = text.substr(at + open.size());
      if (name.starts_with("!")) name.remove_prefix(1);
      name = name.substr(0, name.find('}'));
      if (!name.empty() && std::string_view("tjpbm").find(name[0]) != std::string_view::npos) {
        names.emplace_back(name);
      }
    }
  }
  return names;
}

class TopicLineMapTest : public FolderTest {};

TEST_F(TopicLineMapTest, EveryTopicAndHotspotIsFoundAtItsScriptLine) {
  struct Case {
    unsigned seed;
    size_t size;
    size_t parts;
  } cases[] = {
      {1, 8 * kBlock, 1},   // one large file: chunks on several threads
      {2, 8 * kBlock, 5},   // included files, each large
      {3, 3 * kBlock, 40},  // many small files, each read in one piece
      {4, kBlock / 2, 1},   // one small file
  };
  for (const Case& c : cases) {
    std::vector<std::string> named;
    std::vector<std::string> lines = NamedLines(c.seed, c.size, named);
    std::vector<std::string> files;
    std::map<std::string, ScriptPlace> places = WriteScript(lines, c.parts, files);

    ASSERT_EQ(CreateHelpFromMetascript("SOURCE.SRC", "PLAIN.RTF"), -1);
    TopicLineMap map;
    KeepTopicLines(&map);
    int result = CreateHelpFromMetascript("SOURCE.SRC", "MAPPED.RTF");
    KeepTopicLines(nullptr);
    ASSERT_EQ(result, -1);
    std::string rtf = ReadFile("MAPPED.RTF");
    EXPECT_TRUE(rtf == ReadFile("PLAIN.RTF")) << "seed " << c.seed << ": the map changed the file";

    size_t found = 0;
    size_t line = 1;
    for (size_t at = 0; at < rtf.size(); ++line) {
      size_t end = std::min(rtf.find('\n', at), rtf.size());
      for (const std::string& name : NamesOnLine(std::string_view(rtf).substr(at, end - at))) {
        ++found;
        ASSERT_TRUE(places.count(name)) << name;
        EXPECT_EQ(map.Find(line, name), places[name])
            << "seed " << c.seed << ", " << name << " on topic file line " << line;
      }
      at = end + 1;
    }
    EXPECT_EQ(found, named.size()) << c.seed;
    auto create = rtf.begin() + static_cast<long>(rtf.find("#{\\footnote CREATE}"));
    size_t closing = 1 + static_cast<size_t>(std::count(rtf.begin(), create, '\n'));
    EXPECT_NE(map.Find(closing - 2), std::nullopt) << "the last topic's \\page line";
    EXPECT_EQ(map.Find(closing - 1), std::nullopt) << "the closing topic";
  }
}

// The places where a chunk's text depends on the chunk before: a title put
// in for a topic without one, the close of a topic left out before the
// first; the lines behind them shift by one.
TEST_F(TopicLineMapTest, LinesAfterATitleFilledInOrAPageLeftOutAtAChunkStart) {
  std::string blanks(kBlock + 100, '\n');  // what follows is in the second chunk
  struct Case {
    const char* name;
    std::string script;
    size_t script_line;  // of the hotspot j1 or topic t1 that is looked for
  } cases[] = {
      {"a title filled in", ".TOPIC t0\n" + blanks + "text\n.LINK j1 \"go\"\n", blanks.size() + 3},
      {"no title needed", ".TOPIC t0\n.TITLE T\n" + blanks + "text\n.LINK j1 \"go\"\n", blanks.size() + 4},
      {"no page before the first topic", blanks + ".TOPIC t1\n.LINK j1 \"go\"\n", blanks.size() + 2},
      {"a page before a later topic", ".TOPIC t0\n" + blanks + ".TOPIC t1\n.LINK j1 \"go\"\n",
       blanks.size() + 3},
      {"a title filled in after the hotspot", ".TOPIC t0\n" + blanks + ".LINK j1 \"go\"\ntext\n",
       blanks.size() + 2},
  };
  for (const Case& c : cases) {
    WriteFile("T.SRC", c.script);
    TopicLineMap map;
    KeepTopicLines(&map);
    int result = CreateHelpFromMetascript("T.SRC", "T.RTF");
    KeepTopicLines(nullptr);
    ASSERT_EQ(result, -1) << c.name;
    std::string rtf = ReadFile("T.RTF");
    size_t at = rtf.find("{\\v j1}");
    ASSERT_NE(at, std::string::npos) << c.name;
    size_t line = 1 + static_cast<size_t>(std::count(rtf.begin(), rtf.begin() + static_cast<long>(at), '\n'));
    EXPECT_EQ(map.Find(line, "j1"), (ScriptPlace{"T.SRC", c.script_line})) << c.name;
  }
}

}  // namespace
