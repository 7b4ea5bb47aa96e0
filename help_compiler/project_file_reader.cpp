#include "help_compiler/project_file_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "help_compiler/file_lookup.h"
#include "help_compiler/map_header_reader.h"
#include "help_compiler/project_messages.h"
#include "help_compiler/whole_file.h"
#include "platform/os/files.h"

namespace pm = project_message;

namespace {

// The Windows compiler's limits.
constexpr size_t kMaxLineLength = 2047;
constexpr size_t kMaxBuildTags = 32;
constexpr size_t kMaxBuildTagLength = 32;
constexpr size_t kMaxWindowName = 8;
constexpr size_t kMaxWindowCaption = 50;
constexpr int kMaxWindowPosition = 1023;

enum class Section { Options, Files, Map, BuildTags, Config, Bitmaps, Alias, Windows, Baggage };
constexpr std::array<std::string_view, 9> kSectionNames = {
    "OPTIONS", "FILES", "MAP", "BUILDTAGS", "CONFIG", "BITMAPS", "ALIAS", "WINDOWS", "BAGGAGE"};

struct SourceLine {
  std::string text;  // without blanks at either end
  int line = 0;
};

struct SectionLines {
  Section section;
  std::vector<SourceLine> lines;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Names compared as Upper makes them: without regard to case (the program
// keeps the "C" locale, whose case is ASCII's).
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
struct NoCaseHash {
  std::size_t operator()(std::string_view text) const {
    std::size_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
    return hash;
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
  }
};

// Splits "key = value" at its first '='. False without one.
bool SplitAssignment(std::string_view text, std::string_view& key, std::string_view& value) {
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(text.substr(0, equals));
  value = Trim(text.substr(equals + 1));
  return true;
}

// Splits at the commas that stand outside quotes and parentheses.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  int depth = 0;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '(') ++depth;
    else if (!quoted && c == ')') --depth;
    else if (!quoted && depth == 0 && c == ',') {
      fields.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  fields.push_back(Trim(text.substr(start)));
  return fields;
}

bool ParseInt(std::string_view text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

class ProjectFileReader {
 public:
  ProjectFileReader(Project& project, Diagnostics& diagnostics, DeferredMap* deferred_map = nullptr)
      : project_(project), diagnostics_(diagnostics), deferred_map_(deferred_map) {}

  void Read(std::string_view bytes);

 private:
  MessagePlace At(int line) const { return {project_.name, line, 0}; }
  void Error(int number, int line, std::string text) {
    diagnostics_.Error(number, At(line), std::move(text));
  }
  void Warning(int number, int level, int line, std::string text) {
    diagnostics_.Warning(number, level, At(line), std::move(text));
  }

  void SplitSections(std::string_view bytes);
  void Heading(std::string_view text, int line);
  const SectionLines* Find(Section section) const;

  void Options(const SectionLines& lines);
  void Option(const std::string& key, std::string_view value, int line);
  void NotYet(int line, const std::string& what) {
    Warning(pm::kNotYet, pm::kNotYetLevel, line, what + ": not yet carried into the help file");
  }
  std::vector<std::string> Folders(std::string_view value) const;
  static bool ParseFontSizeMap(std::string_view value, FontSizeMap& map);
  void Files(const SectionLines* lines);
  void Map(const SectionLines& lines);
  void BuildTags(const SectionLines& lines);
  void Alias(const SectionLines& lines);
  void Build();
  void Window(const SourceLine& line);
  bool Position(std::string_view field, WindowDefinition& window);
  bool Colour(std::string_view field, std::optional<std::uint32_t>& colour);
  std::vector<ProjectName> Names(const SectionLines& lines, bool must_exist);
  void Bitmaps(const SectionLines& lines);

  Project& project_;
  Diagnostics& diagnostics_;
  DeferredMap* deferred_map_;  // [MAP] left to it, when given
  std::vector<SectionLines> sections_;
  // Where lines go: a section, or nowhere (before the first heading, under a
  // heading that is wrong or repeated).
  SectionLines* current_ = nullptr;
  bool before_first_heading_ = true;
  bool reported_missing_heading_ = false;
  bool seen_files_or_bitmaps_ = false;
  int build_line_ = 0;
};

void ProjectFileReader::Read(std::string_view bytes) {
  SplitSections(bytes);
  // Options first: ROOT and the other options hold for the whole file.
  if (const SectionLines* options = Find(Section::Options)) Options(*options);
  Files(Find(Section::Files));
  for (const SectionLines& lines : sections_) {
    switch (lines.section) {
      case Section::Map: Map(lines); break;
      case Section::BuildTags: BuildTags(lines); break;
      case Section::Config:
        for (const SourceLine& line : lines.lines) project_.config_macros.push_back(line.text);
        break;
      case Section::Bitmaps: Bitmaps(lines); break;
      case Section::Alias: Alias(lines); break;
      case Section::Windows:
        for (const SourceLine& line : lines.lines) Window(line);
        break;
      case Section::Baggage:
        project_.baggage = Names(lines, true);
        break;
      case Section::Options:
      case Section::Files: break;
    }
  }
  Build();
}

// BUILD= is checked once [BUILDTAGS] is known: every tag it names must be
// declared there.
void ProjectFileReader::Build() {
  if (!build_line_) return;
  std::string why;
  project_.build = BuildExpression::Parse(project_.build_expression, why);
  if (!project_.build) {
    return Error(pm::kBuildExpressionInvalid, build_line_,
                 "invalid build expression '" + project_.build_expression + "': " + why);
  }
  bool valid = true;
  for (const std::string& tag : project_.build->Tags()) {
    bool declared = std::any_of(project_.build_tags.begin(), project_.build_tags.end(),
                                [&](const ProjectName& t) { return Upper(t.name) == tag; });
    if (!declared) {
      Error(pm::kBuildTagUndefined, build_line_, "build tag '" + tag + "' is not in [BUILDTAGS]");
      valid = false;
    }
  }
  if (!valid) project_.build.reset();
}

void ProjectFileReader::SplitSections(std::string_view bytes) {
  // As the platform's text files are read: a UTF-8 byte order mark is
  // skipped and a Ctrl-Z ends the text (editors of the time appended one).
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  bytes = bytes.substr(0, bytes.find('\x1A'));
  int line = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.size() > kMaxLineLength) {
      Error(pm::kLineTooLong, line,
            "line longer than " + std::to_string(kMaxLineLength) + " characters");
      continue;
    }
    std::string_view text = Trim(raw);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      Heading(text, line);
      continue;
    }
    if (current_ != nullptr) {
      current_->lines.push_back({std::string(text), line});
    } else if (before_first_heading_ && !reported_missing_heading_) {
      Error(pm::kSectionMissing, line, "section heading missing before this line");
      reported_missing_heading_ = true;
    }
  }
}

void ProjectFileReader::Heading(std::string_view text, int line) {
  before_first_heading_ = false;
  current_ = nullptr;
  size_t close = text.find(']');
  if (close == std::string_view::npos) {
    Error(pm::kBracketMissing, line, "']' missing from section heading '" + std::string(text) + "'");
    return;
  }
  std::string name = Upper(Trim(text.substr(1, close - 1)));
  std::string_view after = Trim(text.substr(close + 1));
  if (!after.empty() && after[0] != ';') {
    Error(pm::kUnrecognizedText, line, "unrecognized text '" + std::string(after) + "'");
  }
  auto known = std::find(kSectionNames.begin(), kSectionNames.end(), name);
  if (known == kSectionNames.end()) {
    Error(pm::kSectionUnrecognized, line, "section heading [" + name + "] unrecognized");
    return;
  }
  Section section = static_cast<Section>(known - kSectionNames.begin());
  if (Find(section) != nullptr) {
    Warning(pm::kSectionRepeated, pm::kSectionRepeatedLevel, line,
            "section [" + name + "] already defined; its lines here are ignored");
    return;
  }
  if (section == Section::Options && seen_files_or_bitmaps_) {
    Warning(pm::kOptionsNotFirst, pm::kOptionsNotFirstLevel, line,
            "[OPTIONS] should come before [FILES] and [BITMAPS]");
  }
  if (section == Section::Files || section == Section::Bitmaps) seen_files_or_bitmaps_ = true;
  sections_.push_back({section, {}});
  current_ = &sections_.back();
}

const SectionLines* ProjectFileReader::Find(Section section) const {
  for (const SectionLines& lines : sections_) {
    if (lines.section == section) return &lines;
  }
  return nullptr;
}

void ProjectFileReader::Options(const SectionLines& lines) {
  for (const SourceLine& line : lines.lines) {
    std::string_view key, value;
    if (!SplitAssignment(line.text, key, value) || key.empty()) {
      Error(pm::kOptionSyntax, line.line, "'option=value' expected");
      continue;
    }
    Option(Upper(key), value, line.line);
  }
  if (project_.errorlog) {
    // An error log that exists is rewritten where it is; a new one is made
    // beside the project file.
    std::string found = FindProjectFile(project_, project_.errorlog->name);
    project_.errorlog->path =
        found.empty() ? ResolveName(JoinPath(project_.folder, project_.errorlog->name)) : found;
  }
}

void ProjectFileReader::Option(const std::string& key, std::string_view value, int line) {
  auto remember_order = [&] {
    auto& order = project_.system_order;
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
  };
  if (key == "TITLE") {
    project_.title = value;
    remember_order();
  } else if (key == "COPYRIGHT") {
    project_.copyright = value;
    remember_order();
  } else if (key == "CONTENTS") {
    if (value.empty()) return Error(pm::kOptionSyntax, line, "CONTENTS needs a context string");
    project_.contents = ProjectName{std::string(value), "", line};
    remember_order();
  } else if (key == "ERRORLOG") {
    // Our project files write "errorlog = " when no log is configured.
    if (value.empty()) project_.errorlog.reset();
    else project_.errorlog = ProjectName{std::string(value), "", line};
  } else if (key == "WARNING") {
    int level = 0;
    if (!ParseInt(value, level) || level < 1 || level > 3) {
      return Error(pm::kOptionSyntax, line, "WARNING takes 1, 2 or 3");
    }
    project_.warning_level = level;
  } else if (key == "ROOT") {
    std::vector<std::string> folders = Folders(value);
    project_.roots.insert(project_.roots.end(), folders.begin(), folders.end());
  } else if (key == "BMROOT") {
    std::vector<std::string> folders = Folders(value);
    project_.bitmap_roots.insert(project_.bitmap_roots.end(), folders.begin(), folders.end());
  } else if (key == "COMPRESS") {
    std::string setting = Upper(value);
    if (setting == "0" || setting == "FALSE" || setting == "NO") {
      project_.compression = Compression::None;
    } else if (setting == "MEDIUM") {
      project_.compression = Compression::Medium;
    } else if (setting == "1" || setting == "TRUE" || setting == "YES" || setting == "HIGH") {
      project_.compression = Compression::High;
    } else {
      Error(pm::kOptionSyntax, line, "COMPRESS takes 0, FALSE, NO, MEDIUM, 1, TRUE, YES or HIGH");
    }
  } else if (key == "OLDKEYPHRASE") {
    std::string setting = Upper(value);
    if (setting == "1" || setting == "TRUE" || setting == "YES" || setting == "ON") {
      project_.old_key_phrase = true;
    } else if (setting == "0" || setting == "FALSE" || setting == "NO" || setting == "OFF") {
      project_.old_key_phrase = false;
    } else {
      Error(pm::kOptionSyntax, line, "OLDKEYPHRASE takes YES, TRUE, 1, NO, FALSE or 0");
    }
  } else if (key == "BUILD") {
    if (value.empty()) return Error(pm::kBuildExpressionInvalid, line, "BUILD needs an expression of build tags");
    project_.build_expression = value;
    build_line_ = line;
  } else if (key == "REPORT") {
    std::string setting = Upper(value);
    if (setting == "ON" || setting == "1" || setting == "TRUE" || setting == "YES") project_.report = true;
    else if (setting == "OFF" || setting == "0" || setting == "FALSE" || setting == "NO") project_.report = false;
    else Error(pm::kOptionSyntax, line, "REPORT takes ON or OFF");
  } else if (key == "ICON") {
    ProjectName icon{std::string(value), FindProjectFile(project_, value), line};
    if (icon.path.empty()) return Error(pm::kFileNotFound, line, "file '" + icon.name + "' not found");
    project_.icon = icon;
  } else if (key == "CITATION") {
    project_.citation = value;
  } else if (key == "FORCEFONT") {
    project_.force_font = value;
  } else if (key == "MAPFONTSIZE") {
    FontSizeMap map;
    if (!ParseFontSizeMap(value, map)) return Error(pm::kOptionSyntax, line, "MAPFONTSIZE takes from[-to]:size");
    map.line = line;
    project_.font_size_maps.push_back(map);
  } else if (key == "MULTIKEY") {
    char letter = value.size() == 1 ? value[0] : 0;
    bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!is_letter || letter == 'K')
      return Error(pm::kOptionSyntax, line, "MULTIKEY takes one footnote letter other than K");
    for (const MultiKey& known : project_.multikeys)
      if (known.letter == letter) return;
    project_.multikeys.push_back({letter, line});
  } else if (key == "OPTCDROM" || key == "LANGUAGE") {
    NotYet(line, key);
  } else {
    Error(pm::kUnrecognizedText, line, "unrecognized option '" + key + "'");
  }
}

// MAPFONTSIZE=from[-to]:size, point sizes of 1 to 255 (blanks allowed).
bool ProjectFileReader::ParseFontSizeMap(std::string_view value, FontSizeMap& map) {
  std::string text;
  for (char c : value)
    if (c != ' ' && c != '\t') text += c;
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::string range = text.substr(0, colon);
  std::size_t dash = range.find('-');
  if (!ParseInt(range.substr(0, dash), map.from)) return false;
  map.to = map.from;
  if (dash != std::string::npos && !ParseInt(range.substr(dash + 1), map.to)) return false;
  if (!ParseInt(text.substr(colon + 1), map.size)) return false;
  auto in_range = [](int points) { return points >= 1 && points <= 255; };
  return in_range(map.from) && in_range(map.to) && in_range(map.size) && map.from <= map.to;
}

// ROOT= and BMROOT=: folders separated by commas, relative ones taken from
// the project file's folder.
std::vector<std::string> ProjectFileReader::Folders(std::string_view value) const {
  std::vector<std::string> folders;
  for (std::string_view folder : SplitFields(value)) {
    if (!folder.empty()) folders.push_back(ResolveName(JoinPath(project_.folder, folder)));
  }
  return folders;
}

std::vector<ProjectName> ProjectFileReader::Names(const SectionLines& lines, bool must_exist) {
  std::vector<ProjectName> names;
  for (const SourceLine& line : lines.lines) {
    ProjectName name{line.text, FindProjectFile(project_, line.text), line.line};
    if (must_exist && name.path.empty()) {
      Error(pm::kFileNotFound, line.line, "file '" + line.text + "' not found");
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

// [BITMAPS] names are relative to the ROOT folders or the project file's
// folder, as the other files are. A picture not found there is looked for
// by its name where the topics' pictures are, and reported when a topic
// uses it.
void ProjectFileReader::Bitmaps(const SectionLines& lines) { project_.bitmaps = Names(lines, false); }

void ProjectFileReader::Files(const SectionLines* lines) {
  if (lines != nullptr) project_.topic_files = Names(*lines, true);
  if (project_.topic_files.empty()) {
    Error(pm::kNoFiles, 0,
          "no topic file to compile in [FILES]");
  }
}

void ProjectFileReader::Map(const SectionLines& lines) {
  if (deferred_map_) {
    deferred_map_->present = true;
    deferred_map_->message_at = diagnostics_.Messages().size();
    for (const SourceLine& line : lines.lines) deferred_map_->lines.emplace_back(line.text, line.line);
    return;
  }
  MapReader reader(project_, diagnostics_);
  for (const SourceLine& line : lines.lines) reader.ProjectLine(line.text, line.line);
  reader.EndOfSection();
}

void ProjectFileReader::BuildTags(const SectionLines& lines) {
  std::set<std::string> seen;
  for (const SourceLine& line : lines.lines) {
    const std::string& tag = line.text;
    if (tag.size() > kMaxBuildTagLength) {
      Warning(pm::kBuildTagTooLong, pm::kBuildTagTooLongLevel, line.line,
              "build tag longer than " + std::to_string(kMaxBuildTagLength) +
                  " characters: ignored");
      continue;
    }
    bool valid = std::all_of(tag.begin(), tag.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (!valid) {
      Warning(pm::kBuildTagInvalid, pm::kBuildTagInvalidLevel, line.line,
              "build tag '" + tag + "' has characters other than letters, digits and '_': ignored");
      continue;
    }
    if (!seen.insert(Upper(tag)).second) {
      Warning(pm::kBuildTagRepeated, pm::kBuildTagRepeatedLevel, line.line,
              "build tag '" + tag + "' given twice");
      continue;
    }
    if (project_.build_tags.size() == kMaxBuildTags) {
      Warning(pm::kTooManyBuildTags, pm::kTooManyBuildTagsLevel, line.line,
              "more than " + std::to_string(kMaxBuildTags) + " build tags: '" + tag +
                  "' ignored");
      continue;
    }
    project_.build_tags.push_back({tag, "", line.line});
  }
}

void ProjectFileReader::Alias(const SectionLines& lines) {
  project_.aliases.reserve(project_.aliases.size() + lines.lines.size());
  for (const SourceLine& line : lines.lines) {
    std::string_view alias, target;
    if (!SplitAssignment(line.text, alias, target) || alias.empty() || target.empty()) {
      Error(pm::kAliasSyntax, line.line, "'context=context' expected");
      continue;
    }
    project_.aliases.push_back({std::string(alias), std::string(target), line.line});
  }
  // An alias must name a context string, never another alias: the chain is
  // refused and the alias left out.
  std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> names;
  names.reserve(project_.aliases.size());
  for (const AliasEntry& alias : project_.aliases) names.insert(alias.context);
  std::vector<bool> chained(project_.aliases.size());
  for (std::size_t a = 0; a < project_.aliases.size(); ++a) {
    const AliasEntry& alias = project_.aliases[a];
    if (!names.count(alias.target)) continue;
    chained[a] = true;
    Error(pm::kAliasChain, alias.line,
          "alias '" + alias.context + "' names the alias '" + alias.target + "'; an alias must name a context string");
  }
  // (The names refer to the aliases: those chained go once all are checked.)
  std::size_t kept = 0;
  for (std::size_t a = 0; a < project_.aliases.size(); ++a) {
    if (chained[a]) continue;
    if (kept != a) project_.aliases[kept] = std::move(project_.aliases[a]);
    ++kept;
  }
  project_.aliases.resize(kept);
}

// name = "caption", (x, y, width, height), maximize, (r, g, b), (r, g, b)
// Every part after the name may be left empty.
void ProjectFileReader::Window(const SourceLine& line) {
  std::string_view name, definition;
  auto incomplete = [&](const std::string& why) {
    Error(pm::kIncompleteLine, line.line, "incomplete line in [WINDOWS]: " + why);
  };
  if (!SplitAssignment(line.text, name, definition) || name.empty()) {
    return incomplete("'name = definition' expected");
  }
  if (name.size() > kMaxWindowName) {
    return incomplete("window name '" + std::string(name) + "' longer than " +
                      std::to_string(kMaxWindowName) + " characters");
  }
  WindowDefinition window;
  window.name = name;
  window.line = line.line;
  std::vector<std::string_view> fields = SplitFields(definition);
  if (fields.size() > 5) return incomplete("more than five parts after '='");
  fields.resize(5);
  std::string_view caption = fields[0];
  if (caption.size() >= 2 && caption.front() == '"' && caption.back() == '"') {
    caption = caption.substr(1, caption.size() - 2);
  }
  if (caption.size() > kMaxWindowCaption) {
    return incomplete("caption longer than " + std::to_string(kMaxWindowCaption) + " characters");
  }
  window.caption = caption;
  if (!Position(fields[1], window)) {
    return incomplete("position expected as (x, y, width, height), each 0 to " +
                      std::to_string(kMaxWindowPosition));
  }
  if (!fields[2].empty()) {
    int maximize = 0;
    if (!ParseInt(fields[2], maximize)) return incomplete("maximize flag expected as a number");
    window.maximize = maximize;
  }
  if (!Colour(fields[3], window.rgb) || !Colour(fields[4], window.rgb_nonscroll)) {
    return incomplete("colour expected as (red, green, blue), each 0 to 255");
  }
  project_.windows.push_back(std::move(window));
}

// Splits "(a, b, c)" into its parts; false when it is not in parentheses.
bool Tuple(std::string_view field, std::vector<std::string_view>& parts) {
  if (field.size() < 2 || field.front() != '(' || field.back() != ')') return false;
  parts = SplitFields(field.substr(1, field.size() - 2));
  return true;
}

bool ProjectFileReader::Position(std::string_view field, WindowDefinition& window) {
  if (field.empty()) return true;
  std::vector<std::string_view> parts;
  if (!Tuple(field, parts) || parts.size() != 4) return false;
  std::array<std::optional<int>*, 4> targets = {&window.x, &window.y, &window.width,
                                                &window.height};
  for (size_t i = 0; i < 4; ++i) {
    if (parts[i].empty()) continue;
    int value = 0;
    if (!ParseInt(parts[i], value) || value > kMaxWindowPosition) return false;
    *targets[i] = value;
  }
  return true;
}

bool ProjectFileReader::Colour(std::string_view field, std::optional<std::uint32_t>& colour) {
  if (field.empty()) return true;
  std::vector<std::string_view> parts;
  if (!Tuple(field, parts) || parts.size() != 3) return false;
  std::uint32_t rgb = 0;
  for (size_t i = 0; i < 3; ++i) {
    int value = 0;
    if (!ParseInt(parts[i], value) || value > 255) return false;
    rgb |= static_cast<std::uint32_t>(value) << (8 * i);  // COLORREF: 0x00BBGGRR
  }
  colour = rgb;
  return true;
}

std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string HelpFileFor(const std::string& path) {
  std::string name = FileName(path);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return JoinPath(Folder(path), Upper(name) + ".HLP");
}

namespace {

bool ReadProject(const std::string& path, Project& project, Diagnostics& diagnostics, DeferredMap* map) {
  project.path = path;
  project.name = FileName(path);
  project.folder = Folder(path);
  project.help_file = HelpFileFor(path);

  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    diagnostics.Error(pm::kFileNotFound, {}, "project file '" + path + "' cannot be read");
    return false;
  }
  // WARNING= may stand anywhere in [OPTIONS]: collect everything, then keep
  // the warnings of the project's level.
  Diagnostics all;
  ProjectFileReader(project, all, map).Read(bytes);
  diagnostics.SetWarningLevel(project.warning_level);
  // A [MAP] left for later: its messages go before those of the sections
  // after it, of those kept at this level.
  std::size_t map_at = map ? map->message_at : 0;
  for (std::size_t m = 0; m < all.Messages().size(); ++m) {
    if (map && m == map_at) map->message_at = diagnostics.Messages().size();
    const Message& message = all.Messages()[m];
    if (message.message_class == MessageClass::Error) {
      diagnostics.Error(message.number, message.place, message.text);
    } else {
      diagnostics.Warning(message.number, message.level, message.place, message.text);
    }
  }
  if (map && map_at >= all.Messages().size()) map->message_at = diagnostics.Messages().size();
  return true;
}

}  // namespace

bool ReadProjectFile(const std::string& path, Project& project, Diagnostics& diagnostics) {
  return ReadProject(path, project, diagnostics, nullptr);
}

bool ReadProjectFile(const std::string& path, Project& project, Diagnostics& diagnostics, DeferredMap& map) {
  return ReadProject(path, project, diagnostics, &map);
}

void ReadDeferredMap(const DeferredMap& map, Project& project, Diagnostics& messages) {
  if (!map.present) return;
  MapReader reader(project, messages);
  for (const auto& [text, line] : map.lines) reader.ProjectLine(text, line);
  reader.EndOfSection();
}

void ShowDeferredMap(const DeferredMap& map, const Diagnostics& messages, Diagnostics& diagnostics) {
  // [MAP] gives errors alone: its messages do not depend on the level.
  Diagnostics shown;
  shown.SetWarningLevel(diagnostics.WarningLevel());
  shown.Add(messages);
  diagnostics.Insert(map.message_at, shown);
}

