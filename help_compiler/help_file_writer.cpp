#include "help_compiler/help_file_writer.h"

#include <map>

#include "help_compiler/help_container.h"
#include "help_compiler/internal_files.h"
#include "help_compiler/name_resolution.h"
#include "help_compiler/topic_layout.h"
#include "help_compiler/topic_messages.h"

std::string BuildHelpFile(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  Resolution names = ResolveNames(project, model, diagnostics);
  TopicLayout layout = LayOutTopics(model, names.browse, diagnostics);
  if (diagnostics.ErrorCount() > 0) return {};
  if (!FontFileFits(model.faces.size(), layout.fonts.size())) {
    diagnostics.Error(topic_message::kBeyondLimits, {},
                      "the topic files use " + std::to_string(model.faces.size()) + " fonts in " +
                          std::to_string(layout.fonts.size()) +
                          " combinations, more than a help file can hold");
    return {};
  }

  auto offset_of = [&](int topic) {
    return topic >= 0 && static_cast<std::size_t>(topic) < layout.topic_offsets.size()
               ? layout.topic_offsets[topic]
               : 0u;
  };

  std::map<std::string, std::string> files;
  files["|SYSTEM"] = SystemFile(project, offset_of(names.contents_topic), 0);
  files["|TOPIC"] = UncompressedTopicFile(layout);
  files["|FONT"] = FontFile(model.faces, layout.fonts);

  std::vector<ContextEntry> contexts;
  for (const ResolvedContext& c : names.contexts) contexts.push_back({c.hash, offset_of(c.topic)});
  files["|CONTEXT"] = ContextFile(std::move(contexts));

  // |CTXOMAP counts its numbers in 16 bits.
  if (names.map.size() > 0xFFFF) {
    diagnostics.Error(topic_message::kBeyondLimits, {},
                      "[MAP] gives " + std::to_string(names.map.size()) +
                          " context numbers, more than a help file can hold (65535)");
    return {};
  }
  std::vector<MapNumber> map;
  for (const ResolvedMapNumber& m : names.map) map.push_back({m.number, offset_of(m.topic)});
  files["|CTXOMAP"] = ContextMapFile(map);

  std::vector<TitleEntry> titles;
  std::vector<KeywordUse> keywords;
  for (std::size_t t = 0; t < model.topics.size(); ++t) {
    const Topic& topic = model.topics[t];
    titles.push_back({layout.topic_offsets[t], topic.title ? topic.title->text : ""});
    for (const SourceText& keyword : topic.keywords) keywords.push_back({keyword.text, layout.topic_offsets[t]});
  }
  files["|TTLBTREE"] = TitleFile(titles);
  if (!keywords.empty()) {
    KeywordFiles kw = KeywordFilesFor(keywords);
    files["|KWBTREE"] = std::move(kw.btree);
    files["|KWDATA"] = std::move(kw.data);
    files["|KWMAP"] = std::move(kw.map);
  }
  return BuildHelpContainer(files);
}
