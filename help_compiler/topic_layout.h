// The layout of |TOPIC: every topic as a topic header and one text record a
// paragraph, the records in 4 KB blocks, their TOPICPOS and each topic's
// TOPICOFFSET, and the font descriptors the text selects.
//
// Blocks are laid out in their decoded form; the writer stores each one as it
// is or compressed, independently of the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/picture_store.h"

// One |FONT descriptor: a combination of face and character formatting.
struct FontDescriptor {
  CharacterFormat format;  // without hotspot underlines
  int family = 0;
  bool operator==(const FontDescriptor&) const = default;
};

struct TopicBlock {
  std::int32_t last_topic_link = -1;    // TOPICPOS, previous block's last link
  std::int32_t first_topic_link = -1;   // TOPICPOS of the first link starting here
  std::int32_t last_topic_header = 0;   // TOPICPOS of the header in force here
  std::string body;                     // decoded, at most the block's capacity
};

struct TopicLayout {
  std::vector<TopicBlock> blocks;
  std::vector<std::uint32_t> topic_offsets;    // TOPICOFFSET of each topic
  std::vector<std::uint32_t> topic_positions;  // TOPICPOS of each topic's header
  std::vector<FontDescriptor> fonts;
};

// Topics of a browse sequence: each topic's neighbours, -1 for none.
struct BrowseLinks {
  std::vector<int> previous;
  std::vector<int> next;
};

constexpr std::size_t kTopicBlockSize = 4096;
constexpr std::size_t kTopicBlockHeader = 12;
constexpr std::size_t kRawBlockCapacity = kTopicBlockSize - kTopicBlockHeader;

// `browse` has one entry per topic (or is empty: no sequences). Pictures
// are placed by their numbers in `pictures`; those it lacks (or all, without
// it) are left out.
TopicLayout LayOutTopics(const HelpModel& model, const BrowseLinks& browse,
                         Diagnostics& diagnostics, std::size_t block_capacity = kRawBlockCapacity,
                         const PictureStore* pictures = nullptr);

// |TOPIC's content for an uncompressed file: every block 4096 bytes, the
// last one padded too so that a reader may copy whole blocks.
std::string UncompressedTopicFile(const TopicLayout& layout);
