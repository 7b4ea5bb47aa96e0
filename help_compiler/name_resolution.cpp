#include "help_compiler/name_resolution.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "help_compiler/context_hash.h"
#include "help_compiler/topic_messages.h"

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

// The names defined so far by their hash, at most one a hash. Open
// addressing in small slots, the names' bytes one after another beside
// them: a look-up, made for every jump of the text, touches little memory.
class DefinitionTable {
 public:
  struct Slot {
    std::int32_t hash = 0;
    int topic = -1;  // -1: empty
    std::uint32_t name_at = 0;
    std::uint32_t name_size = 0;
  };

  explicit DefinitionTable(std::size_t expected) { Resize(expected); }

  // Asks for the memory of `hash`'s slot ahead of a look-up: the table is
  // larger than the caches, and the names of [ALIAS] and [MAP] come in no
  // order of it.
  void Prefetch(std::int32_t hash) const { __builtin_prefetch(&slots_[Start(hash)]); }

  // The slot of `hash`, or null.
  const Slot* Find(std::int32_t hash) const {
    const Slot& slot = slots_[Place(hash)];
    return slot.topic < 0 ? nullptr : &slot;
  }

  std::string_view Name(const Slot& slot) const { return {names_.data() + slot.name_at, slot.name_size}; }

  // Defines `name` under its `hash` unless the hash is taken; the slot that
  // holds the hash, and whether it was added.
  std::pair<const Slot*, bool> Add(std::int32_t hash, std::string_view name, int topic) {
    if (2 * (count_ + 1) > slots_.size()) Resize(2 * (count_ + 1));
    Slot& slot = slots_[Place(hash)];
    if (slot.topic >= 0) return {&slot, false};
    slot = {hash, topic, static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size())};
    names_ += name;
    ++count_;
    return {&slot, true};
  }

 private:
  // Where the search for `hash` starts.
  std::size_t Start(std::int32_t hash) const {
    return (static_cast<std::uint32_t>(hash) * 0x9E3779B1u) & (slots_.size() - 1);
  }
  // The slot that holds `hash`, or the empty one where it would go.
  std::size_t Place(std::int32_t hash) const {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = Start(hash);
    while (slots_[i].topic >= 0 && slots_[i].hash != hash) i = (i + 1) & mask;
    return i;
  }

  void Resize(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    for (const Slot& slot : old)
      if (slot.topic >= 0) slots_[Place(slot.hash)] = slot;
  }

  std::vector<Slot> slots_;
  std::string names_;
  std::size_t count_ = 0;
};

// The first 8 bytes of `order` as a number (0 for those it lacks): the
// numbers compare as the texts do where they differ.
std::uint64_t OrderPrefix(std::string_view order) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < order.size() ? static_cast<unsigned char>(order[i]) : 0u);
  return prefix;
}

MessagePlace TopicPlace(const TopicFacts& facts, std::size_t t, int source_line) {
  return {facts.File(t), 0, facts.Number(t), source_line ? source_line : facts.SourceLine(t)};
}

class Resolver {
 public:
  Resolver(const Project& project, const TopicFacts& facts, Diagnostics& diagnostics)
      : project_(project), facts_(facts), diagnostics_(diagnostics), defined_(NameCount()) {}

  Resolution Run(bool browse) {
    TopicsAdded(facts_, 0);
    return Finish(browse);
  }

  // The topics of `topics`, the next ones from the topic `first` on: their
  // context strings are defined, and their jumps looked up among the names
  // defined so far and checked against [WINDOWS] (those found stay found;
  // the others are looked up again once every name is there).
  void TopicsAdded(const TopicFacts& topics, std::size_t first) {
    DefineContextStrings(topics, first);
    LookUpHotspots(topics, first);
  }

  // What only every topic settles: the aliases, the jumps not found yet,
  // CONTENTS and [MAP]; the messages in the order of a run over every topic
  // at once.
  Resolution Finish(bool browse) {
    DefineAliases();
    CheckHotspots();
    ResolveContents();
    ResolveMap();
    if (browse) result_.browse = BrowseSequences(facts_);
    return std::move(result_);
  }

 private:
  // The names that may be defined: context strings and aliases.
  std::size_t NameCount() const {
    return project_.aliases.size() + facts_.ContextCount();
  }

  // A name's topic, or -1.
  int Find(std::string_view name) const { return Find(name, ContextHash(name)); }
  int Find(std::string_view name, std::int32_t hash) const {
    const DefinitionTable::Slot* slot = defined_.Find(hash);
    if (slot == nullptr || !EqualIgnoringCase(defined_.Name(*slot), name)) return -1;
    return slot->topic;
  }

  // Adds `name` for `topic`; reports at place() and returns false when it
  // cannot be.
  template <typename Place>
  bool Define(std::string_view name, int topic, const Place& place) {
    return Define(name, ContextHash(name), topic, place);
  }
  template <typename Place>
  bool Define(std::string_view name, std::int32_t hash, int topic, const Place& place) {
    using namespace topic_message;
    if (name.size() > kMaxContextLength) {
      diagnostics_.Warning(kContextTooLong, kContextTooLongLevel, place(),
                           "context string longer than 255 characters: '" + std::string(name.substr(0, 32)) + "...'");
      return false;
    }
    if (!IsValidContextString(name)) {
      diagnostics_.Warning(kContextInvalid, kContextInvalidLevel, place(),
                           "invalid context string '" + std::string(name) + "'");
      return false;
    }
    auto [slot, added] = defined_.Add(hash, name, topic);
    if (!added) {
      if (EqualIgnoringCase(defined_.Name(*slot), name))
        diagnostics_.Warning(kContextRepeated, kContextRepeatedLevel, place(),
                             "context string '" + std::string(name) + "' already used");
      else
        diagnostics_.Warning(kHashConflict, kHashConflictLevel, place(),
                             "hash conflict between '" + std::string(defined_.Name(*slot)) + "' and '" + std::string(name) + "'");
      return false;
    }
    result_.contexts.push_back({hash, topic});
    return true;
  }

  // How many names ahead their slots are asked for. (Asking for the
  // names in them too, half as many ahead, made it slower: the slot is read
  // before it is there.)
  static constexpr std::size_t kAhead = 16;
  void PrefetchAhead(const std::vector<std::int32_t>& hashes, std::size_t i) const {
    if (i + kAhead < hashes.size()) defined_.Prefetch(hashes[i + kAhead]);
  }

  void DefineContextStrings(const TopicFacts& topics, std::size_t first) {
    std::vector<std::int32_t> hashes;
    hashes.reserve(topics.ContextCount());
    for (std::size_t t = 0; t < topics.size(); ++t)
      for (const TopicFacts::Context& context : topics.Contexts(t)) hashes.push_back(ContextHash(topics.Text(context.text)));
    std::size_t k = 0;
    for (std::size_t t = 0; t < topics.size(); ++t)
      for (const TopicFacts::Context& context : topics.Contexts(t)) {
        PrefetchAhead(hashes, k);
        Define(topics.Text(context.text), hashes[k++], static_cast<int>(first + t),
               [&] { return TopicPlace(topics, t, context.source_line); });
      }
  }

  void DefineAliases() {
    const std::vector<AliasEntry>& aliases = project_.aliases;
    std::vector<std::int32_t> targets(aliases.size()), names(aliases.size());
    for (std::size_t a = 0; a < aliases.size(); ++a) {
      targets[a] = ContextHash(aliases[a].target);
      names[a] = ContextHash(aliases[a].context);
    }
    for (std::size_t a = 0; a < aliases.size(); ++a) {
      PrefetchAhead(targets, a);
      PrefetchAhead(names, a);
      const AliasEntry& alias = aliases[a];
      MessagePlace place{project_.name, alias.line, 0, 0};
      int topic = Find(alias.target, targets[a]);
      if (topic < 0) {
        diagnostics_.Warning(topic_message::kMapUnresolved, topic_message::kMapUnresolvedLevel, place,
                             "alias '" + alias.context + "' names '" + alias.target +
                                 "', which no topic defines");
        continue;
      }
      Define(alias.context, names[a], topic, [&] { return place; });
    }
  }

  // The jumps and pop-ups of the topics not seen yet that may need a
  // message: those into a window [WINDOWS] lacks, and those not found yet
  // (a jump into another help file is that file's concern).
  void LookUpHotspots(const TopicFacts& topics, std::size_t first) {
    std::vector<std::int32_t> hashes;
    for (std::size_t t = 0; t < topics.size(); ++t)
      for (const TopicFacts::Hotspot& hotspot : topics.Hotspots(t)) hashes.push_back(ContextHash(topics.Text(hotspot.text)));
    std::size_t k = 0;
    for (std::size_t t = 0; t < topics.size(); ++t) {
      TopicFacts::Range<TopicFacts::Hotspot> hotspots = topics.Hotspots(t);
      for (std::size_t h = 0; h < hotspots.size(); ++h, ++k) {
        PrefetchAhead(hashes, k);
        const TopicFacts::Hotspot& hotspot = hotspots.first[h];
        std::string_view window = topics.Window(hotspot);
        bool into_file = !topics.HotspotFile(hotspot).empty();
        bool no_window = !window.empty() && !into_file && !HasWindow(window);
        bool found = into_file || Find(topics.Text(hotspot.text), hashes[k]) >= 0;
        if (no_window || !found)
          unsettled_.push_back({static_cast<std::uint32_t>(first + t), static_cast<std::uint32_t>(h), no_window, found});
      }
    }
  }

  // The messages of the jumps and pop-ups, in their order.
  void CheckHotspots() {
    std::vector<std::int32_t> hashes(unsettled_.size());
    for (std::size_t i = 0; i < unsettled_.size(); ++i) {
      const Unsettled& u = unsettled_[i];
      if (!u.found) hashes[i] = ContextHash(facts_.Text(facts_.Hotspots(u.topic).first[u.hotspot].text));
    }
    for (std::size_t i = 0; i < unsettled_.size(); ++i) {
      PrefetchAhead(hashes, i);
      const Unsettled& u = unsettled_[i];
      const TopicFacts::Hotspot& hotspot = facts_.Hotspots(u.topic).first[u.hotspot];
      std::string_view text = facts_.Text(hotspot.text);
      if (u.no_window)
        diagnostics_.Warning(topic_message::kWindowUnknown, topic_message::kWindowUnknownLevel,
                             TopicPlace(facts_, u.topic, hotspot.source_line),
                             "window '" + std::string(facts_.Window(hotspot)) + "' of '" + std::string(text) +
                                 "' is not in [WINDOWS]");
      if (u.found || Find(text, hashes[i]) >= 0) continue;
      diagnostics_.Warning(topic_message::kJumpUnresolved, topic_message::kJumpUnresolvedLevel,
                           TopicPlace(facts_, u.topic, hotspot.source_line),
                           "unresolved jump or pop-up '" + std::string(text) + "'");
    }
  }

  bool HasWindow(std::string_view name) const {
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
    const std::vector<MapEntry>& map = project_.map;
    std::vector<std::int32_t> hashes(map.size());
    for (std::size_t m = 0; m < map.size(); ++m) hashes[m] = ContextHash(map[m].context);
    for (std::size_t m = 0; m < map.size(); ++m) {
      PrefetchAhead(hashes, m);
      const MapEntry& entry = map[m];
      int topic = Find(entry.context, hashes[m]);
      if (topic >= 0) {
        result_.map.push_back({entry.number, topic});
        continue;
      }
      diagnostics_.Warning(topic_message::kMapUnresolved, topic_message::kMapUnresolvedLevel,
                           {entry.file.empty() ? project_.name : entry.file, entry.line, 0, 0},
                           "[MAP] names '" + entry.context + "', which no topic defines");
    }
  }

  const Project& project_;
  const TopicFacts& facts_;
  Diagnostics& diagnostics_;
  DefinitionTable defined_;
  Resolution result_;
  // A jump or pop-up that may need a message once every name is defined.
  struct Unsettled {
    std::uint32_t topic;
    std::uint32_t hotspot;  // among the topic's
    bool no_window;
    bool found;
  };
  std::vector<Unsettled> unsettled_;
};

}  // namespace

Resolution ResolveNames(const Project& project, const TopicFacts& facts, Diagnostics& diagnostics) {
  return Resolver(project, facts, diagnostics).Run(true);
}

struct NameResolver::Impl {
  Impl(const Project& project, const TopicFacts& facts, int warning_level) : resolver(project, facts, messages) {
    messages.SetWarningLevel(warning_level);
  }
  Diagnostics messages;  // before the resolver, which reports to them
  Resolver resolver;
};

NameResolver::NameResolver(const Project& project, const TopicFacts& facts, int warning_level)
    : impl_(std::make_unique<Impl>(project, facts, warning_level)) {}

NameResolver::~NameResolver() = default;

void NameResolver::TopicsAdded(const TopicFacts& topics, std::size_t first) {
  impl_->resolver.TopicsAdded(topics, first);
}

Resolution NameResolver::Finish(Diagnostics& diagnostics) {
  Resolution resolution = impl_->resolver.Finish(false);
  diagnostics.Add(impl_->messages);
  return resolution;
}

Resolution ResolveNamesButBrowse(const Project& project, const TopicFacts& facts, Diagnostics& diagnostics) {
  return Resolver(project, facts, diagnostics).Run(false);
}

// "name:order" puts a topic into sequence `name`; a footnote without a
// colon into the sequence without a name. A topic keeps its first one.
BrowseLinks BrowseSequences(const TopicFacts& facts) {
  BrowseLinks browse;
  std::size_t n = facts.size();
  browse.previous.assign(n, -1);
  browse.next.assign(n, -1);
  struct Step {
    std::uint64_t prefix;  // the order's first 8 bytes, to compare most without reading it
    std::string_view order;
    int topic;
    bool operator<(const Step& other) const {
      return prefix != other.prefix ? prefix < other.prefix : order < other.order;
    }
  };
  // Each topic is in one sequence at most, so the sequences' order does
  // not matter.
  std::unordered_map<std::string_view, std::vector<Step>> sequences;
  for (std::size_t t = 0; t < n; ++t) {
    std::string_view value;
    if (!facts.Browse(t, value)) continue;
    std::size_t colon = value.find(':');
    std::string_view name = colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
    std::string_view order = colon == std::string_view::npos ? value : value.substr(colon + 1);
    sequences[name].push_back({OrderPrefix(order), order, static_cast<int>(t)});
  }
  for (auto& [name, steps] : sequences) {
    std::stable_sort(steps.begin(), steps.end());
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
      browse.next[steps[i].topic] = steps[i + 1].topic;
      browse.previous[steps[i + 1].topic] = steps[i].topic;
    }
  }
  return browse;
}

Resolution ResolveNames(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  return ResolveNames(project, FactsOf(model), diagnostics);
}
