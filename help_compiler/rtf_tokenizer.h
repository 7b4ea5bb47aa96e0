// Splits RTF into its tokens: group braces, control words with their
// parameters, control symbols, and text bytes, each with its line.
#pragma once

#include <optional>
#include <string_view>

enum class RtfTokenKind {
  GroupStart,
  GroupEnd,
  ControlWord,    // `word`, with `parameter` when one was written
  ControlSymbol,  // `word` is the one character after the backslash
  Text,           // one byte in `byte` (\'hh gives its byte too)
  End,
};

struct RtfToken {
  RtfTokenKind kind = RtfTokenKind::End;
  std::string_view word;  // in the tokenizer's text, or a symbol's one character
  std::optional<int> parameter;
  char byte = 0;
  int line = 1;
};

class RtfTokenizer {
 public:
  explicit RtfTokenizer(std::string_view rtf) : rtf_(rtf) {}

  RtfToken Next();

  // The bytes not read yet, and skipping `n` of them: pictures (\{bmc x\})
  // are read as raw text this way.
  std::string_view Rest() const { return rtf_.substr(at_); }
  void Skip(std::size_t n);

  // Where the next token starts looking, and the line it stands on; the
  // whole text, and moving to a place in it (a token's start) and its line.
  std::size_t Position() const { return at_; }
  int Line() const { return line_; }
  std::string_view Text() const { return rtf_; }
  void MoveTo(std::size_t at, int line) {
    at_ = at;
    line_ = line;
  }

  // The run of text bytes from here that need no token of their own (no
  // brace, backslash, tab or line end), taken at once.
  std::string_view TakePlainText();

 private:
  std::string_view rtf_;
  std::size_t at_ = 0;
  int line_ = 1;
};
