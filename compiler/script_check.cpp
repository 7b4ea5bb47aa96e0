#include "compiler/script_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <future>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include "compiler/commands.h"
#include "compiler/file_identity_set.h"
#include "compiler/metascript.h"
#include "platform/os/file_layer.h"
#include "platform/os/files.h"
#include "platform/os/text_chunk.h"
#include "platform/os/text_input.h"
#include "platform/os/work_queue.h"

namespace {

constexpr size_t kShownWord = 40;  // the most of a word a warning quotes

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A command word, the letters in it (bit i for letter i, see LetterIndex)
// and where each letter stands in it (bit j of positions[i]: the word's
// byte j is letter i).
struct KnownWord {
  std::string_view word;
  uint32_t letters = 0;
  std::array<uint64_t, 27> positions{};
};

// 0 to 25 for 'A' to 'Z' and for 'a' to 'z', 26 for the dot: the bytes of
// the command words in either case; -1 for every other byte.
int LetterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return c == '.' ? 26 : -1;
}

const std::vector<KnownWord>& KnownWords() {
  static const std::vector<KnownWord> words = [] {
    std::vector<KnownWord> known;
    for (int c = static_cast<int>(Command::Include); c <= static_cast<int>(Command::HpjBaggage); ++c) {
      KnownWord entry{CommandWord(static_cast<Command>(c))};
      for (size_t j = 0; j < entry.word.size(); ++j) {
        int letter = LetterIndex(entry.word[j]);
        entry.letters |= uint32_t{1} << letter;
        entry.positions[static_cast<size_t>(letter)] |= uint64_t{1} << j;
      }
      known.push_back(entry);
    }
    return known;
  }();
  return words;
}

// Edits (insert, delete, replace) that turn `word`, in upper case, into
// the command word `known`: the table of the edit distance a column at a time, the column's
// steps of +1, 0 or -1 as bits of a machine word (each command word is
// shorter than 64 bytes), so that each byte of `word` costs a few
// operations whatever the command word's length.
size_t EditDistance(std::string_view word, const KnownWord& known) {
  const size_t length = known.word.size();
  const uint64_t last = uint64_t{1} << (length - 1);
  uint64_t up = (last << 1) - 1, down = 0;  // the steps of the column: +1, -1
  size_t distance = length;
  for (char c : word) {
    int letter = LetterIndex(c);
    uint64_t equal = letter < 0 ? 0 : known.positions[static_cast<size_t>(letter)];
    uint64_t vertical = equal | down;
    uint64_t horizontal = (((equal & up) + up) ^ up) | equal;
    uint64_t right_up = down | ~(horizontal | up);
    uint64_t right_down = up & horizontal;
    if (right_up & last) {
      ++distance;
    } else if (right_down & last) {
      --distance;
    }
    // The first row counts the bytes of `word` taken so far.
    right_up = (right_up << 1) | 1;
    right_down <<= 1;
    up = right_down | ~(vertical | right_up);
    down = right_up & vertical;
  }
  return distance;
}

// The command word nearest to `word` within two edits, if any; a letter is
// the same letter in either case.
std::string_view NearestCommand(std::string_view word) {
  std::string_view nearest;
  size_t best = 3;
  static const size_t longest = std::max_element(KnownWords().begin(), KnownWords().end(),
                                                 [](const KnownWord& a, const KnownWord& b) {
                                                   return a.word.size() < b.word.size();
                                                 })->word.size();
  if (word.size() >= longest + best) return nearest;
  // The letters of `word`, and its bytes that no command word holds.
  uint32_t letters = 0;
  size_t foreign = 0;
  for (char c : word) {
    int letter = LetterIndex(c);
    if (letter < 0) {
      ++foreign;
    } else {
      letters |= uint32_t{1} << letter;
    }
  }
  if (foreign >= best) return nearest;
  for (const KnownWord& known : KnownWords()) {
    // Lengths that differ by `best` or more take at least that many edits,
    // so a long word is never measured against the short command words.
    size_t longer = std::max(word.size(), known.word.size()), shorter = std::min(word.size(), known.word.size());
    if (longer - shorter >= best) continue;
    // So does a word with that many bytes that the command word lacks, since
    // each is deleted or replaced by an edit of its own, and the other way
    // round; each letter that one lacks counts once.
    size_t lacking = foreign + static_cast<size_t>(std::popcount(letters & ~known.letters));
    size_t missing = static_cast<size_t>(std::popcount(known.letters & ~letters));
    if (std::max(lacking, missing) >= best) continue;
    size_t distance = EditDistance(word, known);
    if (distance < best) {
      best = distance;
      nearest = known.word;
    }
  }
  return nearest;
}

// What to say of a text line whose first word is a dot and a letter.
// Whether `word` is `upper` with any of its letters in lower case.
bool SpellsInAnyCase(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// The text is made in one piece: the check says this of many lines.
std::string NotACommand(std::string_view word) {
  std::string_view shown = word.substr(0, kShownWord);
  std::string text;
  text.reserve(2 * shown.size() + 128);
  text += '\'';
  for (size_t at = 0; at < shown.size();) {
    size_t tab = std::min(shown.find('\t', at), shown.size());
    text.append(shown.substr(at, tab - at));
    if (tab < shown.size()) text += "\\t";
    at = tab + 1;
  }
  text += "' is not a command; the line is topic text";
  size_t tab = word.find('\t');
  if (tab != std::string_view::npos) {
    std::string_view before = word.substr(0, tab);
    std::string_view near = NearestCommand(before);
    if (SpellsInAnyCase(before, near)) {
      text += " (a tab after ";
      text += near;
      text += " makes it part of the word; use a space)";
      return text;
    }
  }
  if (std::string_view near = NearestCommand(word); !near.empty()) {
    text += " (did you mean ";
    text += near;
    text += "?)";
  }
  return text;
}

// The commands whose arguments the topic file pass writes.
bool WritesTopicText(Command command) {
  return command != Command::Include && command < Command::HpjOpt;
}

// The index of the first byte of `text` from `at` on that is '{', '}' or
// a backslash, or the size of `text`. Sixteen bytes are compared at once
// where the processor can, then eight: a byte is zero in x = bytes ^ (that
// character in every byte) where `bytes` holds the character, and
// (x - 0x01...01) & ~x & 0x80...80 marks the lowest such byte.
size_t NextBraceOrBackslash(std::string_view text, size_t at) {
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; at + 16 <= text.size(); at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)),
                                 _mm_cmpeq_epi8(bytes, backslash));
    if (int mask = _mm_movemask_epi8(found); mask != 0) {
      return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  auto zero_bytes = [](uint64_t x) { return (x - kOnes) & ~x & kHighBits; };
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, 8);
    uint64_t found = zero_bytes(bytes ^ (kOnes * '{')) | zero_bytes(bytes ^ (kOnes * '}')) |
                     zero_bytes(bytes ^ (kOnes * '\\'));
    if (found != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return at + static_cast<size_t>(std::countr_zero(found)) / 8;
      }
      break;
    }
  }
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == '{' || c == '}' || c == '\\') return at;
  }
  return at;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\n") == std::string_view::npos;
}

// What one chunk of a file holds for the check, found on a worker thread:
// the lines' count and, in order, the lines that matter. Most lines are
// plain text without braces and leave no trace.
struct ChunkSummary {
  enum class Kind : unsigned char { Word, Topic, Braces, Include };
  struct Event {
    Kind kind;
    size_t line;       // in the chunk, from 0
    std::string text;  // Word: the warning; Include: the name it names
    long closes = 0;   // Braces: the line's '}' without a '{' before them
    long opens = 0;    //   and its '{' without a '}' after them
  };
  static constexpr size_t kNone = SIZE_MAX;

  size_t lines = 0;
  std::vector<Event> events;
  size_t first_content = kNone;   // the first line that is more than blanks or a comment
  size_t after_include = kNone;   // the first such line after the chunk's .INCLUDE
  bool ends_input = false;
};

// Counts the braces of a piece of a line, with the pairs it closes itself
// taken out: `closes` the '}' that no '{' before them opens, `opens` the
// '{' that no '}' after them closes. A backslash takes the character after
// it ("\{", "\}" and "\\" are text); carriage returns, which reading drops,
// are passed over, and `escaped` carries a backslash to the next piece.
void CountBraces(std::string_view part, bool& escaped, long& closes, long& opens) {
  size_t i = 0;
  if (escaped) {
    while (i < part.size() && part[i] == '\r') ++i;
    if (i == part.size()) return;
    escaped = false;
    ++i;
  }
  for (i = NextBraceOrBackslash(part, i); i < part.size(); i = NextBraceOrBackslash(part, i + 1)) {
    char c = part[i];
    if (c == '\\') {
      size_t next = i + 1;
      while (next < part.size() && part[next] == '\r') ++next;
      if (next == part.size()) {
        escaped = true;
        return;
      }
      i = next;  // the character taken, passed over by the loop
    } else if (c == '{') {
      ++opens;
    } else if (opens > 0) {
      --opens;
    } else {
      ++closes;
    }
  }
}

// What the check needs of a line beyond its head: whether it is blank and
// its braces.
struct LineFacts {
  bool blank = true;
  long closes = 0;
  long opens = 0;
};

LineFacts FactsOf(std::string_view text) {
  LineFacts facts;
  facts.blank = IsBlank(text);
  bool escaped = false;
  CountBraces(text, escaped, facts.closes, facts.opens);
  return facts;
}

// The events of a chunk start with room for a few: most chunks of a small
// file have some, and growing one at a time costs an allocation each step.
void AddEvent(ChunkSummary& summary, ChunkSummary::Event&& event) {
  if (summary.events.capacity() == 0) summary.events.reserve(16);
  summary.events.push_back(std::move(event));
}

// Adds a line to the summary: `head` is the line, or for a line too long to
// hold, its first bytes (carriage returns dropped) with `facts` of the whole.
void AddLine(ChunkSummary& summary, std::string_view head, const LineFacts* facts, bool& included) {
  size_t line = summary.lines++;
  Command command = Command::None;
  size_t word_end = 0;
  LineKind kind = ClassifyLine(head, command, word_end);
  LineFacts own;
  if (facts == nullptr) {
    own = FactsOf(head);
    facts = &own;
  }
  bool content = kind != LineKind::Comment && !facts->blank;
  if (content && summary.first_content == ChunkSummary::kNone) summary.first_content = line;
  if (included) {
    if (content && summary.after_include == ChunkSummary::kNone) summary.after_include = line;
    return;
  }
  if (kind == LineKind::Comment) return;
  bool braces = facts->closes > 0 || facts->opens > 0;
  if (kind == LineKind::Text) {
    std::string_view word;
    if (!head.empty() && !StartsPlainLine(head[0])) ParseView(head, ' ', '\n', 0, word);
    if (word.size() >= 2 && word[0] == '.' && IsAsciiLetter(word[1])) {
      AddEvent(summary, {ChunkSummary::Kind::Word, line, NotACommand(word)});
    }
  } else if (command == Command::Topic) {
    AddEvent(summary, {ChunkSummary::Kind::Topic, line, {}});
  } else if (command == Command::Include) {
    std::string_view name;
    ParseView(head, ' ', '\n', word_end, name);
    AddEvent(summary, {ChunkSummary::Kind::Include, line, std::string(name)});
    included = true;
    return;
  }
  // A command word holds no brace: the line's braces are its arguments'.
  if (braces && (kind == LineKind::Text || WritesTopicText(command))) {
    AddEvent(summary, {ChunkSummary::Kind::Braces, line, {}, facts->closes, facts->opens});
  }
}

ChunkSummary Summarise(const TextChunk& chunk) {
  ChunkSummary summary;
  summary.ends_input = chunk.ends_input();
  bool included = false;
  for (size_t at = 0; at < chunk.size();) {
    size_t newline = chunk.NextNewline(at);
    size_t end = newline < chunk.size() ? newline + 1 : chunk.size();
    AddLine(summary, std::string_view(chunk.data() + at, end - at), nullptr, included);
    at = end;
  }
  return summary;
}

// A chunk holds at most this much (a megabyte, or less where the tests make
// the blocks small); a block whose lines run longer is gone through in
// pieces of the same size (StreamBlock), so that the check, which runs
// beside the build, never holds a long line as the build does.
constexpr size_t kMostHeld = 4 * TextChunk::kBlockSize;
constexpr size_t kPiece = kMostHeld;
constexpr size_t kHead = size_t{1} << 16;  // of a long line, where its command word and name lie

size_t ReadAt(int fd, char* bytes, size_t length, size_t offset) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = Files().ReadAt(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// The summary of the lines that begin in `block`, read a piece at a time
// by the reading rules of TextChunk: a byte order mark at the start of the
// file skipped, carriage returns dropped, the input ended by a Ctrl-Z.
ChunkSummary StreamBlock(int fd, size_t block) {
  ChunkSummary summary;
  const size_t block_end = (block + 1) * TextChunk::kBlockSize;
  std::vector<char> piece(kPiece);
  size_t offset = block * TextChunk::kBlockSize;  // of piece[0] in the file
  size_t got = 0, at = 0;
  bool last = false;  // the input ends with this piece
  auto read = [&] {
    offset += got;
    got = ReadAt(fd, piece.data(), piece.size(), offset);
    at = 0;
    last = got < piece.size();
    if (const void* stop = std::memchr(piece.data(), '\x1A', got)) {
      got = static_cast<size_t>(static_cast<const char*>(stop) - piece.data());
      last = true;
    }
    return got > 0;
  };
  read();
  if (block == 0) {
    if (std::string_view(piece.data(), got).starts_with("\xEF\xBB\xBF")) at = 3;
  } else if (const void* newline = std::memchr(piece.data(), '\n', std::min(got, TextChunk::kBlockSize))) {
    at = static_cast<size_t>(static_cast<const char*>(newline) - piece.data()) + 1;
  } else {
    summary.ends_input = last;
    return summary;
  }
  bool included = false;
  bool ended = false;
  // A line that begins where the block ends is this chunk's too: the chunk
  // runs to the first newline at or past the block's end.
  while (!ended && offset + at <= block_end) {
    std::string head;
    LineFacts facts;
    bool escaped = false;
    bool newline = false;
    while (!newline) {
      if (at == got && (last || !read())) {
        ended = true;
        break;
      }
      std::string_view rest(piece.data() + at, got - at);
      size_t end = rest.find('\n');
      newline = end != std::string_view::npos;
      std::string_view part = rest.substr(0, newline ? end + 1 : rest.size());
      for (size_t i = 0; i < part.size() && head.size() < kHead; ++i) {
        if (part[i] != '\r') head += part[i];
      }
      facts.blank = facts.blank && part.find_first_not_of(" \t\r\n") == std::string_view::npos;
      CountBraces(part, escaped, facts.closes, facts.opens);
      at += part.size();
    }
    if (!head.empty() || newline) AddLine(summary, head, &facts, included);
    if (at == got && last) ended = true;
  }
  summary.ends_input = ended;
  return summary;
}

// The workers that summarise the chunks of a large file.
WorkQueue& Workers() {
  static WorkQueue workers(WorkQueue::SuitableThreads(6));
  return workers;
}

// The summaries of the chunks of the open file, in order, up to the one
// where the input ends. A file of one block is read here; a larger one a
// chunk per worker at once, each chunk let go once summarised.
std::vector<ChunkSummary> SummariseFile(const TextInput& input) {
  size_t blocks = std::max<size_t>(1, TextChunk::Blocks(input.size()));
  std::vector<ChunkSummary> summaries(blocks);
  int fd = input.fd();
  auto summarise = [fd, &summaries](size_t block) {
    thread_local TextChunk chunk;
    summaries[block] = chunk.ReadLines(fd, block, kMostHeld) ? Summarise(chunk) : StreamBlock(fd, block);
    chunk.Clear();
  };
  if (blocks == 1) {
    summarise(0);
  } else {
    std::vector<std::future<void>> done;
    for (size_t block = 0; block < blocks; ++block) {
      done.push_back(Workers().Submit([&summarise, block] { summarise(block); }));
    }
    for (std::future<void>& job : done) job.get();
  }
  for (size_t i = 0; i < summaries.size(); ++i) {
    if (summaries[i].ends_input) {
      summaries.resize(i + 1);
      break;
    }
  }
  return summaries;
}

class Checker {
 public:
  std::vector<ScriptWarning> Run(const std::string& InFilename) {
    std::string name = InFilename;
    while (Open(name)) {
      name = ReadFile(name);
      if (name.empty()) break;
    }
    EndTopic();
    // A topic's open brace is found at its end but told where it opened.
    auto before = [](const Found& a, const Found& b) {
      return a.file_index != b.file_index ? a.file_index < b.file_index : a.warning.line < b.warning.line;
    };
    if (!std::is_sorted(warnings_.begin(), warnings_.end(), before)) {
      std::stable_sort(warnings_.begin(), warnings_.end(), before);
    }
    std::vector<ScriptWarning> warnings;
    warnings.reserve(warnings_.size());
    for (Found& found : warnings_) warnings.push_back(std::move(found.warning));
    return warnings;
  }

 private:
  // A line of a file being read: the name is the caller's, not copied for
  // each event.
  struct Place {
    std::string_view file;
    size_t line = 0;
    size_t file_index = 0;  // of the files read, counted from 0
  };
  // A place kept from file to file.
  struct KeptPlace {
    std::string file;
    size_t line = 0;
    size_t file_index = 0;
    void Set(const Place& place) {
      file.assign(place.file);
      line = place.line;
      file_index = place.file_index;
    }
    Place place() const { return {file, line, file_index}; }
  };
  struct Found {
    ScriptWarning warning;
    size_t file_index;
  };

  // Opens a file as the passes do: the name as given ('\' as '/'), else
  // as found on disk without regard to case. A file opened before ends
  // the chain, as the passes' loop check does.
  bool Open(const std::string& name) {
    std::string resolved = name;
    std::replace(resolved.begin(), resolved.end(), '\\', '/');
    if (resolved.empty()) return false;
    FileStamp stamp;
    if (!input_.Open(resolved, stamp) && !input_.Open(ResolveName(name), stamp)) return false;
    return opened_.Insert(stamp.identity);
  }

  // Goes through the open file `file` to its end or its first .INCLUDE;
  // gives the name that the .INCLUDE names, empty when there is none.
  std::string ReadFile(const std::string& file) {
    std::vector<ChunkSummary> summaries = SummariseFile(input_);
    input_.Close();
    size_t file_index = file_index_++;
    size_t base = 1;  // the number of the chunk's first line
    std::string next;
    bool included = false;
    Place include{file, 0, file_index};
    // Room for a warning an event and two more (an open topic, lines never
    // read), made once instead of as they come.
    size_t most = warnings_.size() + 2;
    for (const ChunkSummary& summary : summaries) most += summary.events.size();
    if (most > warnings_.capacity()) warnings_.reserve(std::max(most, 2 * warnings_.capacity()));
    for (ChunkSummary& summary : summaries) {
      size_t unread = included ? summary.first_content : ChunkSummary::kNone;
      for (size_t i = 0; !included && i < summary.events.size(); ++i) {
        ChunkSummary::Event& event = summary.events[i];
        Place here{file, base + event.line, file_index};
        switch (event.kind) {
          case ChunkSummary::Kind::Word:
            Warn(here, std::move(event.text));
            break;
          case ChunkSummary::Kind::Topic:
            EndTopic();
            break;
          case ChunkSummary::Kind::Braces:
            Braces(here, event.closes, event.opens);
            break;
          case ChunkSummary::Kind::Include:
            next = event.text;
            included = true;
            include = here;
            unread = summary.after_include;
            break;
        }
      }
      if (unread != ChunkSummary::kNone) {
        Warn({file, base + unread, file_index},
             "this line and those after it are never read: the .INCLUDE on line " +
                 std::to_string(include.line) + " does not return");
        break;
      }
      base += summary.lines;
    }
    return next;
  }

  void Warn(const Place& place, std::string text) {
    warnings_.push_back({{std::string(place.file), place.line, std::move(text)}, place.file_index});
  }

  // A line's braces: its '}' that close no '{' of its own, then its '{'
  // that no '}' of its own closes.
  void Braces(const Place& here, long closes, long opens) {
    if (closes > depth_) {
      Warn(here, "'}' closes a group that the topic never opened; the topic file will be broken");
      depth_ = 0;
    } else {
      depth_ -= closes;
    }
    if (opens > 0 && depth_ == 0) opened_at_.Set(here);
    depth_ += opens;
  }

  void EndTopic() {
    if (depth_ > 0) {
      Warn(opened_at_.place(), std::to_string(depth_) + " '{' still open at the end of the topic; "
                       "the topic file will be broken");
    }
    depth_ = 0;
  }

  TextInput input_;
  FileIdentitySet opened_;
  size_t file_index_ = 0;
  long depth_ = 0;
  KeptPlace opened_at_;
  std::vector<Found> warnings_;
};

}  // namespace

std::vector<ScriptWarning> CheckMetascript(const std::string& InFilename) {
  return Checker().Run(InFilename);
}

std::string FormatWarning(const ScriptWarning& warning, bool as_error) {
  return warning.file + ":" + std::to_string(warning.line) + (as_error ? ": error: " : ": warning: ") +
         warning.text;
}
