#include "tests/help_compiler/round_trip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "help_compiler/help_file_writer.h"
#include "help_compiler/project_file_reader.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/support/test_folder.h"

namespace {

Inline Text(std::string text, CharacterFormat format = {}) {
  Inline piece;
  piece.text = std::move(text);
  piece.format = format;
  return piece;
}

Inline Piece(InlineKind kind) {
  Inline piece;
  piece.kind = kind;
  return piece;
}

Inline Hotspot(HotspotKind kind, std::string target) {
  Inline piece = Piece(InlineKind::HotspotBegin);
  piece.hotspot = kind;
  piece.text = std::move(target);
  return piece;
}

Topic MakeTopic(int number, std::string context, std::string title) {
  Topic topic;
  topic.file = "T.RTF";
  topic.number = number;
  topic.context_strings.push_back({std::move(context), 1});
  topic.title = SourceText{std::move(title), 1};
  return topic;
}

Paragraph Para(std::vector<Inline> content) {
  Paragraph paragraph;
  paragraph.content = std::move(content);
  return paragraph;
}

}  // namespace

TEST(RoundTripTest, ASmallModelIsReadBackAsItWasMeant) {
  Project project;
  project.name = "T.HPJ";
  project.title = "Round trip";
  project.contents = ProjectName{"second", "", 3};
  project.config_macros = {"BrowseButtons()"};
  project.map = {{"third", 30, "T.HPJ", 7}, {"first", 10, "T.HPJ", 8}};
  project.aliases = {{"start", "first", 9}};
  HelpModel model;
  model.faces = {{"Arial", 3}, {"Courier New", 1}};
  CharacterFormat bold;
  bold.bold = true;
  bold.face = 1;
  model.topics.push_back(MakeTopic(1, "first", "First"));
  model.topics[0].paragraphs = {
      Para({Text("Go to "), Hotspot(HotspotKind::Jump, "second"), Text("the second"), Piece(InlineKind::HotspotEnd),
            Piece(InlineKind::LineBreak), Text("bold", bold), Piece(InlineKind::Tab), Text("a"),
            Piece(InlineKind::NonBreakingSpace), Text("b"), Piece(InlineKind::NonBreakingHyphen), Text("c")}),
      Para({}),
      Para({Hotspot(HotspotKind::Popup, "third"), Text("pop"), Piece(InlineKind::HotspotEnd), Text(" "),
            Hotspot(HotspotKind::Macro, "Back()"), Text("back"), Piece(InlineKind::HotspotEnd)})};
  model.topics.push_back(MakeTopic(2, "second", "Second"));
  model.topics[1].paragraphs = {Para({Text("Two")})};
  model.topics[1].entry_macros = {{"CloseWindow(`x')", 1}};
  model.topics.push_back(MakeTopic(3, "third", ""));
  model.topics[2].title.reset();
  model.topics[2].paragraphs = {Para({Text("Three")})};
  model.topics[0].browse = {{"main:020", 1}};
  model.topics[1].browse = {{"main:030", 1}};
  model.topics[2].browse = {{"main:010", 1}};
  model.topics[0].keywords = {{"alpha", 1}, {"Beta", 1}};
  model.topics[2].keywords = {{"alpha", 1}};
  // Topics without text, one after another: each still has a place of its
  // own for its context string to lead to.
  for (int i = 0; i < 3; ++i) model.topics.push_back(MakeTopic(4 + i, "empty" + std::to_string(i), "Empty"));
  Diagnostics diagnostics;
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  ASSERT_FALSE(bytes.empty());
  round_trip::ExpectReadBack(project, model, round_trip::ReadBack(bytes));
}

// Enough topics for several topic blocks and B+ trees of more than two
// levels; every topic, context string and keyword is found again.
TEST(RoundTripTest, ThirtyThousandTopicsAreAllFound) {
  Project project;
  project.name = "BIG.HPJ";
  project.title = "Big";
  HelpModel model;
  model.faces = {{"Arial", 3}};
  constexpr int kTopics = 30000;
  for (int i = 0; i < kTopics; ++i) {
    std::string n = std::to_string(i);
    Topic topic = MakeTopic(i + 1, "topic_" + n, "Topic number " + n);
    topic.keywords = {{"keyword " + n, 1}, {"every topic", 1}};
    topic.browse = {{"all:" + std::string(6 - std::min<std::size_t>(6, n.size()), '0') + n, 1}};
    std::string next = "topic_" + std::to_string((i + 1) % kTopics);
    topic.paragraphs = {Para({Text("The text of topic " + n + ", which jumps to "),
                              Hotspot(HotspotKind::Jump, next), Text("the next"),
                              Piece(InlineKind::HotspotEnd), Text(".")})};
    model.topics.push_back(std::move(topic));
    if (i % 1000 == 0) project.map.push_back({"topic_" + n, i, "BIG.HPJ", 1});
  }
  Diagnostics diagnostics;
  auto start = std::chrono::steady_clock::now();
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  auto built = std::chrono::steady_clock::now();
  ASSERT_FALSE(bytes.empty());
  HelpFile help = round_trip::ReadBack(bytes);
  auto read = std::chrono::steady_clock::now();
  ASSERT_TRUE(help.context && help.titles && help.keyword_tree);
  EXPECT_GE(help.context->levels, 2);
  EXPECT_GE(help.keyword_tree->levels, 2);
  EXPECT_EQ(help.context->entries.size(), static_cast<std::size_t>(kTopics));
  EXPECT_EQ(help.keywords.size(), static_cast<std::size_t>(kTopics + 1));
  round_trip::ExpectReadBack(project, model, help);
  std::printf("%d topics: %zu bytes, built in %lld ms, read in %lld ms; |CONTEXT %d levels, |KWBTREE %d\n",
              kTopics, bytes.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(built - start).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(read - built).count()),
              help.context->levels, help.keyword_tree->levels);
}

// The bundled example as the compiler reads it (project file and topic file
// into its model) against what the reader finds in the help file built from
// that model.
TEST(RoundTripTest, TheBundledExampleReadsBackAsItsModelMeantIt) {
  namespace fs = std::filesystem;
  TestFolder folder;
  for (const char* name : {"guide.src", "reference.src", "guide_ids.h", "license.txt"})
    fs::copy_file(fs::path(QUILLMARK_SOURCE_DIR) / "examples" / name, name);
  std::string command = std::string(QUILLMARK_BINARY_DIR) + "/app/quillmark compile guide >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Project project;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadProjectFile("GUIDE.HPJ", project, diagnostics));
  HelpModel model;
  for (const ProjectName& file : project.topic_files)
    ASSERT_TRUE(ReadTopicFile(file.path, file.name, model, diagnostics)) << file.name;
  ASSERT_EQ(model.topics.size(), 4u);
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(diagnostics.ErrorCount(), 0);
  round_trip::ExpectReadBack(project, model, round_trip::ReadBack(bytes));
}

// \'00 in a topic file is no character: the help file's strings end at NUL,
// so a NUL kept in a title or in text would cut them short.
TEST(RoundTripTest, ANulInATopicFileIsLeftOut) {
  TestFolder folder;
  WriteFile("T.RTF",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\n"
            "#{\\footnote first}${\\footnote Ti\\'00tle}Te\\'00xt and more\\par\n}");
  Project project;
  project.name = "T.HPJ";
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFile("T.RTF", "T.RTF", model, diagnostics));
  ASSERT_EQ(model.topics.size(), 1u);
  ASSERT_TRUE(model.topics[0].title);
  EXPECT_EQ(model.topics[0].title->text, "Title");
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  ASSERT_FALSE(bytes.empty());
  HelpFile help = round_trip::ReadBack(bytes);
  round_trip::ExpectReadBack(project, model, help);
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_EQ(round_trip::PlainText(help.topics[0]), "Text and more\n");
}
