#include "help_compiler/build_expression.h"

#include <algorithm>
#include <cctype>

class BuildExpressionParser {
 public:
  BuildExpressionParser(std::string_view text, BuildExpression& out) : text_(text), out_(out) {}

  bool Run(std::string& why) {
    if (!Or(why)) return false;
    Blanks();
    if (at_ < text_.size()) {
      why = "unexpected '" + std::string(1, text_[at_]) + "'";
      return false;
    }
    return true;
  }

 private:
  // Recursion is bounded: a line of the project file has at most 2047
  // characters, so at most that many nested parentheses or '~'.
  bool Or(std::string& why) {
    if (!And(why)) return false;
    while (Take('|')) {
      if (!And(why)) return false;
      out_.steps_.push_back({'|', {}});
    }
    return true;
  }

  bool And(std::string& why) {
    if (!Not(why)) return false;
    while (Take('&')) {
      if (!Not(why)) return false;
      out_.steps_.push_back({'&', {}});
    }
    return true;
  }

  bool Not(std::string& why) {
    if (Take('~')) {
      if (!Not(why)) return false;
      out_.steps_.push_back({'~', {}});
      return true;
    }
    if (Take('(')) {
      if (!Or(why)) return false;
      if (!Take(')')) {
        why = "')' missing";
        return false;
      }
      return true;
    }
    Blanks();
    std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    if (at_ == start) {
      why = at_ < text_.size() ? "build tag expected before '" + std::string(1, text_[at_]) + "'"
                               : "build tag expected at the end";
      return false;
    }
    std::string tag(text_.substr(start, at_ - start));
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::find(out_.tags_.begin(), out_.tags_.end(), tag) == out_.tags_.end()) out_.tags_.push_back(tag);
    out_.steps_.push_back({0, std::move(tag)});
    return true;
  }

  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::string_view text_;
  BuildExpression& out_;
  std::size_t at_ = 0;
};

std::optional<BuildExpression> BuildExpression::Parse(std::string_view text, std::string& why) {
  BuildExpression expression;
  if (!BuildExpressionParser(text, expression).Run(why)) return std::nullopt;
  return expression;
}

bool BuildExpression::Holds(const std::set<std::string>& tags) const {
  std::vector<bool> stack;
  for (const Step& step : steps_) {
    if (step.op == 0) {
      stack.push_back(tags.count(step.tag) > 0);
    } else if (step.op == '~') {
      stack.back() = !stack.back();
    } else {
      bool right = stack.back();
      stack.pop_back();
      stack.back() = step.op == '&' ? stack.back() && right : stack.back() || right;
    }
  }
  return stack.empty() || stack.back();
}
