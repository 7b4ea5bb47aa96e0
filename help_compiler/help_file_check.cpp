#include "help_compiler/help_file_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string KeyText(const BTree& tree, const std::string& key) {
  if (tree.key_kind == BTreeKeyKind::String || tree.key_kind == BTreeKeyKind::Keyword) return "'" + key + "'";
  return Hex(KeyNumber(key));
}

void CheckContainer(const HelpFile& help, std::vector<std::string>& problems) {
  if (help.entire_file_size != help.actual_size)
    problems.push_back("the header's EntireFileSize is " + std::to_string(help.entire_file_size) +
                       ", the file has " + std::to_string(help.actual_size) + " bytes");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;  // start, end of each reserved extent
  auto check_file = [&](const std::string& name, std::uint32_t offset, std::uint32_t reserved,
                        std::uint32_t used) {
    if (std::uint64_t{reserved} < std::uint64_t{used} + 9)
      problems.push_back(name + ": ReservedSpace " + std::to_string(reserved) + " < UsedSpace " +
                         std::to_string(used) + " + 9");
    if (std::uint64_t{offset} + reserved > help.actual_size)
      problems.push_back(name + ": its reserved space runs past the end of the file");
    extents.emplace_back(offset, std::uint64_t{offset} + std::max<std::uint64_t>(reserved, used + 9));
  };
  const InternalFile& directory = help.directory_file;
  check_file("the directory", directory.offset, directory.reserved_space, directory.used_space);
  if (directory.flags != 4) problems.push_back("the directory: FileFlags " + std::to_string(directory.flags) + ", not 4");
  for (const InternalFile& file : help.files) check_file(file.name, file.offset, file.reserved_space, file.used_space);
  std::sort(extents.begin(), extents.end());
  for (std::size_t i = 1; i < extents.size(); ++i)
    if (extents[i].first < extents[i - 1].second)
      problems.push_back("internal files overlap at " + Hex(static_cast<std::uint32_t>(extents[i].first)));
  for (const InternalFile& file : help.files) {
    if (file.name == "|SYSTEM" || file.name == "|TOPIC" || file.name == "|Phrases" || file.name == "|FONT" ||
        file.name == "|CTXOMAP" || file.name == "|KWDATA" || file.name == "|KWMAP" ||
        file.name.rfind("|bm", 0) == 0 || file.name[0] != '|')
      if (file.flags != 0) problems.push_back(file.name + ": FileFlags " + std::to_string(file.flags));
  }
  for (const char* needed : {"|SYSTEM", "|TOPIC", "|FONT", "|CONTEXT"})
    if (!help.File(needed)) problems.push_back(std::string("no ") + needed);
}

// The header fields that tell a 3.1 viewer the tree's key and data types
// (Structure) and kind (Flags), as the Windows 3.1 compiler wrote them. The
// page size is the tree's own choice.
void CheckTreeHeader(const std::string& name, const BTree& tree, const char* structure, std::uint16_t flags,
                     std::vector<std::string>& problems) {
  if (tree.structure != structure)
    problems.push_back(name + ": Structure '" + tree.structure + "', not '" + structure + "'");
  if (tree.flags != flags) problems.push_back(name + ": Flags " + Hex(tree.flags) + ", not " + Hex(flags));
}

void CheckTree(const std::string& name, const BTree& tree, std::vector<std::string>& problems) {
  if (tree.entries.size() != static_cast<std::size_t>(std::max(tree.total_entries, 0)))
    problems.push_back(name + ": TotalBtreeEntries is " + std::to_string(tree.total_entries) + ", the leaves hold " +
                       std::to_string(tree.entries.size()));
  for (std::size_t i = 1; i < tree.entries.size(); ++i)
    if (CompareKeys(tree, tree.entries[i - 1].key, tree.entries[i].key) >= 0)
      problems.push_back(name + ": key " + KeyText(tree, tree.entries[i].key) + " does not sort after " +
                         KeyText(tree, tree.entries[i - 1].key));
  std::size_t lost = 0;
  std::string first_lost;
  for (const BTreeEntry& entry : tree.entries) {
    std::optional<std::string> found = LookUp(tree, entry.key);
    if (!found || *found != entry.data) {
      if (lost++ == 0) first_lost = KeyText(tree, entry.key);
    }
  }
  if (lost)
    problems.push_back(name + ": " + std::to_string(lost) + " keys are not found from the root, the first " +
                       first_lost);
}

void CheckSystem(const HelpFile& help, std::vector<std::string>& problems) {
  const SystemHeader& system = help.system;
  if (system.minor != 21) problems.push_back("|SYSTEM: minor version " + std::to_string(system.minor) + ", not 21");
  if (system.flags != 0 && system.flags != 4 && system.flags != 8)
    problems.push_back("|SYSTEM: flags " + std::to_string(system.flags));
  for (const SystemRecord& record : system.records) {
    if (record.type >= 9 && system.minor == 21)
      problems.push_back("|SYSTEM: record type " + std::to_string(record.type) +
                         " belongs to a later version, not to a minor-21 file");
    if (record.type == 3 && record.data.size() != 4)
      problems.push_back("|SYSTEM: a CONTENTS record of " + std::to_string(record.data.size()) + " bytes");
    if (record.type == 6 && record.data.size() != 90)
      problems.push_back("|SYSTEM: a WINDOW record of " + std::to_string(record.data.size()) + " bytes");
    if ((record.type == 1 || record.type == 2 || record.type == 4 || record.type == 8) &&
        (record.data.empty() || record.data.back() != '\0'))
      problems.push_back("|SYSTEM: record type " + std::to_string(record.type) + " is not a NUL-ended string");
  }
}

void CheckTopicChain(const HelpFile& help, std::vector<std::string>& problems) {
  std::int32_t previous = -1;
  for (const TopicLink& link : help.links) {
    if (link.prev_block != previous && !(previous == -1 && link.prev_block == -1))
      problems.push_back("|TOPIC: the link at " + Hex(link.position) + " names " + Hex(link.prev_block) +
                         " as the one before, not " + Hex(previous));
    previous = link.position;
  }
  std::int32_t number = 0;
  for (std::size_t i = 0; i < help.topics.size(); ++i) {
    const StoredTopic& topic = help.topics[i];
    if (topic.number != number)
      problems.push_back("topic " + std::to_string(i) + ": TopicNum " + std::to_string(topic.number));
    ++number;
    std::int32_t next = i + 1 < help.topics.size() ? help.topics[i + 1].position : -1;
    if (topic.next_topic != next && !(next == -1 && help.closing_header))
      problems.push_back("topic " + std::to_string(i) + ": NextTopic " + Hex(topic.next_topic) + ", not " + Hex(next));
    for (const StoredTextRecord& record : topic.records)
      if (record.record_type == 0x20 && record.topic_length != record.text_length + record.picture_hotspots)
        problems.push_back("|TOPIC: the record at " + Hex(record.position) + " has TopicLength " +
                           std::to_string(record.topic_length) + " for " + std::to_string(record.text_length) +
                           " characters");
  }
  for (std::size_t i = 1; i < help.topics.size(); ++i)
    if (help.topics[i].offset <= help.topics[i - 1].offset)
      problems.push_back("topic " + std::to_string(i) + ": its TOPICOFFSET " + Hex(help.topics[i].offset) +
                         " does not follow the one before");
}

// Each block's header names the last link before it, the first link that
// starts in it, and the topic header in force where that link stands.
void CheckTopicBlocks(const HelpFile& help, std::vector<std::string>& problems) {
  std::int32_t last_link = -1, last_header = 0;
  std::size_t next = 0;  // the first link not yet passed
  for (std::size_t block = 0; block < help.blocks.size(); ++block) {
    const TopicBlockHeader& header = help.blocks[block];
    std::string name = "|TOPIC block " + std::to_string(block);
    while (next < help.links.size() && static_cast<std::uint32_t>(help.links[next].position) / 0x4000 < block) {
      last_link = help.links[next].position;
      if (help.links[next].record_type == 2) last_header = last_link;
      ++next;
    }
    if (next == help.links.size() || static_cast<std::uint32_t>(help.links[next].position) / 0x4000 != block)
      continue;  // no link starts here
    if (header.last_topic_link != last_link)
      problems.push_back(name + ": LastTopicLink " + Hex(header.last_topic_link) + ", not " + Hex(last_link));
    if (header.first_topic_link != help.links[next].position)
      problems.push_back(name + ": FirstTopicLink " + Hex(header.first_topic_link) + ", not " +
                         Hex(help.links[next].position));
    std::int32_t in_force = help.links[next].record_type == 2 ? help.links[next].position : last_header;
    if (block == 0) in_force = 0;
    if (header.last_topic_header != in_force && header.last_topic_header != last_header)
      problems.push_back(name + ": LastTopicHeader " + Hex(header.last_topic_header) + ", not " + Hex(in_force));
  }
}

// A TOPICOFFSET stored in a file must lead to a topic.
void CheckOffset(const HelpFile& help, const std::string& what, std::uint32_t offset,
                 std::vector<std::string>& problems) {
  if (!help.TopicAt(offset) || offset / 0x8000 >= help.blocks.size())
    problems.push_back(what + ": TOPICOFFSET " + Hex(offset) + " leads to no topic");
}

void CheckReferences(const HelpFile& help, std::vector<std::string>& problems) {
  std::map<std::int32_t, std::uint32_t> contexts = help.ContextOffsets();
  std::set<std::string> files;
  for (const InternalFile& file : help.files) files.insert(file.name);
  std::set<std::int32_t> bad_fonts, missing_pictures;
  bool old_hotspots = false;
  for (const StoredTopic& topic : help.topics) {
    for (const StoredTextRecord& record : topic.records) {
      for (const TextPiece& piece : record.pieces) {
        using Kind = TextPiece::Kind;
        bool hotspot = piece.kind == Kind::Jump || piece.kind == Kind::Popup;
        if (hotspot && (piece.code == 0xE0 || piece.code == 0xE1)) old_hotspots = true;
        if (piece.kind == Kind::Font && static_cast<std::size_t>(piece.value) >= help.fonts.size())
          bad_fonts.insert(piece.value);
        if (piece.kind == Kind::Picture && piece.value >= 0 &&
            !files.count("|bm" + std::to_string(piece.value)))
          missing_pictures.insert(piece.value);
      }
    }
    if (topic.browse_back != -1) CheckOffset(help, "topic " + std::to_string(topic.number) + " browse back",
                                             static_cast<std::uint32_t>(topic.browse_back), problems);
    if (topic.browse_forward != -1) CheckOffset(help, "topic " + std::to_string(topic.number) + " browse forward",
                                                static_cast<std::uint32_t>(topic.browse_forward), problems);
  }
  if (old_hotspots) problems.push_back("hotspots of a Windows 3.0 file (0xE0/0xE1, by topic number)");
  for (std::int32_t font : bad_fonts)
    problems.push_back("font " + std::to_string(font) + " is used, |FONT has " + std::to_string(help.fonts.size()));
  for (std::int32_t picture : missing_pictures)
    problems.push_back("picture |bm" + std::to_string(picture) + " is used and missing");
  if (help.font_face_size != 20 && !help.face_names.empty())
    problems.push_back("|FONT: face names of " + std::to_string(help.font_face_size) + " bytes, not 20");
  for (const StoredFont& font : help.fonts)
    if (font.face >= help.face_names.size())
      problems.push_back("|FONT: a descriptor names face " + std::to_string(font.face) + " of " +
                         std::to_string(help.face_names.size()));
  for (const StoredPicture& picture : help.pictures)
    if (picture.magic != 0x506C) problems.push_back(picture.name + ": not a picture (magic " + Hex(picture.magic) + ")");
  // A DIB's pixels, raw or LZ77-packed, are its rows padded to 4 bytes.
  for (const StoredPicture& picture : help.pictures) {
    if (picture.type != 6 || (picture.packing != 0 && picture.packing != 2)) continue;
    std::uint64_t rows = (std::uint64_t{picture.width} * picture.bit_count + 31) / 32 * 4 * picture.height;
    if (picture.pixel_bytes != rows)
      problems.push_back(picture.name + ": " + std::to_string(picture.pixel_bytes) + " bytes of pixels for " +
                         std::to_string(picture.width) + " x " + std::to_string(picture.height) + " at " +
                         std::to_string(picture.bit_count) + " bits a pixel");
  }

  if (help.topics.empty()) {
    problems.push_back("|TOPIC holds no topic");
    return;
  }
  for (const auto& [hash, offset] : contexts)
    CheckOffset(help, "|CONTEXT " + Hex(static_cast<std::uint32_t>(hash)), offset, problems);
  for (const StoredMapNumber& entry : help.map)
    CheckOffset(help, "|CTXOMAP " + std::to_string(entry.number), entry.offset, problems);
  for (const StoredKeyword& keyword : help.keywords)
    for (std::uint32_t offset : keyword.offsets) CheckOffset(help, "keyword '" + keyword.text + "'", offset, problems);
  for (const SystemRecord& record : help.system.records)
    if (record.type == 3 && record.data.size() == 4) CheckOffset(help, "CONTENTS", KeyNumber(record.data), problems);
  if (help.titles) {
    // HC31 lists its closing empty header too.
    std::size_t closing = help.closing_header ? 1 : 0;
    std::size_t titles = help.titles->entries.size();
    if (titles != help.topics.size() && titles != help.topics.size() + closing)
      problems.push_back("|TTLBTREE has " + std::to_string(titles) + " titles for " +
                         std::to_string(help.topics.size()) + " topics");
    for (const BTreeEntry& entry : help.titles->entries) {
      const StoredTopic* topic = help.TopicAt(KeyNumber(entry.key));
      if (help.closing_header && KeyNumber(entry.key) == help.closing_offset) {
        if (!entry.data.empty()) problems.push_back("|TTLBTREE: a title for the closing topic header");
      } else if (!topic) {
        problems.push_back("|TTLBTREE: " + Hex(KeyNumber(entry.key)) + " leads to no topic");
      } else if (topic->title != entry.data) {
        problems.push_back("|TTLBTREE: the title '" + entry.data + "' at " + Hex(KeyNumber(entry.key)) +
                           " differs from the topic's '" + topic->title + "'");
      }
    }
  }
  if (help.keyword_tree && !help.File("|KWDATA")) problems.push_back("|KWBTREE without |KWDATA");
  if (help.keyword_tree && help.File("|KWMAP")) {
    // One entry per leaf page: the number of its first keyword, and the page.
    const BTree& tree = *help.keyword_tree;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> expected;
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < tree.leaf_pages.size(); ++i) {
      expected.emplace_back(first, tree.leaf_pages[i]);
      first += static_cast<std::uint32_t>(tree.leaf_counts[i]);
    }
    if (help.keyword_map != expected)
      problems.push_back("|KWMAP does not list each leaf page of |KWBTREE with the number of its first keyword");
  }
  // Scroll and NonScroll name records of their own topic.
  std::set<std::int32_t> positions;
  for (const TopicLink& link : help.links) positions.insert(link.position);
  for (const StoredTopic& topic : help.topics)
    for (std::int32_t region : {topic.scroll, topic.non_scroll})
      if (region != -1 && (region <= topic.position || !positions.count(region) ||
                           (topic.next_topic != -1 && region >= topic.next_topic)))
        problems.push_back("topic " + std::to_string(topic.number) + ": a region starts at " +
                           Hex(static_cast<std::uint32_t>(region)) + ", which is no record of the topic");
}

}  // namespace

std::vector<std::string> CheckHelpFile(const HelpFile& help) {
  std::vector<std::string> problems = help.problems_while_reading;
  CheckContainer(help, problems);
  CheckTree("the directory", help.directory, problems);
  CheckTreeHeader("the directory", help.directory, "z4", 0x0402, problems);
  if (help.context) {
    CheckTree("|CONTEXT", *help.context, problems);
    CheckTreeHeader("|CONTEXT", *help.context, "L4", 0x0002, problems);
  }
  if (help.titles) {
    CheckTree("|TTLBTREE", *help.titles, problems);
    CheckTreeHeader("|TTLBTREE", *help.titles, "Lz", 0x0002, problems);
  }
  if (help.keyword_tree) {
    CheckTree("|KWBTREE", *help.keyword_tree, problems);
    CheckTreeHeader("|KWBTREE", *help.keyword_tree, "i24", 0x0002, problems);
  }
  CheckSystem(help, problems);
  CheckTopicChain(help, problems);
  CheckTopicBlocks(help, problems);
  CheckReferences(help, problems);
  return problems;
}

std::vector<std::string> UnresolvedJumps(const HelpFile& help) {
  std::map<std::int32_t, std::uint32_t> contexts = help.ContextOffsets();
  std::set<std::int32_t> missing;
  for (const StoredTopic& topic : help.topics)
    for (const StoredTextRecord& record : topic.records)
      for (const TextPiece& piece : record.pieces) {
        using Kind = TextPiece::Kind;
        bool hotspot = (piece.kind == Kind::Jump || piece.kind == Kind::Popup) && piece.code != 0xE0 &&
                       piece.code != 0xE1 && piece.file.empty();
        // A jump into a window of this file must find its topic here too.
        bool windowed = piece.kind == Kind::ExternalJump && piece.target_kind <= 1;
        if ((hotspot || windowed) && !contexts.count(piece.value)) missing.insert(piece.value);
      }
  std::vector<std::string> jumps;
  for (std::int32_t hash : missing)
    jumps.push_back("a jump or pop-up to hash " + Hex(static_cast<std::uint32_t>(hash)) + ", which |CONTEXT lacks");
  return jumps;
}
