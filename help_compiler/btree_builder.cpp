#include "help_compiler/btree_builder.h"

#include "help_compiler/byte_writer.h"

namespace {

constexpr std::size_t kLeafHeader = 8;
constexpr std::size_t kIndexHeader = 6;

// A page being filled, with the first key below it (for the level above).
struct Page {
  std::string body;
  int entries = 0;
  std::string first_key;
};

std::string PageBytes(const Page& page, std::size_t page_size, bool leaf, int previous, int next) {
  std::string out;
  AppendU16(out, static_cast<std::uint32_t>(page_size - (leaf ? kLeafHeader : kIndexHeader) -
                                            page.body.size()));
  AppendU16(out, page.entries);
  AppendU16(out, static_cast<std::uint16_t>(previous));
  if (leaf) AppendU16(out, static_cast<std::uint16_t>(next));
  out += page.body;
  out.resize(page_size, '\0');
  return out;
}

}  // namespace

Btree BuildBtree(const BtreeShape& shape, const std::vector<BtreeEntry>& entries) {
  const std::size_t page_size = shape.page_size;
  Btree tree;

  // Leaves: pack entries in order while they fit.
  std::vector<Page> leaves(1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t size = entries[i].key.size() + entries[i].data.size();
    if (leaves.back().entries > 0 && kLeafHeader + leaves.back().body.size() + size > page_size)
      leaves.emplace_back();
    Page& page = leaves.back();
    if (page.entries == 0) {
      page.first_key = entries[i].key;
      tree.leaves.push_back({static_cast<int>(leaves.size() - 1), static_cast<int>(i)});
    }
    page.body += entries[i].key;
    page.body += entries[i].data;
    ++page.entries;
  }
  if (entries.empty()) tree.leaves.push_back({0, 0});

  std::string pages;
  int leaf_count = static_cast<int>(leaves.size());
  for (int i = 0; i < leaf_count; ++i)
    pages += PageBytes(leaves[i], page_size, true, i == 0 ? -1 : i - 1,
                       i + 1 == leaf_count ? -1 : i + 1);

  // Index levels: each page points at its leftmost child through
  // PreviousPage, and at each further child through an entry whose key is
  // that child's first key.
  int levels = 1;
  int first_of_level = 0;
  std::vector<Page> level = std::move(leaves);
  while (level.size() > 1) {
    std::vector<Page> above;
    std::vector<int> leftmost;
    for (std::size_t child = 0; child < level.size(); ++child) {
      int child_page = first_of_level + static_cast<int>(child);
      std::size_t size = level[child].first_key.size() + 2;
      if (above.empty() || kIndexHeader + above.back().body.size() + size > page_size) {
        above.emplace_back();
        above.back().first_key = level[child].first_key;
        leftmost.push_back(child_page);
        continue;
      }
      above.back().body += level[child].first_key;
      AppendU16(above.back().body, child_page);
      ++above.back().entries;
    }
    first_of_level += static_cast<int>(level.size());
    for (std::size_t i = 0; i < above.size(); ++i)
      pages += PageBytes(above[i], page_size, false, leftmost[i], 0);
    level = std::move(above);
    ++levels;
  }
  int total_pages = static_cast<int>(pages.size() / page_size);

  std::string& out = tree.bytes;
  AppendU16(out, 0x293B);
  AppendU16(out, shape.flags);
  AppendU16(out, shape.page_size);
  std::string structure = shape.structure.substr(0, 15);
  structure.resize(16, '\0');
  out += structure;
  AppendU16(out, 0);                // MustBeZero
  AppendU16(out, total_pages - 1);  // PageSplits: every page past the first
  AppendU16(out, total_pages - 1);  // RootPage
  AppendU16(out, 0xFFFF);           // MustBeNegOne
  AppendU16(out, total_pages);
  AppendU16(out, levels);
  AppendU32(out, static_cast<std::uint32_t>(entries.size()));
  out += pages;
  return tree;
}
