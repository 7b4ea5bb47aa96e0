#include "help_compiler/map_header_reader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "help_compiler/file_lookup.h"
#include "help_compiler/project_messages.h"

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

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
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
    : project_(project), diagnostics_(diagnostics) {
  section_.name = project.name;
}

void MapReader::ProjectLine(std::string_view text, int line) { Line(section_, text, line); }

void MapReader::EndOfSection() {
  CheckClosed(section_);
  section_.in_comment = false;
}

void MapReader::CheckClosed(const Source& source) {
  if (!source.in_comment) return;
  diagnostics_.Error(pm::kCommentUnclosed, {source.name, source.comment_line, 0},
                     "comment not closed by the end of the file");
}

void MapReader::Line(Source& source, std::string_view text, int line) {
  // Comments first: each becomes a blank, and one may go on past the line.
  std::string code;
  size_t i = 0;
  while (i < text.size()) {
    if (source.in_comment) {
      size_t end = text.find("*/", i);
      if (end == std::string_view::npos) break;
      source.in_comment = false;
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
    source.in_comment = true;
    source.comment_line = line;
    i = start + 2;
  }
  std::string_view rest = Trim(code);
  if (rest.empty() || rest[0] != '#') return Entry(source, rest, line, false);

  rest = Trim(rest.substr(1));
  size_t word_end = 0;
  while (word_end < rest.size() && !IsBlank(rest[word_end])) ++word_end;
  std::string_view directive = rest.substr(0, word_end);
  rest = Trim(rest.substr(word_end));
  if (directive == "include") return Include(source, rest, line);
  if (directive == "define") return Entry(source, rest, line, true);
  // Other preprocessor lines of a C header carry no numbers.
}

void MapReader::Include(const Source& from, std::string_view rest, int line) {
  bool quoted = rest.size() > 2 && ((rest.front() == '<' && rest.back() == '>') ||
                                    (rest.front() == '"' && rest.back() == '"'));
  std::string_view name = quoted ? Trim(rest.substr(1, rest.size() - 2)) : std::string_view();
  if (name.empty()) {
    diagnostics_.Error(pm::kIncludeSyntax, {from.name, line, 0},
                       "#include needs a file name in <> or \"\"");
    return;
  }
  if (from.depth + 1 > kMaxIncludeDepth) {
    diagnostics_.Error(pm::kIncludesTooDeep, {from.name, line, 0},
                       "#include nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return;
  }
  std::string path = FindProjectFile(project_, name);
  if (path.empty()) {
    diagnostics_.Error(pm::kFileNotFound, {from.name, line, 0},
                       "file '" + std::string(name) + "' not found");
    return;
  }
  ReadHeader(std::string(name), path, from.depth + 1);
}

void MapReader::Entry(const Source& source, std::string_view text, int line, bool from_define) {
  std::vector<std::string_view> words = Words(text);
  if (words.empty()) return;
  if (words.size() == 1) {
    if (from_define) return;  // an include guard
    diagnostics_.Error(pm::kIncompleteLine, {source.name, line, 0},
                       "incomplete line in [MAP]: '" + std::string(words[0]) + "' has no number");
    return;
  }
  std::int32_t number = 0;
  if (!ParseMapNumber(words[1], number)) {
    diagnostics_.Error(pm::kIncompleteLine, {source.name, line, 0},
                       "incomplete line in [MAP]: '" + std::string(words[1]) +
                           "' is not a number");
    return;
  }
  if (words.size() > 2) {
    diagnostics_.Error(pm::kUnrecognizedText, {source.name, line, 0},
                       "unrecognized text '" + std::string(words[2]) + "' after the number");
    return;
  }
  project_.map.push_back({std::string(words[0]), number, source.name, line});
}

void MapReader::ReadHeader(const std::string& name, const std::string& path, int depth) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    diagnostics_.Error(pm::kFileNotFound, {name, 0, 0}, "file '" + name + "' cannot be read");
    return;
  }
  project_.map_headers.push_back(path);
  Source header{name, depth, false, 0};
  bytes.resize(std::min(bytes.size(), bytes.find('\x1A')));  // Ctrl-Z ends a text file
  size_t start = 0;
  int line = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view text(bytes.data() + start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    Line(header, text, ++line);
    start = end + 1;
  }
  CheckClosed(header);
}
