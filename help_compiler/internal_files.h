// The contents of the help file's internal files, each from what the
// resolution and the layout decided.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "help_compiler/help_model.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_layout.h"

// |SYSTEM of a Windows 3.1 file (minor 21): TITLE, COPYRIGHT (empty when not
// given) and CONTENTS in the order of [OPTIONS], then one CONFIG record per
// macro. `flags`: 0 uncompressed topic blocks, 4 LZ77.
std::string SystemFile(const Project& project, std::uint32_t contents_offset, std::uint16_t flags);
// A WINDOW record (|SYSTEM type 6, 90 bytes) of a [WINDOWS] line.
std::string WindowRecord(const WindowDefinition& window);

// Whether |FONT can hold `faces` face names and `descriptors` descriptors:
// it counts both, and places the descriptors, in 16 bits.
bool FontFileFits(std::size_t faces, std::size_t descriptors);

// |FONT: the faces, then the descriptors in the order the text selects them.
std::string FontFile(const std::vector<FontFace>& faces, const std::vector<FontDescriptor>& fonts);

struct ContextEntry {
  std::int32_t hash = 0;
  std::uint32_t offset = 0;  // TOPICOFFSET
};
// |CONTEXT: a B+ tree of hashes in signed order.
std::string ContextFile(std::vector<ContextEntry> entries);

struct MapNumber {
  std::int32_t number = 0;
  std::uint32_t offset = 0;
};
// |CTXOMAP: [MAP] numbers in the project's order.
std::string ContextMapFile(const std::vector<MapNumber>& numbers);

struct TitleEntry {
  std::uint32_t offset = 0;
  std::string_view title;  // valid while the file is made
};
// |TTLBTREE: every topic's title by TOPICOFFSET (entries in topic order).
std::string TitleFile(const std::vector<TitleEntry>& titles);

struct KeywordFiles {
  std::string btree;  // |KWBTREE
  std::string data;   // |KWDATA
  std::string map;    // |KWMAP
};
struct KeywordUse {
  std::string_view keyword;  // valid while the files are made
  std::uint32_t offset = 0;  // the topic's TOPICOFFSET (or its number, for OrderKeywords)
};
// Every distinct keyword once, its topics in order; keywords ordered without
// regard to case, ties by bytes.
KeywordFiles KeywordFilesFor(const std::vector<KeywordUse>& uses);

// The same in two steps, so that the keywords can be ordered before the
// topics have their offsets: a keyword and its topics, in the order of the
// uses, one a run of uses.
struct KeywordTopics {
  std::string_view keyword;
  std::vector<std::uint32_t> topics;
};
std::vector<KeywordTopics> OrderKeywords(const std::vector<KeywordUse>& uses);
// The files of `keywords`, whose topics are numbers into `topic_offsets`
// (or, without, TOPICOFFSETs already).
KeywordFiles KeywordFilesFor(const std::vector<KeywordTopics>& keywords,
                             const std::vector<std::uint32_t>* topic_offsets);

// The order keywords stand in |KWBTREE.
bool KeywordLess(std::string_view a, std::string_view b);
