#include "tests/docs/editors/oniguruma_regex.h"

#include <oniguruma.h>

struct OnigurumaRegex::Compiled {
  OnigRegex regex = nullptr;
  ~Compiled() {
    if (regex != nullptr) onig_free(regex);
  }
};

OnigurumaRegex::OnigurumaRegex(const std::string& pattern) : compiled_(std::make_unique<Compiled>()) {
  static bool initialised = [] {
    static OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    return onig_initialize(encodings, 1) == ONIG_NORMAL;
  }();
  if (!initialised) {
    error_ = "Oniguruma did not initialise";
    return;
  }
  OnigErrorInfo info;
  const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
  int result = onig_new(&compiled_->regex, begin, begin + pattern.size(), ONIG_OPTION_CAPTURE_GROUP,
                        ONIG_ENCODING_UTF8, ONIG_SYNTAX_ONIGURUMA, &info);
  if (result != ONIG_NORMAL) {
    OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(message, result, &info);
    error_ = reinterpret_cast<const char*>(message);
    compiled_->regex = nullptr;
  }
}

OnigurumaRegex::~OnigurumaRegex() = default;

std::vector<std::pair<int, int>> OnigurumaRegex::Search(const std::string& text, size_t from,
                                                        bool& failed) const {
  failed = compiled_->regex == nullptr;
  if (failed) return {};
  const auto* start = reinterpret_cast<const OnigUChar*>(text.data());
  const OnigUChar* end = start + text.size();
  OnigRegion* region = onig_region_new();
  int found = onig_search(compiled_->regex, start, end, start + from, end, region, ONIG_OPTION_NONE);
  failed = found < 0 && found != ONIG_MISMATCH;
  std::vector<std::pair<int, int>> groups;
  if (found >= 0) {
    for (int i = 0; i < region->num_regs; ++i) groups.push_back({region->beg[i], region->end[i]});
  }
  onig_region_free(region, 1);
  return groups;
}
