// What the compiler meant (its model of the topic file) against what the
// reader of help files finds in the bytes it wrote.
#include <gtest/gtest.h>

#include <cstdio>

#include "help_compiler/context_hash.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/topic_file_reader.h"

namespace {

// A topic file in the dialect our topic file generator writes.
const char kTopicFile[] =
    "{\\rtf1\\ansi \\deff2\n{\\fonttbl\n{\\f0\\froman Times New Roman;}\n{\\f1\\fdecor Courier New;}\n"
    "{\\f2\\fswiss Arial;}\n}\n{\\colortbl;\n\\red000\\green000\\blue000;\n\\red255\\green000\\blue000;}\n"
    "{\\v Compiled with a test}\n\\par\n"
    "#{\\footnote intro}\n${\\footnote Welcome\n}\nK{\\footnote ;Guide;introduction\n}\n"
    "+{\\footnote  guide:010}\n!{\\footnote  CreateButton(\"up\", \"&Up\", \"JumpId(`', `intro')\")}\n"
    "\\{bmr  logo.bmp\\}\n\\fs28\n{\\b  Guide} \n\\fs20\nplain text\n\\par\n"
    "Read on:\n {\\uldb Commands}{\\v commands} or the\n{\\ul glossary}{\\v gloss} entry.\n\\par\n\\page\n"
    "#{\\footnote commands}\n${\\footnote Commands\n}\nK{\\footnote ;commands;guide\n}\n+{\\footnote  guide:020}\n"
    "{\\ul Underlined\n}then {\\i italic} and \\cf2 red\\cf0 text\\line next\\tab tab\\~x\\_y\\par\n"
    "{\\uldb \\{bmc home.bmp\\}}{\\v intro} back or {\\uldb Go back}{\\v !Back()} \\page\n"
    "#{\\footnote gloss}\n${\\footnote Glossary\n}\nA word.\n\\page\n\n"
    "#{\\footnote CREATE}\n${\\footnote Created}\nK{\\footnote Created}\n\\par\n\\fs24\n\\qc\n"
    "{\\b  Made with} \\par\n{\\uldb Back To What You Were Doing}\n{\\v ! Back()}\n\\par \\pard\n\\page\n}";

std::string HashText(std::int32_t hash) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<std::uint32_t>(hash));
  return buffer;
}

// The look of a run: attributes, size, face and colour.
std::string Look(int attributes, int half_points, const std::string& face, std::uint32_t colour) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<%02X %d %s %06X>", attributes, half_points, face.c_str(), colour);
  return buffer;
}

std::string ModelLook(const HelpModel& model, const CharacterFormat& f, bool in_hotspot) {
  int attributes = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.small_caps ? 0x20 : 0);
  if (!in_hotspot) attributes |= (f.underline ? 4 : 0) | (f.strike ? 8 : 0) | (f.double_underline ? 0x10 : 0);
  // Automatic and black are stored as 01 01 00.
  std::uint32_t colour = f.colour && *f.colour != 0 ? *f.colour : 0x010100;
  return Look(attributes, f.half_points, model.faces[f.face].name, colour);
}

// A paragraph of the model as the marks below; pictures are not in the file
// yet: a hotspot of pictures only shows their file names.
std::string ModelText(const HelpModel& model, const Paragraph& paragraph) {
  std::string out;
  bool in_hotspot = false;
  bool hotspot_has_text = false;
  for (std::size_t i = 0; i < paragraph.content.size(); ++i) {
    const Inline& piece = paragraph.content[i];
    switch (piece.kind) {
      case InlineKind::Text: out += ModelLook(model, piece.format, in_hotspot) + piece.text; break;
      case InlineKind::LineBreak: out += "{line}"; break;
      case InlineKind::Tab: out += "{tab}"; break;
      case InlineKind::NonBreakingSpace: out += "{~}"; break;
      case InlineKind::NonBreakingHyphen: out += "{_}"; break;
      case InlineKind::Picture:
        if (in_hotspot && !hotspot_has_text) out += ModelLook(model, piece.format, true) + piece.text;
        break;
      case InlineKind::HotspotBegin:
        in_hotspot = true;
        hotspot_has_text = false;
        for (std::size_t j = i + 1; j < paragraph.content.size() && paragraph.content[j].kind != InlineKind::HotspotEnd; ++j)
          hotspot_has_text |= paragraph.content[j].kind == InlineKind::Text;
        out += piece.hotspot == HotspotKind::Macro  ? "{macro " + piece.text + "}"
               : piece.hotspot == HotspotKind::Jump ? "{jump " + HashText(ContextHash(piece.text)) + "}"
                                                    : "{popup " + HashText(ContextHash(piece.text)) + "}";
        break;
      case InlineKind::HotspotEnd:
        in_hotspot = false;
        out += "{/}";
        break;
    }
  }
  return out + "{par}";
}

std::string StoredText(const HelpFile& help, const StoredTextRecord& record) {
  std::string out;
  std::string look;
  for (const TextPiece& piece : record.pieces) {
    using Kind = TextPiece::Kind;
    switch (piece.kind) {
      case Kind::Text: out += look + piece.text; break;
      case Kind::Font: {
        const StoredFont& f = help.fonts.at(piece.value);
        std::uint32_t rgb = (f.foreground & 0xFF) << 16 | (f.foreground & 0xFF00) | (f.foreground >> 16 & 0xFF);
        look = Look(f.attributes, f.half_points, help.face_names.at(f.face), rgb);
        break;
      }
      case Kind::LineBreak: out += "{line}"; break;
      case Kind::Tab: out += "{tab}"; break;
      case Kind::NonBreakingSpace: out += "{~}"; break;
      case Kind::NonBreakingHyphen: out += "{_}"; break;
      case Kind::ParagraphEnd: out += "{par}"; break;
      case Kind::HotspotEnd: out += "{/}"; break;
      case Kind::Macro: out += "{macro " + piece.text + "}"; break;
      case Kind::Jump: out += "{jump " + HashText(piece.value) + "}"; break;
      case Kind::Popup: out += "{popup " + HashText(piece.value) + "}"; break;
      case Kind::End: break;
      default: out += "{?}"; break;
    }
  }
  return out;
}

TEST(HelpFileRoundTripTest, TheReaderFindsWhatTheTopicFileMeant) {
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(kTopicFile, "GUIDE.RTF", model, diagnostics));
  Project project;
  project.name = "GUIDE.HPJ";
  project.title = "Guide";
  project.contents = ProjectName{"intro", "", 5};
  project.config_macros = {"BrowseButtons()"};
  project.map = {{"CREATE", 1, "GUIDE.HHH", 1}, {"intro", 2, "GUIDE.HHH", 2}, {"gloss", 4, "GUIDE.HHH", 4}};
  project.aliases = {{"start", "intro", 20}};
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  ASSERT_FALSE(bytes.empty());

  HelpFileRead read = ReadHelpFile(bytes);
  ASSERT_TRUE(read.file) << read.error;
  const HelpFile& help = *read.file;
  EXPECT_EQ(CheckHelpFile(help), std::vector<std::string>{});
  EXPECT_TRUE(help.problems_while_reading.empty());

  ASSERT_EQ(help.topics.size(), model.topics.size());
  for (std::size_t t = 0; t < model.topics.size(); ++t) {
    const Topic& topic = model.topics[t];
    const StoredTopic& stored = help.topics[t];
    EXPECT_EQ(stored.title, topic.title ? topic.title->text : "");
    std::vector<std::string> macros;
    for (const SourceText& m : topic.entry_macros) macros.push_back(m.text);
    EXPECT_EQ(stored.macros, macros);
    ASSERT_EQ(stored.records.size(), topic.paragraphs.size()) << "topic " << t;
    for (std::size_t p = 0; p < topic.paragraphs.size(); ++p) {
      EXPECT_EQ(StoredText(help, stored.records[p]), ModelText(model, topic.paragraphs[p]))
          << "topic " << t << ", paragraph " << p;
      EXPECT_EQ((stored.records[p].paragraph_bits & 0x0800) != 0,
                topic.paragraphs[p].alignment == Alignment::Center);
    }
    for (const SourceText& context : topic.context_strings) {
      auto offsets = help.ContextOffsets();
      auto it = offsets.find(ContextHash(context.text));
      ASSERT_NE(it, offsets.end()) << context.text;
      EXPECT_EQ(help.TopicAt(it->second), &stored) << context.text;
    }
    for (const SourceText& keyword : topic.keywords) {
      bool found = false;
      for (const StoredKeyword& k : help.keywords)
        if (k.text == keyword.text)
          for (std::uint32_t offset : k.offsets) found |= help.TopicAt(offset) == &stored;
      EXPECT_TRUE(found) << keyword.text;
    }
  }
  // Written by hand: intro and commands form the browse sequence "guide".
  EXPECT_EQ(help.topics[0].browse_forward, static_cast<std::int32_t>(help.topics[1].offset));
  EXPECT_EQ(help.topics[1].browse_back, static_cast<std::int32_t>(help.topics[0].offset));
  EXPECT_EQ(help.topics[0].browse_back, -1);
  EXPECT_EQ(help.topics[2].browse_forward, -1);
  EXPECT_EQ(help.TopicAt(help.ContextOffsets().at(ContextHash("start"))), &help.topics[0]);
  ASSERT_EQ(help.map.size(), 3u);
  EXPECT_EQ(help.map[0].number, 1);
  EXPECT_EQ(help.TopicAt(help.map[0].offset), &help.topics[3]);
  EXPECT_EQ(help.TopicAt(help.map[2].offset), &help.topics[2]);

  // The pictures, which are not beside this topic file: each a warning.
  int pictures = 0;
  for (const Message& m : diagnostics.Messages()) pictures += m.number == 4792;
  EXPECT_EQ(pictures, 2);
  EXPECT_EQ(diagnostics.Messages().size(), 2u);
}

// Records whose sizes need the long forms of the compressed integers: 8,000
// font changes (TopicSize over 16383) and a paragraph longer than a block.
TEST(HelpFileRoundTripTest, LongParagraphsAreReadBackWhole) {
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}#{\\footnote a}";
  for (int i = 0; i < 4000; ++i) rtf += "{\\b x}y";
  rtf += "\\par " + std::string(9000, 'z') + "\\par}";
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(rtf, "LONG.RTF", model, diagnostics));
  Project project;
  project.name = "LONG.HPJ";
  HelpFileRead read = ReadHelpFile(BuildHelpFile(project, model, diagnostics));
  ASSERT_TRUE(read.file) << read.error;
  EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{});
  ASSERT_EQ(read.file->topics.size(), 1u);
  const StoredTopic& topic = read.file->topics[0];
  ASSERT_EQ(topic.records.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p)
    EXPECT_EQ(StoredText(*read.file, topic.records[p]), ModelText(model, model.topics[0].paragraphs[p]));
  EXPECT_EQ(topic.records[1].text_length, 9000u + 3);
}

}  // namespace
