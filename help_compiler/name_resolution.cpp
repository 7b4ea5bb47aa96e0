#include "help_compiler/name_resolution.h"

#include <algorithm>
#include <map>
#include <string>

#include "help_compiler/context_hash.h"
#include "help_compiler/topic_messages.h"

namespace {

struct Definition {
  std::string name;
  int topic = 0;
};

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

MessagePlace TopicPlace(const Topic& topic, int source_line) {
  return {topic.file, 0, topic.number, source_line ? source_line : topic.source_line};
}

class Resolver {
 public:
  Resolver(const Project& project, const HelpModel& model, Diagnostics& diagnostics)
      : project_(project), model_(model), diagnostics_(diagnostics) {}

  Resolution Run() {
    DefineContextStrings();
    DefineAliases();
    CheckHotspots();
    ResolveContents();
    ResolveMap();
    LinkBrowseSequences();
    return std::move(result_);
  }

 private:
  // A name's topic, or -1.
  int Find(const std::string& name) const {
    auto it = defined_.find(ContextHash(name));
    if (it == defined_.end() || !EqualIgnoringCase(it->second.name, name)) return -1;
    return it->second.topic;
  }

  // Adds `name` for `topic`; reports and returns false when it cannot be.
  bool Define(const std::string& name, int topic, const MessagePlace& place) {
    using namespace topic_message;
    if (name.size() > kMaxContextLength) {
      diagnostics_.Warning(kContextTooLong, kContextTooLongLevel, place,
                           "context string longer than 255 characters: '" + name.substr(0, 32) + "...'");
      return false;
    }
    if (!IsValidContextString(name)) {
      diagnostics_.Warning(kContextInvalid, kContextInvalidLevel, place,
                           "invalid context string '" + name + "'");
      return false;
    }
    std::int32_t hash = ContextHash(name);
    auto [it, added] = defined_.emplace(hash, Definition{name, topic});
    if (!added) {
      if (EqualIgnoringCase(it->second.name, name))
        diagnostics_.Warning(kContextRepeated, kContextRepeatedLevel, place,
                             "context string '" + name + "' already used");
      else
        diagnostics_.Warning(kHashConflict, kHashConflictLevel, place,
                             "hash conflict between '" + it->second.name + "' and '" + name + "'");
      return false;
    }
    result_.contexts.push_back({hash, topic});
    return true;
  }

  void DefineContextStrings() {
    for (std::size_t t = 0; t < model_.topics.size(); ++t) {
      const Topic& topic = model_.topics[t];
      for (const SourceText& context : topic.context_strings)
        Define(context.text, static_cast<int>(t), TopicPlace(topic, context.source_line));
    }
  }

  void DefineAliases() {
    for (const AliasEntry& alias : project_.aliases) {
      MessagePlace place{project_.name, alias.line, 0, 0};
      int topic = Find(alias.target);
      if (topic < 0) {
        diagnostics_.Warning(topic_message::kMapUnresolved, topic_message::kMapUnresolvedLevel, place,
                             "alias '" + alias.context + "' names '" + alias.target +
                                 "', which no topic defines");
        continue;
      }
      Define(alias.context, topic, place);
    }
  }

  // The jumps and pop-ups, by the places the topic keeps of them.
  void CheckHotspots() {
    std::vector<PiecePlace> found;
    for (const Topic& topic : model_.topics)
      for (const PiecePlace& place : PlacesOf(topic, false, found)) {
        const Inline& piece = topic.paragraphs[place.paragraph].content[place.piece];
        if (!piece.window().empty() && piece.file().empty() && !HasWindow(piece.window()))
          diagnostics_.Warning(topic_message::kWindowUnknown, topic_message::kWindowUnknownLevel,
                               TopicPlace(topic, piece.source_line),
                               "window '" + piece.window() + "' of '" + piece.text + "' is not in [WINDOWS]");
        // Topics of other help files are that file's concern.
        if (!piece.file().empty() || Find(piece.text) >= 0) continue;
        diagnostics_.Warning(topic_message::kJumpUnresolved, topic_message::kJumpUnresolvedLevel,
                             TopicPlace(topic, piece.source_line),
                             "unresolved jump or pop-up '" + piece.text + "'");
      }
  }

  bool HasWindow(const std::string& name) const {
    for (const WindowDefinition& window : project_.windows)
      if (EqualIgnoringCase(window.name, name)) return true;
    return false;
  }

  void ResolveContents() {
    if (!project_.contents) return;
    int topic = Find(project_.contents->name);
    if (topic >= 0) {
      result_.contents_topic = topic;
      return;
    }
    diagnostics_.Warning(topic_message::kContentsUnresolved, topic_message::kContentsUnresolvedLevel,
                         {project_.name, project_.contents->line, 0, 0},
                         "CONTENTS names '" + project_.contents->name +
                             "', which no topic defines: the first topic is the contents");
  }

  void ResolveMap() {
    for (const MapEntry& entry : project_.map) {
      int topic = Find(entry.context);
      if (topic >= 0) {
        result_.map.push_back({entry.number, topic});
        continue;
      }
      diagnostics_.Warning(topic_message::kMapUnresolved, topic_message::kMapUnresolvedLevel,
                           {entry.file.empty() ? project_.name : entry.file, entry.line, 0, 0},
                           "[MAP] names '" + entry.context + "', which no topic defines");
    }
  }

  // "name:order" puts a topic into sequence `name`; a footnote without a
  // colon into the sequence without a name. A topic keeps its first one.
  void LinkBrowseSequences() {
    std::size_t n = model_.topics.size();
    result_.browse.previous.assign(n, -1);
    result_.browse.next.assign(n, -1);
    struct Step {
      std::string order;
      int topic;
    };
    std::map<std::string, std::vector<Step>> sequences;
    for (std::size_t t = 0; t < n; ++t) {
      const Topic& topic = model_.topics[t];
      if (topic.browse.empty()) continue;
      const std::string& value = topic.browse.front().text;
      std::size_t colon = value.find(':');
      std::string name = colon == std::string::npos ? std::string() : value.substr(0, colon);
      std::string order = colon == std::string::npos ? value : value.substr(colon + 1);
      sequences[name].push_back({order, static_cast<int>(t)});
    }
    for (auto& [name, steps] : sequences) {
      std::stable_sort(steps.begin(), steps.end(),
                       [](const Step& a, const Step& b) { return a.order < b.order; });
      for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        result_.browse.next[steps[i].topic] = steps[i + 1].topic;
        result_.browse.previous[steps[i + 1].topic] = steps[i].topic;
      }
    }
  }

  const Project& project_;
  const HelpModel& model_;
  Diagnostics& diagnostics_;
  std::map<std::int32_t, Definition> defined_;
  Resolution result_;
};

}  // namespace

Resolution ResolveNames(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  return Resolver(project, model, diagnostics).Run();
}
