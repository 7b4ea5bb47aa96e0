#include "help_compiler/help_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "help_compiler/context_hash.h"
#include "help_compiler/help_file_check.h"
#include "tests/help_compiler/help_file_probe.h"

namespace {

Inline Text(std::string text, CharacterFormat format = {}) {
  Inline piece;
  piece.text = std::move(text);
  piece.format = format;
  return piece;
}

Inline Hotspot(HotspotKind kind, std::string target) {
  Inline piece;
  piece.kind = InlineKind::HotspotBegin;
  piece.hotspot = kind;
  piece.text = std::move(target);
  return piece;
}

Inline End() {
  Inline piece;
  piece.kind = InlineKind::HotspotEnd;
  return piece;
}

Topic MakeTopic(int number, std::string context, std::string title, std::vector<Inline> content) {
  Topic topic;
  topic.file = "T.RTF";
  topic.number = number;
  topic.context_strings.push_back({std::move(context), 1});
  topic.title = SourceText{std::move(title), 1};
  Paragraph paragraph;
  paragraph.content = std::move(content);
  topic.paragraphs.push_back(std::move(paragraph));
  return topic;
}

// Three topics with a jump, a pop-up and a macro hotspot, a browse sequence
// out of file order, keywords and [MAP] numbers.
struct SmallProject {
  Project project;
  HelpModel model;
  SmallProject() {
    project.name = "T.HPJ";
    project.title = "Small";
    project.generation_date = 1700000000;
    project.contents = ProjectName{"second", "", 3};
    project.config_macros = {"BrowseButtons()"};
    project.map = {{"first", 100, "T.HPJ", 7}, {"third", 3, "T.HPJ", 8}};
    project.aliases = {{"start", "first", 9}};
    model.faces = {{"Arial", 3}, {"Courier New", 1}};
    CharacterFormat bold;
    bold.bold = true;
    bold.half_points = 28;
    model.topics.push_back(MakeTopic(1, "first", "First topic",
                                     {Text("Go to "), Hotspot(HotspotKind::Jump, "second"),
                                      Text("the second"), End(), Text(" or "), Text("bold", bold)}));
    model.topics.push_back(MakeTopic(2, "second", "Second topic",
                                     {Hotspot(HotspotKind::Popup, "third"), Text("word"), End(),
                                      Hotspot(HotspotKind::Macro, "Back()"), Text("back"), End()}));
    model.topics.push_back(MakeTopic(3, "third", "Third topic", {Text("Last.")}));
    model.topics[0].browse = {{"main:020", 1}};
    model.topics[1].browse = {{"main:030", 1}};
    model.topics[2].browse = {{"main:010", 1}};
    model.topics[0].keywords = {{"alpha", 1}, {"Beta", 1}};
    model.topics[2].keywords = {{"alpha", 1}};
    model.topics[1].entry_macros = {{"CloseWindow(`x')", 1}};
  }
};

std::string Hex(std::int32_t hash) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<std::uint32_t>(hash));
  return buffer;
}

TEST(HelpFileWriterTest, ASmallProjectIsReadBackWhole) {
  SmallProject small;
  Diagnostics diagnostics;
  std::string file = BuildHelpFile(small.project, small.model, diagnostics);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(diagnostics.Messages().size(), 0u) << FormatMessage(diagnostics.Messages()[0]);
  HelpFileRead read = ReadHelpFile(file);
  ASSERT_TRUE(read.file) << read.error;
  EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{});
  EXPECT_EQ(probe::U32(file, 0), 0x00035F3Fu);
  EXPECT_EQ(probe::U32(file, 12), file.size());

  for (const char* name : {"|SYSTEM", "|TOPIC", "|FONT", "|CONTEXT", "|CTXOMAP", "|TTLBTREE", "|KWBTREE",
                           "|KWDATA", "|KWMAP"})
    EXPECT_TRUE(probe::InternalFile(file, name)) << name;
  EXPECT_FALSE(probe::InternalFile(file, "|Phrases"));

  // The topic chain: a header and a text record per topic, then the
  // closing header; titles and entry macros in the headers.
  std::vector<probe::TopicRecord> records = probe::TopicRecords(*probe::InternalFile(file, "|TOPIC"));
  ASSERT_EQ(records.size(), 7u);
  std::vector<std::uint32_t> offsets;
  for (int t = 0; t < 3; ++t) {
    const probe::TopicRecord& header = records[2 * t];
    ASSERT_EQ(header.type, 2);
    EXPECT_EQ(probe::U32(header.data1, 12), static_cast<std::uint32_t>(t));  // TopicNum
    EXPECT_EQ(std::string(header.data2.c_str()), small.model.topics[t].title->text);
    EXPECT_EQ(probe::U32(header.data1, 24), records[2 * t + 2].position);  // NextTopic
    EXPECT_EQ(probe::U32(header.data1, 20), records[2 * t + 1].position);  // Scroll
    offsets.push_back(header.offset);
  }
  EXPECT_EQ(records[6].type, 2);
  EXPECT_EQ(records[6].data2, "");
  EXPECT_EQ(probe::U32(records[6].data1, 12), 3u);
  EXPECT_EQ(records[2].data2, std::string("Second topic\0CloseWindow(`x')\0", 30));

  // Browse order by value: third (010), first (020), second (030).
  auto back = [&](int t) { return probe::U32(records[2 * t].data1, 4); };
  auto forward = [&](int t) { return probe::U32(records[2 * t].data1, 8); };
  EXPECT_EQ(back(2), 0xFFFFFFFFu);
  EXPECT_EQ(forward(2), offsets[0]);
  EXPECT_EQ(back(0), offsets[2]);
  EXPECT_EQ(forward(0), offsets[1]);
  EXPECT_EQ(back(1), offsets[0]);
  EXPECT_EQ(forward(1), 0xFFFFFFFFu);

  // Text with its font changes and hotspots.
  EXPECT_EQ(probe::TextMarks(records[1]),
            "{f0}Go to {jump " + Hex(ContextHash("second")) + "}the second{/} or {f1}bold{par}");
  EXPECT_EQ(probe::TextMarks(records[3]), "{f0}{popup " + Hex(ContextHash("third")) +
                                              "}word{/}{macro Back()}back{/}{par}");

  // Every context string and the alias found from the root of |CONTEXT.
  std::string_view context = *probe::InternalFile(file, "|CONTEXT");
  std::map<std::string, std::uint32_t> expected = {
      {"first", offsets[0]}, {"second", offsets[1]}, {"THIRD", offsets[2]}, {"start", offsets[0]}};
  for (const auto& [name, offset] : expected) {
    auto data = probe::Find(context, probe::Int32Key(ContextHash(name)), [](std::string_view) { return 8; });
    ASSERT_TRUE(data) << name;
    EXPECT_EQ(probe::U32(*data, 0), offset) << name;
  }

  // |SYSTEM: minor 21, TITLE, COPYRIGHT (empty), CONTENTS at "second", CONFIG.
  std::string_view system = *probe::InternalFile(file, "|SYSTEM");
  EXPECT_EQ(probe::U16(system, 0), 0x036Cu);
  EXPECT_EQ(probe::U16(system, 2), 21u);
  EXPECT_EQ(probe::U32(system, 6), 1700000000u);
  std::vector<std::pair<std::uint32_t, std::string>> system_records;
  for (std::size_t at = 12; at + 4 <= system.size(); at += 4 + probe::U16(system, at + 2))
    system_records.push_back({probe::U16(system, at), std::string(system.substr(at + 4, probe::U16(system, at + 2)))});
  ASSERT_EQ(system_records.size(), 4u);
  EXPECT_EQ(system_records[0], std::make_pair(1u, std::string("Small\0", 6)));
  EXPECT_EQ(system_records[1], std::make_pair(2u, std::string("\0", 1)));
  EXPECT_EQ(system_records[2].first, 3u);
  EXPECT_EQ(probe::U32(system_records[2].second, 0), offsets[1]);
  EXPECT_EQ(system_records[3], std::make_pair(4u, std::string("BrowseButtons()\0", 16)));

  // [MAP] numbers in project order.
  std::string_view map = *probe::InternalFile(file, "|CTXOMAP");
  ASSERT_EQ(probe::U16(map, 0), 2u);
  EXPECT_EQ(probe::I32(map, 2), 100);
  EXPECT_EQ(probe::U32(map, 6), offsets[0]);
  EXPECT_EQ(probe::I32(map, 10), 3);
  EXPECT_EQ(probe::U32(map, 14), offsets[2]);

  // |FONT: two faces of 20 bytes, two descriptors; bold 14 pt is the second.
  std::string_view font = *probe::InternalFile(file, "|FONT");
  EXPECT_EQ(probe::U16(font, 0), 2u);
  EXPECT_EQ(probe::U16(font, 2), 2u);
  EXPECT_EQ(probe::U16(font, 6), 48u);
  EXPECT_STREQ(font.substr(28).data(), "Courier New");
  EXPECT_EQ(static_cast<unsigned char>(font[48 + 11]), 0x01);  // bold
  EXPECT_EQ(static_cast<unsigned char>(font[48 + 12]), 28);
  EXPECT_EQ(static_cast<unsigned char>(font[48 + 13]), 3);     // swiss

  // Keywords: alpha (two topics) and Beta; titles by offset.
  std::string_view kwbtree = *probe::InternalFile(file, "|KWBTREE");
  std::string_view kwdata = *probe::InternalFile(file, "|KWDATA");
  auto alpha = probe::Find(kwbtree, probe::StringKey("alpha"),
                           [](std::string_view e) { return std::strlen(e.data()) + 7; });
  ASSERT_TRUE(alpha);
  ASSERT_EQ(probe::U16(*alpha, 0), 2u);
  std::uint32_t at = probe::U32(*alpha, 2);
  EXPECT_EQ(probe::U32(kwdata, at), offsets[0]);
  EXPECT_EQ(probe::U32(kwdata, at + 4), offsets[2]);
  std::vector<std::string> titles;
  probe::Enumerate(*probe::InternalFile(file, "|TTLBTREE"), [&](std::string_view e) {
    titles.emplace_back(e.data() + 4);
    return titles.back().size() + 5;
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"First topic", "Second topic", "Third topic"}));

  // The same input, the same bytes.
  Diagnostics again;
  EXPECT_EQ(BuildHelpFile(small.project, small.model, again), file);
}

}  // namespace
