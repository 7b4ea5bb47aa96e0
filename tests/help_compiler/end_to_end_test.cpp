// The road a user takes: `quillmark compile` writes the topic, header and
// project files, `quillmark hc` the help file, and the reader finds in it
// what the metascript says (tables written by hand from the metascripts).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "examples/pictures/drawings.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "tests/help_compiler/help_file_fixtures.h"
#include "tests/support/test_folder.h"

namespace {

class EndToEndTest : public FolderTest {
 protected:
  RunResult Quillmark(const std::string& arguments) { return RunProgram("quillmark", arguments); }

  // Reads the help file, checks it with the format's rules, and runs
  // `quillmark dump` on it too.
  HelpFile ReadChecked(const std::string& name) {
    HelpFileRead read = ReadHelpFile(ReadFile(name));
    EXPECT_TRUE(read.file) << read.error;
    if (!read.file) return {};
    EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{});
    RunResult dump = Quillmark("dump " + name);
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("checks: no problem found"), std::string::npos);
    return std::move(*read.file);
  }
};

using help_fixtures::ContextHash;

std::vector<std::int32_t> Hotspots(const StoredTopic& topic, TextPiece::Kind kind) {
  std::vector<std::int32_t> hashes;
  for (const StoredTextRecord& record : topic.records)
    for (const TextPiece& piece : record.pieces)
      if (piece.kind == kind) hashes.push_back(piece.value);
  return hashes;
}

std::vector<std::string> Macros(const StoredTopic& topic) {
  std::vector<std::string> macros;
  for (const StoredTextRecord& record : topic.records)
    for (const TextPiece& piece : record.pieces)
      if (piece.kind == TextPiece::Kind::Macro) macros.push_back(piece.text);
  return macros;
}

}  // namespace

// examples/guide.src and reference.src, read by hand: four topics (the
// closing topic CREATE that every topic file ends with last), their titles,
// keywords, the browse sequence "guide", entry macros, hotspots, the alias,
// CONTENTS, [CONFIG] and the [MAP] numbers of GUIDE.HHH (CREATE 1, then 2, 3,
// 4 in reading order) and of guide_ids.h.
TEST_F(EndToEndTest, TheBundledExampleIsFoundInItsHelpFile) {
  namespace fs = std::filesystem;
  for (const char* name : {"guide.src", "reference.src", "guide_ids.h", "license.txt"})
    fs::copy_file(fs::path(QUILLMARK_SOURCE_DIR) / "examples" / name, name);
  RunResult compile = Quillmark("compile guide");
  ASSERT_EQ(compile.status, 0) << compile.err;
  RunResult hc = Quillmark("hc GUIDE.HPJ");
  ASSERT_EQ(hc.status, 0) << hc.err;
  EXPECT_EQ(hc.err.find("Error"), std::string::npos) << hc.err;
  ASSERT_TRUE(FileExists("GUIDE.HLP"));
  HelpFile help = ReadChecked("GUIDE.HLP");

  struct Expected {
    const char* context;
    const char* title;
    std::set<std::string> keywords;
    const char* browse_back;
    const char* browse_forward;
    std::vector<std::string> entry_macros;
    std::vector<const char*> jumps;
    std::vector<const char*> popups;
    std::vector<std::string> macro_hotspots;
  };
  const std::vector<Expected> expected = {
      {"intro", "Welcome to Quillmark", {"Quillmark", "introduction", "metascript"}, nullptr, "commands",
       {"CreateButton(\"btn_up\", \"&Up\", \"JumpId(`', `intro')\")"}, {"commands"}, {"gloss_metascript"}, {}},
      {"commands", "Metascript commands", {"commands", "dot commands"}, "intro", nullptr, {}, {"intro"},
       {"gloss_metascript"}, {"Back()", "Back()"}},
      {"gloss_metascript", "Metascript", {"metascript"}, nullptr, nullptr, {}, {}, {}, {}},
      {"CREATE", "Created with Quillmark v3.1", {"Quillmark v3.1"}, nullptr, nullptr, {}, {}, {}, {"Back()"}},
  };
  ASSERT_EQ(help.topics.size(), expected.size());
  const auto contexts = help.ContextOffsets();
  auto topic_of = [&](const char* context) -> const StoredTopic* {
    auto it = contexts.find(ContextHash(context));
    return it == contexts.end() ? nullptr : help.TopicAt(it->second);
  };
  std::map<std::string, std::set<const StoredTopic*>> keywords;
  for (const StoredKeyword& keyword : help.keywords)
    for (std::uint32_t offset : keyword.offsets) keywords[keyword.text].insert(help.TopicAt(offset));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const StoredTopic& topic = help.topics[i];
    SCOPED_TRACE(e.context);
    EXPECT_EQ(topic_of(e.context), &topic);
    EXPECT_EQ(topic.title, e.title);
    for (const std::string& keyword : e.keywords) EXPECT_TRUE(keywords[keyword].count(&topic)) << keyword;
    EXPECT_EQ(topic.browse_back, e.browse_back ? static_cast<std::int32_t>(topic_of(e.browse_back)->offset) : -1);
    EXPECT_EQ(topic.browse_forward,
              e.browse_forward ? static_cast<std::int32_t>(topic_of(e.browse_forward)->offset) : -1);
    EXPECT_EQ(topic.macros, e.entry_macros);
    std::vector<std::int32_t> jumps, popups;
    for (const char* context : e.jumps) jumps.push_back(ContextHash(context));
    for (const char* context : e.popups) popups.push_back(ContextHash(context));
    EXPECT_EQ(Hotspots(topic, TextPiece::Kind::Jump), jumps);
    EXPECT_EQ(Hotspots(topic, TextPiece::Kind::Popup), popups);
    EXPECT_EQ(Macros(topic), e.macro_hotspots);
  }
  // Every keyword belongs to the topics above and no others.
  std::map<std::string, std::set<const StoredTopic*>> meant;
  for (std::size_t i = 0; i < expected.size(); ++i)
    for (const std::string& keyword : expected[i].keywords) meant[keyword].insert(&help.topics[i]);
  EXPECT_EQ(keywords, meant);

  EXPECT_EQ(topic_of("start"), topic_of("intro"));  // [ALIAS]
  std::vector<std::string> config;
  std::string title;
  const StoredTopic* contents = nullptr;
  for (const SystemRecord& record : help.system.records) {
    std::string text = record.data.substr(0, record.data.find('\0'));
    if (record.type == 1) title = text;
    if (record.type == 3 && record.data.size() == 4) contents = help.TopicAt(help_fixtures::Get32(record.data, 0));
    if (record.type == 4) config.push_back(text);
  }
  EXPECT_EQ(title, "Quillmark Guide");
  EXPECT_EQ(contents, topic_of("intro"));
  EXPECT_EQ(config, (std::vector<std::string>{
                        "InsertItem(\"mnu_file\", \"mnu_quillmark\", \"&Quillmark v3.1\", \"JC(`', 1)\", 3)",
                        "BrowseButtons()"}));
  const std::map<std::int32_t, const char*> map_numbers = {
      {1, "CREATE"}, {2, "intro"}, {3, "commands"}, {4, "gloss_metascript"},
      {100, "intro"}, {101, "commands"}, {102, "gloss_metascript"}};
  std::map<std::int32_t, const StoredTopic*> found_numbers;
  for (const StoredMapNumber& entry : help.map) found_numbers[entry.number] = help.TopicAt(entry.offset);
  EXPECT_EQ(found_numbers.size(), map_numbers.size());
  for (const auto& [number, context] : map_numbers) EXPECT_EQ(found_numbers[number], topic_of(context)) << number;
}

// The example's pictures, read from examples/guide.src by hand: where each
// stands (topic, placement, inside which hotspot) and, from the drawings the
// files were made from, its size, depth and colours; and its baggage file.
TEST_F(EndToEndTest, TheBundledExamplesPicturesAndBaggageAreFound) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLMARK_SOURCE_DIR) / "examples"))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), entry.path().filename());
  ASSERT_EQ(Quillmark("compile guide").status, 0);
  RunResult hc = Quillmark("hc GUIDE.HPJ");
  ASSERT_EQ(hc.status, 0) << hc.err;
  EXPECT_EQ(hc.err.find("picture"), std::string::npos) << hc.err;
  HelpFile help = ReadChecked("GUIDE.HLP");

  struct Placed {
    std::size_t topic;
    const char* placement;  // bmc, bml, bmr
    const char* file;
    TextPiece::Kind hotspot;  // the hotspot around it; Text: none
  };
  using Kind = TextPiece::Kind;
  const std::vector<Placed> expected = {
      {0, "bmr", "logo.bmp", Kind::Text},    {1, "bmc", "arrow.bmp", Kind::Text},
      {1, "bml", "margin.bmp", Kind::Text},  {1, "bmc", "home.bmp", Kind::Jump},
      {1, "bmc", "back.bmp", Kind::Macro},   {1, "bmc", "help.bmp", Kind::Popup},
  };
  std::vector<Placed> found;
  std::map<std::string, std::int32_t> number_of;
  for (std::size_t t = 0; t < help.topics.size(); ++t) {
    for (const StoredTextRecord& record : help.topics[t].records) {
      Kind around = Kind::Text;
      for (const TextPiece& piece : record.pieces) {
        if (piece.kind == Kind::Jump || piece.kind == Kind::Popup || piece.kind == Kind::Macro) around = piece.kind;
        if (piece.kind == Kind::HotspotEnd) around = Kind::Text;
        if (piece.kind != Kind::Picture) continue;
        std::size_t index = found.size();
        const char* file = index < expected.size() ? expected[index].file : "?";
        found.push_back({t, piece.text == "bmc" ? "bmc" : piece.text == "bml" ? "bml" : "bmr", file, around});
        number_of[file] = piece.value;
      }
    }
  }
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    EXPECT_EQ(found[i].topic, expected[i].topic);
    EXPECT_STREQ(found[i].placement, expected[i].placement);
    EXPECT_EQ(found[i].hotspot, expected[i].hotspot);
  }
  std::set<std::int32_t> numbers;
  for (const auto& [file, number] : number_of) numbers.insert(number);
  EXPECT_EQ(numbers.size(), expected.size());  // six pictures, six |bm files
  EXPECT_EQ(help.pictures.size(), expected.size());
  for (const PictureFile& drawn : AllPictures()) {
    if (drawn.folder != "examples") continue;
    SCOPED_TRACE(drawn.name);
    ASSERT_TRUE(number_of.count(drawn.name));
    const StoredPicture* stored = nullptr;
    for (const StoredPicture& p : help.pictures)
      if (p.name == "|bm" + std::to_string(number_of[drawn.name])) stored = &p;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, 6);
    EXPECT_EQ(stored->width, static_cast<std::uint32_t>(drawn.picture.width));
    EXPECT_EQ(stored->height, static_cast<std::uint32_t>(drawn.picture.height));
    EXPECT_EQ(stored->bit_count, static_cast<std::uint32_t>(drawn.picture.bits));
    // An OS/2 file always carries a full palette; a Windows one what it has.
    std::uint32_t colours = drawn.picture.bits == 24 ? 0
                            : drawn.header == BmpHeader::Os2 ? 1u << drawn.picture.bits
                                                             : static_cast<std::uint32_t>(drawn.picture.palette.size());
    EXPECT_EQ(stored->colours, colours);
  }
  const InternalFile* baggage = help.File("license.txt");
  ASSERT_NE(baggage, nullptr);
  EXPECT_EQ(baggage->content, ReadFile("license.txt"));
}

// 30,000 topics from a generated metascript through compile and hc: every
// topic with its title, context string, [MAP] number, keywords and browse
// neighbours is found, in trees of several levels.
TEST_F(EndToEndTest, ThirtyThousandGeneratedTopicsAreAllFound) {
  constexpr int kTopics = 30000;
  std::string source;
  for (int i = 0; i < kTopics; ++i) {
    std::string n = std::to_string(i);
    char order[16];
    std::snprintf(order, sizeof order, "%06d", kTopics - i);  // the sequence runs backwards
    source += ".TOPIC t_" + n + "\n.TITLE Topic " + n + "\n.KEYWORD key " + n + ";shared\n.BROWSE all:" + order +
              "\nThe text of topic " + n + ".\n.LINK t_" + std::to_string((i + 1) % kTopics) + " \"next\"\n\n";
  }
  WriteFile("big.src", source);
  RunResult compile = Quillmark("compile big");
  ASSERT_EQ(compile.status, 0) << compile.err;
  RunResult hc = Quillmark("hc BIG.HPJ");
  ASSERT_EQ(hc.status, 0) << hc.err;
  HelpFile help = ReadChecked("BIG.HLP");
  ASSERT_EQ(help.topics.size(), static_cast<std::size_t>(kTopics + 1));  // and CREATE
  ASSERT_TRUE(help.context && help.keyword_tree && help.titles);
  EXPECT_GE(help.context->levels, 2);
  EXPECT_GE(help.keyword_tree->levels, 2);
  const auto contexts = help.ContextOffsets();
  std::map<std::string, std::vector<std::uint32_t>> keywords;
  for (const StoredKeyword& keyword : help.keywords) keywords[keyword.text] = keyword.offsets;
  std::map<std::int32_t, std::uint32_t> map_numbers;
  for (const StoredMapNumber& entry : help.map) map_numbers[entry.number] = entry.offset;
  ASSERT_EQ(keywords["shared"].size(), static_cast<std::size_t>(kTopics));
  for (int i = 0; i < kTopics; ++i) {
    std::string n = std::to_string(i);
    const StoredTopic& topic = help.topics[i];
    SCOPED_TRACE(n);
    EXPECT_EQ(topic.title, "Topic " + n);
    auto context = contexts.find(ContextHash("t_" + n));
    ASSERT_NE(context, contexts.end());
    EXPECT_EQ(help.TopicAt(context->second), &topic);
    EXPECT_EQ(keywords["key " + n], std::vector<std::uint32_t>{topic.offset});
    EXPECT_EQ(keywords["shared"][i], topic.offset);
    EXPECT_EQ(map_numbers[i + 2], topic.offset);
    EXPECT_EQ(topic.browse_forward, i == 0 ? -1 : static_cast<std::int32_t>(help.topics[i - 1].offset));
    EXPECT_EQ(topic.browse_back, i + 1 == kTopics ? -1 : static_cast<std::int32_t>(help.topics[i + 1].offset));
    EXPECT_EQ(Hotspots(topic, TextPiece::Kind::Jump), std::vector<std::int32_t>{ContextHash("t_" + std::to_string((i + 1) % kTopics))});
    if (HasFailure()) break;
  }
}
