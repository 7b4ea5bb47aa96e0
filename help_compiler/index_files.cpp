#include "help_compiler/index_files.h"

#include <future>

OrderedKeywords OrderKeywords(const Project& project, const TopicFacts& facts) {
  OrderedKeywords ordered;
  for (const MultiKey& table : project.multikeys) {
    std::vector<KeywordUse> uses;
    for (std::size_t t = 0; t < facts.size(); ++t)
      for (const TopicFacts::LetterKeyword& keyword : facts.LetterKeywords(t))
        if (keyword.letter == table.letter) uses.push_back({facts.Text(keyword.text), static_cast<std::uint32_t>(t)});
    ordered.tables.push_back(OrderKeywords(uses));
  }
  std::vector<KeywordUse> uses;
  for (std::size_t t = 0; t < facts.size(); ++t)
    for (const TopicFacts::TextRef& keyword : facts.Keywords(t))
      uses.push_back({facts.Text(keyword), static_cast<std::uint32_t>(t)});
  ordered.keywords = OrderKeywords(uses);
  return ordered;
}

void AddIndexFiles(const Project& project, const TopicFacts& facts, const std::vector<std::uint32_t>& topic_offsets,
                   std::map<std::string, std::string>& files, const OrderedKeywords* ordered) {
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
  OrderedKeywords ordered_here;
  if (!ordered) {
    ordered_here = OrderKeywords(project, facts);
    ordered = &ordered_here;
  }
  for (std::size_t m = 0; m < project.multikeys.size(); ++m) {
    if (ordered->tables[m].empty()) continue;
    KeywordFiles kw = KeywordFilesFor(ordered->tables[m], &topic_offsets);
    std::string prefix = std::string("|") + project.multikeys[m].letter;
    files[prefix + "WBTREE"] = std::move(kw.btree);
    files[prefix + "WDATA"] = std::move(kw.data);
    files[prefix + "WMAP"] = std::move(kw.map);
  }
  if (!ordered->keywords.empty()) {
    KeywordFiles kw = KeywordFilesFor(ordered->keywords, &topic_offsets);
    files["|KWBTREE"] = std::move(kw.btree);
    files["|KWDATA"] = std::move(kw.data);
    files["|KWMAP"] = std::move(kw.map);
  }
  files["|TTLBTREE"] = titles.get();
}
