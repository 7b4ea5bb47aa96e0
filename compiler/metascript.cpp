#include "compiler/metascript.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "compiler/messages.h"
#include "resources/string_table.h"

namespace {

constexpr std::string_view kSeparators = " \n";

struct CachedScript {
  FileStamp stamp;
  std::shared_ptr<const std::string> text;
};

std::map<std::string, CachedScript>& Scripts() {
  static std::map<std::string, CachedScript> scripts;
  return scripts;
}

// The text of the script `name`, from memory while the file is unchanged.
std::shared_ptr<const std::string> LoadScript(const std::string& name, FileIdentity& identity) {
  std::string resolved = ResolveName(name);
  FileStamp stamp;
  if (resolved.empty() || !StampFile(resolved, stamp)) return nullptr;
  identity = stamp.identity;
  auto found = Scripts().find(resolved);
  if (found != Scripts().end() && found->second.stamp == stamp) return found->second.text;
  auto text = std::make_shared<std::string>();
  if (!ReadTextFile(resolved, *text)) return nullptr;
  Scripts()[resolved] = {stamp, text};
  return text;
}

bool IsSeparator(char c) { return c == ' ' || c == '\n'; }

}  // namespace

void ForgetScripts() { Scripts().clear(); }

size_t Parse(std::string_view Input, std::string_view Separators, size_t StartAt, bool ForceUpper,
             size_t MaxLen, std::string& Buffer) {
  if (StartAt > Input.size()) return 0;
  Buffer.clear();
  size_t Index = StartAt;
  size_t Count = 0;
  for (; Index < Input.size() && Count < MaxLen; ++Index) {
    char c = Input[Index];
    if (ForceUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (Separators.find(c) == std::string_view::npos) {
      Buffer += c;
      ++Count;
    } else if (Count > 0) {
      break;
    }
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
  text_ = LoadScript(name, identity);
  if (!text_) return false;
  name_ = name;
  position_ = 0;
  line_number_ = 0;
  opened_.push_back(identity);
  return true;
}

std::string ScriptReader::Where() const { return name_ + ":" + std::to_string(line_number_); }

bool ScriptReader::Switch(const std::string& name, const std::string& named_at) {
  FileIdentity identity;
  auto text = LoadScript(name, identity);
  text_.reset();
  if (!text) {
    ReportError(IDS_SCRIPT_OPEN, named_at + ": " + name);
    return false;
  }
  if (std::find(opened_.begin(), opened_.end(), identity) != opened_.end()) {
    ReportError(IDS_INCLUDE_LOOP, named_at + ": " + name);
    return false;
  }
  opened_.push_back(identity);
  text_ = std::move(text);
  name_ = name;
  position_ = 0;
  line_number_ = 0;
  return true;
}

bool ScriptReader::Next(ScriptLine& line) {
  while (text_ && position_ < text_->size()) {
    const std::string& text = *text_;
    const char* begin = text.data() + position_;
    const void* newline = std::memchr(begin, '\n', text.size() - position_);
    size_t length = newline ? static_cast<const char*>(newline) - begin + 1 : text.size() - position_;
    std::string_view current(begin, length);
    position_ += length;
    ++line_number_;

    if (lines_ == Lines::Commands) {
      size_t first = 0;
      while (first < current.size() && IsSeparator(current[first])) ++first;
      if (first == current.size() || current[first] != '.') continue;
    }
    line.NextLine = current;
    line.StartNext = Parse(current, kSeparators, 0, true, kNoLimit, line.FirstToken);
    if (!line.FirstToken.empty() && line.FirstToken[0] == ';') continue;
    if (line.FirstToken == ".INCLUDE") {
      std::string named_at = Where();
      if (!Switch(line.NextToken(), named_at)) {
        failed_ = true;
        return false;
      }
      continue;
    }
    return true;
  }
  text_.reset();
  return false;
}
