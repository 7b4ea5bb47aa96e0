#include "compiler/metascript.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "compiler/build_outputs.h"
#include "compiler/messages.h"
#include "resources/string_table.h"

namespace {

constexpr int kCommandCount = static_cast<int>(Command::HpjBaggage) + 1;

// The commands whose lines are kept for the passes after the topic file
// pass: the header pass's and the project passes'.
constexpr Command kKeptCommands[] = {
    Command::Topic,     Command::HpjOpt,    Command::HpjFiles, Command::HpjMap,
    Command::HpjBtag,   Command::HpjConfig, Command::HpjBitmap, Command::HpjAlias,
    Command::HpjWin,    Command::HpjBaggage,
};
constexpr size_t kKeptCount = std::size(kKeptCommands);

// Where each command's lines are kept, -1 for a command that is not kept.
constexpr std::array<int, kCommandCount> kKeptSlot = [] {
  std::array<int, kCommandCount> slots{};
  slots.fill(-1);
  for (size_t i = 0; i < kKeptCount; ++i) slots[static_cast<int>(kKeptCommands[i])] = static_cast<int>(i);
  return slots;
}();

int KeptSlot(Command command) { return kKeptSlot[static_cast<int>(command)]; }

// The first 16 bytes of a word, or all of them and zeros behind: the
// bytes in memory order, the first in the lowest bits of `low` (the
// machine is little-endian).
struct Packed {
  uint64_t low = 0, high = 0;
  friend bool operator==(const Packed&, const Packed&) = default;
};
static_assert(std::endian::native == std::endian::little);
static_assert(kKeptCount == CommandLines::kCommands);

Packed Load(const char* bytes, size_t room) {
  Packed packed;
  if (room >= sizeof packed) {
    std::memcpy(&packed, bytes, sizeof packed);
  } else {
    char copy[sizeof packed] = {};
    for (size_t i = 0; i < room; ++i) copy[i] = bytes[i];
    std::memcpy(&packed, copy, sizeof packed);
  }
  return packed;
}

// The index of the first byte of `bytes` that is ' ' or '\n', 8 when none
// is. A byte is zero in x = bytes ^ (that character in every byte) where
// `bytes` has the character; (x - 0x01...01) & ~x & 0x80...80 sets the high
// bit of the lowest zero byte of x (and of none below it).
size_t FirstSeparator(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  uint64_t spaces = bytes ^ (kOnes * ' ');
  uint64_t newlines = bytes ^ (kOnes * '\n');
  uint64_t found = ((spaces - kOnes) & ~spaces) | ((newlines - kOnes) & ~newlines);
  found &= kHighBits;
  return found == 0 ? 8 : static_cast<size_t>(std::countr_zero(found)) / 8;
}

// The command words, each packed with every byte folded to lower case, in
// a table where each has a slot of its own: a word of a line is recognised
// by folding it, computing its slot and one comparison, with no search.
//
// Folding sets bit 0x20 of every byte. Only 'X' and 'x' fold to 'x', so a
// folded word equals a folded command word exactly when it spells it in any
// case: every byte of a command word but its first is a letter, and the
// first, '.', is checked before a word is looked up.
class CommandWords {
 public:
  static constexpr size_t kLongest = 11;  // ".ULBOLDITAL" and ".HPJBAGGAGE"

  CommandWords() {
    for (size_t length = 0; length <= kLongest; ++length) {
      char bytes[sizeof(Packed)] = {};
      std::memset(bytes, 0xFF, length);
      std::memcpy(&masks_[length], bytes, sizeof(Packed));
    }
    std::vector<std::pair<Packed, Command>> words;
    for (int c = 1; c < kCommandCount; ++c) {
      std::string_view word = CommandWord(static_cast<Command>(c));
      if (word.size() > kLongest) continue;
      words.push_back({Fold(Load(word.data(), word.size()), word.size()), static_cast<Command>(c)});
    }
    // Tries multipliers in a fixed order until no two words share a slot;
    // with 31 words in 256 slots a few tries do.
    for (multiplier_ = kFirstMultiplier;; multiplier_ += 2 * kFirstMultiplier) {
      slots_.fill({});
      bool shared = false;
      for (const auto& [word, command] : words) {
        Slot& slot = slots_[SlotOf(word)];
        shared = shared || slot.command != Command::None;
        slot = {word, command};
      }
      if (!shared) break;
    }
  }

  // The command that the first `length` (at most kLongest) bytes of `word`
  // name, None when they name none.
  Command Find(Packed word, size_t length) const {
    Packed key = Fold(word, length);
    const Slot& slot = slots_[SlotOf(key)];
    return slot.word == key ? slot.command : Command::None;
  }

 private:
  static constexpr uint64_t kFold = 0x2020202020202020;
  static constexpr uint64_t kFirstMultiplier = 0x9E3779B97F4A7C15;  // odd
  static constexpr int kSlotBits = 8;

  struct Slot {
    Packed word;
    Command command = Command::None;
  };

  // The first `length` bytes folded, zeros behind.
  Packed Fold(Packed word, size_t length) const {
    word.low = (word.low | kFold) & masks_[length].low;
    word.high = (word.high | kFold) & masks_[length].high;
    return word;
  }

  // The top bits of a product that mixes the word's bytes.
  size_t SlotOf(Packed key) const {
    return static_cast<size_t>(((key.low ^ (key.high * 31)) * multiplier_) >> (64 - kSlotBits));
  }

  Packed masks_[kLongest + 1];  // all ones over the first `length` bytes
  uint64_t multiplier_ = kFirstMultiplier;
  std::array<Slot, size_t{1} << kSlotBits> slots_;
};

const CommandWords& Words() {
  static const CommandWords words;
  return words;
}

// The command that the word at `first` (a '.') names, if any, and where it
// ends: at the first ' ' or '\n', or the end of the line. A word longer
// than every command word is text.
LineKind RecogniseWord(std::string_view line, size_t first, Command& command, size_t& word_end) {
  size_t room = line.size() - first;
  Packed word = Load(line.data() + first, room);
  size_t length = FirstSeparator(word.low);
  size_t long_length = 8 + FirstSeparator(word.high);
  length = std::min(length == 8 ? long_length : length, room);
  if (length > CommandWords::kLongest) return LineKind::Text;
  command = Words().Find(word, length);
  if (command == Command::None) return LineKind::Text;
  word_end = first + length;
  return LineKind::Command;
}

struct KeptScript {
  FileStamp stamp;
  std::shared_ptr<const ScriptCommands> commands;
};

std::map<std::string, KeptScript>& Kept() {
  static std::map<std::string, KeptScript> kept;
  return kept;
}

}  // namespace

LineKind ClassifyLine(std::string_view line, Command& command, size_t& word_end) {
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\n')) ++first;
  if (first == line.size()) return LineKind::Text;
  if (line[first] == ';') return LineKind::Comment;
  if (line[first] != '.') return LineKind::Text;
  return RecogniseWord(line, first, command, word_end);
}

void CommandLines::Add(Command command, std::string_view line) {
  int slot = KeptSlot(command);
  if (slot < 0) return;
  std::string& lines = lines_[slot];
  // Room for a few lines at the first: a string grows from 15 bytes by
  // doubling, an allocation each step.
  size_t needed = lines.size() + line.size();
  if (lines.capacity() < needed) lines.reserve(std::max({needed, 2 * lines.capacity(), size_t{256}}));
  lines.append(line);
}

void CommandLines::Take(CommandLines& more) {
  for (size_t i = 0; i < kCommands; ++i) {
    if (lines_[i].empty()) {
      lines_[i].swap(more.lines_[i]);
    } else {
      lines_[i].append(more.lines_[i]);
    }
  }
}

void CommandLines::Clear() {
  for (std::string& lines : lines_) lines.clear();
}

std::string_view CommandLines::Lines(Command command) const {
  int slot = KeptSlot(command);
  return slot >= 0 ? std::string_view(lines_[slot]) : std::string_view();
}

// What is kept of one script file for the header and project passes: the
// lines of each of their commands in reading order, up to the file's first
// .INCLUDE, and that line: an .INCLUDE ends the file for every pass.
struct ScriptCommands {
  CommandLines lines;
  bool has_include = false;
  std::string include_line;
  size_t include_word_end = 0;
  size_t include_number = 0;
};

void ForgetScripts() { Kept().clear(); }

size_t Parse(std::string_view Input, std::string_view Separators, size_t StartAt, bool ForceUpper,
             size_t MaxLen, std::string& Buffer) {
  if (StartAt > Input.size()) return 0;
  // The passes use one or two separators; comparing with them beats a
  // table and a call per character.
  char first = Separators.empty() ? '\0' : Separators[0];
  char second = Separators.size() > 1 ? Separators[1] : first;
  bool more = Separators.size() > 2;
  auto is_separator = [&](size_t i) {
    char c = Input[i];
    if (c == first || c == second) return !Separators.empty();
    return more && Separators.find(c) != std::string_view::npos;
  };

  size_t Index = StartAt;
  while (Index < Input.size() && is_separator(Index)) ++Index;
  size_t begin = Index;
  while (Index < Input.size() && Index - begin < MaxLen && !is_separator(Index)) ++Index;
  Buffer.assign(Input.data() + begin, Index - begin);
  if (ForceUpper) {
    for (char& c : Buffer) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Index;
}

size_t ParseView(std::string_view Input, char first, char second, size_t StartAt,
                 std::string_view& Token) {
  if (StartAt > Input.size()) return 0;
  auto is_separator = [&](size_t i) { return Input[i] == first || Input[i] == second; };
  size_t Index = StartAt;
  while (Index < Input.size() && is_separator(Index)) ++Index;
  size_t begin = Index;
  while (Index < Input.size() && !is_separator(Index)) ++Index;
  Token = Input.substr(begin, Index - begin);
  return Index;
}

std::string ScriptLine::NextToken() { return std::string(NextWord()); }

std::string_view ScriptLine::NextWord() {
  std::string_view word;
  StartNext = ParseView(NextLine, ' ', '\n', StartNext, word);
  return word;
}

std::string_view ScriptLine::Rest() const {
  if (StartNext + 1 >= NextLine.size()) return {};
  return NextLine.substr(StartNext + 1);
}

ScriptReader::~ScriptReader() = default;

bool ScriptReader::Open(const std::string& name) {
  failed_ = false;
  open_ = false;
  opened_.Clear();
  FileIdentity identity;
  if (!OpenFile(name, identity)) return false;
  top_ = identity;
  name_ = name;
  line_number_ = 0;
  open_ = true;
  return true;
}

// Opens the file `name` for this pass: its kept lines when the pass wants
// only kept lines and the file is unchanged since they were kept, otherwise
// the file itself. Leaves the current file's name and line number alone.
bool ScriptReader::OpenFile(const std::string& name, FileIdentity& identity) {
  // A name spelled as on disk is its own resolution; looking it up first
  // spares a second look-up for each file in each pass.
  std::string resolved = name;
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  if (resolved.empty()) return false;
  if (!all_ && KeptSlot(wanted_) >= 0) {
    FileStamp stamp;
    if (!StampFile(resolved, stamp)) {
      resolved = ResolveName(name);
      if (!StampFile(resolved, stamp)) return false;
    }
    auto found = Kept().find(resolved);
    if (found != Kept().end() && found->second.stamp == stamp) {
      input_.Close();
      reading_ = false;
      kept_ = found->second.commands;
      kept_position_ = 0;
      identity = stamp.identity;
      return true;
    }
  }
  if (!input_.Open(resolved, stamp_)) {
    resolved = ResolveName(name);
    if (!input_.Open(resolved, stamp_)) return false;
  }
  reading_ = true;
  resolved_ = std::move(resolved);
  keeping_ = std::make_shared<ScriptCommands>();
  kept_.reset();
  identity = stamp_.identity;
  return true;
}

std::string ScriptReader::Where() const { return name_ + ":" + std::to_string(line_number_); }

void ScriptReader::Keep(const ScriptLine& line) {
  if (!keeping_) return;
  if (line.NextLine.size() > kLongestKeptLine) {
    KeepNothing();
    return;
  }
  keeping_->lines.Add(line.command, line.NextLine);
  if (line.command == Command::Include) {
    keeping_->has_include = true;
    keeping_->include_line = line.NextLine;
    keeping_->include_word_end = line.StartNext;
    keeping_->include_number = line_number_;
  }
}

// The file has been read to its end or to its first .INCLUDE: what was kept
// of it serves the later passes.
void ScriptReader::KeepComplete() {
  if (!keeping_) return;
  Kept()[resolved_] = {stamp_, std::move(keeping_)};
  keeping_.reset();
}

// Continues in the file that the .INCLUDE line names. The line number in a
// message is that of the .INCLUDE line.
bool ScriptReader::Switch(std::string_view include_line, size_t word_end,
                          const std::function<bool()>& may_report) {
  ScriptLine line;
  line.NextLine = include_line;
  line.StartNext = word_end;
  std::string name = line.NextToken();
  FileIdentity identity;
  unsigned failure = 0;
  if (!OpenFile(name, identity)) {
    failure = IDS_SCRIPT_OPEN;
  } else if (IsBuildOutput(identity)) {
    failure = IDS_INCLUDE_OUTPUT;
  } else if (identity == top_ || !opened_.Insert(identity)) {
    failure = IDS_INCLUDE_LOOP;
  }
  if (failure != 0) {
    if (!may_report || may_report()) ReportError(failure, Where() + ": " + name);
    input_.Close();
    kept_.reset();
    keeping_.reset();
    failed_ = true;
    open_ = false;
    return false;
  }
  name_ = std::move(name);
  line_number_ = 0;
  return true;
}

// The next line of the pass from the file being read; false when the file
// ended or an .INCLUDE switched to another.
bool ScriptReader::NextRead(ScriptLine& line) {
  std::string_view text;
  while (input_.NextLine(text)) {
    ++line_number_;
    Command command = Command::None;
    size_t word_end = 0;
    LineKind kind = ClassifyLine(text, command, word_end);
    if (kind == LineKind::Comment) continue;
    line.NextLine = text;
    line.command = command;
    line.StartNext = word_end;
    if (kind == LineKind::Command) Keep(line);
    if (command == Command::Include) {
      KeepComplete();
      Switch(text, word_end);
      return false;
    }
    if (all_ || command == wanted_) return true;
  }
  if (input_.failed()) {
    ReadFailed();
    return false;
  }
  KeepComplete();
  input_.Close();
  open_ = false;
  return false;
}

// The next kept line of the pass's command; false when the file's lines
// ran out or its .INCLUDE switched to another file.
bool ScriptReader::NextKept(ScriptLine& line) {
  std::string_view lines = kept_->lines.Lines(wanted_);
  if (kept_position_ < lines.size()) {
    const void* newline = std::memchr(lines.data() + kept_position_, '\n', lines.size() - kept_position_);
    size_t end = newline ? static_cast<size_t>(static_cast<const char*>(newline) - lines.data()) + 1
                         : lines.size();
    line.NextLine = lines.substr(kept_position_, end - kept_position_);
    kept_position_ = end;
    ClassifyLine(line.NextLine, line.command, line.StartNext);
    return true;
  }
  if (kept_->has_include) {
    // The kept lines stay alive while the include line is parsed.
    std::shared_ptr<const ScriptCommands> file = kept_;
    line_number_ = file->include_number;
    Switch(file->include_line, file->include_word_end);
    return false;
  }
  kept_.reset();
  open_ = false;
  return false;
}

TextInput* ScriptReader::input() { return open_ && reading_ ? &input_ : nullptr; }

void ScriptReader::Took(size_t lines, CommandLines& kept) {
  line_number_ += lines;
  if (keeping_) keeping_->lines.Take(kept);
}

void ScriptReader::KeepNothing() { keeping_.reset(); }

bool ScriptReader::Include(std::string_view include_line, size_t word_end,
                           const std::function<bool()>& may_report) {
  ScriptLine line;
  line.NextLine = include_line;
  line.command = Command::Include;
  line.StartNext = word_end;
  Keep(line);
  KeepComplete();
  return Switch(include_line, word_end, may_report);
}

void ScriptReader::ReadFailed() {
  ReportError(IDS_SCRIPT_OPEN, name_);
  input_.Close();
  keeping_.reset();
  failed_ = true;
  open_ = false;
}

void ScriptReader::EndFile() {
  KeepComplete();
  input_.Close();
  open_ = false;
}

bool ScriptReader::Next(ScriptLine& line) {
  while (open_) {
    if (reading_ ? NextRead(line) : NextKept(line)) return true;
  }
  return false;
}
