// The TextMate grammar: valid JSON, every pattern compiles with Oniguruma
// (the regex engine of TextMate grammars), and the patterns colour the
// example metascripts' lines as they should.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/docs/editors/oniguruma_regex.h"

namespace {

using nlohmann::json;

const std::string kSource = QUILLMARK_SOURCE_DIR;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Rule {
  std::unique_ptr<OnigurumaRegex> regex;
  std::string name;                    // of the whole match
  std::vector<std::string> captures;   // by group number
};

// The grammar's match rules, in the order they are tried: the top-level
// patterns with their includes and nested patterns resolved.
class Grammar {
 public:
  explicit Grammar(const json& grammar) : grammar_(grammar) { Gather(grammar_["patterns"]); }

  const std::vector<Rule>& rules() const { return rules_; }

  // The (text, scope) pairs that the rules give `line`, left to right.
  std::vector<std::pair<std::string, std::string>> Tokens(const std::string& line) const {
    std::vector<std::pair<std::string, std::string>> tokens;
    size_t at = 0;
    while (at < line.size()) {
      const Rule* best = nullptr;
      std::vector<std::pair<int, int>> best_groups;
      for (const Rule& rule : rules_) {
        bool failed = false;
        auto groups = rule.regex->Search(line, at, failed);
        EXPECT_FALSE(failed) << "search failed on: " << line;
        if (!groups.empty() && (best == nullptr || groups[0].first < best_groups[0].first)) {
          best = &rule;
          best_groups = std::move(groups);
        }
      }
      if (best == nullptr) break;
      auto text = [&](std::pair<int, int> group) {
        return line.substr(static_cast<size_t>(group.first), static_cast<size_t>(group.second - group.first));
      };
      if (!best->name.empty()) tokens.push_back({text(best_groups[0]), best->name});
      for (size_t i = 1; i < best_groups.size() && i < best->captures.size(); ++i) {
        if (best_groups[i].first >= 0 && !best->captures[i].empty()) {
          tokens.push_back({text(best_groups[i]), best->captures[i]});
        }
      }
      size_t end = static_cast<size_t>(best_groups[0].second);
      at = end > at ? end : at + 1;
    }
    return tokens;
  }

 private:
  void Gather(const json& patterns) {
    for (const json& pattern : patterns) {
      if (pattern.contains("include")) {
        std::string target = pattern["include"];
        ASSERT_EQ(target.substr(0, 1), "#") << "only repository includes are used";
        ASSERT_TRUE(grammar_["repository"].contains(target.substr(1))) << target;
        const json& entry = grammar_["repository"][target.substr(1)];
        if (entry.contains("patterns")) {
          Gather(entry["patterns"]);
        } else {
          Gather(json::array({entry}));
        }
        continue;
      }
      ASSERT_FALSE(pattern.contains("begin")) << "the grammar uses match rules only";
      ASSERT_TRUE(pattern.contains("match"));
      Rule rule;
      rule.regex = std::make_unique<OnigurumaRegex>(pattern["match"].get<std::string>());
      EXPECT_EQ(rule.regex->error(), "") << pattern["match"];
      rule.name = pattern.value("name", "");
      if (pattern.contains("captures")) {
        for (const auto& [number, capture] : pattern["captures"].items()) {
          size_t index = std::stoul(number);
          if (rule.captures.size() <= index) rule.captures.resize(index + 1);
          rule.captures[index] = capture["name"];
        }
      }
      if (rule.regex->error().empty()) rules_.push_back(std::move(rule));
    }
  }

  json grammar_;
  std::vector<Rule> rules_;
};

class TextMateGrammarTest : public ::testing::Test {
 protected:
  static json Load() {
    return json::parse(ReadText(kSource + "/docs/editors/textmate/quillmark.tmLanguage.json"));
  }
};

TEST_F(TextMateGrammarTest, IsJsonWhosePatternsCompile) {
  json grammar = Load();
  EXPECT_EQ(grammar["scopeName"], "source.quillmark");
  Grammar rules(grammar);
  EXPECT_GE(rules.rules().size(), 8u);
  OnigurumaRegex first_line(grammar["firstLineMatch"].get<std::string>());
  EXPECT_EQ(first_line.error(), "");
}

using Tokens = std::vector<std::pair<std::string, std::string>>;

struct LineCase {
  const char* line;
  Tokens expected;
};

TEST_F(TextMateGrammarTest, ColoursCommandsCommentsHotspotsAndIncludes) {
  Grammar grammar(Load());
  const LineCase cases[] = {
      {"; a comment\n", {{"; a comment", "comment.line.semicolon.quillmark"}}},
      {"  ;note\n", {{"  ;note", "comment.line.semicolon.quillmark"}}},
      {"x ; y\n", {}},
      {".INCLUDE reference.src\n",
       {{".INCLUDE", "keyword.control.import.quillmark"},
        {"reference.src", "string.unquoted.include-name.quillmark"}}},
      {".LINK commands \" Metascript commands \"\n",
       {{".LINK", "keyword.other.hotspot.quillmark"},
        {"commands", "entity.name.tag.context-string.quillmark"},
        {"\" Metascript commands \"", "string.quoted.double.hotspot-text.quillmark"},
        {"\"", "punctuation.definition.string.begin.quillmark"},
        {"\"", "punctuation.definition.string.end.quillmark"}}},
      {".macrolink Back() \"back.bmp\"\n",
       {{".macrolink", "keyword.other.hotspot.quillmark"},
        {"Back()", "entity.name.tag.context-string.quillmark"},
        {"\"back.bmp\"", "string.quoted.double.hotspot-text.quillmark"},
        {"\"", "punctuation.definition.string.begin.quillmark"},
        {"\"", "punctuation.definition.string.end.quillmark"}}},
      {".topic intro\n", {{".topic", "keyword.other.command.quillmark"}}},
      {".ULBOLD x\n", {{".ULBOLD", "keyword.other.command.quillmark"}}},
      {".TOPIC\tintro\n", {}},  // a tab makes the word text
      {".TOPC intro\n", {}},
      {".HPJOPT COMPRESS=0\n",
       {{".HPJOPT", "keyword.other.project.quillmark"},
        {" COMPRESS=0", "string.unquoted.project-line.quillmark"}}},
      {"{\\b bold} \\{ x\n",
       {{"{", "punctuation.section.group.rtf.quillmark"},
        {"\\b", "support.function.rtf-control-word.quillmark"},
        {"}", "punctuation.section.group.rtf.quillmark"},
        {"\\{", "constant.character.escape.rtf.quillmark"}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(grammar.Tokens(c.line), c.expected);
  }
}

TEST_F(TextMateGrammarTest, RunsOnTheExamples) {
  Grammar grammar(Load());
  std::set<std::string> scopes;
  for (const char* name : {"guide.src", "reference.src"}) {
    std::istringstream lines(ReadText(kSource + "/examples/" + name));
    for (std::string line; std::getline(lines, line);) {
      for (const auto& [text, scope] : grammar.Tokens(line + "\n")) scopes.insert(scope);
    }
  }
  for (const char* scope : {"comment.line.semicolon.quillmark", "keyword.control.import.quillmark",
                            "string.unquoted.include-name.quillmark",
                            "string.quoted.double.hotspot-text.quillmark",
                            "keyword.other.command.quillmark", "keyword.other.project.quillmark"}) {
    EXPECT_EQ(scopes.count(scope), 1u) << scope;
  }
}

}  // namespace
