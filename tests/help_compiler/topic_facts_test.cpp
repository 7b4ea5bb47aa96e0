#include "help_compiler/topic_facts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "help_compiler/name_resolution.h"
#include "help_compiler/topic_file_reader.h"

namespace {

std::string Messages(const Diagnostics& diagnostics) {
  std::string out;
  for (const Message& m : diagnostics.Messages()) out += FormatMessage(m) + "\n";
  return out;
}

HelpModel Read(const std::string& rtf, const std::string& name = "T.RTF") {
  HelpModel model;
  Diagnostics diagnostics;
  EXPECT_TRUE(ReadTopicFileText(rtf, name, model, diagnostics)) << Messages(diagnostics);
  return model;
}

// The same model as if its reader had not noted where the hotspots are.
HelpModel WithoutPlaces(HelpModel model) {
  for (Topic& topic : model.topics) {
    topic.places_known = false;
    topic.hotspots.clear();
    topic.pictures.clear();
  }
  return model;
}

std::string Render(const Resolution& names) {
  std::string out;
  for (const ResolvedContext& c : names.contexts) out += std::to_string(c.hash) + ">" + std::to_string(c.topic) + " ";
  out += "| contents " + std::to_string(names.contents_topic) + " |";
  for (const ResolvedMapNumber& m : names.map) out += " " + std::to_string(m.number) + ">" + std::to_string(m.topic);
  out += " | browse";
  for (std::size_t t = 0; t < names.browse.next.size(); ++t)
    out += " " + std::to_string(names.browse.previous[t]) + "/" + std::to_string(names.browse.next[t]);
  return out;
}

TEST(TopicFactsTest, KeepWhatTheNamesCheckAndTheIndexesRead) {
  HelpModel model = Read(
      "{\\rtf1 #{\\footnote first}#{\\footnote second}${\\footnote Title}K{\\footnote k1;k2}"
      "A{\\footnote a1}+{\\footnote s:2}+{\\footnote t:9}"
      "{\\uldb go}{\\v second>win}{\\ul hid}{\\v %away}{\\uldb mac}{\\v !Back()}"
      "{\\uldb far}{\\v x@other.hlp>w2}\\par"
      "\\trowd\\cellx1000\\intbl {\\uldb cell}{\\v incell}\\cell\\row\\pard"
      "\\page #{\\footnote third}{\\uldb again}{\\v y>win}\\page}");
  model.topics.push_back(Read("{\\rtf1 Other}", "U.RTF").topics[0]);
  TopicFacts facts = FactsOf(model);
  ASSERT_EQ(facts.size(), 3u);

  auto texts = [&](auto range, auto text_of) {
    std::string out;
    for (const auto& item : range) out += std::string(text_of(item)) + ";";
    return out;
  };
  EXPECT_EQ(texts(facts.Contexts(0), [&](const TopicFacts::Context& c) { return facts.Text(c.text); }),
            "first;second;");
  EXPECT_EQ(facts.Title(0), "Title");
  EXPECT_EQ(texts(facts.Keywords(0), [&](TopicFacts::TextRef k) { return facts.Text(k); }), "k1;k2;");
  EXPECT_EQ(texts(facts.LetterKeywords(0),
                  [&](const TopicFacts::LetterKeyword& k) { return std::string(1, k.letter) + std::string(facts.Text(k.text)); }),
            "Aa1;");
  std::string_view browse;
  ASSERT_TRUE(facts.Browse(0, browse));
  EXPECT_EQ(browse, "s:2");
  // The macro is no jump; the jump in the table row is not checked.
  EXPECT_EQ(texts(facts.Hotspots(0),
                  [&](const TopicFacts::Hotspot& h) {
                    return std::string(facts.Text(h.text)) + ">" + std::string(facts.Window(h)) + "@" +
                           std::string(facts.HotspotFile(h));
                  }),
            "second>win@;away>@;x>w2@other.hlp;");
  EXPECT_EQ(texts(facts.Hotspots(1),
                  [&](const TopicFacts::Hotspot& h) { return std::string(facts.Text(h.text)) + ">" + std::string(facts.Window(h)); }),
            "y>win;");
  // The same window is one target.
  EXPECT_EQ(facts.Hotspots(0).begin()->target, facts.Hotspots(1).begin()->target);
  EXPECT_EQ(facts.File(0), "T.RTF");
  EXPECT_EQ(facts.File(1), "T.RTF");
  EXPECT_EQ(facts.Number(1), 2);
  EXPECT_EQ(facts.File(2), "U.RTF");
  EXPECT_EQ(facts.Title(1), "");
  EXPECT_FALSE(facts.Browse(2, browse));
  EXPECT_TRUE(facts.Contexts(2).empty());
  EXPECT_TRUE(facts.Hotspots(2).empty());
}

// Every fact of every topic, the targets by their index.
std::string Dump(const TopicFacts& facts) {
  std::string out;
  for (std::size_t t = 0; t < facts.size(); ++t) {
    out += facts.File(t) + ":" + std::to_string(facts.Number(t)) + ":" + std::to_string(facts.SourceLine(t)) + " $" +
           std::string(facts.Title(t));
    std::string_view browse;
    if (facts.Browse(t, browse)) out += " +" + std::string(browse);
    for (const TopicFacts::Context& c : facts.Contexts(t))
      out += " #" + std::string(facts.Text(c.text)) + "@" + std::to_string(c.source_line);
    for (TopicFacts::TextRef k : facts.Keywords(t)) out += " K" + std::string(facts.Text(k));
    for (const TopicFacts::LetterKeyword& k : facts.LetterKeywords(t))
      out += " " + std::string(1, k.letter) + std::string(facts.Text(k.text));
    for (const TopicFacts::Hotspot& h : facts.Hotspots(t))
      out += " >" + std::string(facts.Text(h.text)) + "/" + std::to_string(h.target) + ":" +
             std::string(facts.Window(h)) + "@" + std::string(facts.HotspotFile(h)) + "@" +
             std::to_string(h.source_line);
    out += "\n";
  }
  return out;
}

// Facts gathered in parts and appended in order are those of the whole:
// the files and the hotspots' targets each kept once.
TEST(TopicFactsTest, AppendedPartsEqualTheWhole) {
  HelpModel model = Read(
      "{\\rtf1 #{\\footnote first}${\\footnote One}K{\\footnote k1;k2}A{\\footnote a1}+{\\footnote s:2}"
      "{\\uldb go}{\\v second>win}{\\ul hid}{\\v %away}{\\uldb far}{\\v x@other.hlp>w2}\\page\n"
      "#{\\footnote second}{\\uldb again}{\\v y>win}\\page\n"
      "#{\\footnote third}K{\\footnote k3}{\\uldb far}{\\v z@other.hlp>w2}{\\uldb new}{\\v q>w3}\\page}");
  model.topics.insert(model.topics.begin() + 1, Read("{\\rtf1 ${\\footnote Other}{\\uldb o}{\\v y>win}}", "U.RTF").topics[0]);
  const std::string whole = Dump(FactsOf(model));
  const std::size_t n = model.topics.size();
  ASSERT_EQ(n, 4u);
  for (std::size_t cut = 0; cut <= n; ++cut) {
    for (std::size_t second_cut = cut; second_cut <= n; ++second_cut) {
      TopicFacts parts[3];
      for (std::size_t t = 0; t < n; ++t) parts[t < cut ? 0 : t < second_cut ? 1 : 2].Add(model.topics[t]);
      TopicFacts joined;
      for (const TopicFacts& part : parts) joined.Append(part);
      EXPECT_EQ(Dump(joined), whole) << "parts cut at " << cut << " and " << second_cut;
      parts[0].Append(parts[1]);
      parts[0].Append(parts[2]);
      EXPECT_EQ(Dump(parts[0]), whole) << "appended to the first, cut at " << cut << " and " << second_cut;
    }
  }
}

struct ResolutionCase {
  const char* what;
  std::string rtf;
  std::vector<std::string> windows;
  std::string messages;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.what; }

class FactsResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

// The names check of facts gives the messages, with their places, and the
// result of the model's; whether or not the model knows its hotspots'
// places.
TEST_P(FactsResolutionTest, GivesTheModelsMessagesAndResult) {
  const ResolutionCase& c = GetParam();
  HelpModel model = Read(c.rtf);
  Project project;
  project.name = "T.HPJ";
  for (const std::string& window : c.windows) {
    WindowDefinition definition;
    definition.name = window;
    project.windows.push_back(definition);
  }
  project.contents = ProjectName{"b", "", 3};
  project.map = {{"a", 7, "T.H", 2}};
  project.aliases = {{"alias", "b", 5}};

  Diagnostics from_facts;
  Resolution by_facts = ResolveNames(project, FactsOf(model), from_facts);
  EXPECT_EQ(Messages(from_facts), c.messages);
  Diagnostics from_model;
  Resolution by_model = ResolveNames(project, WithoutPlaces(model), from_model);
  EXPECT_EQ(Messages(from_model), c.messages);
  EXPECT_EQ(Render(by_facts), Render(by_model));
  for (std::size_t m = 0; m < from_facts.Messages().size() && m < from_model.Messages().size(); ++m)
    EXPECT_EQ(from_facts.Messages()[m].place.source_line, from_model.Messages()[m].place.source_line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactsResolutionTest,
    ::testing::Values(
        ResolutionCase{"names_and_browse",
                       "{\\rtf1 #{\\footnote a}+{\\footnote s:2}A\\page\n#{\\footnote b}+{\\footnote s:1}B\\page\n"
                       "#{\\footnote a}C\\page\n#{\\footnote a b}\\page}",
                       {},
                       "Warning 4011: T.RTF, topic 3: context string 'a' already used\n"
                       "Warning 4031: T.RTF, topic 4: invalid context string 'a b'\n"},
        ResolutionCase{"windows_known_and_unknown",
                       "{\\rtf1 #{\\footnote a}{\\uldb x}{\\v b>WIN}\\page\n#{\\footnote b}{\\uldb y}{\\v gone>other}"
                       "\\par\n{\\uldb z}{\\v a>win}\\page}",
                       {"win"},
                       "Warning 4151: T.RTF, topic 2: window 'other' of 'gone' is not in [WINDOWS]\n"
                       "Warning 4113: T.RTF, topic 2: unresolved jump or pop-up 'gone'\n"},
        ResolutionCase{"other_files_hidden_macros_and_tables",
                       "{\\rtf1 #{\\footnote a}{\\uldb x}{\\v far@o.hlp>nowin}{\\ul h}{\\v %nowhere}"
                       "{\\uldb m}{\\v !Back()}\\par\n\\trowd\\cellx900\\intbl {\\uldb t}{\\v intable}\\cell\\row"
                       "\\pard\\page\n#{\\footnote b}{\\ul p}{\\v %a}\\page}",
                       {},
                       "Warning 4113: T.RTF, topic 1: unresolved jump or pop-up 'nowhere'\n"},
        ResolutionCase{"nothing_resolves",
                       "{\\rtf1 {\\uldb x}{\\v b}\\page}",
                       {},
                       "Warning 4098: T.HPJ, line 5: alias 'alias' names 'b', which no topic defines\n"
                       "Warning 4113: T.RTF, topic 1: unresolved jump or pop-up 'b'\n"
                       "Warning 4056: T.HPJ, line 3: CONTENTS names 'b', which no topic defines: the first "
                       "topic is the contents\n"
                       "Warning 4098: T.H, line 2: [MAP] names 'a', which no topic defines\n"}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.what); });

// What a topic's copy holds: the topic, its lists, its strings beyond the
// inline buffer, its paragraphs and their pieces.
std::size_t HeldBy(const Topic& topic) {
  auto text = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
  std::size_t bytes = sizeof(Topic) + text(topic.file);
  for (const auto* list : {&topic.context_strings, &topic.keywords, &topic.browse, &topic.entry_macros, &topic.build_tags}) {
    bytes += list->capacity() * sizeof(SourceText);
    for (const SourceText& s : *list) bytes += text(s.text);
  }
  if (topic.title) bytes += text(topic.title->text);
  bytes += topic.letter_keywords.capacity() * sizeof(topic.letter_keywords[0]);
  bytes += (topic.hotspots.capacity() + topic.pictures.capacity()) * sizeof(PiecePlace);
  bytes += topic.paragraphs.capacity() * sizeof(Paragraph);
  for (const Paragraph& paragraph : topic.paragraphs) {
    bytes += paragraph.content.capacity() * sizeof(Inline);
    for (const Inline& piece : paragraph.content) bytes += text(piece.text);
  }
  return bytes;
}

TEST(TopicFactsTest, HoldFarLessThanTheTopics) {
  HelpModel model = Read(
      "{\\rtf1 #{\\footnote the_first_context}#{\\footnote the_second_context}"
      "${\\footnote A title of the topic}K{\\footnote keyword one;keyword two;keyword three}"
      "See {\\uldb the first}{\\v target_number_one}, {\\uldb the second}{\\v target_number_two}, "
      "{\\ul the third}{\\v target_number_three} and {\\uldb the fourth}{\\v target_number_four}.\\page}");
  ASSERT_EQ(model.topics.size(), 1u);
  const Topic& topic = model.topics[0];
  ASSERT_EQ(topic.context_strings.size(), 2u);
  ASSERT_EQ(topic.keywords.size(), 3u);
  ASSERT_EQ(topic.hotspots.size(), 4u);
  TopicFacts facts;
  const std::size_t empty = facts.MemoryUsed();
  const std::size_t count = 1000;
  for (std::size_t i = 0; i < count; ++i) facts.Add(topic);
  ASSERT_EQ(facts.size(), count);
  std::size_t per_topic = (facts.MemoryUsed() - empty) / count;
  // The texts themselves (about 200 bytes) and some 40 bytes an entry.
  EXPECT_LT(per_topic, 600u);
  EXPECT_LT(per_topic * 3, HeldBy(topic)) << per_topic << " of " << HeldBy(topic);
}

}  // namespace
