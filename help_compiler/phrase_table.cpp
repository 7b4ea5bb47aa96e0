#include "help_compiler/phrase_table.h"

#include <algorithm>
#include <unordered_set>

#include "help_compiler/byte_writer.h"
#include "help_compiler/lz77.h"
#include "help_compiler/topic_layout.h"

namespace {

// The lengths from which strings are tried whole as phrases, longest first.
constexpr std::size_t kLongStringLengths[] = {100, 60, 40, 30, 25, 20, 15, 10};
constexpr std::size_t kInternalFileHeader = 9;
constexpr std::size_t kLastBlockMargin = 128;

bool IsSeparator(char c) { return c == ' ' || c == '\0'; }

// A byte that a reader of coded text takes for the first half of a code.
bool IsCodeByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x01 && u <= 0x0F;
}

bool Usable(std::string_view phrase) {
  if (phrase.size() < kMinPhraseLength) return false;
  for (char c : phrase)
    if (IsCodeByte(c) || c == '\0' || c == '\r' || c == '\n') return false;
  return phrase.front() != ' ' && phrase.back() != ' ';
}

std::size_t WordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsSeparator(text[at])) ++at;
  return at;
}

// The bytes a use of `phrase` and its space saves: its text less the code,
// or, for a pair whose words are in `coded`, their codes less one.
std::size_t UseSaving(std::string_view phrase, const std::unordered_set<std::string_view>* coded) {
  std::size_t space = phrase.find(' ');
  if (coded == nullptr || space == std::string_view::npos) return phrase.size() - 1;
  auto part = [&](std::string_view word) { return coded->count(word) ? 2 : word.size() + 1; };
  std::size_t fallback = part(phrase.substr(0, space)) + part(phrase.substr(space + 1));
  return fallback > 2 ? fallback - 2 : 0;
}

class PhraseCounter {
 public:
  bool Full() const { return seen_ >= kPhraseSampleSize; }

  // Words and pairs of words joined by one space.
  void Add(std::string_view text) {
    if (Full()) return;
    std::size_t at = 0;
    std::string_view previous;
    while (at < text.size()) {
      if (IsSeparator(text[at])) {
        if (text[at] == '\0' || (at > 0 && text[at - 1] == ' ')) previous = {};
        ++at;
        continue;
      }
      std::size_t end = WordEnd(text, at);
      std::string_view word = text.substr(at, end - at);
      if (recounting_) {
        at = CountLongest(text, at, end);
        continue;
      }
      if (Usable(word)) Count(word);
      if (!previous.empty()) {
        std::size_t begin = previous.data() - text.data();
        std::string_view pair = text.substr(begin, end - begin);
        if (Usable(pair)) Count(pair);
      }
      previous = word;
      at = end;
    }
    seen_ += text.size();
  }

  // The candidates that save most, at most `max_phrases`, the best first.
  // With `coded` (the words that will be phrases), a pair saves only what
  // its words' own codes would not: one code for two, where both are coded.
  std::vector<std::string_view> Best(std::size_t max_phrases,
                                     const std::unordered_set<std::string_view>* coded) const {
    struct Candidate {
      std::string_view text;
      std::size_t saving;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(counts_.size());
    // A use saves the phrase and its space less the code; the phrase costs
    // its text and offset in |Phrases.
    counts_.ForEach([&](std::string_view text, std::size_t uses) {
      std::size_t gain = uses * UseSaving(text, coded);
      std::size_t cost = text.size() + 2;
      if (gain > cost) candidates.push_back({text, gain - cost});
    });
    auto better = [](const Candidate& a, const Candidate& b) {
      if (a.saving != b.saving) return a.saving > b.saving;
      return a.text < b.text;
    };
    std::size_t keep = std::min(max_phrases, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + keep, candidates.end(), better);
    std::vector<std::string_view> phrases;
    std::size_t size = 0;
    for (std::size_t i = 0; i < keep; ++i) {
      std::string_view text = candidates[i].text;
      if (size + text.size() + 2 > kMaxPhraseTextSize) continue;
      size += text.size() + 2;
      phrases.push_back(text);
    }
    return phrases;
  }

  // Counts again, of `candidates`, only the uses that coding would make:
  // the longest phrase at each word, so that a pair and its words do not
  // both count the same text.
  void Recount(const std::vector<std::string_view>& candidates) {
    counts_ = WordIndex<std::size_t>(candidates.size());
    for (std::string_view candidate : candidates) counts_.Add(candidate, 0);
    seen_ = 0;
    recounting_ = true;
  }

 private:
  // Where coding would put a phrase at the word [at, end): the pair of
  // words or the word, counted; returns where coding goes on.
  std::size_t CountLongest(std::string_view text, std::size_t at, std::size_t end) {
    if (end + 1 < text.size() && text[end] == ' ' && !IsSeparator(text[end + 1])) {
      std::size_t second = WordEnd(text, end + 1);
      if (std::size_t* uses = counts_.Find(text.substr(at, second - at))) {
        ++*uses;
        return second;
      }
    }
    if (std::size_t* uses = counts_.Find(text.substr(at, end - at))) ++*uses;
    return end;
  }

  // The texts counted are views of the text: it stays as it is while the
  // phrases are chosen.
  void Count(std::string_view phrase) { ++counts_[phrase]; }
  WordIndex<std::size_t> counts_;
  bool recounting_ = false;
  std::size_t seen_ = 0;
};

template <typename Counter>
void CountParagraphs(const std::vector<Paragraph>& paragraphs, Counter& counter) {
  for (const Paragraph& paragraph : paragraphs) {
    for (const Inline& piece : paragraph.content)
      if (piece.kind == InlineKind::Text) counter.Add(piece.text);
    for (const TableRow& row : paragraph.table_row)
      for (const std::vector<Paragraph>& cell : row.cells) CountParagraphs(cell, counter);
    if (counter.Full()) return;
  }
}

}  // namespace

namespace {

template <typename Counter>
void CountModel(const HelpModel& model, Counter& counter) {
  for (const Topic& topic : model.topics) {
    if (topic.title) counter.Add(topic.title->text);
    for (const SourceText& macro : topic.entry_macros) counter.Add(macro.text);
    CountParagraphs(topic.paragraphs, counter);
    if (counter.Full()) break;
  }
}

// Two passes over the sample that `count` gives the counter: every word and
// pair, then the best twice as many as will be kept, counted as coding
// would use them.
template <typename Count>
std::vector<std::string> ChooseWordPhrases(Count count, std::size_t max_phrases) {
  PhraseCounter counter;
  count(counter);
  counter.Recount(counter.Best(2 * max_phrases, nullptr));
  count(counter);
  std::unordered_set<std::string_view> words;
  for (std::string_view phrase : counter.Best(max_phrases, nullptr))
    if (phrase.find(' ') == std::string_view::npos) words.insert(phrase);
  std::vector<std::string_view> best = counter.Best(max_phrases, &words);
  return std::vector<std::string>(best.begin(), best.end());
}

// The strings of LinkData2 that the model's text becomes, in its order,
// until `limit` bytes.
class TextStrings {
 public:
  explicit TextStrings(std::size_t limit) : limit_(limit) {}

  bool Full() const { return size_ >= limit_; }
  const std::vector<std::string_view>& strings() const { return strings_; }

  void Add(const HelpModel& model) {
    for (const Topic& topic : model.topics) {
      if (topic.title) Add(topic.title->text);
      for (const SourceText& macro : topic.entry_macros) Add(macro.text);
      Add(topic.paragraphs);
      if (Full()) return;
    }
  }

 private:
  void Add(const std::vector<Paragraph>& paragraphs) {
    for (const Paragraph& paragraph : paragraphs) {
      for (const Inline& piece : paragraph.content)
        if (piece.kind == InlineKind::Text) Add(piece.text);
      for (const TableRow& row : paragraph.table_row)
        for (const std::vector<Paragraph>& cell : row.cells) Add(cell);
    }
  }

  void Add(std::string_view text) {
    size_ += text.size();
    strings_.push_back(text);
  }

  std::size_t limit_;
  std::size_t size_ = 0;
  std::vector<std::string_view> strings_;
};

// The bytes that |TOPIC and |Phrases take with `phrases`: whole blocks,
// and the phrase file with its header. The layout here leaves out what the
// model does not say (pictures' sizes, windows, browse sequences), a few
// bytes a block: a last block that it fills to within kLastBlockMargin is
// counted as the two it may take.
std::size_t StoredSize(const HelpModel& model, const std::vector<std::string>& phrases) {
  PhraseEncoder encoder(phrases);
  Diagnostics diagnostics;
  TopicLayout layout = LayOutTopics(model, BrowseLinks{}, diagnostics, TopicBlockCoding::Lz77, 1,
                                    phrases.empty() ? nullptr : &encoder);
  std::size_t blocks = layout.blocks.size();
  if (blocks > 0 && layout.blocks.back().code.size() + kLastBlockMargin > kRawBlockCapacity) ++blocks;
  std::size_t size = blocks * kTopicBlockSize;
  return phrases.empty() ? size : size + PhrasesFile(phrases).size() + kInternalFileHeader;
}

// Of the text's strings, those of at least `shortest` bytes, as phrases in
// the text's order: each used once, but stored in |Phrases, whose LZ77 code
// runs on through all of them, where in |TOPIC it starts again with every
// block and shares its window with the records. `rest` gets the others.
std::vector<std::string> LongStrings(const std::vector<std::string_view>& strings, std::size_t shortest,
                                     std::size_t max_phrases, std::vector<std::string_view>& rest) {
  std::vector<std::string> phrases;
  std::unordered_set<std::string_view> seen;
  std::size_t size = 0;
  rest.clear();
  for (std::string_view string : strings) {
    std::string_view text = string;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (seen.count(text)) continue;
    if (text.size() < shortest || !Usable(text) || phrases.size() == max_phrases ||
        size + text.size() + 2 > kMaxPhraseTextSize) {
      rest.push_back(string);
      continue;
    }
    seen.insert(text);
    size += text.size() + 2;
    phrases.emplace_back(text);
  }
  return phrases;
}

// The word phrases of `rest` (the best `share` of them), then `strings`,
// within the table's limits.
std::vector<std::string> WordsAndStrings(const std::vector<std::string>& words, std::size_t share,
                                         const std::vector<std::string>& strings, std::size_t max_phrases) {
  auto end = words.begin() + std::min(share, words.size());
  std::vector<std::string> phrases(words.begin(), end);
  std::unordered_set<std::string_view> seen(words.begin(), end);  // not in `phrases`, which grows
  std::size_t size = 0;
  for (const std::string& phrase : phrases) size += phrase.size() + 2;
  for (const std::string& string : strings) {
    if (phrases.size() == max_phrases || size + string.size() + 2 > kMaxPhraseTextSize) break;
    if (seen.count(string)) continue;
    size += string.size() + 2;
    phrases.push_back(string);
  }
  return phrases;
}

}  // namespace

bool HoldsPhraseSample(const HelpModel& model) {
  // Counts what PhraseCounter would take in, without counting words.
  struct Sizes {
    std::size_t seen = 0;
    bool Full() const { return seen >= kPhraseSampleSize; }
    void Add(std::string_view text) {
      if (!Full()) seen += text.size();
    }
  } sizes;
  CountModel(model, sizes);
  return sizes.Full();
}

// Short help text: of the word phrases, and of the long strings of several
// lengths whole with the word phrases of the rest (all, half or none), the
// choice that stores the text in the fewest bytes, measured by laying the
// topics out with each.
std::vector<std::string> ChoosePhrases(const HelpModel& model, std::size_t max_phrases) {
  max_phrases = std::min(max_phrases, kMaxPhrases);
  std::vector<std::string> words =
      ChooseWordPhrases([&model](PhraseCounter& counter) { CountModel(model, counter); }, max_phrases);
  TextStrings text(kMeasuredChoiceBelow);
  text.Add(model);
  if (text.Full()) return words;
  std::vector<std::string> best = words;
  std::size_t best_size = StoredSize(model, words);
  std::vector<std::string_view> rest;
  for (std::size_t shortest : kLongStringLengths) {
    std::vector<std::string> strings = LongStrings(text.strings(), shortest, max_phrases, rest);
    if (strings.empty()) continue;
    std::vector<std::string> rest_words = ChooseWordPhrases(
        [&rest](PhraseCounter& counter) {
          for (std::string_view string : rest) counter.Add(string);
        },
        max_phrases);
    for (std::size_t share : {std::size_t{0}, rest_words.size() / 2, rest_words.size()}) {
      std::vector<std::string> phrases = WordsAndStrings(rest_words, share, strings, max_phrases);
      std::size_t size = StoredSize(model, phrases);
      if (size < best_size) {
        best_size = size;
        best = std::move(phrases);
      }
      if (rest_words.empty()) break;
    }
  }
  return best;
}

PhraseEncoder::PhraseEncoder(const std::vector<std::string>& phrases) : phrases_(phrases) {
  if (phrases_.size() > kMaxPhrases) phrases_.resize(kMaxPhrases);
  // Each phrase once (the first of repeats), by its first word, longest
  // first.
  struct Start {
    std::string_view word;
    std::size_t length;
    std::size_t index;
  };
  std::vector<Start> starts;
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < phrases_.size(); ++i) {
    std::string_view phrase = phrases_[i];
    if (!seen.insert(phrase).second) continue;
    starts.push_back({phrase.substr(0, phrase.find(' ')), phrase.size(), i});
  }
  std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) {
    if (a.word != b.word) return a.word < b.word;
    return a.length > b.length;
  });
  empty_ = starts.empty();
  starts_ = WordIndex<Starting>(starts.size());
  for (std::size_t i = 0; i < starts.size();) {
    std::size_t next = i;
    while (next < starts.size() && starts[next].word == starts[i].word) ++next;
    starts_.Add(starts[i].word, {static_cast<std::uint32_t>(starting_.size()), static_cast<std::uint32_t>(next - i)});
    for (; i < next; ++i) starting_.emplace_back(starts[i].length, starts[i].index);
  }
}

std::string PhraseEncoder::Encode(std::string_view text) const {
  if (empty_ || std::any_of(text.begin(), text.end(), IsCodeByte)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool replaced = false;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsSeparator(text[at])) {
      out.push_back(text[at++]);
      continue;
    }
    std::size_t end = WordEnd(text, at);
    // The longest phrase that begins with this word and ends with a word.
    std::size_t phrase_end = 0;
    std::size_t index = 0;
    if (const Starting* starting = starts_.Find(text.substr(at, end - at))) {
      // Only where a word ends can a phrase end: the phrases of that length
      // are compared at the ends of this word and the next ones, up to the
      // longest phrase, and the longest found is taken.
      auto first = starting_.begin() + starting->first;
      auto last = first + starting->count;
      std::size_t longest = first->first;
      for (std::size_t stop = end;;) {
        std::size_t length = stop - at;
        auto same = std::equal_range(first, last, std::make_pair(length, std::size_t{0}),
                                     [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto p = same.first; p != same.second; ++p) {
          if (text.compare(at, length, phrases_[p->second]) != 0) continue;
          phrase_end = stop;
          index = p->second;
          break;
        }
        std::size_t next = stop;
        while (next < text.size() && text[next] == ' ') ++next;
        if (next == stop || next == text.size() || text[next] == '\0' || next - at >= longest) break;
        stop = WordEnd(text, next);
      }
    }
    if (phrase_end == 0) {
      out.append(text.substr(at, end - at));
      at = end;
      continue;
    }
    unsigned code = 0x100 + 2 * static_cast<unsigned>(index);
    if (phrase_end < text.size() && text[phrase_end] == ' ') {
      ++code;
      ++phrase_end;
    }
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    replaced = true;
    at = phrase_end;
  }
  return replaced && out.size() < text.size() ? out : std::string(text);
}

std::string PhrasesFile(const std::vector<std::string>& phrases) {
  std::string text;
  for (const std::string& phrase : phrases) text += phrase;
  std::string out;
  AppendU16(out, static_cast<std::uint32_t>(phrases.size()));
  AppendU16(out, 0x0100);
  AppendU32(out, static_cast<std::uint32_t>(text.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(2 * (phrases.size() + 1));
  AppendU16(out, offset);
  for (const std::string& phrase : phrases) {
    offset += static_cast<std::uint32_t>(phrase.size());
    AppendU16(out, offset);
  }
  return out + Lz77Encode(text, Lz77Parse::Smallest);
}

std::string PhraseFileText(const std::vector<std::string>& phrases) {
  std::string out;
  for (const std::string& phrase : phrases) out += phrase + "\r\n";
  return out;
}

std::vector<std::string> ReadPhraseFileText(std::string_view text) {
  std::vector<std::string> phrases;
  std::unordered_set<std::string_view> seen;
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (!Usable(line) || seen.count(line) || phrases.size() == kMaxPhrases ||
        size + line.size() + 2 > kMaxPhraseTextSize)
      continue;
    seen.insert(line);
    size += line.size() + 2;
    phrases.emplace_back(line);
  }
  return phrases;
}
