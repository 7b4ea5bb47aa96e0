#include "help_compiler/rtf_tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A view of the one character `c` (a control symbol's, which a line end
// after the backslash makes '\n' whatever the file holds).
std::string_view Character(char c) {
  static const auto kCharacters = [] {
    std::array<char, 256> characters{};
    for (int i = 0; i < 256; ++i) characters[i] = static_cast<char>(i);
    return characters;
  }();
  return {&kCharacters[static_cast<unsigned char>(c)], 1};
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RtfToken RtfTokenizer::Next() {
  while (at_ < rtf_.size()) {
    char c = rtf_[at_];
    RtfToken token;
    token.line = line_;
    if (c == '\n') {
      ++line_;
      ++at_;
      continue;
    }
    if (c == '\r') {
      ++at_;
      continue;
    }
    ++at_;
    if (c == '{') {
      token.kind = RtfTokenKind::GroupStart;
      return token;
    }
    if (c == '}') {
      token.kind = RtfTokenKind::GroupEnd;
      return token;
    }
    if (c != '\\') {
      token.kind = RtfTokenKind::Text;
      token.byte = c;
      return token;
    }
    if (at_ >= rtf_.size()) {  // a lone backslash at the end
      token.kind = RtfTokenKind::Text;
      token.byte = '\\';
      return token;
    }
    char next = rtf_[at_];
    if (!IsLetter(next)) {
      ++at_;
      if (next == '\'' && at_ + 1 < rtf_.size() && HexValue(rtf_[at_]) >= 0 && HexValue(rtf_[at_ + 1]) >= 0) {
        token.kind = RtfTokenKind::Text;
        token.byte = static_cast<char>(HexValue(rtf_[at_]) * 16 + HexValue(rtf_[at_ + 1]));
        at_ += 2;
        return token;
      }
      if (next == '\n') ++line_;
      if (next == '\r' && at_ < rtf_.size() && rtf_[at_] == '\n') {
        ++at_;
        ++line_;
        next = '\n';
      }
      token.kind = RtfTokenKind::ControlSymbol;
      token.word = Character(next);
      return token;
    }
    token.kind = RtfTokenKind::ControlWord;
    std::size_t start = at_;
    while (at_ < rtf_.size() && IsLetter(rtf_[at_])) ++at_;
    token.word = rtf_.substr(start, at_ - start);
    bool negative = at_ < rtf_.size() && rtf_[at_] == '-' && at_ + 1 < rtf_.size() && IsDigit(rtf_[at_ + 1]);
    if (negative) ++at_;
    if (at_ < rtf_.size() && IsDigit(rtf_[at_])) {
      long long value = 0;
      while (at_ < rtf_.size() && IsDigit(rtf_[at_])) {
        if (value < std::numeric_limits<int>::max()) value = value * 10 + (rtf_[at_] - '0');
        ++at_;
      }
      if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
      token.parameter = static_cast<int>(negative ? -value : value);
    }
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiting space
    return token;
  }
  RtfToken end;
  end.line = line_;
  return end;
}

void RtfTokenizer::Skip(std::size_t n) {
  for (std::size_t end = std::min(at_ + n, rtf_.size()); at_ < end; ++at_)
    if (rtf_[at_] == '\n') ++line_;
}

std::string_view RtfTokenizer::TakePlainText() {
  std::size_t start = at_;
#if defined(__SSE2__)
  // 16 bytes at a time: a run of text is a line of tens of bytes.
  const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), backslash = _mm_set1_epi8('\\');
  const __m128i newline = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
  while (at_ + 16 <= rtf_.size()) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rtf_.data() + at_));
    __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
                     _mm_cmpeq_epi8(block, backslash)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, newline), _mm_cmpeq_epi8(block, cr)),
                     _mm_cmpeq_epi8(block, tab)));
    if (int mask = _mm_movemask_epi8(found); mask != 0) {
      at_ += static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
      return rtf_.substr(start, at_ - start);
    }
    at_ += 16;
  }
#endif
  while (at_ < rtf_.size()) {
    char c = rtf_[at_];
    if (c == '{' || c == '}' || c == '\\' || c == '\n' || c == '\r' || c == '\t') break;
    ++at_;
  }
  return rtf_.substr(start, at_ - start);
}
