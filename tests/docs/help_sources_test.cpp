// The product's help files, docs/quilmk31.src (with the files it includes)
// and docs/qlkshell.src: they build, every command has its topic, the buttons'
// ids reach [MAP], every hotspot lands on a topic, and the topic file holds
// only what the help compiler reads without a warning.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/commands.h"
#include "shell/commands.h"
#include "tests/support/test_folder.h"

namespace {

// One topic of a topic file, as its footnotes and hotspots give it.
struct Topic {
  std::string context;
  std::vector<std::string> keywords;
  std::vector<std::string> browse;
  std::vector<std::string> targets;  // hidden text behind hotspots, macros left out
};

// The text of a group that starts at `at` (just behind its opening brace) up
// to its closing brace; escaped braces and backslashes stand for themselves.
std::string GroupText(const std::string& rtf, size_t at) {
  std::string text;
  for (size_t i = at; i < rtf.size(); ++i) {
    if (rtf[i] == '\\' && i + 1 < rtf.size() && std::string("\\{}").find(rtf[i + 1]) != std::string::npos) {
      text += rtf[++i];
    } else if (rtf[i] == '}') {
      return text;
    } else if (rtf[i] != '\n' && rtf[i] != '\r') {
      text += rtf[i];
    }
  }
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    size_t first = part.find_first_not_of(' ');
    size_t last = part.find_last_not_of(' ');
    if (first != std::string::npos) parts.push_back(part.substr(first, last - first + 1));
  }
  return parts;
}

std::vector<Topic> ReadTopics(const std::string& rtf) {
  std::vector<Topic> topics;
  const std::string footnote = "{\\footnote ";
  for (size_t at = rtf.find(footnote); at != std::string::npos; at = rtf.find(footnote, at + 1)) {
    char mark = at > 0 ? rtf[at - 1] : ' ';
    std::string text = GroupText(rtf, at + footnote.size());
    if (mark == '#') topics.push_back({text, {}, {}, {}});
    if (topics.empty()) continue;
    if (mark == 'K') topics.back().keywords = Split(text, ';');
    if (mark == '+') topics.back().browse.push_back(Split(text, ';').at(0));
  }
  // A hotspot's hidden text stands right behind the visible part's group.
  const std::string hidden = "}{\\v ";
  size_t topic = 0;
  std::vector<size_t> starts;
  for (size_t at = rtf.find("#{\\footnote "); at != std::string::npos; at = rtf.find("#{\\footnote ", at + 1)) {
    starts.push_back(at);
  }
  for (size_t at = rtf.find(hidden); at != std::string::npos; at = rtf.find(hidden, at + 1)) {
    while (topic + 1 < starts.size() && starts[topic + 1] < at) ++topic;
    std::string target = GroupText(rtf, at + hidden.size());
    if (!target.empty() && target[0] != '!') topics.at(topic).targets.push_back(target);
  }
  return topics;
}

// The lines of a project file's section, without its heading.
std::string Section(const std::string& project, const std::string& name) {
  size_t heading = project.find("[" + name + "]");
  if (heading == std::string::npos) return "";
  size_t start = project.find('\n', heading);
  size_t end = project.find("\n[", start);
  return project.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

class HelpSourcesTest : public FolderTest {
 protected:
  // Copies the help sources into the test's folder and runs quillmark
  // compile there; returns the RTF it wrote.
  std::string Compile(const std::string& base) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLMARK_SOURCE_DIR) + "/docs")) {
      std::string extension = entry.path().extension().string();
      if (extension == ".src" || extension == ".h" || extension == ".bmp") {
        std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    std::string command = std::string(QUILLMARK_BINARY_DIR) + "/app/quillmark compile " + base +
                          " >stdout.txt 2>stderr.txt </dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << base << ": " << ReadFile("stderr.txt");
    EXPECT_EQ(ReadFile("stdout.txt"),
              "quillmark: Success! Topic file, HPJ file, and Header file successfully created!\n");
    EXPECT_EQ(ReadFile("stderr.txt"), "");
    std::string upper = base;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(FileExists(upper + ".HHH"));
    EXPECT_TRUE(FileExists(upper + ".HPJ"));
    std::string rtf = ReadFile(upper + ".RTF");
    EXPECT_FALSE(rtf.empty());
    std::string lf;
    for (char c : rtf)
      if (c != '\r') lf += c;
    return lf;
  }

  const Topic* Find(const std::vector<Topic>& topics, const std::string& context) {
    for (const Topic& topic : topics)
      if (topic.context == context) return &topic;
    return nullptr;
  }
};

const char* const kSources[] = {"quilmk31", "qlkshell"};

// Once quillmark has its help compiler, both help files build without an
// error or a warning, their pictures included.
TEST_F(HelpSourcesTest, HelpCompilerBuildsBothWithoutErrors) {
  std::string quillmark = std::string(QUILLMARK_BINARY_DIR) + "/app/quillmark";
  ASSERT_EQ(std::system((quillmark + " --help >help.txt 2>&1").c_str()), 0);
  if (ReadFile("help.txt").find("\n  hc ") == std::string::npos) {
    GTEST_SKIP() << "quillmark has no hc command yet";
  }
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    Compile(source);
    std::string upper = source;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int status = std::system((quillmark + " hc " + upper + ".HPJ >hc.txt 2>&1 </dev/null").c_str());
    std::string messages = ReadFile("hc.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << messages;
    EXPECT_TRUE(FileExists(upper + ".HLP"));
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(line.rfind("Error", 0), 0u) << line;
      EXPECT_NE(line.rfind("Warning", 0), 0u) << line;
    }
  }
}

TEST_F(HelpSourcesTest, EveryCommandHasATopicWithItsKeywordInTheBrowseSequence) {
  std::vector<Topic> topics = ReadTopics(Compile("quilmk31"));
  std::set<std::string> steps;
  int commands = 0;
  for (int c = static_cast<int>(Command::Include); c <= static_cast<int>(Command::HpjBaggage); ++c) {
    std::string word(CommandWord(static_cast<Command>(c)));
    ++commands;
    const Topic* found = nullptr;
    for (const Topic& topic : topics)
      for (const std::string& keyword : topic.keywords)
        if (keyword == word) found = &topic;
    if (found == nullptr) {
      ADD_FAILURE() << "no topic has the keyword " << word;
      continue;
    }
    ASSERT_EQ(found->browse.size(), 1u) << found->context;
    EXPECT_EQ(found->browse[0].rfind("commands:", 0), 0u) << found->context << ": " << found->browse[0];
    EXPECT_TRUE(steps.insert(found->browse[0]).second) << "two topics at " << found->browse[0];
  }
  EXPECT_EQ(commands, 31);
}

// The ten buttons' ids, as the shell window gives them, with their topics.
TEST_F(HelpSourcesTest, MapHeaderGivesEachButtonsTopicItsId) {
  const std::map<std::string, int> expected = {
      {"btn_compile_rtf", IDB_COMPILE_RTF},   {"btn_help_compiler", IDB_HELP_COMPILER},
      {"btn_quillmark_help", IDB_QUILLMARK_HELP}, {"btn_view_help", IDB_VIEW_HELP},
      {"btn_deskrow_help", IDB_DESKROW_HELP}, {"btn_configure", IDB_CONFIGURE},
      {"btn_about", IDB_ABOUT},               {"btn_exit", IDB_EXIT},
      {"btn_error_file", IDB_ERROR_FILE},     {"btn_text_editor", IDB_TEXT_EDITOR}};
  std::vector<Topic> topics = ReadTopics(Compile("qlkshell"));
  std::string project = ReadFile("QLKSHELL.HPJ");
  std::string map = Section(project, "MAP");
  EXPECT_NE(map.find("#include <qlkshell_ids.h>"), std::string::npos) << map;

  std::map<std::string, int> defined;
  std::set<int> numbers;
  std::istringstream header(ReadFile("qlkshell_ids.h"));
  for (std::string line; std::getline(header, line);) {
    std::istringstream words(line);
    std::string directive, name;
    int number = 0;
    if (!(words >> directive >> name >> number) || directive != "#define") continue;
    defined[name] = number;
    numbers.insert(number);
    EXPECT_NE(Find(topics, name), nullptr) << name << " is no topic of qlkshell.src";
  }
  EXPECT_EQ(defined, expected);
  EXPECT_EQ(numbers.size(), 10u);
  EXPECT_EQ(*numbers.begin(), 1100);
  EXPECT_EQ(*numbers.rbegin(), 1109);
}

TEST_F(HelpSourcesTest, EveryHotspotAndOptionNamesADefinedTopic) {
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::vector<Topic> topics = ReadTopics(Compile(source));
    std::set<std::string> contexts;
    for (const Topic& topic : topics) {
      bool valid = !topic.context.empty() && topic.context.size() <= 255;
      for (char c : topic.context)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') valid = false;
      EXPECT_TRUE(valid) << "context string '" << topic.context << "'";
      EXPECT_TRUE(contexts.insert(topic.context).second) << "two topics " << topic.context;
    }
    int hotspots = 0;
    for (const Topic& topic : topics) {
      for (const std::string& target : topic.targets) {
        ++hotspots;
        EXPECT_TRUE(contexts.count(target)) << topic.context << " jumps to the undefined " << target;
      }
    }
    EXPECT_GT(hotspots, 20);
    std::string upper = source;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string project = ReadFile(upper + ".HPJ");
    std::string contents = Section(project, "OPTIONS");
    size_t option = contents.find("CONTENTS=");
    ASSERT_NE(option, std::string::npos);
    std::istringstream(contents.substr(option + 9)) >> contents;
    EXPECT_TRUE(contexts.count(contents)) << "CONTENTS=" << contents;
    std::istringstream aliases(Section(project, "ALIAS"));
    for (std::string line; std::getline(aliases, line);) {
      size_t equals = line.find('=');
      if (line.empty() || line[0] == ';' || equals == std::string::npos) continue;
      std::string target;
      std::istringstream(line.substr(equals + 1)) >> target;
      EXPECT_TRUE(contexts.count(target)) << "alias of " << target;
    }
  }
}

// The help file finds a topic by the hash of its context string, letters
// folded to one case: two context strings of one hash cannot both be found.
std::int32_t ContextHash(const std::string& context) {
  std::uint32_t hash = 0;
  for (char c : context) {
    unsigned value = 0;
    if (c >= '1' && c <= '9') value = c - '0';
    if (c == '0') value = 10;
    if (c == '.') value = 12;
    if (c == '_') value = 13;
    if (std::isalpha(static_cast<unsigned char>(c))) value = 17 + (std::toupper(static_cast<unsigned char>(c)) - 'A');
    hash = hash * 43 + value;
  }
  return static_cast<std::int32_t>(hash);
}

TEST_F(HelpSourcesTest, ContextStringsHaveDistinctHashes) {
  ASSERT_EQ(ContextHash("Intro"), 87923292);
  ASSERT_EQ(ContextHash("Quillmark_Main_Window"), -55112543);
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::map<std::int32_t, std::string> hashes = {{ContextHash("CREATE"), "CREATE"}};
    for (const Topic& topic : ReadTopics(Compile(source))) {
      if (topic.context == "CREATE") continue;
      auto [it, added] = hashes.emplace(ContextHash(topic.context), topic.context);
      EXPECT_TRUE(added) << topic.context << " and " << it->second << " have one hash";
    }
    EXPECT_GT(hashes.size(), 20u);
  }
}

TEST_F(HelpSourcesTest, GlossaryWordsArePopups) {
  std::vector<Topic> topics = ReadTopics(Compile("quilmk31"));
  const Topic* glossary = Find(topics, "glossary");
  ASSERT_NE(glossary, nullptr);
  std::set<std::string> entries;
  for (const Topic& topic : topics)
    if (topic.context.rfind("gloss_", 0) == 0) entries.insert(topic.context);
  std::set<std::string> listed(glossary->targets.begin(), glossary->targets.end());
  EXPECT_EQ(listed, entries) << "the glossary lists every gloss_ topic and nothing else";
  // Glossary words are pop-ups (underlined), not jumps (double-underlined).
  std::string rtf = ReadFile("QUILMK31.RTF");
  for (size_t at = rtf.find("}{\\v gloss_"); at != std::string::npos; at = rtf.find("}{\\v gloss_", at + 1)) {
    size_t opened = rtf.rfind("{\\u", at);
    ASSERT_NE(opened, std::string::npos);
    EXPECT_EQ(rtf.compare(opened, 5, "{\\ul "), 0) << rtf.substr(opened, at - opened + 20);
  }
  EXPECT_GE(entries.size(), 15u);
}

// The control words that the help compiler knows; text is never escaped on
// its way into the topic file, so an unescaped brace or backslash in the
// sources shows up here as a broken group or an unknown word.
TEST_F(HelpSourcesTest, TopicFileIsBalancedAndUsesKnownControlWords) {
  const std::set<std::string> known = {
      "rtf", "ansi", "deff", "fonttbl", "f", "froman", "fdecor", "fswiss", "colortbl", "red",
      "green", "blue", "footnote", "page", "par", "pard", "plain", "line", "tab", "b", "i",
      "ul", "uldb", "v", "fs", "cf", "qc", "ql"};
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::string rtf = Compile(source);
    int depth = 0;
    size_t line = 1;
    for (size_t i = 0; i < rtf.size(); ++i) {
      char c = rtf[i];
      if (c == '\n') ++line;
      if (c == '{') ++depth;
      if (c == '}') {
        --depth;
        ASSERT_TRUE(depth > 0 || i + 1 == rtf.size()) << "group closed too early, line " << line;
      }
      if (c != '\\') continue;
      char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
      if (next == '\\' || next == '{' || next == '}') {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      std::string word = rtf.substr(i + 1, end - i - 1);
      EXPECT_TRUE(known.count(word)) << "control word \\" << word << (next) << " on line " << line;
    }
    EXPECT_EQ(depth, 0);
  }
}

// "#{\\footnote" and the other footnote marks at the start of a line.
bool IsFootnote(const std::string& line) {
  return line.size() > 1 && std::string("#$K+!").find(line[0]) != std::string::npos &&
         line.compare(1, 10, "{\\footnote") == 0;
}

// The line ends in a control word such as \\fs20 (a line end delimits it).
bool EndsInControlWord(const std::string& line) {
  size_t at = line.size();
  while (at > 0 && std::isdigit(static_cast<unsigned char>(line[at - 1]))) --at;
  if (at > 0 && line[at - 1] == '-') --at;
  size_t letters = at;
  while (at > 0 && std::islower(static_cast<unsigned char>(line[at - 1]))) --at;
  return letters > at && at > 0 && line[at - 1] == '\\' && (at < 2 || line[at - 2] != '\\');
}

// The line holds nothing but control words (each with an optional number and
// delimiting space); their names go to `words`.
bool ControlWordsOnly(const std::string& line, std::vector<std::string>& words) {
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] != '\\') return false;
    size_t start = ++at;
    while (at < line.size() && std::islower(static_cast<unsigned char>(line[at]))) ++at;
    if (at == start) return false;
    words.push_back(line.substr(start, at - start));
    if (at < line.size() && line[at] == '-') ++at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at < line.size() && line[at] == ' ') ++at;
  }
  return true;
}

// A line end is no space in RTF: a text line that ends in a word, followed by
// one that begins with a word, runs the two together.
TEST_F(HelpSourcesTest, NoWordsRunTogetherAcrossLines) {
  auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::string(".,;:)?!'\"").find(c) != std::string::npos; };
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::istringstream in(Compile(source));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    for (size_t n = 0; n + 1 < lines.size(); ++n) {
      const std::string& line = lines[n];
      if (line.empty() || !is_word(line.back()) || EndsInControlWord(line) || IsFootnote(line)) {
        continue;  // a footnote's text ends inside its own group
      }
      size_t next = n + 1;
      bool separated = false;
      while (next < lines.size()) {
        std::string rest = lines[next].substr(lines[next].find_first_not_of('}') == std::string::npos
                                                  ? lines[next].size()
                                                  : lines[next].find_first_not_of('}'));
        std::vector<std::string> words;
        if (!rest.empty() && !ControlWordsOnly(rest, words)) break;
        for (const std::string& word : words)
          if (word == "par" || word == "line" || word == "page" || word == "pard" || word == "tab") separated = true;
        ++next;
      }
      if (separated || next == lines.size()) continue;
      std::string following = lines[next].substr(lines[next].find_first_not_of('}'));
      if (IsFootnote(following)) continue;
      bool word_follows = is_word(following[0]) || following.rfind("{\\b", 0) == 0 ||
                          following.rfind("{\\i", 0) == 0 || following.rfind("{\\ul", 0) == 0 ||
                          following.rfind("{\\f1", 0) == 0;
      EXPECT_FALSE(word_follows) << "line " << n + 1 << " runs into the next: '" << line << "' + '"
                                 << following.substr(0, 30) << "'";
    }
  }
}

}  // namespace
