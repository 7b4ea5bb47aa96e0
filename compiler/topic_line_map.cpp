#include "compiler/topic_line_map.h"

#include <algorithm>

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

void TopicLineMap::Add(size_t topic_line, std::string_view file, size_t script_line,
                       std::string_view name) {
  // The marks of one file come together, so only the last name is compared.
  if (files_.empty() || files_.back() != file) files_.emplace_back(file);
  marks_.push_back({topic_line, files_.size() - 1, script_line, names_.size(), name.size()});
  names_ += name;
}

std::optional<ScriptPlace> TopicLineMap::Find(size_t topic_line, std::string_view name) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), topic_line,
                                [](size_t line, const Mark& mark) { return line < mark.topic_line; });
  if (after == marks_.begin()) return std::nullopt;
  auto chosen = after - 1;
  if (!name.empty()) {
    for (auto mark = chosen;; --mark) {
      if (mark->topic_line != chosen->topic_line) break;
      if (SameIgnoringCase(std::string_view(names_).substr(mark->name_at, mark->name_size), name)) {
        chosen = mark;
        break;
      }
      if (mark == marks_.begin()) break;
    }
  }
  if (chosen->file == kNoFile) return std::nullopt;
  return ScriptPlace{files_[chosen->file], chosen->script_line};
}

void TopicLineMap::EndAt(size_t topic_line) { marks_.push_back({topic_line, kNoFile, 0, names_.size(), 0}); }

void TopicLineMap::Clear() {
  files_.clear();
  marks_.clear();
  names_.clear();
}
