// Test helpers for help files, written from the format's description and
// independent of the compiler's writer: the context-string hash, a packer
// of internal files into a container, a B+ tree builder, and the real 3.1
// file doc.hlp that scripts/fetch-fixtures puts into the build folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace help_fixtures {

inline std::int32_t ContextHash(std::string_view context) {
  std::uint32_t hash = 0;
  for (unsigned char c : context) {
    unsigned value = 0;
    if (c >= '1' && c <= '9') value = c - '0';
    else if (c == '0') value = 10;
    else if (c == '!') value = 11;
    else if (c == '.') value = 12;
    else if (c == '_') value = 13;
    else if (c >= 'A' && c <= 'Z') value = c - 'A' + 17;
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 17;
    hash = hash * 43 + value;
  }
  return static_cast<std::int32_t>(hash);
}

inline void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline std::uint32_t Get32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}
inline void Set32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}
inline std::string Key32(std::uint32_t v) {
  std::string key;
  Put32(key, v);
  return key;
}

// A B+ tree: `entries` are (key bytes as stored, data bytes) in sorted order;
// string keys carry their NUL. Pages are filled in order; each index entry
// holds the first key of its child page except the leftmost. With
// `last_keys_in_index` the index holds each child's last key instead, which
// a lookup from the root cannot follow.
struct TreeOptions {
  std::uint16_t flags = 0x0002;
  std::uint16_t page_size = 0x0800;
  std::string structure = "L4";
  bool last_keys_in_index = false;
};

inline std::string BuildTree(const std::vector<std::pair<std::string, std::string>>& entries,
                             const TreeOptions& options) {
  struct Page {
    std::string bytes;  // entries only
    int count = 0;
    std::string first_key, last_key;
  };
  std::size_t size = options.page_size;
  std::vector<Page> leaves(1);
  for (const auto& [key, data] : entries) {
    if (8 + leaves.back().bytes.size() + key.size() + data.size() > size) leaves.emplace_back();
    Page& page = leaves.back();
    if (page.count == 0) page.first_key = key;
    page.last_key = key;
    page.bytes += key + data;
    ++page.count;
  }
  std::vector<std::string> pages;
  std::vector<std::uint16_t> level_pages;
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    std::string page;
    Put16(page, static_cast<std::uint32_t>(size - 8 - leaves[i].bytes.size()));
    Put16(page, leaves[i].count);
    Put16(page, i == 0 ? 0xFFFF : static_cast<std::uint32_t>(i - 1));
    Put16(page, i + 1 == leaves.size() ? 0xFFFF : static_cast<std::uint32_t>(i + 1));
    page += leaves[i].bytes;
    page.resize(size, '\0');
    level_pages.push_back(static_cast<std::uint16_t>(pages.size()));
    pages.push_back(page);
  }
  std::vector<Page> level = leaves;
  int levels = 1;
  while (level.size() > 1) {
    std::vector<Page> parents(1);
    std::vector<std::uint16_t> parent_pages;
    std::vector<std::uint16_t> leftmost{level_pages[0]};
    for (std::size_t i = 1; i < level.size(); ++i) {
      const std::string& key = options.last_keys_in_index ? level[i - 1].last_key : level[i].first_key;
      if (6 + parents.back().bytes.size() + key.size() + 2 > size) {
        parents.emplace_back();
        leftmost.push_back(level_pages[i]);
        parents.back().first_key = level[i].first_key;
        continue;
      }
      Page& parent = parents.back();
      parent.bytes += key;
      Put16(parent.bytes, level_pages[i]);
      ++parent.count;
    }
    parents[0].first_key = level[0].first_key;
    for (std::size_t i = 0; i < parents.size(); ++i) {
      std::string page;
      Put16(page, static_cast<std::uint32_t>(size - 6 - parents[i].bytes.size()));
      Put16(page, parents[i].count);
      Put16(page, leftmost[i]);
      page += parents[i].bytes;
      page.resize(size, '\0');
      parent_pages.push_back(static_cast<std::uint16_t>(pages.size()));
      pages.push_back(page);
    }
    level = parents;
    level_pages = parent_pages;
    ++levels;
  }
  std::string tree;
  Put16(tree, 0x293B);
  Put16(tree, options.flags);
  Put16(tree, options.page_size);
  std::string structure = options.structure;
  structure.resize(16, '\0');
  tree += structure;
  Put16(tree, 0);
  Put16(tree, 0);
  Put16(tree, level_pages[0]);
  Put16(tree, 0xFFFF);
  Put16(tree, static_cast<std::uint32_t>(pages.size()));
  Put16(tree, levels);
  Put32(tree, static_cast<std::uint32_t>(entries.size()));
  for (const std::string& page : pages) tree += page;
  return tree;
}

// Internal files packed into a container: the header, the directory (its
// names sorted by bytes unless `sorted` is false), then the files in the
// order given. `slack` is added to each ReservedSpace beyond UsedSpace + 9.
struct PackOptions {
  bool sorted = true;
  int slack = 0;
};

inline std::string PackHelpFile(std::vector<std::pair<std::string, std::string>> files,
                                const PackOptions& options = {}) {
  auto file_header = [&](std::string& out, std::size_t used) {
    Put32(out, static_cast<std::uint32_t>(used + 9 + options.slack));
    Put32(out, static_cast<std::uint32_t>(used));
  };
  std::vector<std::pair<std::string, std::string>> names;
  std::size_t directory_entries_size = 0;
  for (const auto& file : files) directory_entries_size += file.first.size() + 1 + 4;
  std::size_t page_size = 0x400;
  while (8 + directory_entries_size > page_size) page_size *= 2;
  std::size_t directory_size = 9 + 38 + page_size;
  std::size_t at = 16 + directory_size;
  for (const auto& [name, content] : files) {
    names.emplace_back(name + std::string(1, '\0'), Key32(static_cast<std::uint32_t>(at)));
    at += 9 + content.size() + std::max(options.slack, 0);
  }
  if (options.sorted) std::sort(names.begin(), names.end());
  TreeOptions tree;
  tree.flags = 0x0402;
  tree.page_size = static_cast<std::uint16_t>(page_size);
  tree.structure = "z4";
  std::string directory = BuildTree(names, tree);

  std::string out;
  Put32(out, 0x00035F3F);
  Put32(out, 16);
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0);  // set below
  file_header(out, directory.size());
  out.push_back(4);
  out += directory;
  for (const auto& [name, content] : files) {
    file_header(out, content.size());
    out.push_back(0);
    out += content;
    out.append(std::max(options.slack, 0), '\0');
  }
  Set32(out, 12, static_cast<std::uint32_t>(out.size()));
  return out;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string FixtureFolder() { return std::string(QUILLMARK_BINARY_DIR) + "/fixtures/doc-hlp"; }

inline bool FixtureMissing() {
  std::ifstream in(FixtureFolder() + "/doc.hlp", std::ios::binary);
  return !in;
}

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

// A small help file made from TOPICLINKs, uncompressed, in one topic block:
// links get their sizes, their chain (PrevBlock, NextBlock) and, for topic
// headers, NextTopic and Scroll filled in.
struct Link {
  std::uint8_t type = 0x20;
  std::string data1;  // LinkData1 without the 21 bytes of the TOPICLINK
  std::string data2;  // LinkData2 as stored
  std::int32_t decoded_length2 = -1;  // DataLen2 when it differs (phrases)
};

// LinkData1 of a topic header: BlockSize, browse links, TopicNum; NonScroll,
// Scroll and NextTopic are filled in by TopicBlock.
inline Link TopicHeaderLink(std::int32_t number, std::string title, std::vector<std::string> macros = {},
                            std::int32_t browse_back = -1, std::int32_t browse_forward = -1) {
  Link link;
  link.type = 2;
  Put32(link.data1, 0);
  Put32(link.data1, static_cast<std::uint32_t>(browse_back));
  Put32(link.data1, static_cast<std::uint32_t>(browse_forward));
  Put32(link.data1, static_cast<std::uint32_t>(number));
  Put32(link.data1, 0xFFFFFFFF);
  Put32(link.data1, 0);
  Put32(link.data1, 0);
  link.data2 = title + std::string(1, '\0');
  for (const std::string& macro : macros) link.data2 += macro + std::string(1, '\0');
  return link;
}

// A text record: `commands` are the formatting bytes after the paragraph
// info (ending with 0xFF), `strings` the texts between them.
inline Link TextLink(const std::string& commands, const std::vector<std::string>& strings) {
  Link link;
  for (const std::string& text : strings) link.data2 += text + std::string(1, '\0');
  std::string rest = std::string("\x00\x80\x00\x00\x00\x00", 6) + commands;
  std::size_t length = link.data2.size();
  std::string topic_length;
  if (length < 128) topic_length.push_back(static_cast<char>(length * 2));
  else Put16(topic_length, static_cast<std::uint32_t>(length * 2 + 1));
  std::size_t topic_size = topic_length.size() + rest.size();  // as a cslong of 2 bytes
  Put16(link.data1, static_cast<std::uint32_t>((topic_size + 0x4000) * 2));
  link.data1 += topic_length + rest;
  return link;
}

inline std::string TopicBlock(const std::vector<Link>& links) {
  std::vector<std::uint32_t> positions;
  std::uint32_t at = 12;
  for (const Link& link : links) {
    positions.push_back(at);
    at += 21 + static_cast<std::uint32_t>(link.data1.size() + link.data2.size());
  }
  std::string body;
  for (std::size_t i = 0; i < links.size(); ++i) {
    Link link = links[i];
    if (link.type == 2 && link.data1.size() >= 28) {
      std::uint32_t next_topic = 0xFFFFFFFF;
      for (std::size_t j = i + 1; j < links.size(); ++j)
        if (links[j].type == 2) {
          next_topic = positions[j];
          break;
        }
      Set32(link.data1, 20, i + 1 < links.size() ? positions[i + 1] : 0xFFFFFFFF);
      Set32(link.data1, 24, next_topic);
    }
    std::uint32_t data_len1 = 21 + static_cast<std::uint32_t>(link.data1.size());
    Put32(body, data_len1 + static_cast<std::uint32_t>(link.data2.size()));
    Put32(body, link.decoded_length2 >= 0 ? static_cast<std::uint32_t>(link.decoded_length2)
                                          : static_cast<std::uint32_t>(link.data2.size()));
    Put32(body, i == 0 ? 0xFFFFFFFF : positions[i - 1]);
    Put32(body, i + 1 < links.size() ? positions[i + 1] : 0xFFFFFFFF);
    Put32(body, data_len1);
    body.push_back(static_cast<char>(link.type));
    body += link.data1 + link.data2;
  }
  std::string block;
  Put32(block, 0xFFFFFFFF);
  Put32(block, 12);
  Put32(block, 0);
  return block + body;
}

inline std::string SystemFile(std::vector<std::pair<std::uint16_t, std::string>> records, std::uint16_t flags = 0,
                              std::uint16_t minor = 21) {
  std::string system;
  Put16(system, 0x036C);
  Put16(system, minor);
  Put16(system, 1);
  Put32(system, 0);
  Put16(system, flags);
  for (const auto& [type, data] : records) {
    Put16(system, type);
    Put16(system, static_cast<std::uint32_t>(data.size()));
    system += data;
  }
  return system;
}

// |FONT with one face and `count` descriptors of it.
inline std::string FontFile(int count = 1) {
  std::string font;
  Put16(font, 1);
  Put16(font, static_cast<std::uint32_t>(count));
  Put16(font, 8);
  Put16(font, 8 + 20);
  std::string face = "Arial";
  face.resize(20, '\0');
  font += face;
  for (int i = 0; i < count; ++i) font += std::string("\x00\x14\x03\x00\x00\x01\x01\x00\x00\x00\x00", 11);
  return font;
}

inline std::string ContextFile(std::vector<std::pair<std::int32_t, std::uint32_t>> hashes,
                               TreeOptions options = {}) {
  std::sort(hashes.begin(), hashes.end());
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [hash, offset] : hashes)
    entries.emplace_back(Key32(static_cast<std::uint32_t>(hash)), Key32(offset));
  return BuildTree(entries, options);
}

// The files of a small sound help file: two topics, the first jumping to the
// second ("second"), each with its context string.
inline std::vector<std::pair<std::string, std::string>> SmallHelpFiles(const std::vector<Link>& links) {
  return {{"|CONTEXT", ContextFile({{ContextHash("first"), 0}, {ContextHash("second"), 17}})},
          {"|FONT", FontFile()},
          {"|SYSTEM", SystemFile({{1, std::string("Small\0", 6)}})},
          {"|TOPIC", TopicBlock(links)}};
}

inline std::string HashBytes(std::string_view context) { return Key32(static_cast<std::uint32_t>(ContextHash(context))); }

inline std::vector<Link> SmallTopics() {
  return {TopicHeaderLink(0, "First"),
          TextLink(std::string("\x80\x00\x00\xE3", 4) + HashBytes("second") + "\x89\x82\xFF",
                   {"", "Go to ", "Second", "", ""}),
          TopicHeaderLink(1, "Second", {"BrowseButtons()"}),
          TextLink("\x82\xFF", {"Text", ""})};
}

}  // namespace help_fixtures

// doc.hlp of Debian's wx3.2-examples, fetched by scripts/fetch-fixtures: a
// test without it fails in CI and is skipped elsewhere.
#define REQUIRE_DOC_HLP()                                                                        \
  do {                                                                                           \
    if (help_fixtures::FixtureMissing()) {                                                       \
      if (help_fixtures::InCi()) FAIL() << "no " << help_fixtures::FixtureFolder() << "/doc.hlp"; \
      GTEST_SKIP() << "no " << help_fixtures::FixtureFolder()                                    \
                   << "/doc.hlp: run scripts/fetch-fixtures to read the real 3.1 help file";     \
    }                                                                                            \
  } while (0)
