// What the stages after the layout read of each topic, kept compactly so
// that the topics themselves can be freed as they are laid out: the names
// check (context strings, the first browse footnote, the jumps and pop-ups,
// the places of messages) and the index files (title, keywords, letter
// keywords). Texts lie one after another in one string, referred to by
// offset and length; the rest are fixed-size entries in vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "help_compiler/help_model.h"

class TopicFacts {
 public:
  // A text kept in the arena.
  struct TextRef {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  struct Context {
    TextRef text;
    int source_line = 0;
  };
  struct LetterKeyword {
    char letter = 0;
    TextRef text;
  };
  // A jump or pop-up: its context string, its window and file (index into
  // the targets, 0 for neither) and its line.
  struct Hotspot {
    TextRef text;
    std::uint32_t target = 0;
    int source_line = 0;
  };
  // A topic's entries of one list; valid until the next Add.
  template <typename T>
  struct Range {
    const T* first;
    const T* last;
    const T* begin() const { return first; }
    const T* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
  };

  // Appends the facts of the next topic.
  void Add(const Topic& topic);
  // Appends the facts of every topic of `other`, in order: facts gathered
  // on another thread, joined here.
  void Append(const TopicFacts& other);

  std::size_t size() const { return topics_.size(); }
  // Approximate bytes held, the vectors' capacities included.
  std::size_t MemoryUsed() const;

  std::string_view Text(TextRef ref) const { return {texts_.data() + ref.at, ref.size}; }

  const std::string& File(std::size_t t) const { return files_[topics_[t].file]; }
  int Number(std::size_t t) const { return topics_[t].number; }
  int SourceLine(std::size_t t) const { return topics_[t].source_line; }
  // The $ footnote's text, empty without one.
  std::string_view Title(std::size_t t) const { return Text(topics_[t].title); }
  // The first + footnote's text; false without one.
  bool Browse(std::size_t t, std::string_view& value) const;

  Range<Context> Contexts(std::size_t t) const { return Slice(contexts_, &Entry::contexts, t); }
  Range<TextRef> Keywords(std::size_t t) const { return Slice(keywords_, &Entry::keywords, t); }
  Range<LetterKeyword> LetterKeywords(std::size_t t) const {
    return Slice(letter_keywords_, &Entry::letter_keywords, t);
  }
  Range<Hotspot> Hotspots(std::size_t t) const { return Slice(hotspots_, &Entry::hotspots, t); }

  std::string_view Window(const Hotspot& hotspot) const { return Text(targets_[hotspot.target].first); }
  std::string_view HotspotFile(const Hotspot& hotspot) const { return Text(targets_[hotspot.target].second); }

  std::size_t ContextCount() const { return contexts_.size(); }

 private:
  // The first entry of each list that belongs to the topic; its last is
  // where the next topic's list starts.
  struct Entry {
    std::uint32_t file = 0;
    int number = 0;
    int source_line = 0;
    TextRef title;
    TextRef browse;
    bool has_browse = false;
    std::uint32_t contexts = 0;
    std::uint32_t keywords = 0;
    std::uint32_t letter_keywords = 0;
    std::uint32_t hotspots = 0;
  };

  TextRef Keep(std::string_view text);
  std::uint32_t FileIndex(const std::string& file);
  std::uint32_t TargetIndex(const HotspotTarget& target);

  template <typename T>
  Range<T> Slice(const std::vector<T>& list, std::uint32_t Entry::*first, std::size_t t) const {
    std::size_t from = topics_[t].*first;
    std::size_t to = t + 1 < topics_.size() ? topics_[t + 1].*first : list.size();
    return {list.data() + from, list.data() + to};
  }

  std::string texts_;
  std::vector<Entry> topics_;
  std::vector<Context> contexts_;
  std::vector<TextRef> keywords_;
  std::vector<LetterKeyword> letter_keywords_;
  std::vector<Hotspot> hotspots_;
  // The topic files' names; the windows and files of hotspots (the first:
  // neither), each once.
  std::vector<std::string> files_;
  std::vector<std::pair<TextRef, TextRef>> targets_ = {{}};
  std::map<std::pair<std::string, std::string>, std::uint32_t> target_index_;
  std::vector<PiecePlace> found_;
};

// The facts of every topic of `model`, in order.
TopicFacts FactsOf(const HelpModel& model);
