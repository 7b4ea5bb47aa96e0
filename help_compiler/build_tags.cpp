#include "help_compiler/build_tags.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "help_compiler/topic_messages.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

BuildTagFilter::BuildTagFilter(const Project& project) : project_(project) {
  for (const ProjectName& tag : project.build_tags) declared_.insert(Upper(tag.name));
}

bool BuildTagFilter::Keeps(const Topic& topic, Diagnostics& diagnostics) const {
  std::set<std::string> tags;
  for (const SourceText& footnote : topic.build_tags) {
    // One footnote may give several tags, separated by ';'.
    for (std::size_t begin = 0; begin <= footnote.text.size();) {
      std::size_t end = std::min(footnote.text.find(';', begin), footnote.text.size());
      std::string tag = Upper(Trim(footnote.text.substr(begin, end - begin)));
      begin = end + 1;
      if (tag.empty()) continue;
      if (!declared_.count(tag)) {
        diagnostics.Warning(topic_message::kBuildTagUndeclared, topic_message::kBuildTagUndeclaredLevel,
                            {topic.file, 0, topic.number, footnote.source_line},
                            "build tag '" + tag + "' is not in [BUILDTAGS]");
        continue;
      }
      tags.insert(tag);
    }
  }
  return tags.empty() || !project_.build || project_.build->Holds(tags);
}

void SelectBuildTopics(const Project& project, HelpModel& model, Diagnostics& diagnostics) {
  BuildTagFilter filter(project);
  std::vector<Topic> kept;
  kept.reserve(model.topics.size());
  for (Topic& topic : model.topics)
    if (filter.Keeps(topic, diagnostics)) kept.push_back(std::move(topic));
  model.topics = std::move(kept);
}
