// The files by which a viewer finds topics: the titles (|TTLBTREE), the K
// keywords (|KWBTREE, |KWDATA, |KWMAP) and the keywords of each MULTIKEY
// table (the same three, named by the table's letter).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"

// Adds them to `files`; `topic_offsets` holds each topic's TOPICOFFSET.
void AddIndexFiles(const Project& project, const TopicFacts& facts, const std::vector<std::uint32_t>& topic_offsets,
                   std::map<std::string, std::string>& files);
