// A pattern compiled by Oniguruma. Kept apart from the tests because
// Oniguruma's header and the C library's regex.h (which GoogleTest takes
// in) both define struct re_registers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class OnigurumaRegex {
 public:
  explicit OnigurumaRegex(const std::string& pattern);
  ~OnigurumaRegex();
  OnigurumaRegex(const OnigurumaRegex&) = delete;
  OnigurumaRegex& operator=(const OnigurumaRegex&) = delete;

  // Empty when the pattern compiled; else Oniguruma's message.
  const std::string& error() const { return error_; }

  // The first match at or after `from`: (begin, end) of the match and of
  // each group, (-1, -1) for a group that took no part; empty when there is
  // none. `failed` is set when the search itself failed.
  std::vector<std::pair<int, int>> Search(const std::string& text, size_t from, bool& failed) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::string error_;
};
