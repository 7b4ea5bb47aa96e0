// The files by which a viewer finds topics: the titles (|TTLBTREE), the K
// keywords (|KWBTREE, |KWDATA, |KWMAP) and the keywords of each MULTIKEY
// table (the same three, named by the table's letter).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "help_compiler/internal_files.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"

// What of them needs no TOPICOFFSET: the keywords of each table gathered
// and ordered, their topics by number. It refers to the facts' texts.
struct OrderedKeywords {
  std::vector<std::vector<KeywordTopics>> tables;  // one a MULTIKEY table, in the project's order
  std::vector<KeywordTopics> keywords;             // the K footnotes'
};
OrderedKeywords OrderKeywords(const Project& project, const TopicFacts& facts);

// Adds them to `files`; `topic_offsets` holds each topic's TOPICOFFSET.
// `ordered`: the facts' keywords ordered before (else they are ordered here).
void AddIndexFiles(const Project& project, const TopicFacts& facts, const std::vector<std::uint32_t>& topic_offsets,
                   std::map<std::string, std::string>& files, const OrderedKeywords* ordered = nullptr);
