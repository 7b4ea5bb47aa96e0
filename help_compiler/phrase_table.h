// Phrase compression (COMPRESS=HIGH): the phrases that the text uses most,
// stored once in |Phrases; each use in a LinkData2 (topic titles, entry
// macros, the text) becomes a two-byte code, 0x0100 + 2 × index, plus one
// when a space follows the phrase. LZ77 then compresses the coded blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "help_compiler/help_model.h"
#include "help_compiler/word_index.h"

// Codes run from 0x0100 to 0x0FFF: at most 1920 phrases. Their text and
// offsets must fit the 16-bit offsets of |Phrases.
constexpr std::size_t kMaxPhrases = 1920;
constexpr std::size_t kMaxPhraseTextSize = 60000;
constexpr std::size_t kMinPhraseLength = 2;

// Counts the words and pairs of words of the text, then the best of them
// again as coding would use them (a pair's words are not counted where the
// pair is used), and keeps those that save most: uses × (length − 1), a code
// standing for the phrase and its space, less the phrase's own size; a pair
// of words that are phrases themselves saves one code a use.
// Only the first kPhraseSampleSize bytes of text are counted, so that time
// stays linear and memory bounded on large projects. The result runs from
// the phrase that saves most down: the most used codes then share their
// first byte, and LZ77 finds more of them again.
//
// A model of less than kMeasuredChoiceBelow bytes of text is taken for the
// whole text: the topics are laid out with these phrases and with others
// (its long strings whole, with the word phrases of the rest), and the
// choice that takes fewest bytes is kept. A caller that gives a part of a
// larger project's text gives at least this much of it.
//
// The same text always gives the same phrases.
constexpr std::size_t kPhraseSampleSize = 4 << 20;
constexpr std::size_t kMeasuredChoiceBelow = 256 << 10;
std::vector<std::string> ChoosePhrases(const HelpModel& model,
                                       std::size_t max_phrases = kMaxPhrases);

// Whether the topics of `model` hold the whole sample that ChoosePhrases
// counts: then the topics after them change nothing of its choice.
bool HoldsPhraseSample(const HelpModel& model);

// Replaces phrases in LinkData2 bytes. Words are separated by spaces (and
// NULs); a phrase replaces whole words and the spaces between them, the
// longest phrase that starts at a word first.
class PhraseEncoder {
 public:
  explicit PhraseEncoder(const std::vector<std::string>& phrases);
  PhraseEncoder(const PhraseEncoder&) = delete;  // the index points into its phrases
  PhraseEncoder& operator=(const PhraseEncoder&) = delete;

  // The stored form of `text`: coded when that is shorter; `text` itself
  // when nothing was replaced or when `text` holds a byte 0x01..0x0F, which
  // a reader would take for a code.
  std::string Encode(std::string_view text) const;

  bool empty() const { return empty_; }

 private:
  // The phrases that begin with one word: starting_[first, first + count).
  struct Starting {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  std::vector<std::string> phrases_;
  bool empty_ = true;
  // The phrases that start with each word, as their lengths and indices:
  // those of a word together, longest first.
  std::vector<std::pair<std::size_t, std::size_t>> starting_;
  WordIndex<Starting> starts_;
};

// The content of |Phrases, 3.1 layout: count, 0x0100, the decoded size of the
// phrase text, the offsets (the first is 2 × (count + 1)), then the phrase
// text LZ77-compressed.
std::string PhrasesFile(const std::vector<std::string>& phrases);

// The phrase file beside the project (GUIDE.PH): the phrases as plain text,
// one a line (CR LF), in the table's order.
std::string PhraseFileText(const std::vector<std::string>& phrases);

// Reads a phrase file: one phrase a line (LF or CR LF); empty lines, lines
// shorter than a phrase can be, and those beyond the table's limits are
// left out; the rest in their order, without repeats.
std::vector<std::string> ReadPhraseFileText(std::string_view text);
