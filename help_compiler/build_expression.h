// BUILD= of [OPTIONS]: which topics a build takes, as an expression of
// build tags with ~ (not), & (and), | (or) and parentheses, in that order of
// binding. A topic without `*` build tags is always built.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class BuildExpression {
 public:
  // Parsed, or nothing with `why` said. Tags are compared without regard
  // to case.
  static std::optional<BuildExpression> Parse(std::string_view text, std::string& why);

  // True when a topic with these tags (upper case) is built.
  bool Holds(const std::set<std::string>& tags) const;

  // Every tag the expression names, in upper case.
  const std::vector<std::string>& Tags() const { return tags_; }

 private:
  // Postfix: a tag pushes whether the topic has it; the operators combine.
  struct Step {
    char op = 0;  // 0 tag, '~', '&', '|'
    std::string tag;
  };
  std::vector<Step> steps_;
  std::vector<std::string> tags_;
  friend class BuildExpressionParser;
};
