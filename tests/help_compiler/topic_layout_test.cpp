#include "help_compiler/topic_layout.h"

#include <memory>

#include <gtest/gtest.h>

#include "tests/help_compiler/help_file_probe.h"

namespace {

// Topics of many sizes, so that headers and text records fall on every
// place of a block; one paragraph is longer than two blocks.
HelpModel ManySizes() {
  HelpModel model;
  model.faces = {{"Arial", 3}};
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 600; };
  for (int t = 0; t < 400; ++t) {
    Topic topic;
    topic.title = SourceText{"Title " + std::string(next() % 90, 't'), 0};
    int paragraphs = t % 4;
    for (int p = 0; p < paragraphs; ++p) {
      Paragraph paragraph;
      Inline text;
      text.text = std::string(t == 123 && p == 0 ? 9000 : next(), 'a' + p);
      paragraph.content.push_back(text);
      topic.paragraphs.push_back(paragraph);
    }
    model.topics.push_back(topic);
  }
  return model;
}

TEST(TopicLayoutTest, RecordsOffsetsAndBlockHeadersAgreeWithAReader) {
  HelpModel model = ManySizes();
  Diagnostics diagnostics;
  TopicLayout layout = LayOutTopics(model, {}, diagnostics);
  std::string topic_file = UncompressedTopicFile(layout);
  ASSERT_EQ(topic_file.size() % 4096, 0u);
  ASSERT_GT(layout.blocks.size(), 20u);

  std::vector<probe::TopicRecord> records = probe::TopicRecords(topic_file);
  std::size_t expected_records = 1;
  // A topic without paragraphs gets one empty one.
  for (const Topic& topic : model.topics) expected_records += 1 + std::max<std::size_t>(1, topic.paragraphs.size());
  ASSERT_EQ(records.size(), expected_records);

  std::size_t t = 0;
  for (std::size_t r = 0; r + 1 < records.size(); ++r) {
    if (records[r].type != 2) {
      // The text read back whole, across block ends too.
      EXPECT_EQ(records[r].characters, records[r].data2.size());
      continue;
    }
    // A topic header is followed in its own block by the next record.
    EXPECT_EQ((records[r].position - 12) >> 14, (records[r + 1].position - 12) >> 14) << "record " << r;
    EXPECT_EQ(layout.topic_positions[t], records[r].position);
    EXPECT_EQ(layout.topic_offsets[t], records[r].offset) << "topic " << t;
    EXPECT_EQ(probe::U32(records[r].data1, 12), t);
    ++t;
  }
  EXPECT_EQ(t, model.topics.size());
  EXPECT_EQ(records.back().type, 2);
  EXPECT_EQ(probe::U32(records.back().data1, 12), model.topics.size());

  // Each block's header: the previous block's last link, its own first
  // link, and the header in force where it starts.
  for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
    std::string_view block = std::string_view(topic_file).substr(b * 4096, 12);
    std::int32_t last_link = -1, first_link = -1, last_header = 0;
    for (const probe::TopicRecord& record : records) {
      std::size_t in = (record.position - 12) >> 14;
      if (in < b) {
        last_link = static_cast<std::int32_t>(record.position);
        if (record.type == 2) last_header = static_cast<std::int32_t>(record.position);
      }
      if (in == b && first_link == -1) first_link = static_cast<std::int32_t>(record.position);
    }
    EXPECT_EQ(probe::I32(block, 0), last_link) << "block " << b;
    EXPECT_EQ(probe::I32(block, 4), first_link) << "block " << b;
    EXPECT_EQ(probe::I32(block, 8), last_header) << "block " << b;
  }
}

// |TOPIC is written from the layout's stream (raw blocks) or the blocks'
// codes (LZ77) without a copy: the pieces make the bytes that a copy has.
TEST(TopicLayoutTest, BlocksAsPiecesAreTheTopicFile) {
  HelpModel model = ManySizes();
  for (TopicBlockCoding coding : {TopicBlockCoding::Raw, TopicBlockCoding::Lz77}) {
    SCOPED_TRACE(coding == TopicBlockCoding::Raw ? "raw" : "LZ77");
    Diagnostics diagnostics;
    TopicLayout layout = LayOutTopics(model, {}, diagnostics, coding);
    std::string topic_file = TopicFile(layout);
    auto pieced = std::make_shared<const PiecedFile>(TopicPieces(layout));
    EXPECT_TRUE(layout.stream.empty());
    EXPECT_EQ(pieced->size, topic_file.size());
    EXPECT_EQ(HelpFileImage({}, {{"|TOPIC", pieced}}).Bytes(), HelpFileImage({{"|TOPIC", topic_file}}).Bytes());
  }
}

TEST(TopicLayoutTest, EveryFontCombinationIsOneDescriptor) {
  HelpModel model;
  model.faces = {{"Arial", 3}, {"Times New Roman", 2}};
  Topic topic;
  Paragraph paragraph;
  auto add = [&](CharacterFormat f) {
    Inline text;
    text.text = "x";
    text.format = f;
    paragraph.content.push_back(text);
  };
  CharacterFormat plain, bold, red, times, big;
  bold.bold = true;
  red.colour = 0xFF0000;
  times.face = 1;
  big.half_points = 48;
  for (const CharacterFormat& f : {plain, bold, plain, red, times, big, bold}) add(f);
  topic.paragraphs.push_back(paragraph);
  model.topics.push_back(topic);
  Diagnostics diagnostics;
  TopicLayout layout = LayOutTopics(model, {}, diagnostics);
  ASSERT_EQ(layout.fonts.size(), 5u);
  EXPECT_EQ(layout.fonts[1].format, bold);
  EXPECT_EQ(layout.fonts[3].family, 2);
  std::vector<probe::TopicRecord> records = probe::TopicRecords(UncompressedTopicFile(layout));
  EXPECT_EQ(probe::TextMarks(records[1]), "{f0}x{f1}x{f0}x{f2}x{f3}x{f4}x{f1}x{par}");
}

// Pictures by their numbers, in each placement, also inside a hotspot; one
// the store lacks is left out, and a hotspot made only of it shows its name.
TEST(TopicLayoutTest, PicturesArePlacedByNumberAndAMissingOneInAHotspotShowsItsName) {
  HelpModel model;
  model.faces = {{"Arial", 3}};
  Topic topic;
  Paragraph paragraph;
  auto picture = [](const char* name, PicturePlacement placement) {
    Inline piece;
    piece.kind = InlineKind::Picture;
    piece.text = name;
    piece.placement = placement;
    return piece;
  };
  Inline begin;
  begin.kind = InlineKind::HotspotBegin;
  begin.text = "intro";
  Inline end;
  end.kind = InlineKind::HotspotEnd;
  Inline text;
  text.text = "x";
  paragraph.content = {picture("Logo.BMP", PicturePlacement::Right), text,
                       begin, picture("gone.bmp", PicturePlacement::Character), end,
                       begin, picture("home.bmp", PicturePlacement::Character), end,
                       picture("logo.bmp", PicturePlacement::Left)};
  topic.paragraphs.push_back(paragraph);
  model.topics.push_back(topic);
  PictureStore store;
  store.numbers = {{"logo.bmp", 0}, {"home.bmp", 1}};
  Diagnostics diagnostics;
  TopicLayout layout = LayOutTopics(model, {}, diagnostics, TopicBlockCoding::Raw, 0, nullptr, nullptr, &store);
  std::vector<probe::TopicRecord> records = probe::TopicRecords(UncompressedTopicFile(layout));
  EXPECT_EQ(probe::TextMarks(records[1]),
            "{f0}{bmr 0}x{jump 053D9A5C}gone.bmp{/}{jump 053D9A5C}{bmc 1}{/}{bml 0}{par}");
  // Each command is preceded by its (possibly empty) string: TopicLength
  // counts them, a picture included.
  EXPECT_EQ(records[1].characters, 19u);  // "x", "gone.bmp" and 10 NULs
  EXPECT_TRUE(diagnostics.Messages().empty());
}

// A text record counts its characters in 15 bits: a paragraph of 70,000
// characters becomes records of at most 32767, the text kept whole and in
// order, hotspots uncut.
TEST(TopicLayoutTest, AParagraphTooLongForOneRecordBecomesSeveral) {
  HelpModel model;
  model.faces = {{"Arial", 3}};
  Topic topic;
  Paragraph paragraph;
  std::string expected;
  for (int i = 0; i < 7; ++i) {
    Inline text;
    text.text = std::string(9990, static_cast<char>('a' + i));
    paragraph.content.push_back(text);
    Inline begin;
    begin.kind = InlineKind::HotspotBegin;
    begin.text = "x";
    Inline label;
    label.text = "hot" + std::to_string(i);
    Inline end;
    end.kind = InlineKind::HotspotEnd;
    paragraph.content.insert(paragraph.content.end(), {begin, label, end});
    expected += text.text + "{jump 00000028}" + label.text + "{/}";
  }
  topic.paragraphs.push_back(paragraph);
  model.topics.push_back(topic);
  Diagnostics diagnostics;
  std::vector<probe::TopicRecord> records =
      probe::TopicRecords(UncompressedTopicFile(LayOutTopics(model, {}, diagnostics)));
  ASSERT_GT(records.size(), 4u);
  std::string text;
  for (std::size_t r = 1; r + 1 < records.size(); ++r) {
    EXPECT_LE(records[r].characters, 32767u);
    EXPECT_EQ(records[r].characters, records[r].data2.size());
    std::string marks = probe::TextMarks(records[r]);
    ASSERT_EQ(marks.substr(0, 4), "{f0}");
    ASSERT_EQ(marks.substr(marks.size() - 5), "{par}");
    text += marks.substr(4, marks.size() - 9);
  }
  EXPECT_EQ(text, expected);
}

}  // namespace
