#include "compiler/metascript.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "compiler/messages.h"
#include "resources/string_table.h"

namespace {

constexpr std::string_view kSeparators = " \n";
constexpr size_t kLongestCommandWord = 11;  // ".ULBOLDITAL", ".HPJBAGGAGE"

// The end of the line that begins at `offset`, past its newline.
size_t LineEnd(const std::string& text, size_t offset) {
  const void* newline = std::memchr(text.data() + offset, '\n', text.size() - offset);
  return newline ? static_cast<const char*>(newline) - text.data() + 1 : text.size();
}

// Marks the line [begin, end) when its first word is a comment or a command.
void MarkLine(const std::string& text, size_t begin, size_t end, ScriptText& script) {
  size_t first = begin;
  while (first < end && (text[first] == ' ' || text[first] == '\n')) ++first;
  if (first == end) return;
  if (text[first] == ';') {
    script.marks.push_back({begin, end - begin, 0, Command::None});
    return;
  }
  if (text[first] != '.') return;
  size_t word_end = first;
  while (word_end < end && text[word_end] != ' ' && text[word_end] != '\n') ++word_end;
  if (word_end - first > kLongestCommandWord) return;
  std::string word(text, first, word_end - first);
  for (char& c : word) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Command command = RecogniseCommand(word);
  if (command != Command::None) script.marks.push_back({begin, end - begin, word_end - begin, command});
}

std::shared_ptr<ScriptText> Index(std::string text) {
  auto script = std::make_shared<ScriptText>();
  script->text = std::move(text);
  script->marks.reserve(script->text.size() / 64);
  for (size_t begin = 0; begin < script->text.size();) {
    size_t end = LineEnd(script->text, begin);
    MarkLine(script->text, begin, end, *script);
    begin = end;
  }
  return script;
}

struct CachedScript {
  FileStamp stamp;
  std::shared_ptr<const ScriptText> script;
};

std::map<std::string, CachedScript>& Scripts() {
  static std::map<std::string, CachedScript> scripts;
  return scripts;
}

// The script `name`, from memory while the file is unchanged on disk.
std::shared_ptr<const ScriptText> LoadScript(const std::string& name, FileIdentity& identity) {
  std::string resolved = ResolveName(name);
  FileStamp stamp;
  if (resolved.empty() || !StampFile(resolved, stamp)) return nullptr;
  identity = stamp.identity;
  auto found = Scripts().find(resolved);
  if (found != Scripts().end() && found->second.stamp == stamp) return found->second.script;
  std::string text;
  if (!ReadTextFile(resolved, text)) return nullptr;
  auto script = Index(std::move(text));
  Scripts()[resolved] = {stamp, script};
  return script;
}

}  // namespace

void ForgetScripts() { Scripts().clear(); }

size_t Parse(std::string_view Input, std::string_view Separators, size_t StartAt, bool ForceUpper,
             size_t MaxLen, std::string& Buffer) {
  if (StartAt > Input.size()) return 0;
  // The passes use one or two separators; a short search beats a table.
  auto is_separator = [&](size_t i) { return Separators.find(Input[i]) != std::string_view::npos; };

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

std::string ScriptLine::NextToken() {
  std::string token;
  StartNext = Parse(NextLine, kSeparators, StartNext, false, kNoLimit, token);
  return token;
}

std::string_view ScriptLine::Rest() const {
  if (StartNext + 1 >= NextLine.size()) return {};
  return NextLine.substr(StartNext + 1);
}

bool ScriptReader::Open(const std::string& name) {
  failed_ = false;
  opened_.clear();
  FileIdentity identity;
  script_ = LoadScript(name, identity);
  if (!script_) return false;
  name_ = name;
  position_ = next_mark_ = last_line_ = 0;
  opened_.insert(identity);
  return true;
}

std::string ScriptReader::Where() const {
  size_t number = 1;
  if (script_) {
    const std::string& text = script_->text;
    number += std::count(text.begin(), text.begin() + static_cast<long>(last_line_), '\n');
  }
  return name_ + ":" + std::to_string(number);
}

bool ScriptReader::Switch(const std::string& name, const std::string& named_at) {
  FileIdentity identity;
  auto script = LoadScript(name, identity);
  script_.reset();
  if (!script) {
    ReportError(IDS_SCRIPT_OPEN, named_at + ": " + name);
    return false;
  }
  if (!opened_.insert(identity).second) {
    ReportError(IDS_INCLUDE_LOOP, named_at + ": " + name);
    return false;
  }
  script_ = std::move(script);
  name_ = name;
  position_ = next_mark_ = last_line_ = 0;
  return true;
}

// Hands on a marked line; false for a comment or an include, which the
// caller steps over (or stops at, when the include failed).
bool ScriptReader::Take(const ScriptText::Mark& mark, ScriptLine& line) {
  last_line_ = mark.offset;
  line.NextLine = std::string_view(script_->text).substr(mark.offset, mark.length);
  line.command = mark.command;
  line.StartNext = mark.start_next;
  if (mark.command == Command::None) return false;
  if (mark.command != Command::Include) return true;
  std::string named_at = Where();
  if (!Switch(line.NextToken(), named_at)) failed_ = true;
  return false;
}

bool ScriptReader::NextCommand(ScriptLine& line) {
  while (script_ && next_mark_ < script_->marks.size()) {
    const ScriptText::Mark& mark = script_->marks[next_mark_++];
    if (mark.command != wanted_ && mark.command != Command::Include) continue;
    if (Take(mark, line)) return true;
  }
  return false;
}

bool ScriptReader::NextOfAll(ScriptLine& line) {
  while (script_ && position_ < script_->text.size()) {
    const ScriptText& script = *script_;
    if (next_mark_ < script.marks.size() && script.marks[next_mark_].offset == position_) {
      const ScriptText::Mark& mark = script.marks[next_mark_++];
      position_ += mark.length;
      if (Take(mark, line)) return true;
      continue;
    }
    size_t end = LineEnd(script.text, position_);
    last_line_ = position_;
    line.NextLine = std::string_view(script.text).substr(position_, end - position_);
    line.command = Command::None;
    line.StartNext = 0;
    position_ = end;
    return true;
  }
  return false;
}

bool ScriptReader::Next(ScriptLine& line) {
  bool found = all_ ? NextOfAll(line) : NextCommand(line);
  if (!found) script_.reset();
  return found && !failed_;
}
