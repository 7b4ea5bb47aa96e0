#include "help_compiler/topic_facts.h"

void TopicFacts::Add(const Topic& topic) {
  Entry entry;
  entry.file = FileIndex(topic.file);
  entry.number = topic.number;
  entry.source_line = topic.source_line;
  if (topic.title) entry.title = Keep(topic.title->text);
  if (!topic.browse.empty()) {
    entry.browse = Keep(topic.browse.front().text);
    entry.has_browse = true;
  }
  entry.contexts = static_cast<std::uint32_t>(contexts_.size());
  entry.keywords = static_cast<std::uint32_t>(keywords_.size());
  entry.letter_keywords = static_cast<std::uint32_t>(letter_keywords_.size());
  entry.hotspots = static_cast<std::uint32_t>(hotspots_.size());
  for (const SourceText& context : topic.context_strings) contexts_.push_back({Keep(context.text), context.source_line});
  for (const SourceText& keyword : topic.keywords) keywords_.push_back(Keep(keyword.text));
  for (const auto& [letter, keyword] : topic.letter_keywords) letter_keywords_.push_back({letter, Keep(keyword.text)});
  for (const PiecePlace& place : PlacesOf(topic, false, found_)) {
    const Inline& piece = topic.paragraphs[place.paragraph].content[place.piece];
    std::uint32_t target = piece.target ? TargetIndex(*piece.target) : 0;
    hotspots_.push_back({Keep(piece.text), target, piece.source_line});
  }
  topics_.push_back(entry);
}

void TopicFacts::Append(const TopicFacts& other) {
  auto at = static_cast<std::uint32_t>(texts_.size());
  texts_ += other.texts_;
  auto moved = [at](TextRef ref) { return TextRef{ref.at + at, ref.size}; };
  std::vector<std::uint32_t> files, targets;
  for (const std::string& file : other.files_) files.push_back(FileIndex(file));
  for (const auto& [window, file] : other.targets_) {
    HotspotTarget target{std::string(other.Text(window)), std::string(other.Text(file))};
    targets.push_back(TargetIndex(target));
  }
  for (Entry entry : other.topics_) {
    entry.file = files[entry.file];
    entry.title = moved(entry.title);
    entry.browse = moved(entry.browse);
    entry.contexts += static_cast<std::uint32_t>(contexts_.size());
    entry.keywords += static_cast<std::uint32_t>(keywords_.size());
    entry.letter_keywords += static_cast<std::uint32_t>(letter_keywords_.size());
    entry.hotspots += static_cast<std::uint32_t>(hotspots_.size());
    topics_.push_back(entry);
  }
  for (Context context : other.contexts_) contexts_.push_back({moved(context.text), context.source_line});
  for (TextRef keyword : other.keywords_) keywords_.push_back(moved(keyword));
  for (LetterKeyword keyword : other.letter_keywords_) letter_keywords_.push_back({keyword.letter, moved(keyword.text)});
  for (Hotspot hotspot : other.hotspots_) hotspots_.push_back({moved(hotspot.text), targets[hotspot.target], hotspot.source_line});
}

bool TopicFacts::Browse(std::size_t t, std::string_view& value) const {
  if (!topics_[t].has_browse) return false;
  value = Text(topics_[t].browse);
  return true;
}

std::size_t TopicFacts::MemoryUsed() const {
  std::size_t bytes = sizeof(*this) + texts_.capacity() + topics_.capacity() * sizeof(Entry) +
                      contexts_.capacity() * sizeof(Context) + keywords_.capacity() * sizeof(TextRef) +
                      letter_keywords_.capacity() * sizeof(LetterKeyword) +
                      hotspots_.capacity() * sizeof(Hotspot) + files_.capacity() * sizeof(std::string) +
                      targets_.capacity() * sizeof(targets_[0]) + found_.capacity() * sizeof(PiecePlace);
  for (const std::string& file : files_) bytes += file.capacity() + 1;
  // A node of the map: its key's strings and the tree's links.
  for (const auto& [key, index] : target_index_)
    bytes += sizeof(key) + sizeof(index) + 4 * sizeof(void*) + key.first.capacity() + key.second.capacity();
  return bytes;
}

TopicFacts::TextRef TopicFacts::Keep(std::string_view text) {
  TextRef ref{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
  texts_ += text;
  return ref;
}

// The topics of a file come one after another: the last name is nearly
// always the one.
std::uint32_t TopicFacts::FileIndex(const std::string& file) {
  for (std::size_t i = files_.size(); i-- > 0;)
    if (files_[i] == file) return static_cast<std::uint32_t>(i);
  files_.push_back(file);
  return static_cast<std::uint32_t>(files_.size() - 1);
}

std::uint32_t TopicFacts::TargetIndex(const HotspotTarget& target) {
  if (target.window.empty() && target.file.empty()) return 0;
  auto [it, added] = target_index_.try_emplace({target.window, target.file},
                                               static_cast<std::uint32_t>(targets_.size()));
  if (added) targets_.push_back({Keep(target.window), Keep(target.file)});
  return it->second;
}

TopicFacts FactsOf(const HelpModel& model) {
  TopicFacts facts;
  for (const Topic& topic : model.topics) facts.Add(topic);
  return facts;
}
