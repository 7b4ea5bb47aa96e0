// Round trips: what the compiler meant to write (the project and its model
// of topics) against what the reader finds in the help file it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"
#include "tests/help_compiler/help_file_fixtures.h"

namespace round_trip {

inline std::string HashText(std::string_view context) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(help_fixtures::ContextHash(context)));
  return hex;
}

// The help file in `bytes`, read; a failure to read it fails the test.
inline HelpFile ReadBack(std::string_view bytes) {
  HelpFileRead read = ReadHelpFile(bytes);
  EXPECT_TRUE(read.file) << read.error;
  return read.file ? std::move(*read.file) : HelpFile{};
}

// A topic's text as TopicText marks it, without the font marks.
inline std::string PlainText(const StoredTopic& topic) {
  static const std::regex font(R"(\[f\d+\])");
  return std::regex_replace(TopicText(topic), font, "");
}

inline std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The same marks, from the model.
inline std::string ExpectedText(const Topic& topic) {
  std::string text;
  for (const Paragraph& paragraph : topic.paragraphs) {
    const std::vector<Inline>& content = paragraph.content;
    for (std::size_t i = 0; i < content.size(); ++i) {
      const Inline& piece = content[i];
      // Pictures are left out for now; a hotspot made only of pictures
      // shows their file names instead.
      if (piece.kind == InlineKind::Picture) {
        std::size_t from = i, to = i;
        while (from > 0 && content[from - 1].kind == InlineKind::Picture) --from;
        while (to + 1 < content.size() && content[to + 1].kind == InlineKind::Picture) ++to;
        if (from > 0 && content[from - 1].kind == InlineKind::HotspotBegin && to + 1 < content.size() &&
            content[to + 1].kind == InlineKind::HotspotEnd)
          text += piece.text;
        continue;
      }
      switch (piece.kind) {
        case InlineKind::Text: text += piece.text; break;
        case InlineKind::LineBreak: text += "[br]"; break;
        case InlineKind::Tab: text += "[tab]"; break;
        case InlineKind::NonBreakingSpace: text += "[~]"; break;
        case InlineKind::NonBreakingHyphen: text += "[-]"; break;
        case InlineKind::Picture: break;
        case InlineKind::HotspotBegin:
          if (piece.hotspot == HotspotKind::Macro) text += "[macro " + Quoted(piece.text) + "]";
          else text += std::string(piece.hotspot == HotspotKind::Jump ? "[jump " : "[popup ") + HashText(piece.text) + "]";
          break;
        case InlineKind::HotspotEnd: text += "[/]"; break;
      }
    }
    text += "\n";
  }
  return topic.paragraphs.empty() ? "\n" : text;  // an empty topic holds one empty paragraph
}

// The same help text stored two ways (with and without phrases): every
// topic's title, entry macros and text read the same, and the coded file
// breaks no rule.
inline void ExpectSameTopics(const HelpFile& plain, const HelpFile& coded) {
  EXPECT_EQ(CheckHelpFile(coded), std::vector<std::string>{});
  ASSERT_EQ(plain.topics.size(), coded.topics.size());
  for (std::size_t t = 0; t < plain.topics.size(); ++t) {
    EXPECT_EQ(plain.topics[t].title, coded.topics[t].title) << t;
    EXPECT_EQ(plain.topics[t].macros, coded.topics[t].macros) << t;
    EXPECT_EQ(TopicText(plain.topics[t]), TopicText(coded.topics[t])) << t;
  }
}

using Contexts = std::map<std::int32_t, std::uint32_t>;

inline const StoredTopic* TopicOf(const HelpFile& help, const Contexts& contexts, std::string_view context) {
  auto it = contexts.find(help_fixtures::ContextHash(context));
  return it == contexts.end() ? nullptr : help.TopicAt(it->second);
}

// Every topic in order with its title, entry macros, text and hotspots,
// context strings, keywords and browse neighbours; every alias, [MAP]
// number and CONTENTS; and no fault the checks can find. `text` false skips
// the comparison of text (for models with pictures or other pieces the
// writer leaves out).
inline void ExpectReadBack(const Project& project, const HelpModel& model, const HelpFile& help, bool text = true) {
  EXPECT_EQ(CheckHelpFile(help), std::vector<std::string>{});
  const Contexts contexts = help.ContextOffsets();
  auto TopicOf = [&](std::string_view context) { return round_trip::TopicOf(help, contexts, context); };
  ASSERT_EQ(help.topics.size(), model.topics.size());
  std::map<std::string, std::vector<std::uint32_t>> keywords;
  for (const StoredKeyword& keyword : help.keywords) keywords[keyword.text] = keyword.offsets;

  // Browse sequences: "sequence:order", neighbours by order, then file order.
  std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> sequences;
  for (std::size_t i = 0; i < model.topics.size(); ++i)
    for (const SourceText& entry : model.topics[i].browse) {
      std::size_t colon = entry.text.find(':');
      std::string sequence = colon == std::string::npos ? "" : entry.text.substr(0, colon);
      std::string order = colon == std::string::npos ? entry.text : entry.text.substr(colon + 1);
      sequences[sequence].emplace_back(order, i);
    }
  std::vector<std::int64_t> back(model.topics.size(), -1), forward(model.topics.size(), -1);
  for (auto& [name, members] : sequences) {
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k + 1 < members.size(); ++k) {
      forward[members[k].second] = help.topics[members[k + 1].second].offset;
      back[members[k + 1].second] = help.topics[members[k].second].offset;
    }
  }

  for (std::size_t i = 0; i < model.topics.size(); ++i) {
    const Topic& meant = model.topics[i];
    const StoredTopic& found = help.topics[i];
    SCOPED_TRACE("topic " + std::to_string(i) + " of " + meant.file);
    EXPECT_EQ(found.title, meant.title ? meant.title->text : "");
    std::vector<std::string> macros;
    for (const SourceText& macro : meant.entry_macros) macros.push_back(macro.text);
    EXPECT_EQ(found.macros, macros);
    for (const SourceText& context : meant.context_strings)
      EXPECT_EQ(TopicOf(context.text), &found) << context.text;
    for (const SourceText& keyword : meant.keywords) {
      const std::vector<std::uint32_t>& offsets = keywords[keyword.text];
      EXPECT_NE(std::find(offsets.begin(), offsets.end(), found.offset), offsets.end()) << keyword.text;
    }
    EXPECT_EQ(found.browse_back, back[i]);
    EXPECT_EQ(found.browse_forward, forward[i]);
    if (text) {
      EXPECT_EQ(PlainText(found), ExpectedText(meant));
    }
  }
  for (const AliasEntry& alias : project.aliases)
    EXPECT_EQ(TopicOf(alias.context), TopicOf(alias.target)) << alias.context;
  ASSERT_EQ(help.map.size(), project.map.size());
  for (std::size_t i = 0; i < project.map.size(); ++i) {
    EXPECT_EQ(help.map[i].number, project.map[i].number);
    EXPECT_EQ(help.TopicAt(help.map[i].offset), TopicOf(project.map[i].context)) << project.map[i].context;
  }
  if (project.contents) {
    bool seen = false;
    for (const SystemRecord& record : help.system.records)
      if (record.type == 3 && record.data.size() == 4) {
        seen = true;
        EXPECT_EQ(help.TopicAt(help_fixtures::Get32(record.data, 0)), TopicOf(project.contents->name));
      }
    EXPECT_TRUE(seen);
  }
}

}  // namespace round_trip
