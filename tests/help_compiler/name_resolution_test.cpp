#include "help_compiler/name_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "help_compiler/context_hash.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/topic_facts.h"
#include "help_compiler/topic_file_reader.h"

namespace {

std::string Messages(const Diagnostics& diagnostics) {
  std::string out;
  for (const Message& m : diagnostics.Messages()) out += FormatMessage(m) + "\n";
  return out;
}

Project SmallProject() {
  Project project;
  project.name = "T.HPJ";
  return project;
}

TEST(NameResolutionTest, ReportsEveryNameThatCannotLeadToATopic) {
  // The two strings of the conflict share one hash.
  ASSERT_EQ(ContextHash("rax8jqo8"), ContextHash("6f259ft3"));
  std::string rtf = "{\\rtf1 #{\\footnote a}A\\page #{\\footnote a}B\\page #{\\footnote A}C\\page "
                    "#{\\footnote a b}D\\page #{\\footnote " + std::string(256, 'x') + "}E\\page "
                    "#{\\footnote rax8jqo8}F\\page #{\\footnote 6f259ft3}G\\page "
                    "{\\uldb go}{\\v nowhere} {\\ul ok}{\\v A}\\page}";
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, diagnostics));
  Project project = SmallProject();
  project.contents = ProjectName{"missing", "", 4};
  project.map = {{"a", 10, "T.H", 2}, {"gone", 11, "T.H", 3}};
  project.aliases = {{"alias", "nothing", 12}};
  Resolution names = ResolveNames(project, model, diagnostics);
  EXPECT_EQ(Messages(diagnostics),
            "Warning 4011: T.RTF, topic 2: context string 'a' already used\n"
            "Warning 4011: T.RTF, topic 3: context string 'A' already used\n"
            "Warning 4031: T.RTF, topic 4: invalid context string 'a b'\n"
            "Warning 4072: T.RTF, topic 5: context string longer than 255 characters: "
            "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'\n"
            "Warning 4131: T.RTF, topic 7: hash conflict between 'rax8jqo8' and '6f259ft3'\n"
            "Warning 4098: T.HPJ, line 12: alias 'alias' names 'nothing', which no topic defines\n"
            "Warning 4113: T.RTF, topic 8: unresolved jump or pop-up 'nowhere'\n"
            "Warning 4056: T.HPJ, line 4: CONTENTS names 'missing', which no topic defines: the first topic "
            "is the contents\n"
            "Warning 4098: T.H, line 3: [MAP] names 'gone', which no topic defines\n");
  ASSERT_EQ(names.contexts.size(), 2u);
  EXPECT_EQ(names.contexts[0].topic, 0);
  EXPECT_EQ(names.contexts[1].topic, 5);
  EXPECT_EQ(names.contents_topic, 0);
  ASSERT_EQ(names.map.size(), 1u);
  EXPECT_EQ(names.map[0].number, 10);
}

TEST(NameResolutionTest, BrowseSequencesAreSortedByTheirValues) {
  std::string rtf = "{\\rtf1 +{\\footnote s:3}A\\page +{\\footnote t:1}B\\page +{\\footnote s:1}C\\page "
                    "D\\page +{\\footnote s:2}E\\page +{\\footnote t:0}F\\page}";
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, diagnostics));
  Resolution names = ResolveNames(SmallProject(), model, diagnostics);
  // s: C(2) E(4) A(0); t: F(5) B(1); D(3) in none.
  EXPECT_EQ(names.browse.previous, (std::vector<int>{4, 5, -1, -1, 2, -1}));
  EXPECT_EQ(names.browse.next, (std::vector<int>{-1, -1, 4, -1, 0, 1}));
}

TEST(NameResolutionTest, BrowseOrdersCompareAsTextsByteForByte) {
  // Orders that share their first 8 bytes, that are prefixes of others, that
  // are equal (kept in topic order), empty, or hold bytes above 0x7F.
  const std::vector<std::string> orders = {"abcdefgh2", "abcdefgh10", "abcdefgh1", "abc",  "abc",
                                           "\xE9",      "z",          "",          "ab\x01", "abcdefgh"};
  // The topics by their orders, as std::string compares them.
  const std::vector<int> expected = {7, 8, 3, 4, 9, 2, 1, 0, 6, 5};
  std::string rtf = "{\\rtf1 ";
  for (const std::string& order : orders) rtf += "+{\\footnote s:" + order + "}T\\page ";
  rtf += "}";
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, diagnostics));
  ASSERT_EQ(model.topics.size(), orders.size());
  Resolution names = ResolveNames(SmallProject(), model, diagnostics);
  std::vector<int> sequence = {expected.front()};
  while (names.browse.next[sequence.back()] >= 0) sequence.push_back(names.browse.next[sequence.back()]);
  EXPECT_EQ(sequence, expected);
  EXPECT_EQ(names.browse.previous[expected.front()], -1);
  for (std::size_t i = 1; i < expected.size(); ++i)
    EXPECT_EQ(names.browse.previous[expected[i]], expected[i - 1]);
}

// Fed the topics in parts, as the builder does while it reads, the
// resolver gives the messages and names of one run over them all: jumps to
// topics of later parts are found, those to none reported in their place
// among the other messages.
TEST(NameResolutionTest, TopicsGivenInPartsResolveAsAllAtOnce) {
  std::string rtf = "{\\rtf1 ";
  for (int t = 0; t < 40; ++t) {
    std::string name = t % 13 == 5 ? "dup" : "t" + std::to_string(t);
    rtf += "#{\\footnote " + name + "}{\\uldb next}{\\v t" + std::to_string((t + 7) % 45) + "}";
    if (t % 9 == 2) rtf += " {\\uldb there}{\\v t1>nowin}";
    rtf += "\\page ";
  }
  rtf += "}";
  HelpModel model;
  Diagnostics read;
  ASSERT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, read));
  Project project = SmallProject();
  project.map = {{"t39", 1, "T.H", 1}, {"t44", 2, "T.H", 2}, {"alias", 3, "T.H", 3}};
  project.aliases = {{"alias", "t30", 4}, {"t3", "t4", 5}};
  TopicFacts facts = FactsOf(model);
  Diagnostics whole;
  Resolution expected = ResolveNamesButBrowse(project, facts, whole);
  ASSERT_NE(Messages(whole).find("unresolved jump or pop-up 't4"), std::string::npos);
  ASSERT_NE(Messages(whole).find("window 'nowin'"), std::string::npos);

  for (std::size_t part : {std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
    SCOPED_TRACE(part);
    TopicFacts growing;
    NameResolver resolver(project, growing, whole.WarningLevel());
    for (std::size_t first = 0; first < model.topics.size(); first += part) {
      HelpModel some;
      for (std::size_t t = first; t < std::min(first + part, model.topics.size()); ++t)
        some.topics.push_back(model.topics[t]);
      TopicFacts next = FactsOf(some);
      resolver.TopicsAdded(next, first);
      growing.Append(next);
    }
    Diagnostics parts;
    Resolution got = resolver.Finish(parts);
    EXPECT_EQ(Messages(parts), Messages(whole));
    ASSERT_EQ(got.contexts.size(), expected.contexts.size());
    for (std::size_t i = 0; i < got.contexts.size(); ++i) {
      EXPECT_EQ(got.contexts[i].hash, expected.contexts[i].hash);
      EXPECT_EQ(got.contexts[i].topic, expected.contexts[i].topic);
    }
    ASSERT_EQ(got.map.size(), expected.map.size());
    for (std::size_t i = 0; i < got.map.size(); ++i) EXPECT_EQ(got.map[i].topic, expected.map[i].topic);
  }
}

TEST(NameResolutionTest, ThousandsOfNamesEachLeadToTheirTopic) {
  // Enough names that many share a place in the table of names: each jump,
  // alias and [MAP] entry still finds its own topic, spelled in any case.
  const int count = 3000;
  std::string rtf = "{\\rtf1 ";
  Project project = SmallProject();
  for (int t = 0; t < count; ++t) {
    std::string name = "topic" + std::to_string(t);
    std::string next = "TOPIC" + std::to_string((t + 1) % count);
    rtf += "#{\\footnote " + name + "}{\\uldb go}{\\v " + next + "}\\page ";
    project.map.push_back({"Topic" + std::to_string(t), t + 100, "T.H", t + 1});
    project.aliases.push_back({"alias" + std::to_string(t), name, t + 1});
  }
  rtf += "}";
  project.map.push_back({"absent", 1, "T.H", count + 1});
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText(rtf, "T.RTF", model, diagnostics));
  Resolution names = ResolveNames(project, model, diagnostics);
  EXPECT_EQ(Messages(diagnostics),
            "Warning 4098: T.H, line " + std::to_string(count + 1) +
                ": [MAP] names 'absent', which no topic defines\n");
  ASSERT_EQ(names.map.size(), static_cast<std::size_t>(count));
  for (int t = 0; t < count; ++t) {
    EXPECT_EQ(names.map[t].number, t + 100);
    EXPECT_EQ(names.map[t].topic, t);
  }
  ASSERT_EQ(names.contexts.size(), static_cast<std::size_t>(2 * count));
  for (int t = 0; t < count; ++t) {
    EXPECT_EQ(names.contexts[t].hash, ContextHash("topic" + std::to_string(t)));
    EXPECT_EQ(names.contexts[t].topic, t);
    EXPECT_EQ(names.contexts[count + t].hash, ContextHash("alias" + std::to_string(t)));
    EXPECT_EQ(names.contexts[count + t].topic, t);
  }
}

TEST(NameResolutionTest, AnErrorOfAnEarlierStageLeavesNoHelpFile) {
  HelpModel model;
  Diagnostics diagnostics;
  EXPECT_FALSE(ReadTopicFileText("{\\rtf1 x", "T.RTF", model, diagnostics));
  EXPECT_TRUE(BuildHelpFile(SmallProject(), model, diagnostics).empty());
}

}  // namespace
