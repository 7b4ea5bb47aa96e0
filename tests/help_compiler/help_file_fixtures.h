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
