// COMPRESS=MEDIUM: LZ77 topic blocks cut by the size of their code, on
// several threads. What the compiler meant against what the reader finds.
#include <gtest/gtest.h>

#include "help_compiler/help_file_builder.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/lz77.h"
#include "help_compiler/topic_layout.h"
#include "tests/help_compiler/round_trip.h"

namespace {

Inline Text(std::string text) {
  Inline piece;
  piece.text = std::move(text);
  return piece;
}

Inline Piece(InlineKind kind, std::string text = {}) {
  Inline piece;
  piece.kind = kind;
  piece.text = std::move(text);
  return piece;
}

// Text of a few words, like help text: it compresses about twice.
std::string Words(std::uint32_t& seed, std::size_t count) {
  static const char* const kWords[] = {"the", "help", "topic", "window", "jump", "file", "a", "menu",
                                       "press", "button", "to", "open", "compiler", "context"};
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += kWords[(seed >> 16) % std::size(kWords)];
    text += ' ';
  }
  return text;
}

// Topics of every kind that moves a block's end: help text, text that does
// not compress, a paragraph of one letter (16 KB of it take a few hundred
// bytes of code), runs of short topics (with `empty`, of topics without a
// paragraph), browse links and jumps across the file.
// Topic t of `topics`: its file, number, context string, title and browse
// footnote.
Topic NamedTopic(int t, int topics) {
  Topic topic;
  topic.file = "T.RTF";
  topic.number = t + 1;
  topic.context_strings = {{"topic_" + std::to_string(t), 1}};
  topic.title = SourceText{"Topic " + std::to_string(t), 1};
  topic.browse = {{"all:" + std::to_string(100000 + (t * 7919) % topics), 1}};
  return topic;
}

HelpModel Mixed(int topics, bool empty = false) {
  HelpModel model;
  model.faces = {{"Arial", 3}};
  std::uint32_t seed = 11;
  for (int t = 0; t < topics; ++t) {
    Topic topic = NamedTopic(t, topics);
    topic.keywords = {{"every", 1}};
    int kind = t % 9;
    if (kind == 3 || kind == 4) {  // two in a row
      if (!empty) topic.paragraphs.emplace_back();
      model.topics.push_back(std::move(topic));
      continue;
    }
    Paragraph paragraph;
    if (kind == 5) {
      std::string noise;
      for (int i = 0; i < 3000; ++i) noise += static_cast<char>(0x20 + ((seed = seed * 1103515245u + 12345u) >> 16) % 95);
      paragraph.content.push_back(Text(noise));
    } else if (t == 40) {
      paragraph.content.push_back(Text(std::string(29000, 'z')));
    } else {
      paragraph.content.push_back(Text(Words(seed, 20 + t % 300)));
    }
    paragraph.content.push_back(Piece(InlineKind::HotspotBegin, "topic_" + std::to_string((t * 31) % topics)));
    paragraph.content.push_back(Text("see also"));
    paragraph.content.push_back(Piece(InlineKind::HotspotEnd));
    topic.paragraphs = {paragraph, paragraph};
    model.topics.push_back(std::move(topic));
  }
  return model;
}

Project MediumProject() {
  Project project;
  project.name = "T.HPJ";
  project.title = "Compressed";
  project.compression = Compression::Medium;
  return project;
}

// Every block's code of `model` laid out with `coding` fits its room and
// decodes to the block's bytes; a record goes on into the next block only
// from a code that fills its room.
void ExpectBlocksFit(const HelpModel& model, TopicBlockCoding coding) {
  Diagnostics diagnostics;
  TopicLayout layout = LayOutTopics(model, {}, diagnostics, coding, 3);
  ASSERT_GT(layout.blocks.size(), 20u);
  for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    const TopicBlock& block = layout.blocks[b];
    ASSERT_LE(block.code.size(), kRawBlockCapacity);
    std::string padded = block.code + std::string(kRawBlockCapacity - block.code.size(), '\0');
    Lz77Decoded decoded = Lz77Decode(padded);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    std::string_view body = std::string_view(layout.stream).substr(block.start, block.end - block.start);
    ASSERT_LE(body.size(), kMaxDecodedBlock);
    EXPECT_EQ(std::string_view(decoded.data).substr(0, body.size()), body);
    bool continued = b + 1 < layout.blocks.size() &&
                     layout.blocks[b + 1].first_topic_link != static_cast<std::int32_t>((b + 1) * 0x4000 + 12);
    if (continued) {
      EXPECT_EQ(decoded.data.size(), body.size());
    }
  }
}

}  // namespace

TEST(CompressedTopicsTest, AMediumFileIsReadBackAsItWasMeant) {
  HelpModel model = Mixed(2000);
  Project project = MediumProject();
  Diagnostics diagnostics;
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  ASSERT_FALSE(bytes.empty());
  HelpFile help = round_trip::ReadBack(bytes);
  EXPECT_EQ(help.system.flags, 4);
  round_trip::ExpectReadBack(project, model, help);

  project.compression = Compression::None;
  std::string raw = BuildHelpFile(project, model, diagnostics);
  EXPECT_LT(bytes.size(), raw.size() * 3 / 4);
}

// Every block's code fits its 4084 bytes and decodes to at most 16 KB; a
// block from which a record goes on into the next leaves no room a reader
// would decode as more bytes; no header is the last record of its block.
TEST(CompressedTopicsTest, EveryBlockFitsAndRecordsGoOnOnlyFromAFullBlock) {
  HelpModel model = Mixed(600, true);
  for (TopicBlockCoding coding : {TopicBlockCoding::Lz77, TopicBlockCoding::Lz77Exact}) {
    SCOPED_TRACE(coding == TopicBlockCoding::Lz77 ? "links literal" : "links coded");
    ExpectBlocksFit(model, coding);
  }
  Diagnostics diagnostics;
  HelpFile help = round_trip::ReadBack(BuildHelpFile(MediumProject(), model, diagnostics));
  for (std::size_t l = 0; l + 2 < help.links.size(); ++l) {
    if (help.links[l].record_type == 2) {
      EXPECT_EQ(help.links[l].position >> 14, help.links[l + 1].position >> 14) << "link " << l;
    }
  }
}

// With the links coded like the rest (HIGH, a small layout held whole), the
// topics read back as they were written, with their browse neighbours, in
// fewer bytes than with the links kept literal.
TEST(CompressedTopicsTest, LinksCodedWithTheBlocksReadBackTheSameInFewerBytes) {
  // Help text of a few blocks: short topics of two paragraphs and a jump
  // each, where the links are much of the records.
  HelpModel model;
  model.faces = {{"Arial", 3}};
  std::uint32_t seed = 5;
  const int kTopics = 150;
  BrowseLinks browse;
  for (int t = 0; t < kTopics; ++t) {
    Topic topic = NamedTopic(t, kTopics);
    Paragraph paragraph;
    paragraph.content.push_back(Text(Words(seed, 4 + t % 8)));
    paragraph.content.push_back(Piece(InlineKind::HotspotBegin, "topic_" + std::to_string((t + 1) % kTopics)));
    paragraph.content.push_back(Text("next"));
    paragraph.content.push_back(Piece(InlineKind::HotspotEnd));
    topic.paragraphs = {paragraph, paragraph};
    model.topics.push_back(std::move(topic));
    browse.previous.push_back(t == 0 ? -1 : t - 1);
    browse.next.push_back(t + 1 == kTopics ? -1 : t + 1);
  }
  Diagnostics diagnostics;
  TopicLayout literal = LayOutTopics(model, browse, diagnostics, TopicBlockCoding::Lz77, 1);
  TopicLayout coded = LayOutTopics(model, browse, diagnostics, TopicBlockCoding::Lz77Exact, 1);
  std::size_t literal_bytes = 0, coded_bytes = 0;
  for (const TopicBlock& block : literal.blocks) literal_bytes += block.code.size();
  for (const TopicBlock& block : coded.blocks) coded_bytes += block.code.size();
  EXPECT_LT(coded.blocks.size(), literal.blocks.size());
  EXPECT_LT(coded_bytes, literal_bytes * 9 / 10);

  Project project = MediumProject();
  project.compression = Compression::High;
  std::string bytes = BuildHelpFile(project, model, {}, diagnostics);
  ASSERT_FALSE(bytes.empty());
  round_trip::ExpectReadBack(project, model, round_trip::ReadBack(bytes));
}

// Runs of topics are laid out on several threads, each numbering its font
// descriptors itself: the text here selects fonts in an order that differs
// from run to run.
TEST(CompressedTopicsTest, TheSameBytesWithAnyNumberOfThreads) {
  HelpModel model = Mixed(1500);
  model.faces.push_back({"Courier New", 1});
  for (std::size_t t = 0; t < model.topics.size(); ++t)
    for (Paragraph& paragraph : model.topics[t].paragraphs)
      for (std::size_t i = 0; i < paragraph.content.size(); ++i) {
        CharacterFormat& format = paragraph.content[i].format;
        format.half_points = 16 + 2 * static_cast<int>((t * 7 + i) % 11);
        format.bold = (t + i) % 3 == 0;
        format.face = static_cast<int>(t / 100 % 2);
      }
  BrowseLinks browse;
  for (int t = 0; t < 1500; ++t) {
    browse.previous.push_back(t == 0 ? -1 : (t * 17) % 1500);
    browse.next.push_back(t == 1499 ? -1 : (t * 13) % 1500);
  }
  Diagnostics diagnostics;
  for (TopicBlockCoding coding : {TopicBlockCoding::Raw, TopicBlockCoding::Lz77}) {
    TopicLayout one = LayOutTopics(model, browse, diagnostics, coding, 1);
    std::string one_file = TopicFile(one);
    for (std::size_t threads : {2u, 5u, 16u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      TopicLayout many = LayOutTopics(model, browse, diagnostics, coding, threads);
      EXPECT_EQ(TopicFile(many), one_file);
      EXPECT_EQ(many.fonts, one.fonts);
      EXPECT_EQ(many.topic_offsets, one.topic_offsets);
      // Nor does giving the topics a few at a time, as a reader finishes
      // them, each freed once laid out.
      for (std::size_t batch : {1u, 7u, 300u}) {
        TopicLayoutBuilder builder({coding, threads, nullptr, nullptr, false, 0});
        for (std::size_t t = 0; t < model.topics.size(); t += batch) {
          auto end = model.topics.begin() + static_cast<std::ptrdiff_t>(std::min(t + batch, model.topics.size()));
          builder.Add(std::vector<Topic>(model.topics.begin() + static_cast<std::ptrdiff_t>(t), end), model.faces,
                      nullptr);
        }
        TopicLayout given = builder.Finish(browse, model.faces);
        EXPECT_EQ(TopicFile(given), one_file) << batch << " topics at a time";
        EXPECT_EQ(given.topic_offsets, one.topic_offsets);
      }
    }
  }
}

// Topics laid out and freed as they come keep what the files after |TOPIC
// read: titles, keywords and the MULTIKEY tables' keywords come out as from
// the whole model.
TEST(CompressedTopicsTest, TopicsFreedAsTheyAreLaidOutKeepTheHelpFile) {
  HelpModel model = Mixed(400);
  for (std::size_t t = 0; t < model.topics.size(); t += 3) {
    model.topics[t].keywords.push_back({"third " + std::to_string(t % 7), 1});
    model.topics[t].letter_keywords.push_back({'X', {"x keyword " + std::to_string(t % 5), 1}});
  }
  for (Compression compression : {Compression::None, Compression::Medium}) {
    Project project = MediumProject();
    project.compression = compression;
    project.multikeys.push_back({'X'});
    Diagnostics kept_diagnostics, freed_diagnostics;
    std::string kept = BuildHelpFileImage(project, model, {}, kept_diagnostics).Bytes();
    HelpFileBuilder builder(project, 0);
    for (std::size_t t = 0; t < model.topics.size(); t += 50) {
      HelpModel some;
      some.faces = model.faces;
      some.topics.assign(model.topics.begin() + static_cast<std::ptrdiff_t>(t),
                         model.topics.begin() + static_cast<std::ptrdiff_t>(std::min(t + 50, model.topics.size())));
      builder.Take(some);
      EXPECT_TRUE(some.topics.empty());
    }
    std::string made = builder.Finish(model.faces, {}, freed_diagnostics).Bytes();
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(made == kept) << "the help files differ";
    EXPECT_EQ(freed_diagnostics.Messages().size(), kept_diagnostics.Messages().size());
  }
}
