#include "help_compiler/map_header_reader.h"

#include <algorithm>

#include "help_compiler/project_messages.h"
#include "help_compiler/whole_file.h"

namespace pm = project_message;

namespace {

// The Windows compiler read headers at most this deep below the project file.
constexpr int kMaxIncludeDepth = 5;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first `count` words of `text` (fewer when it has fewer); returns how
// many there are, up to `count`.
size_t Words(std::string_view text, std::string_view* words, size_t count) {
  size_t found = 0, i = 0;
  while (found < count) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    words[found++] = text.substr(start, i - start);
  }
  return found;
}

}  // namespace

bool ParseMapNumber(std::string_view text, std::int32_t& number) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view digits = text.substr(2);
    if (digits.size() > 8) return false;
    for (char c : digits) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    number = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
  }
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > INT32_MAX) return false;
  }
  number = static_cast<std::int32_t>(value);
  return true;
}

MapReader::MapReader(Project& project, Diagnostics& diagnostics)
    : project_(project), diagnostics_(diagnostics), finder_(project) {}

void MapReader::ProjectLine(std::string_view text, int line) {
  line_items_.clear();
  Parse(section_comment_, text, line, line_items_);
  PlayBack(line_items_, project_.name, 0);
}

void MapReader::EndOfSection() {
  line_items_.clear();
  Close(section_comment_, line_items_);
  PlayBack(line_items_, project_.name, 0);
  section_comment_ = {};
}

void MapReader::Close(const CommentState& comment, Items& items) {
  if (!comment.open) return;
  items.push_back({Item::Kind::Error, comment.line, pm::kCommentUnclosed,
                   "comment not closed by the end of the file"});
}

void MapReader::Parse(CommentState& comment, std::string_view text, int line, Items& items) {
  // Comments first: each becomes a blank, and one may go on past the line.
  std::string code;
  std::string_view rest = text;
  if (comment.open || text.find("/*") != std::string_view::npos) {
    size_t i = 0;
    while (i < text.size()) {
      if (comment.open) {
        size_t end = text.find("*/", i);
        if (end == std::string_view::npos) break;
        comment.open = false;
        i = end + 2;
        code += ' ';
        continue;
      }
      size_t start = text.find("/*", i);
      if (start == std::string_view::npos) {
        code.append(text.substr(i));
        break;
      }
      code.append(text.substr(i, start - i));
      comment.open = true;
      comment.line = line;
      i = start + 2;
    }
    rest = code;
  }
  rest = Trim(rest);
  if (rest.empty() || rest[0] != '#') return ParseEntry(rest, line, false, items);

  rest = Trim(rest.substr(1));
  size_t word_end = 0;
  while (word_end < rest.size() && !IsBlank(rest[word_end])) ++word_end;
  std::string_view directive = rest.substr(0, word_end);
  rest = Trim(rest.substr(word_end));
  if (directive == "include") return ParseInclude(rest, line, items);
  if (directive == "define") return ParseEntry(rest, line, true, items);
  // Other preprocessor lines of a C header carry no numbers.
}

void MapReader::ParseInclude(std::string_view rest, int line, Items& items) {
  bool quoted = rest.size() > 2 && ((rest.front() == '<' && rest.back() == '>') ||
                                    (rest.front() == '"' && rest.back() == '"'));
  std::string_view name = quoted ? Trim(rest.substr(1, rest.size() - 2)) : std::string_view();
  if (name.empty()) {
    items.push_back({Item::Kind::Error, line, pm::kIncludeSyntax,
                     "#include needs a file name in <> or \"\""});
    return;
  }
  items.push_back({Item::Kind::Include, line, 0, std::string(name)});
}

void MapReader::ParseEntry(std::string_view text, int line, bool from_define, Items& items) {
  std::string_view words[3];
  size_t count = Words(text, words, 3);
  if (count == 0) return;
  if (count == 1) {
    if (from_define) return;  // an include guard
    items.push_back({Item::Kind::Error, line, pm::kIncompleteLine,
                     "incomplete line in [MAP]: '" + std::string(words[0]) + "' has no number"});
    return;
  }
  std::int32_t number = 0;
  if (!ParseMapNumber(words[1], number)) {
    items.push_back({Item::Kind::Error, line, pm::kIncompleteLine,
                     "incomplete line in [MAP]: '" + std::string(words[1]) + "' is not a number"});
    return;
  }
  if (count > 2) {
    items.push_back({Item::Kind::Error, line, pm::kUnrecognizedText,
                     "unrecognized text '" + std::string(words[2]) + "' after the number"});
    return;
  }
  items.push_back({Item::Kind::Entry, line, number, std::string(words[0])});
}

void MapReader::PlayBack(const Items& items, const std::string& name, int depth) {
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::Kind::Entry:
        project_.map.push_back({item.text, item.number, name, item.line});
        break;
      case Item::Kind::Error:
        diagnostics_.Error(item.number, {name, item.line, 0}, item.text);
        break;
      case Item::Kind::Include:
        Include(item, name, depth);
        break;
    }
  }
}

void MapReader::Include(const Item& include, const std::string& from, int depth) {
  if (depth + 1 > kMaxIncludeDepth) {
    diagnostics_.Error(pm::kIncludesTooDeep, {from, include.line, 0},
                       "#include nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return;
  }
  const FoundFile* file = finder_.Find(include.text);
  if (file == nullptr) {
    diagnostics_.Error(pm::kFileNotFound, {from, include.line, 0},
                       "file '" + include.text + "' not found");
    return;
  }
  if (const Items* items = Header(include.text, *file)) PlayBack(*items, include.text, depth + 1);
}

const MapReader::Items* MapReader::Header(const std::string& name, const FoundFile& file) {
  auto known = headers_.find(file.identity);
  if (known != headers_.end()) return &known->second;
  std::string bytes;
  if (!ReadWholeFile(file.path, bytes)) {
    diagnostics_.Error(pm::kFileNotFound, {name, 0, 0}, "file '" + name + "' cannot be read");
    return nullptr;
  }
  project_.map_headers.push_back(file.path);
  bytes.resize(std::min(bytes.size(), bytes.find('\x1A')));  // Ctrl-Z ends a text file
  Items items;
  CommentState comment;
  size_t start = 0;
  int line = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view text(bytes.data() + start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    Parse(comment, text, ++line, items);
    start = end + 1;
  }
  Close(comment, items);
  return &headers_.emplace(file.identity, std::move(items)).first->second;
}
