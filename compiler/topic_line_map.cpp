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

void TopicLineMap::AddTopic(size_t topic_line, std::string_view file, size_t script_line,
                            std::string_view context) {
  Add(Kind::Topic, topic_line, file, script_line, context, {});
}

void TopicLineMap::AddHotspot(size_t topic_line, std::string_view file, size_t script_line,
                              std::string_view target, std::string_view text) {
  Add(Kind::Hotspot, topic_line, file, script_line, target, text);
}

void TopicLineMap::EndAt(size_t topic_line) { Add(Kind::End, topic_line, {}, 0, {}, {}); }

void TopicLineMap::Add(Kind kind, size_t topic_line, std::string_view file, size_t script_line,
                       std::string_view name, std::string_view text) {
  // The marks of one file come together, so only the last name is compared.
  if (files_.empty() || files_.back() != file) files_.emplace_back(file);
  marks_.push_back(
      {topic_line, kind, files_.size() - 1, script_line, names_.size(), name.size(), text.size()});
  names_ += name;
  names_ += text;
}

bool TopicLineMap::Names(const Mark& mark, std::string_view name) const {
  std::string_view names = std::string_view(names_).substr(mark.name_at, mark.name_size + mark.text_size);
  return SameIgnoringCase(names.substr(0, mark.name_size), name) ||
         (mark.text_size > 0 && SameIgnoringCase(names.substr(mark.name_size), name));
}

std::optional<ScriptPlace> TopicLineMap::Find(size_t topic_line, std::string_view name) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), topic_line,
                                [](size_t line, const Mark& mark) { return line < mark.topic_line; });
  if (after == marks_.begin() || (after - 1)->kind == Kind::End) return std::nullopt;
  size_t line = (after - 1)->topic_line;
  if (!name.empty()) {
    for (auto mark = after; mark != marks_.begin() && (mark - 1)->topic_line == line;) {
      --mark;
      if (Names(*mark, name)) return PlaceOf(*mark);
    }
  }
  // The topic the line is in; before the first, the nearest hotspot.
  for (auto mark = after; mark != marks_.begin();) {
    --mark;
    if (mark->kind == Kind::Topic) return PlaceOf(*mark);
  }
  return PlaceOf(*(after - 1));
}

void TopicLineMap::Clear() {
  files_.clear();
  marks_.clear();
  names_.clear();
}
