#include "compiler/script_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compiler/commands.h"
#include "compiler/metascript.h"
#include "platform/os/files.h"
#include "platform/os/text_input.h"

namespace {

constexpr size_t kShownWord = 40;  // the most of a word a warning quotes

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Upper(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Edits (insert, delete, replace) that turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The command word nearest to `word` (upper case) within two edits, if any.
std::string_view NearestCommand(std::string_view word) {
  std::string_view nearest;
  size_t best = 3;
  for (int c = static_cast<int>(Command::Include); c <= static_cast<int>(Command::HpjBaggage); ++c) {
    std::string_view known = CommandWord(static_cast<Command>(c));
    size_t distance = EditDistance(word, known);
    if (distance < best) {
      best = distance;
      nearest = known;
    }
  }
  return nearest;
}

// What to say of a text line whose first word is a dot and a letter.
std::string NotACommand(std::string_view word) {
  std::string shown(word.substr(0, kShownWord));
  for (size_t tab = shown.find('\t'); tab != std::string::npos; tab = shown.find('\t', tab)) {
    shown.replace(tab, 1, "\\t");
  }
  std::string upper = Upper(word);
  std::string text = "'" + shown + "' is not a command; the line is topic text";
  size_t tab = upper.find('\t');
  if (tab != std::string::npos && NearestCommand(upper.substr(0, tab)) == upper.substr(0, tab)) {
    return text + " (a tab after " + upper.substr(0, tab) + " makes it part of the word; use a space)";
  }
  if (std::string_view near = NearestCommand(upper); !near.empty()) {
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

class Checker {
 public:
  std::vector<ScriptWarning> Run(const std::string& InFilename) {
    std::string name = InFilename;
    for (; Open(name); ++file_index_) {
      name = ReadFile(name);
      if (name.empty()) break;
    }
    EndTopic();
    // A topic's open brace is found at its end but told where it opened.
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const Found& a, const Found& b) {
      return a.file_index != b.file_index ? a.file_index < b.file_index : a.warning.line < b.warning.line;
    });
    std::vector<ScriptWarning> warnings;
    for (Found& found : warnings_) warnings.push_back(std::move(found.warning));
    return warnings;
  }

 private:
  struct Place {
    std::string file;
    size_t line = 0;
    size_t file_index = 0;  // of the files read, counted from 0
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
    return opened_.insert(stamp.identity).second;
  }

  // Reads the open file `file` to its end or its first .INCLUDE; gives the
  // name that the .INCLUDE names, empty when there is none.
  std::string ReadFile(const std::string& file) {
    std::string_view text;
    size_t number = 0;
    while (input_.NextLine(text)) {
      ++number;
      Command command = Command::None;
      size_t word_end = 0;
      LineKind kind = ClassifyLine(text, command, word_end);
      if (kind == LineKind::Comment) continue;
      Place here{file, number, file_index_};
      if (kind == LineKind::Text) {
        CheckWord(text, here);
        CountBraces(text, here);
        continue;
      }
      if (command == Command::Topic) EndTopic();
      if (command == Command::Include) {
        std::string_view included;
        ParseView(text, ' ', '\n', word_end, included);
        std::string next(included);
        CheckUnread(here);
        input_.Close();
        return next;
      }
      if (WritesTopicText(command)) CountBraces(text.substr(word_end), here);
    }
    input_.Close();
    return {};
  }

  void Warn(const Place& place, std::string text) {
    warnings_.push_back({{place.file, place.line, std::move(text)}, place.file_index});
  }

  void CheckWord(std::string_view text, const Place& here) {
    if (text.empty() || StartsPlainLine(text[0])) return;  // most lines: no dot in front
    std::string_view word;
    ParseView(text, ' ', '\n', 0, word);
    if (word.size() >= 2 && word[0] == '.' && IsAsciiLetter(word[1])) Warn(here, NotACommand(word));
  }

  // Counts RTF groups: '{' opens one, '}' closes one, a backslash takes the
  // character after it (so "\{", "\}" and "\\" are text).
  void CountBraces(std::string_view text, const Place& here) {
    for (size_t i = NextBraceOrBackslash(text, 0); i < text.size();
         i = NextBraceOrBackslash(text, i + 1)) {
      char c = text[i];
      if (c == '\\') {
        ++i;
      } else if (c == '{') {
        if (depth_++ == 0) opened_at_ = here;
      } else if (c == '}' && --depth_ < 0) {
        Warn(here, "'}' closes a group that the topic never opened; the topic file will be broken");
        depth_ = 0;
      }
    }
  }

  void EndTopic() {
    if (depth_ > 0) {
      Warn(opened_at_, std::to_string(depth_) + " '{' still open at the end of the topic; "
                       "the topic file will be broken");
    }
    depth_ = 0;
  }

  // The lines that follow an .INCLUDE in its file; the first that is more
  // than blanks or a comment is named.
  void CheckUnread(const Place& include) {
    std::string_view text;
    size_t number = include.line;
    while (input_.NextLine(text)) {
      ++number;
      Command command = Command::None;
      size_t word_end = 0;
      if (IsBlank(text) || ClassifyLine(text, command, word_end) == LineKind::Comment) continue;
      Warn({include.file, number, include.file_index}, "this line and those after it are never read: the .INCLUDE on line " +
                                       std::to_string(include.line) + " does not return");
      return;
    }
  }

  TextInput input_;
  struct IdentityHash {
    size_t operator()(const FileIdentity& id) const { return id.inode * 31 + id.device; }
  };
  std::unordered_set<FileIdentity, IdentityHash> opened_;
  long depth_ = 0;
  Place opened_at_;
  size_t file_index_ = 0;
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
