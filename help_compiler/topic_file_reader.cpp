#include "help_compiler/topic_file_reader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "help_compiler/rtf_tokenizer.h"
#include "help_compiler/topic_messages.h"
#include "help_compiler/word_index.h"
#include "platform/os/files.h"
#include "platform/os/mapped_file.h"
#include "platform/os/text_chunk.h"
#include "platform/os/threads.h"
#include "platform/os/work_queue.h"

namespace {

enum class Destination { Body, FontTable, ColourTable, Footnote, Skipped };

// The paragraph formatting in force: \pard resets it, \par takes it.
struct ParagraphFormat {
  Alignment alignment = Alignment::Left;
  int space_before = 0, space_after = 0, line_spacing = 0;
  int left_indent = 0, right_indent = 0, first_indent = 0;
  std::vector<TabStop> tabs;
  TabKind next_tab = TabKind::Left;  // \tqr, \tqc: the kind of the next \tx
  bool keep_with_next = false;       // \keepn
  bool operator==(const ParagraphFormat&) const = default;
};

struct GroupState {
  CharacterFormat format;
  bool hidden = false;
  ParagraphFormat paragraph;
  bool in_table = false;  // \intbl: the paragraph belongs to a table cell
  Destination destination = Destination::Body;
  int opened_topic = 0;  // where the group's brace stands
  int opened_line = 0;
  bool operator==(const GroupState&) const = default;
};

bool IsHotspotStyle(const CharacterFormat& f) { return f.underline || f.double_underline || f.strike; }

std::string Trim(std::string_view s) {
  std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  std::size_t end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// The control words the reader knows, found by one look-up.
enum class Word {
  Unknown, Ignored, Skipped, FontTable, ColourTable, Footnote, Deff, Par, Page, Line, Tab, Pard,
  Trowd, Cellx, Trgaph, Trleft, Intbl, Cell, Row, Qc, Ql, Qr, Qj, Sb, Sa, Sl, Li, Ri, Fi, Tqr, Tqc,
  Tx, Keepn, Plain, B, I, Ul, Ulnone, Uldb, Strike, Scaps, V, Fs, F, Cf, Red, Green, Blue,
  // font families: the help file's number is the distance from FamilyNil
  FamilyNil, FamilyModern, FamilyRoman, FamilySwiss, FamilyScript, FamilyDecorative,
  FamilyTech, FamilyBidi,
};

struct KnownWord {
  std::string_view name;
  Word word;
};

constexpr KnownWord kKnownWords[] = {
    // Destinations whose text is no part of the help text.
    {"stylesheet", Word::Skipped}, {"info", Word::Skipped}, {"header", Word::Skipped},
    {"footer", Word::Skipped}, {"headerl", Word::Skipped}, {"headerr", Word::Skipped},
    {"headerf", Word::Skipped}, {"footerl", Word::Skipped}, {"footerr", Word::Skipped},
    {"footerf", Word::Skipped}, {"pict", Word::Skipped}, {"object", Word::Skipped},
    {"filetbl", Word::Skipped}, {"listtable", Word::Skipped}, {"listoverridetable", Word::Skipped},
    {"revtbl", Word::Skipped},
    // Control words read without effect on the help text.
    {"rtf", Word::Ignored}, {"ansi", Word::Ignored}, {"mac", Word::Ignored}, {"pc", Word::Ignored},
    {"pca", Word::Ignored}, {"fcharset", Word::Ignored}, {"fprq", Word::Ignored},
    {"deflang", Word::Ignored}, {"widowctrl", Word::Ignored}, {"chftn", Word::Ignored},
    {"up", Word::Ignored}, {"nowidctlpar", Word::Ignored}, {"sectd", Word::Ignored},
    {"ftnbj", Word::Ignored}, {"keep", Word::Ignored},
    {"fonttbl", Word::FontTable}, {"colortbl", Word::ColourTable}, {"footnote", Word::Footnote},
    {"deff", Word::Deff}, {"par", Word::Par}, {"page", Word::Page}, {"line", Word::Line},
    {"tab", Word::Tab}, {"pard", Word::Pard}, {"trowd", Word::Trowd}, {"cellx", Word::Cellx},
    {"trgaph", Word::Trgaph}, {"trleft", Word::Trleft}, {"intbl", Word::Intbl}, {"cell", Word::Cell},
    {"row", Word::Row}, {"qc", Word::Qc}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qj", Word::Qj},
    {"sb", Word::Sb}, {"sa", Word::Sa}, {"sl", Word::Sl}, {"li", Word::Li}, {"ri", Word::Ri},
    {"fi", Word::Fi}, {"tqr", Word::Tqr}, {"tqc", Word::Tqc}, {"tx", Word::Tx},
    {"keepn", Word::Keepn}, {"plain", Word::Plain}, {"b", Word::B}, {"i", Word::I},
    {"ul", Word::Ul}, {"ulnone", Word::Ulnone}, {"uldb", Word::Uldb}, {"strike", Word::Strike},
    {"scaps", Word::Scaps}, {"v", Word::V}, {"fs", Word::Fs}, {"f", Word::F}, {"cf", Word::Cf},
    {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
    {"fnil", Word::FamilyNil}, {"fmodern", Word::FamilyModern}, {"froman", Word::FamilyRoman},
    {"fswiss", Word::FamilySwiss}, {"fscript", Word::FamilyScript},
    {"fdecor", Word::FamilyDecorative}, {"ftech", Word::FamilyTech}, {"fbidi", Word::FamilyBidi},
};

// Every control word of the file is looked up, by the skim and by the
// readers.
Word WordOf(std::string_view word) {
  static const WordIndex<Word> kTable = [] {
    WordIndex<Word> table(std::size(kKnownWords));
    for (const KnownWord& known : kKnownWords) table.Add(known.name, known.word);
    return table;
  }();
  const Word* found = kTable.Find(word);
  return found ? *found : Word::Unknown;
}

// The help file's family of a font table's family word: ftech and fbidi
// are unknown to it.
int FamilyOf(Word word) {
  if (word == Word::FamilyTech || word == Word::FamilyBidi) return 0;
  return static_cast<int>(word) - static_cast<int>(Word::FamilyNil);
}

bool IsFamily(Word word) { return word >= Word::FamilyNil && word <= Word::FamilyBidi; }

// \{bmc name\}, \{bml name\}, \{bmr name\}: the length of the reference
// after its opening \{ (0 when `rest` starts none), its placement and the
// text inside.
std::size_t PictureReference(std::string_view rest, PicturePlacement& placement, std::string_view& inside) {
  if (rest.size() < 4 || !StartsWithIgnoringCase(rest, "bm") || (rest[3] != ' ' && rest[3] != '\t'))
    return 0;
  switch (rest[2] | 0x20) {
    case 'c': placement = PicturePlacement::Character; break;
    case 'l': placement = PicturePlacement::Left; break;
    case 'r': placement = PicturePlacement::Right; break;
    default: return 0;
  }
  std::size_t end = rest.find("\\}");
  if (end == std::string_view::npos) return 0;
  inside = rest.substr(4, end - 4);
  if (inside.find_first_of("{}\\") != std::string_view::npos) return 0;
  return end + 2;
}

// \{ewc dll, class, data\} and the other embedded commands: the length of
// the reference after its \{ (0 when `rest` starts none) and the command's
// letters.
std::size_t EmbeddedWindowReference(std::string_view rest, std::size_t& letters) {
  letters = 0;
  while (letters < rest.size() && std::isalpha(static_cast<unsigned char>(rest[letters]))) ++letters;
  if (letters == 0 || letters >= rest.size() || (rest[letters] != ' ' && rest[letters] != '\t')) return 0;
  if (StartsWithIgnoringCase(rest, "bm")) return 0;  // a picture, read or refused as one
  std::size_t end = rest.find("\\}");
  if (end == std::string_view::npos) return 0;
  if (rest.substr(0, end).find_first_of("{}") != std::string_view::npos) return 0;
  return end + 2;
}

// Bit i set where bytes[i] is a brace or a backslash, of the 64 bytes at
// `bytes`.
inline std::uint64_t SpecialBits(const char* bytes) {
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), backslash = _mm_set1_epi8('\\');
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
                                 _mm_cmpeq_epi8(block, backslash));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(found))) << (16 * i);
  }
  return bits;
#else
  return ByteBitsPortable(bytes, '{') | ByteBitsPortable(bytes, '}') | ByteBitsPortable(bytes, '\\');
#endif
}

// The bytes of `text` before its first brace or backslash, 64 at a time:
// at most what a run of text from there adds to its piece (the line ends
// among them are no text).
inline std::size_t PlainBytesAhead(std::string_view text) {
  std::size_t at = 0;
  for (; at + 64 <= text.size(); at += 64)
    if (std::uint64_t bits = SpecialBits(text.data() + at); bits != 0)
      return at + static_cast<std::size_t>(std::countr_zero(bits));
  while (at < text.size() && text[at] != '{' && text[at] != '}' && text[at] != '\\') ++at;
  return at;
}

// The line ends in `text`, 16 bytes at a time where it can.
inline std::size_t CountNewlines(std::string_view text) {
  std::size_t count = 0, at = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (at + 16 <= text.size()) {
    // Up to 255 blocks counted in bytes (each match adds one: the compare
    // gives -1), then added up.
    __m128i counts = _mm_setzero_si128();
    for (int i = 0; i < 255 && at + 16 <= text.size(); ++i, at += 16) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, newline));
    }
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; at < text.size(); ++at) count += text[at] == '\n';
  return count;
}

class TopicFileReader {
 public:
  TopicFileReader(std::string_view rtf, std::string name, HelpModel& model, Diagnostics& diagnostics)
      : tokens_(rtf), name_(std::move(name)), model_(&model), diagnostics_(&diagnostics) {}

  // Reads the whole file. Past `reading.chunk_size` bytes the rest is read in
  // chunks that end after a \page of the document's group, each on a worker
  // from the state a quick skim through the file expects there; a chunk
  // whose predecessor did not end in that state is read again from the
  // state it did end in. So the model and the messages are those of one
  // read from start to end.
  bool Read(const TopicFileReading& reading, const std::function<void(std::size_t, std::size_t)>& read_part,
            const TopicsDone& topics_done = {}) {
    topics_done_ = &topics_done;
    groups_.push_back(GroupState{});
    groups_.back().format.face = -1;  // the default font, known after the font table
    std::size_t chunk_size = std::max<std::size_t>(reading.chunk_size, 1);
    ReadUntil(chunk_size);
    if (read_part) read_part(0, tokens_.Position());
    TellTopicsDone();
    if (!at_end_) ReadInChunks(chunk_size, reading, read_part);
    bool finished = Finish();
    TellTopicsDone();
    return finished;
  }

 private:
  // A part of the file read on its own: from `start`'s state and place up
  // to the first token at or past `limit`.
  // (The readers are held by pointer: the class is not complete here.)
  struct Chunk {
    Chunk(const TopicFileReader& from, const std::vector<FontFace>& faces)
        : start(std::make_unique<TopicFileReader>(from)), start_faces(faces) {}
    std::unique_ptr<TopicFileReader> start;
    std::vector<FontFace> start_faces;
    std::size_t limit = std::string_view::npos;
    HelpModel model;
    Diagnostics diagnostics;
    std::unique_ptr<TopicFileReader> end;
    bool known = false;  // it starts where the read before it ended
  };

  // Threads that read chunks, at most.
  static constexpr std::size_t kMostThreads = 8;

  // Chunks read ahead of the one joined next, at most, for each thread:
  // enough to keep the threads busy, few enough that a reader told of the
  // topics as they are joined holds no more than a few chunks of them.
  static constexpr std::size_t kChunksAheadPerThread = 1;

  void TellTopicsDone() {
    if (*topics_done_ && !model_->topics.empty()) (*topics_done_)(*model_);
  }

  void ReadInChunks(std::size_t chunk_size, const TopicFileReading& reading,
                    const std::function<void(std::size_t, std::size_t)>& read_part) {
    int level = diagnostics_->WarningLevel();
    auto read = [level, &read_part](Chunk& chunk, const TopicFileReader& from) {
      chunk.model = HelpModel{};
      chunk.model.faces = chunk.start_faces;
      chunk.diagnostics = Diagnostics{};
      chunk.diagnostics.SetWarningLevel(level);
      chunk.end = std::make_unique<TopicFileReader>(from);
      chunk.end->Bind(chunk.model, chunk.diagnostics);
      chunk.end->ReadUntil(chunk.limit);
      if (read_part) read_part(from.tokens_.Position(), chunk.end->tokens_.Position());
    };
    std::deque<Chunk> chunks;  // stays in place as it grows: the workers hold its chunks
    std::deque<std::future<void>> done;
    const TopicFileReader* previous = this;
    // Chunks are joined in order: each checked against the state the one
    // before it really ended in (and read again from it when they differ),
    // its topics, faces and messages added to the model's.
    auto join = [&](Chunk& chunk, std::future<void>& read_done) {
      read_done.get();
      if (!chunk.known && (!previous->SameState(*chunk.start) || model_->faces != chunk.start_faces)) {
        if (reading.counts) ++reading.counts->read_again;
        chunk.start_faces = model_->faces;
        read(chunk, *previous);
      }
      model_->topics.reserve(model_->topics.size() + chunk.model.topics.size());
      for (Topic& topic : chunk.model.topics) model_->topics.push_back(std::move(topic));
      model_->faces = chunk.model.faces;
      diagnostics_->Add(chunk.diagnostics);
      // What the chunk read is the model's now; its end state is the next
      // one's start.
      chunk.model = HelpModel{};
      chunk.diagnostics = Diagnostics{};
      chunk.start.reset();
      previous = chunk.end.get();
      TellTopicsDone();
    };
    // The chunks are joined on a thread of their own while this one skims
    // on: the skim and the joins, each a pass in order, then overlap. The
    // deques change under `mutex`; their elements stay in place.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t submitted = 0, joined = 0;
    bool skimmed = false;  // every chunk submitted
    std::exception_ptr failed;  // what a join threw
    auto join_next = [&] {
      Chunk* chunk;
      std::future<void>* read_done;
      {
        std::lock_guard lock(mutex);
        chunk = &chunks[joined];
        read_done = &done[joined];
      }
      join(*chunk, *read_done);
      {
        std::lock_guard lock(mutex);
        ++joined;
      }
      changed.notify_all();
    };
    auto join_all = [&] {
      try {
        for (;;) {
          {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return joined < submitted || skimmed; });
            if (joined == submitted) return;
          }
          join_next();
        }
      } catch (...) {
        std::lock_guard lock(mutex);
        failed = std::current_exception();
        changed.notify_all();
      }
    };
    std::size_t threads = reading.threads > 0 ? reading.threads : WorkQueue::SuitableThreads(kMostThreads);
    std::size_t ahead = *topics_done_ ? threads * kChunksAheadPerThread : SIZE_MAX;
    {
      WorkQueue queue(threads);
      HelpModel skim_model;
      skim_model.faces = model_->faces;
      Diagnostics skim_diagnostics;
      TopicFileReader skim(*this);
      skim.Bind(skim_model, skim_diagnostics);
      chunks.emplace_back(*this, model_->faces);
      chunks.back().known = true;
      Chunk* chunk = &chunks.back();
      std::thread joiner;
      // Without a thread to be had, this one joins between its skims.
      bool joining_apart = StartThread(joiner, join_all);
      for (;;) {
        bool more = skim.SkimToBoundary(skim.tokens_.Position() + chunk_size);
        if (more) chunk->limit = skim.tokens_.Position();
        std::future<void> read_done = queue.Submit([&read, chunk] { read(*chunk, *chunk->start); });
        if (reading.counts) ++reading.counts->read;
        {
          std::lock_guard lock(mutex);
          done.push_back(std::move(read_done));
          ++submitted;
          skimmed = !more;
        }
        changed.notify_all();
        if (!more) break;
        if (joining_apart) {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return submitted - joined <= ahead || failed; });
          if (failed) break;
        } else {
          while (submitted - joined > ahead) join_next();
        }
        std::lock_guard lock(mutex);
        chunks.emplace_back(skim, skim_model.faces);
        chunk = &chunks.back();
      }
      if (joining_apart) {
        {
          std::lock_guard lock(mutex);
          skimmed = true;
        }
        changed.notify_all();
        joiner.join();
        if (failed) std::rethrow_exception(failed);
      } else {
        while (joined < submitted) join_next();
      }
    }
    // The state the last chunk ended in, with the unknown words of all.
    int unknown = unknown_words_;
    std::string first = first_unknown_;
    int first_line = first_unknown_line_;
    for (const Chunk& chunk : chunks) {
      if (unknown == 0 && chunk.end->unknown_words_ > 0) {
        first = chunk.end->first_unknown_;
        first_line = chunk.end->first_unknown_line_;
      }
      unknown += chunk.end->unknown_words_;
    }
    HelpModel* model = model_;
    Diagnostics* diagnostics = diagnostics_;
    *this = *previous;
    model_ = model;
    diagnostics_ = diagnostics;
    unknown_words_ = unknown;
    first_unknown_ = first;
    first_unknown_line_ = first_line;
  }

  // Another model and messages to read into; the counts of unknown words
  // start again.
  void Bind(HelpModel& model, Diagnostics& diagnostics) {
    model_ = &model;
    diagnostics_ = &diagnostics;
    unknown_words_ = 0;
    first_unknown_.clear();
    first_unknown_line_ = 0;
  }

  // Whether reading on from here gives what reading on from `other` gives:
  // the same place and every value that is read later (values that are set
  // again before they are read do not count).
  bool SameState(const TopicFileReader& other) const {
    if (tokens_.Position() != other.tokens_.Position() || tokens_.Line() != other.tokens_.Line() ||
        line_ != other.line_ || at_end_ != other.at_end_ || groups_ != other.groups_)
      return false;
    if (faces_ != other.faces_ || default_font_ != other.default_font_ || font_number_ != other.font_number_ ||
        font_family_ != other.font_family_ || font_name_ != other.font_name_ || colours_ != other.colours_ ||
        colour_ != other.colour_)
      return false;
    // A topic, paragraph or table cell under way: compared by reading again.
    if (topic_ || other.topic_ || paragraph_ || other.paragraph_ || !cells_.empty() || !other.cells_.empty() ||
        !cell_.empty() || !other.cell_.empty())
      return false;
    if (row_definition_.left != other.row_definition_.left || row_definition_.gap != other.row_definition_.gap ||
        row_definition_.right_edges != other.row_definition_.right_edges || !row_definition_.cells.empty() ||
        !other.row_definition_.cells.empty())
      return false;
    if (topic_number_ != other.topic_number_ || candidate_ != other.candidate_ || hidden_ != other.hidden_)
      return false;
    if (candidate_ >= 0 && candidate_jump_ != other.candidate_jump_) return false;
    bool in_footnote = std::any_of(groups_.begin(), groups_.end(),
                                   [](const GroupState& g) { return g.destination == Destination::Footnote; });
    if (in_footnote && (footnote_ != other.footnote_ || footnote_mark_ != other.footnote_mark_ ||
                        footnote_line_ != other.footnote_line_))
      return false;
    return true;
  }

  // Reads the tokens that start before `limit`, or all.
  void ReadUntil(std::size_t limit) {
    while (tokens_.Position() < limit) {
      RtfToken token = tokens_.Next();
      if (token.kind == RtfTokenKind::End) {
        at_end_ = true;
        return;
      }
      line_ = token.line;
      switch (token.kind) {
        case RtfTokenKind::GroupStart:
          groups_.push_back(groups_.back());
          groups_.back().opened_topic = topic_number_;
          groups_.back().opened_line = line_;
          break;
        case RtfTokenKind::GroupEnd: EndGroup(); break;
        case RtfTokenKind::ControlWord: ControlWord(token); break;
        case RtfTokenKind::ControlSymbol: ControlSymbol(token.word[0]); break;
        case RtfTokenKind::Text:
          Character(token.byte);
          MoreText();
          break;
        case RtfTokenKind::End: break;
      }
    }
  }

  // Goes on through the file as reading would, but keeping only what a
  // topic boundary's state needs: the formatting of the groups open at the
  // start, the destinations of those opened on the way, topic numbers, the
  // table definition. Stops after the first \page of the document's group
  // that ends at or past `at_least` (true), or at the end (false). Its
  // state is a guess, checked against a real read; the tokens are those
  // RtfTokenizer makes.
  bool SkimToBoundary(std::size_t at_least) {
    std::string_view text = tokens_.Text();
    std::size_t n = text.size();
    std::size_t at = tokens_.Position();
    std::size_t from = at;
    Specials specials(text);
    std::vector<Destination> opened;  // groups opened during the skim
    auto destination = [&]() -> Destination& {
      return opened.empty() ? State().destination : opened.back();
    };
    for (;;) {
      at = specials.Next(at);
      if (at >= n) break;
      char c = text[at++];
      if (c == '{') {
        opened.push_back(destination());
      } else if (c == '}') {
        if (!opened.empty()) opened.pop_back();
        else if (groups_.size() > 1) groups_.pop_back();
      } else if (c == '\\' && at < n) {
        char next = text[at];
        if (!IsLetter(next)) {
          ++at;
          if (next == '\'' && at + 1 < n && HexDigit(text[at]) && HexDigit(text[at + 1])) {
            at += 2;
          } else if (next == '\r' && at < n && text[at] == '\n') {
            ++at;
          } else if (next == '*') {
            destination() = Destination::Skipped;
          } else if (next == '{' && destination() == Destination::Body) {
            PicturePlacement placement;
            std::string_view inside, rest = text.substr(at);
            std::size_t letters = 0;
            std::size_t length = PictureReference(rest, placement, inside);
            at += length > 0 ? length : EmbeddedWindowReference(rest, letters);
          }
          continue;
        }
        std::size_t start = at;
        while (at < n && IsLetter(text[at])) ++at;
        std::string_view word = text.substr(start, at - start);
        std::optional<int> parameter = ParameterAt(text, at);
        if (at < n && text[at] == ' ') ++at;  // the delimiting space
        if (SkimWord(word, parameter, destination(), opened.empty()) && opened.empty() && groups_.size() == 2 &&
            at >= at_least) {
          int line = tokens_.Line() + static_cast<int>(CountNewlines(text.substr(from, at - from)));
          tokens_.MoveTo(at, line);
          line_ = line;
          return true;
        }
      }
    }
    return false;
  }

  // The braces and backslashes of a text, found 64 bytes at a time: a
  // window's bits are found once and taken one after the other, where RTF
  // has a control word every few bytes.
  class Specials {
   public:
    explicit Specials(std::string_view text) : text_(text) {}

    // The first brace or backslash at or after `at`; the size of the text
    // when there is none.
    std::size_t Next(std::size_t at) {
      const std::size_t n = text_.size();
      for (;;) {
        if (at >= window_ && at < window_ + 64) {
          std::uint64_t rest = bits_ & (~std::uint64_t{0} << (at - window_));
          if (rest != 0) return window_ + static_cast<std::size_t>(std::countr_zero(rest));
          at = window_ + 64;
        }
        if (at + 64 > n) break;
        window_ = at;
        bits_ = SpecialBits(text_.data() + at);
      }
      const char* bytes = text_.data();
      while (at < n && bytes[at] != '{' && bytes[at] != '}' && bytes[at] != '\\') ++at;
      return at;
    }

   private:
    std::string_view text_;
    std::size_t window_ = std::string_view::npos - 64;  // no window yet
    std::uint64_t bits_ = 0;
  };

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool HexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  // A control word's parameter at `at`, read as RtfTokenizer reads it.
  static std::optional<int> ParameterAt(std::string_view text, std::size_t& at) {
    std::size_t n = text.size();
    bool negative = at + 1 < n && text[at] == '-' && IsDigit(text[at + 1]);
    if (negative) ++at;
    if (at >= n || !IsDigit(text[at])) return std::nullopt;
    long long value = 0;
    while (at < n && IsDigit(text[at])) {
      if (value < std::numeric_limits<int>::max()) value = value * 10 + (text[at] - '0');
      ++at;
    }
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    return static_cast<int>(negative ? -value : value);
  }

  // A control word as the skim takes it, in a group whose destination is
  // `destination` (one of those open at the start when `open_group`);
  // true for a \page that ends a topic.
  bool SkimWord(std::string_view name, std::optional<int> parameter, Destination& destination,
                bool open_group) {
    if (destination != Destination::Body) return false;
    Word word = WordOf(name);
    switch (word) {
      case Word::FontTable: destination = Destination::FontTable; break;
      case Word::ColourTable:
        destination = Destination::ColourTable;
        colours_.clear();
        colour_ = {};
        break;
      case Word::Footnote: destination = Destination::Footnote; break;
      case Word::Skipped: destination = Destination::Skipped; break;
      case Word::Deff: default_font_ = parameter.value_or(-1); break;
      case Word::Page:
        topic_.reset();
        DropParagraph();
        cell_.clear();
        cells_.clear();
        candidate_ = -1;
        hidden_.clear();
        ++topic_number_;
        return true;
      case Word::Cell:
        if (open_group) State().in_table = true;
        break;
      default:
        if (!TableDefinitionWord(word, parameter) && open_group) FormatWord(State(), word, parameter);
        break;
    }
    return false;
  }

  // The end of the file: what is still open is closed.
  bool Finish() {
    if (groups_.size() > 1) {
      // The innermost open group names the place to look, unless it is the
      // document's own group: then its closing brace is what is missing.
      bool document = groups_.size() == 2;
      int topic = document ? std::max(1, topic_number_ - (topic_ ? 0 : 1)) : groups_.back().opened_topic;
      int line = document ? line_ : groups_.back().opened_line;
      diagnostics_->Error(topic_message::kBrokenRtf, {name_, 0, topic, line},
                         "a group is left open at the end of the file");
      return false;
    }
    EndTopic();
    if (unknown_words_ > 0)
      diagnostics_->Warning(topic_message::kUnknownControlWords, topic_message::kUnknownControlWordsLevel,
                           {name_, 0, 0, first_unknown_line_},
                           std::to_string(unknown_words_) + " unknown control word(s) skipped, the first \\" +
                               first_unknown_);
    return true;
  }

  GroupState& State() { return groups_.back(); }

  void EndGroup() {
    if (groups_.size() <= 1) return;  // an extra closing brace: nothing to close
    Destination ending = groups_.back().destination;
    groups_.pop_back();
    if (ending == Destination::Footnote && groups_.back().destination != Destination::Footnote)
      EndFootnote();
    if (ending == Destination::FontTable && groups_.back().destination != Destination::FontTable)
      EndFontEntry();
  }

  // --- control words -----------------------------------------------------

  void ControlWord(const RtfToken& token) {
    GroupState& s = State();
    if (s.destination == Destination::Skipped) return;
    Word word = WordOf(token.word);
    int p = token.parameter.value_or(-1);
    if (s.destination == Destination::FontTable) return FontTableWord(word, p);
    if (s.destination == Destination::ColourTable) return ColourTableWord(word, p);
    if (s.destination == Destination::Footnote) {
      if (word == Word::Tab) footnote_ += ' ';
      return;  // formatting inside a footnote says nothing
    }
    switch (word) {
      case Word::FontTable: s.destination = Destination::FontTable; break;
      case Word::ColourTable:
        s.destination = Destination::ColourTable;
        colours_.clear();
        colour_ = {};
        break;
      case Word::Footnote: BeginFootnote(); break;
      case Word::Skipped: s.destination = Destination::Skipped; break;
      case Word::Deff: default_font_ = p; break;
      case Word::Par: EndParagraph(); break;
      case Word::Page: EndTopic(); break;
      case Word::Line: Piece(InlineKind::LineBreak); break;
      case Word::Tab: Piece(InlineKind::Tab); break;
      case Word::Cell: EndCell(); break;
      case Word::Row: EndRow(); break;
      case Word::Ignored: break;
      default:
        if (!TableDefinitionWord(word, token.parameter) && !FormatWord(s, word, token.parameter))
          Unknown(token.word);
        break;
    }
  }

  // \trowd and what follows it: the table row the next \row makes.
  bool TableDefinitionWord(Word word, std::optional<int> parameter) {
    int p = parameter.value_or(-1);
    switch (word) {
      case Word::Trowd: row_definition_ = TableRow{}; return true;
      case Word::Cellx: row_definition_.right_edges.push_back(p); return true;
      case Word::Trgaph: row_definition_.gap = p; return true;
      case Word::Trleft: row_definition_.left = p; return true;
      default: return false;
    }
  }

  // The words that set the group's paragraph and character formatting.
  bool FormatWord(GroupState& s, Word word, std::optional<int> parameter) {
    int p = parameter.value_or(-1);
    bool on = !parameter || *parameter != 0;
    switch (word) {
      case Word::Pard:
        s.paragraph = ParagraphFormat{};
        s.in_table = false;
        break;
      case Word::Intbl: s.in_table = true; break;
      case Word::Qc: s.paragraph.alignment = Alignment::Center; break;
      case Word::Ql: s.paragraph.alignment = Alignment::Left; break;
      case Word::Qr: s.paragraph.alignment = Alignment::Right; break;
      case Word::Qj: s.paragraph.alignment = Alignment::Left; break;  // the viewer has no justified lines
      case Word::Sb: s.paragraph.space_before = std::max(Twips(parameter), 0); break;
      case Word::Sa: s.paragraph.space_after = std::max(Twips(parameter), 0); break;
      case Word::Sl: s.paragraph.line_spacing = std::abs(Twips(parameter)); break;  // negative: exactly; the viewer has at least
      case Word::Li: s.paragraph.left_indent = Twips(parameter); break;
      case Word::Ri: s.paragraph.right_indent = Twips(parameter); break;
      case Word::Fi: s.paragraph.first_indent = Twips(parameter); break;
      case Word::Tqr: s.paragraph.next_tab = TabKind::Right; break;
      case Word::Tqc: s.paragraph.next_tab = TabKind::Center; break;
      case Word::Tx:
        if (p >= 0) s.paragraph.tabs.push_back({Twips(parameter), s.paragraph.next_tab});
        s.paragraph.next_tab = TabKind::Left;
        break;
      case Word::Keepn: s.paragraph.keep_with_next = on; break;
      case Word::Plain:
        s.format = DefaultFormat();
        s.hidden = false;
        break;
      case Word::B: s.format.bold = on; break;
      case Word::I: s.format.italic = on; break;
      case Word::Ul: s.format.underline = on; break;
      case Word::Ulnone: s.format.underline = s.format.double_underline = false; break;
      case Word::Uldb: s.format.double_underline = on; break;
      case Word::Strike: s.format.strike = on; break;
      case Word::Scaps: s.format.small_caps = on; break;
      case Word::V: s.hidden = on; break;
      case Word::Fs: s.format.half_points = p > 0 ? p : 24; break;
      case Word::F: s.format.face = FaceOf(p); break;
      case Word::Cf:
        s.format.colour = p >= 0 && static_cast<std::size_t>(p) < colours_.size() ? colours_[p] : std::nullopt;
        break;
      default: return false;
    }
    return true;
  }

  // A distance in twips; RTF's are 16-bit numbers.
  static int Twips(std::optional<int> parameter) { return std::clamp(parameter.value_or(0), -32767, 32767); }

  void ControlSymbol(char c) {
    GroupState& s = State();
    if (c == '*') {
      s.destination = Destination::Skipped;
      return;
    }
    if (s.destination == Destination::Skipped) return;
    switch (c) {
      case '{':
        if (s.destination == Destination::Body && (Picture() || EmbeddedWindow())) return;
        Character('{');
        return;
      case '}':
      case '\\': Character(c); return;
      case '~':
        if (s.destination == Destination::Body) Piece(InlineKind::NonBreakingSpace);
        else Character(' ');
        return;
      case '_':
        if (s.destination == Destination::Body) Piece(InlineKind::NonBreakingHyphen);
        else Character('-');
        return;
      case '-': return;  // an optional hyphen: the viewer wraps lines itself
      case '\n': ControlWord({RtfTokenKind::ControlWord, "par", std::nullopt, 0, line_}); return;
      default: Unknown(std::string(1, c));
    }
  }

  void Unknown(std::string_view word) {
    if (unknown_words_++ == 0) {
      first_unknown_ = word;
      first_unknown_line_ = line_;
    }
  }

  // --- the font and colour tables ---------------------------------------

  void FontTableWord(Word word, int p) {
    if (word == Word::F) {
      EndFontEntry();
      font_number_ = p;
      font_family_ = 0;
      font_name_.clear();
    } else if (IsFamily(word)) {
      font_family_ = FamilyOf(word);
    }
  }

  void EndFontEntry() {
    if (font_number_ < 0) return;
    std::string name = Trim(font_name_);
    if (!name.empty() && name.back() == ';') name = Trim(name.substr(0, name.size() - 1));
    faces_[font_number_] = model_->AddFace({name, font_family_});
    font_number_ = -1;
    font_name_.clear();
  }

  void ColourTableWord(Word word, int p) {
    std::uint32_t v = static_cast<std::uint32_t>(std::clamp(p, 0, 255));
    std::uint32_t rgb = colour_.value_or(0);
    if (word == Word::Red) colour_ = (rgb & 0x00FFFF) | v << 16;
    else if (word == Word::Green) colour_ = (rgb & 0xFF00FF) | v << 8;
    else if (word == Word::Blue) colour_ = (rgb & 0xFFFF00) | v;
  }

  int FaceOf(int font_number) {
    auto it = faces_.find(font_number);
    if (it != faces_.end()) return it->second;
    if (font_number != default_font_) return FaceOf(default_font_);
    return model_->AddFace({"Arial", 3});  // no font table: the viewer's usual face
  }

  CharacterFormat DefaultFormat() {
    CharacterFormat f;
    f.face = -1;
    return f;
  }

  // The current format, its face resolved.
  CharacterFormat Current() {
    CharacterFormat f = State().format;
    if (f.face < 0) f.face = FaceOf(default_font_);
    return f;
  }

  // --- text ----------------------------------------------------------------

  void Character(char c) {
    // A NUL (raw or \'00) would end the help file's string early: no text
    // of the format holds one.
    if (c == '\0') return;
    GroupState& s = State();
    switch (s.destination) {
      case Destination::Skipped: return;
      case Destination::FontTable: font_name_ += c; return;
      case Destination::ColourTable:
        if (c == ';') {
          colours_.push_back(colour_);
          colour_ = {};
        }
        return;
      case Destination::Footnote: footnote_ += c; return;
      case Destination::Body: break;
    }
    if (c == '\t') return Piece(InlineKind::Tab);
    if (s.hidden) {
      if (candidate_ >= 0) hidden_ += c;
      return;  // hidden text that follows no hotspot is a comment
    }
    CharacterFormat format = Current();
    Paragraph& paragraph = OpenParagraph();
    VisibleContent(format);
    std::vector<Inline>& content = paragraph.content;
    if (!content.empty() && content.back().kind == InlineKind::Text && content.back().format == format &&
        static_cast<int>(content.size()) > closed_) {
      content.back().text += c;
      return;
    }
    Inline piece;
    piece.text = std::string(1, c);
    piece.format = format;
    piece.source_line = line_;
    content.push_back(std::move(piece));
  }

  // The plain bytes after a text byte, taken at once: each goes where
  // Character would put it.
  void MoreText() {
    std::string_view run = tokens_.TakePlainText();
    if (run.empty()) return;
    if (run.find('\0') != std::string_view::npos) {
      for (char c : run) Character(c);  // NUL bytes are dropped one by one
      return;
    }
    GroupState& s = State();
    switch (s.destination) {
      case Destination::Skipped: return;
      case Destination::FontTable: font_name_ += run; return;
      case Destination::Footnote: footnote_ += run; return;
      case Destination::ColourTable:
        for (char c : run) Character(c);
        return;
      case Destination::Body: break;
    }
    if (s.hidden) {
      if (candidate_ >= 0) hidden_ += run;
      return;
    }
    // The first byte's piece is the one the others join. Where they do not
    // fit, it makes room for the text up to the next control word or group
    // at once: a paragraph's lines join one piece, which grew again with
    // each of them.
    Character(run[0]);
    std::string& text = paragraph_->content.back().text;
    if (text.capacity() - text.size() < run.size() - 1)
      text.reserve(text.size() + run.size() - 1 + PlainBytesAhead(tokens_.Rest()));
    text.append(run.substr(1));
  }

  // A picture reference \{bmc name\} (bml, bmr), read as raw text.
  bool Picture() {
    PicturePlacement placement = PicturePlacement::Character;
    std::string_view inside;
    std::size_t length = PictureReference(tokens_.Rest(), placement, inside);
    if (length == 0) return false;
    std::string name = Trim(inside);
    std::erase(name, '\0');  // as in text: no string of the format holds one
    tokens_.Skip(length);
    Inline piece;
    piece.kind = InlineKind::Picture;
    piece.text = name;
    piece.placement = placement;
    piece.format = Current();
    piece.source_line = line_;
    OpenParagraph();
    VisibleContent(piece.format);
    paragraph_->content.push_back(std::move(piece));
    return true;
  }

  // \{ewc dll, class, data\} and the other embedded commands (ewl, ewr,
  // mci...): windows a DLL draws, which this compiler does not carry. The
  // reference is left out with a warning.
  bool EmbeddedWindow() {
    std::string_view rest = tokens_.Rest();
    std::size_t letters = 0;
    std::size_t length = EmbeddedWindowReference(rest, letters);
    if (length == 0) return false;
    std::string command(rest.substr(0, letters));
    tokens_.Skip(length);
    diagnostics_->Warning(topic_message::kEmbeddedWindow, topic_message::kEmbeddedWindowLevel,
                         {name_, 0, topic_number_, line_},
                         "embedded window \\{" + command + "\\} not supported: left out");
    return true;
  }

  void Piece(InlineKind kind) {
    if (State().hidden) return;
    Inline piece;
    piece.kind = kind;
    piece.format = Current();
    piece.source_line = line_;
    OpenParagraph();
    VisibleContent(piece.format);
    paragraph_->content.push_back(std::move(piece));
  }

  // Visible content in `format` follows: it ends a hotspot whose hidden text
  // was read, or starts the run that hidden text may turn into one.
  void VisibleContent(const CharacterFormat& format) {
    if (!hidden_.empty()) FinishHotspot();
    if (!IsHotspotStyle(format)) {
      candidate_ = -1;
      return;
    }
    if (candidate_ < 0) candidate_ = static_cast<int>(paragraph_->content.size());
    candidate_jump_ = format.double_underline || format.strike;
  }

  void FinishHotspot() {
    std::string target = Trim(hidden_);
    hidden_.clear();
    int start = candidate_;
    candidate_ = -1;
    if (start < 0 || !paragraph_ || target.empty()) return;
    std::vector<Inline>& content = paragraph_->content;
    Inline begin;
    begin.kind = InlineKind::HotspotBegin;
    begin.source_line = start < static_cast<int>(content.size()) ? content[start].source_line : line_;
    if (target[0] == '!') {
      begin.hotspot = HotspotKind::Macro;
      begin.text = Trim(target.substr(1));
    } else {
      begin.hotspot = candidate_jump_ ? HotspotKind::Jump : HotspotKind::Popup;
      SplitTarget(target, begin);
    }
    for (std::size_t i = start; i < content.size(); ++i)
      content[i].format.underline = content[i].format.double_underline = content[i].format.strike = false;
    content.insert(content.begin() + start, std::move(begin));
    Inline end;
    end.kind = InlineKind::HotspotEnd;
    end.source_line = line_;
    content.push_back(std::move(end));
    closed_ = static_cast<int>(content.size());
  }

  // A jump's or pop-up's hidden text: [%]context[>window][@file], window and
  // file in either order.
  static void SplitTarget(std::string target, Inline& hotspot) {
    if (!target.empty() && target[0] == '%') {
      hotspot.hidden = true;
      target = Trim(target.substr(1));
    }
    std::size_t end = target.find_first_of(">@");
    hotspot.text = Trim(target.substr(0, end));
    HotspotTarget beyond;
    while (end != std::string::npos) {
      char mark = target[end];
      std::size_t next = target.find_first_of(">@", end + 1);
      std::string part = Trim(target.substr(end + 1, next == std::string::npos ? next : next - end - 1));
      (mark == '>' ? beyond.window : beyond.file) = part;
      end = next;
    }
    if (!beyond.window.empty() || !beyond.file.empty())
      hotspot.target = std::make_shared<const HotspotTarget>(std::move(beyond));
  }

  // --- paragraphs and topics --------------------------------------------

  // \keepn paragraphs at a topic's start are its non-scrolling region; one
  // after the scrolling text has begun scrolls with it.
  bool NonScrolling(bool keep_with_next, int line) {
    if (!keep_with_next) return false;
    for (const Paragraph& before : topic_->paragraphs)
      if (!before.non_scrolling) {
        diagnostics_->Warning(topic_message::kNonScrollAfterScroll, topic_message::kNonScrollAfterScrollLevel,
                             {name_, 0, topic_number_, line},
                             "non-scrolling paragraph after the scrolling region: it scrolls");
        return false;
      }
    return true;
  }


  Topic& OpenTopic() {
    if (!topic_) {
      topic_.emplace();
      topic_->paragraphs = std::move(paragraphs_room_);
      topic_->file = name_;
      topic_->number = topic_number_;
      topic_->source_line = line_;
    }
    return *topic_;
  }

  Paragraph& OpenParagraph() {
    if (!paragraph_) {
      OpenTopic();
      paragraph_.emplace();
      paragraph_->content = std::move(content_room_);
      paragraph_->source_line = line_;
      closed_ = 0;
    }
    return *paragraph_;
  }

  // The open paragraph left out; its room is the next one's.
  void DropParagraph() {
    if (!paragraph_) return;
    paragraph_->content.clear();
    content_room_ = std::move(paragraph_->content);
    paragraph_.reset();
  }

  void EndParagraph() {
    if (!hidden_.empty()) FinishHotspot();
    candidate_ = -1;
    Paragraph& paragraph = OpenParagraph();
    const ParagraphFormat& format = State().paragraph;
    paragraph.alignment = format.alignment;
    paragraph.space_before = format.space_before;
    paragraph.space_after = format.space_after;
    paragraph.line_spacing = format.line_spacing;
    paragraph.left_indent = format.left_indent;
    paragraph.right_indent = format.right_indent;
    paragraph.first_indent = format.first_indent;
    paragraph.tabs = format.tabs;
    paragraph.non_scrolling = NonScrolling(format.keep_with_next, paragraph.source_line);
    paragraph.mark_format = Current();
    // The model of a large topic file is held whole: no room to spare, also
    // in the strings that grew a character at a time.
    for (Inline& piece : paragraph.content)
      if (piece.text.capacity() > piece.text.size() + 8) piece.text.shrink_to_fit();
    // The pieces are kept in room of their number; the room they grew in
    // is the next paragraph's.
    std::vector<Inline> pieces(std::make_move_iterator(paragraph.content.begin()),
                               std::make_move_iterator(paragraph.content.end()));
    paragraph.content.clear();
    content_room_ = std::move(paragraph.content);
    paragraph.content = std::move(pieces);
    if (State().in_table) cell_.push_back(std::move(paragraph));
    else topic_->paragraphs.push_back(std::move(paragraph));
    paragraph_.reset();
  }

  // --- tables ---------------------------------------------------------------

  // \cell ends the cell's last paragraph and the cell.
  void EndCell() {
    State().in_table = true;
    if (paragraph_ || cell_.empty()) EndParagraph();
    cells_.push_back(std::move(cell_));
    cell_.clear();
  }

  // \row: the cells so far become a row of the table that \trowd defined,
  // or, when the help file cannot hold it, paragraphs as they stand.
  void EndRow() {
    if (paragraph_ || !cell_.empty()) EndCell();
    if (cells_.empty()) return;
    Topic& topic = OpenTopic();
    TableRow row = row_definition_;
    row.cells = std::move(cells_);
    cells_.clear();
    std::string why = WhyNoTable(row);
    if (why.empty()) {
      Paragraph paragraph;
      paragraph.source_line = row.cells.front().front().source_line;
      paragraph.table_row.push_back(std::move(row));
      topic.paragraphs.push_back(std::move(paragraph));
      return;
    }
    int line = row.cells.front().front().source_line;
    bool columns = why[0] == '>';
    diagnostics_->Warning(columns ? topic_message::kTooManyColumns : topic_message::kTableTooComplex,
                         columns ? topic_message::kTooManyColumnsLevel : topic_message::kTableTooComplexLevel,
                         {name_, 0, topic_number_, line},
                         (columns ? why.substr(1) : why) + ": its text is kept as paragraphs");
    for (std::vector<Paragraph>& cell : row.cells)
      for (Paragraph& paragraph : cell) topic.paragraphs.push_back(std::move(paragraph));
  }

  // Empty when the help file can hold the row; else why not (">..." for too
  // many columns).
  static std::string WhyNoTable(const TableRow& row) {
    if (row.right_edges.size() > topic_message::kMaxTableColumns)
      return ">a table of " + std::to_string(row.right_edges.size()) + " columns (at most 32)";
    if (row.right_edges.empty()) return "a table row without cells (\\cellx)";
    if (row.cells.size() > row.right_edges.size())
      return "a table row of " + std::to_string(row.cells.size()) + " cells and " +
             std::to_string(row.right_edges.size()) + " cell edges";
    int left = row.left;
    for (int edge : row.right_edges) {
      if (edge <= left || edge > 32767) return "table cells that overlap or go beyond the page";
      left = edge;
    }
    // A row is one record, its characters counted in 15 bits.
    std::size_t characters = 0;
    for (const std::vector<Paragraph>& cell : row.cells)
      for (const Paragraph& paragraph : cell)
        for (const Inline& piece : paragraph.content) characters += piece.text.size() + 2;
    if (characters > topic_message::kMaxTableRowText) return "a table row of more than 30000 characters";
    return {};
  }

  void EndTopic() {
    if (paragraph_ || !cell_.empty() || !cells_.empty()) {
      if (State().in_table || !cells_.empty()) EndRow();
      else EndParagraph();
    } else if (topic_ && topic_->paragraphs.empty()) {
      // A topic of footnotes alone still gets a paragraph: without text it
      // would share its TOPICOFFSET with the next topic, and a viewer could
      // not tell the two apart.
      EndParagraph();
    }
    if (topic_) {
      FindPlaces(*topic_, topic_->hotspots, topic_->pictures);
      topic_->places_known = true;
      // The paragraphs are kept in room of their number; the room they grew
      // in is the next topic's.
      std::vector<Paragraph>& grown = topic_->paragraphs;
      std::vector<Paragraph> paragraphs(std::make_move_iterator(grown.begin()), std::make_move_iterator(grown.end()));
      grown.clear();
      paragraphs_room_ = std::move(grown);
      topic_->paragraphs = std::move(paragraphs);
      model_->topics.push_back(std::move(*topic_));
    }
    topic_.reset();
    ++topic_number_;
  }

  // --- footnotes -----------------------------------------------------------

  // The footnote's mark is the character written just before its group.
  void BeginFootnote() {
    State().destination = Destination::Footnote;
    footnote_.clear();
    footnote_mark_ = 0;
    footnote_line_ = line_;
    if (!paragraph_ || paragraph_->content.empty()) return;
    Inline& last = paragraph_->content.back();
    if (last.kind != InlineKind::Text || last.text.empty()) return;
    footnote_mark_ = last.text.back();
    last.text.pop_back();
    if (last.text.empty()) {
      paragraph_->content.pop_back();
      if (candidate_ >= static_cast<int>(paragraph_->content.size())) candidate_ = -1;
    }
    if (paragraph_->content.empty()) DropParagraph();
  }

  void EndFootnote() {
    std::string text = Trim(footnote_);
    if (text.size() > topic_message::kMaxFootnoteLength) {
      diagnostics_->Warning(topic_message::kFootnoteTooLong, topic_message::kFootnoteTooLongLevel,
                           {name_, 0, topic_number_, footnote_line_},
                           "footnote longer than 1023 characters: cut");
      text.resize(topic_message::kMaxFootnoteLength);
    }
    Topic& topic = OpenTopic();
    int line = footnote_line_;
    switch (footnote_mark_) {
      case '#': topic.context_strings.push_back({std::move(text), line}); break;
      case '$':
        if (!topic.title) topic.title = SourceText{std::move(text), line};
        break;
      case 'K':
        ForEachKeyword(text, [&](std::string keyword) { topic.keywords.push_back({std::move(keyword), line}); });
        break;
      case '+': topic.browse.push_back({std::move(text), line}); break;
      case '!':
        if (!text.empty()) topic.entry_macros.push_back({std::move(text), line});
        break;
      case '*': topic.build_tags.push_back({std::move(text), line}); break;
      default:  // other letters: keywords of MULTIKEY tables; comments (@) and the rest are skipped
        if ((footnote_mark_ >= 'A' && footnote_mark_ <= 'Z') || (footnote_mark_ >= 'a' && footnote_mark_ <= 'z'))
          ForEachKeyword(text, [&](std::string keyword) {
            topic.letter_keywords.push_back({footnote_mark_, {std::move(keyword), line}});
          });
        break;
    }
  }

  // A keyword footnote's keywords, each to `take`: separated by ';', blanks
  // around them trimmed, empty ones left out.
  template <typename Take>
  static void ForEachKeyword(std::string_view text, const Take& take) {
    for (std::size_t begin = 0; begin <= text.size();) {
      std::size_t end = text.find(';', begin);
      if (end == std::string_view::npos) end = text.size();
      std::string keyword = Trim(text.substr(begin, end - begin));
      if (!keyword.empty()) take(std::move(keyword));
      begin = end + 1;
    }
  }

  RtfTokenizer tokens_;
  std::string name_;
  const TopicsDone* topics_done_ = nullptr;
  HelpModel* model_;
  Diagnostics* diagnostics_;
  std::vector<GroupState> groups_;
  int line_ = 1;
  bool at_end_ = false;

  std::map<int, int> faces_;  // the file's font numbers: faces of the model
  int default_font_ = 0;
  int font_number_ = -1;
  int font_family_ = 0;
  std::string font_name_;
  std::vector<std::optional<std::uint32_t>> colours_;
  std::optional<std::uint32_t> colour_;

  std::optional<Topic> topic_;
  std::optional<Paragraph> paragraph_;
  std::vector<Inline> content_room_;  // empty, with room for a paragraph's pieces
  std::vector<Paragraph> paragraphs_room_;  // empty, with room for a topic's paragraphs
  TableRow row_definition_;              // of \trowd ... \cellx
  std::vector<std::vector<Paragraph>> cells_;  // the row's cells so far
  std::vector<Paragraph> cell_;          // the cell's paragraphs so far
  int topic_number_ = 1;
  int candidate_ = -1;  // where the underlined run before hidden text starts
  bool candidate_jump_ = false;
  int closed_ = 0;      // content before this index is inside a finished hotspot
  std::string hidden_;

  std::string footnote_;
  char footnote_mark_ = 0;
  int footnote_line_ = 0;

  int unknown_words_ = 0;
  std::string first_unknown_;
  int first_unknown_line_ = 0;
};

}  // namespace

bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics, const TopicFileReading& reading) {
  return TopicFileReader(rtf, name, model, diagnostics).Read(reading, {});
}

bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics, const TopicFileReading& reading,
                       const std::function<void(std::size_t, std::size_t)>& read_part,
                       const TopicsDone& topics_done) {
  return TopicFileReader(rtf, name, model, diagnostics).Read(reading, read_part, topics_done);
}

bool ReadTopicFile(const std::string& path, const std::string& name, HelpModel& model,
                   Diagnostics& diagnostics, const TopicFileReading& reading, const TopicsDone& topics_done) {
  // Mapped, the parts already read are given back as the rest is read: the
  // file is not held whole beside the topics made of it.
  MappedFile mapped;
  if (mapped.Map(path)) {
    return TopicFileReader(mapped.Bytes(), name, model, diagnostics)
        .Read(reading, [&mapped](std::size_t begin, std::size_t end) { mapped.Release(begin, end); }, topics_done);
  }
  // A named pipe or a device would be waited on, perhaps forever.
  std::ifstream in;
  if (IsRegularFile(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    diagnostics.Error(1230, {name, 0, 0, 0}, "cannot read the topic file");
    return false;
  }
  // Read whole in one go: the topic file may be tens of megabytes, put in
  // room that is not cleared first.
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::unique_ptr<char[]> rtf;
  std::size_t got = 0;
  if (size > 0) {
    rtf = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
    in.read(rtf.get(), size);
    got = static_cast<std::size_t>(in.gcount());
  }
  return TopicFileReader(std::string_view(rtf.get(), got), name, model, diagnostics).Read(reading, {}, topics_done);
}
