#include "help_compiler/index_files.h"

#include <future>

#include "help_compiler/internal_files.h"

void AddIndexFiles(const Project& project, const TopicFacts& facts, const std::vector<std::uint32_t>& topic_offsets,
                   std::map<std::string, std::string>& files) {
  // The entries refer to the facts' texts. The titles are made on a thread
  // of their own while the keywords are made on this one (where the system
  // gives no thread, here, when they are taken).
  auto make_titles = [&facts, &topic_offsets] {
    std::vector<TitleEntry> entries;
    entries.reserve(facts.size());
    for (std::size_t t = 0; t < facts.size(); ++t) entries.push_back({topic_offsets[t], facts.Title(t)});
    return TitleFile(entries);
  };
  std::future<std::string> titles = std::async(std::launch::async | std::launch::deferred, make_titles);
  for (const MultiKey& table : project.multikeys) {
    std::vector<KeywordUse> uses;
    for (std::size_t t = 0; t < facts.size(); ++t)
      for (const TopicFacts::LetterKeyword& keyword : facts.LetterKeywords(t))
        if (keyword.letter == table.letter) uses.push_back({facts.Text(keyword.text), topic_offsets[t]});
    if (uses.empty()) continue;
    KeywordFiles kw = KeywordFilesFor(uses);
    std::string prefix = std::string("|") + table.letter;
    files[prefix + "WBTREE"] = std::move(kw.btree);
    files[prefix + "WDATA"] = std::move(kw.data);
    files[prefix + "WMAP"] = std::move(kw.map);
  }
  std::vector<KeywordUse> keywords;
  for (std::size_t t = 0; t < facts.size(); ++t)
    for (const TopicFacts::TextRef& keyword : facts.Keywords(t))
      keywords.push_back({facts.Text(keyword), topic_offsets[t]});
  if (!keywords.empty()) {
    KeywordFiles kw = KeywordFilesFor(keywords);
    files["|KWBTREE"] = std::move(kw.btree);
    files["|KWDATA"] = std::move(kw.data);
    files["|KWMAP"] = std::move(kw.map);
  }
  files["|TTLBTREE"] = titles.get();
}
