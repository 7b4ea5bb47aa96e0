#include "help_compiler/btree_builder.h"

#include "help_compiler/byte_writer.h"

namespace {

constexpr std::size_t kLeafHeader = 8;
constexpr std::size_t kIndexHeader = 6;

// A page of the tree: its entries (a leaf's) or its children (an index
// page's, of the level below) from `first`, `count` of them, `used` bytes
// of body, and the first key below it, for the level above.
struct Page {
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t used = 0;
  std::string_view first_key;
};

// Appends a page: its header, `body` and the padding to the page's size.
template <typename Body>
void AppendPage(std::string& out, std::size_t page_size, bool leaf, const Page& page, int entries, int previous,
                int next, Body&& body) {
  std::size_t start = out.size();
  AppendU16(out, static_cast<std::uint32_t>(page_size - (leaf ? kLeafHeader : kIndexHeader) - page.used));
  AppendU16(out, static_cast<std::uint32_t>(entries));
  AppendU16(out, static_cast<std::uint16_t>(previous));
  if (leaf) AppendU16(out, static_cast<std::uint16_t>(next));
  body();
  out.resize(start + page_size, '\0');
}

}  // namespace

void BtreeEntries::Add(std::string_view key, std::string_view data) {
  bytes_ += key;
  EndKey();
  bytes_ += data;
  EndEntry();
}

void BtreeEntries::Reserve(std::size_t entries, std::size_t bytes) {
  bytes_.reserve(bytes);
  key_ends_.reserve(entries);
  entry_ends_.reserve(entries);
}

Btree BuildBtree(const BtreeShape& shape, const BtreeEntries& entries) {
  const std::size_t page_size = shape.page_size;
  Btree tree;

  // Leaves: entries packed in order while they fit.
  std::vector<Page> leaves(1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t size = entries.Entry(i).size();
    if (leaves.back().count > 0 && kLeafHeader + leaves.back().used + size > page_size)
      leaves.push_back({i, 0, 0, {}});
    Page& page = leaves.back();
    if (page.count == 0) {
      page.first = i;
      page.first_key = entries.Key(i);
      tree.leaves.push_back({static_cast<int>(leaves.size() - 1), static_cast<int>(i)});
    }
    page.used += size;
    ++page.count;
  }
  if (entries.empty()) tree.leaves.push_back({0, 0});

  // Index levels: each page points at its leftmost child through
  // PreviousPage, and at each further child through an entry whose key is
  // that child's first key.
  std::vector<std::vector<Page>> levels;
  levels.push_back(std::move(leaves));
  while (levels.back().size() > 1) {
    const std::vector<Page>& below = levels.back();
    std::vector<Page> above;
    for (std::size_t child = 0; child < below.size(); ++child) {
      std::size_t size = below[child].first_key.size() + 2;
      if (above.empty() || kIndexHeader + above.back().used + size > page_size) {
        above.push_back({child, 1, 0, below[child].first_key});
        continue;
      }
      above.back().used += size;
      ++above.back().count;
    }
    levels.push_back(std::move(above));
  }
  std::size_t total_pages = 0;
  for (const std::vector<Page>& level : levels) total_pages += level.size();

  std::string& out = tree.bytes;
  out.reserve(38 + total_pages * page_size);
  AppendU16(out, 0x293B);
  AppendU16(out, shape.flags);
  AppendU16(out, shape.page_size);
  std::string structure = shape.structure.substr(0, 15);
  structure.resize(16, '\0');
  out += structure;
  AppendU16(out, 0);                                          // MustBeZero
  AppendU16(out, static_cast<std::uint32_t>(total_pages - 1));  // PageSplits: every page past the first
  AppendU16(out, static_cast<std::uint32_t>(total_pages - 1));  // RootPage
  AppendU16(out, 0xFFFF);                                     // MustBeNegOne
  AppendU16(out, static_cast<std::uint32_t>(total_pages));
  AppendU16(out, static_cast<std::uint32_t>(levels.size()));
  AppendU32(out, static_cast<std::uint32_t>(entries.size()));

  const std::vector<Page>& leaf_level = levels.front();
  int leaf_count = static_cast<int>(leaf_level.size());
  for (int i = 0; i < leaf_count; ++i) {
    const Page& page = leaf_level[i];
    AppendPage(out, page_size, true, page, static_cast<int>(page.count), i == 0 ? -1 : i - 1,
               i + 1 == leaf_count ? -1 : i + 1, [&] {
                 for (std::size_t e = page.first; e < page.first + page.count; ++e) out += entries.Entry(e);
               });
  }
  // The pages of each level follow those of the level below.
  int first_of_level = 0;
  for (std::size_t l = 1; l < levels.size(); ++l) {
    const std::vector<Page>& below = levels[l - 1];
    for (const Page& page : levels[l]) {
      int leftmost = first_of_level + static_cast<int>(page.first);
      AppendPage(out, page_size, false, page, static_cast<int>(page.count) - 1, leftmost, 0, [&] {
        for (std::size_t child = page.first + 1; child < page.first + page.count; ++child) {
          out += below[child].first_key;
          AppendU16(out, static_cast<std::uint32_t>(first_of_level + static_cast<int>(child)));
        }
      });
    }
    first_of_level += static_cast<int>(below.size());
  }
  return tree;
}
