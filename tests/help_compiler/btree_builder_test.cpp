#include "help_compiler/btree_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "help_compiler/byte_writer.h"
#include "tests/help_compiler/help_file_probe.h"

namespace {

BtreeEntries ContextEntries(int count) {
  std::vector<std::int32_t> hashes;
  for (int i = 0; i < count; ++i) hashes.push_back(static_cast<std::int32_t>(i * 2654435761u));
  std::sort(hashes.begin(), hashes.end());
  BtreeEntries entries;
  for (std::int32_t hash : hashes) {
    std::string key, data;
    AppendI32(key, hash);
    AppendU32(data, static_cast<std::uint32_t>(hash) ^ 0x5A5A5A5A);
    entries.Add(key, data);
  }
  return entries;
}

TEST(BtreeBuilderTest, ManyEntriesMakeSeveralLevelsAndEveryKeyIsFoundFromTheRoot) {
  // 100,000 8-byte entries in 2 KB pages: 393 leaves (255 entries each),
  // more than one index page (340 children each) can hold: three levels.
  BtreeEntries entries = ContextEntries(100000);
  Btree tree = BuildBtree({0x0002, 0x0800, "L4"}, entries);
  probe::BtreeHeader h = probe::ReadBtreeHeader(tree.bytes);
  EXPECT_EQ(probe::U16(tree.bytes, 0), 0x293Bu);
  EXPECT_EQ(h.structure, "L4");
  EXPECT_EQ(h.entries, 100000u);
  EXPECT_EQ(h.levels, 3u);
  EXPECT_EQ(tree.bytes.size(), 38 + h.pages * 0x800);
  EXPECT_EQ(h.root, h.pages - 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::int32_t key = probe::I32(entries.Key(i), 0);
    auto found = probe::Find(tree.bytes, probe::Int32Key(key), [](std::string_view) { return 8; });
    ASSERT_TRUE(found) << key;
    ASSERT_EQ(probe::U32(*found, 0), probe::U32(entries.Data(i), 0));
  }
  EXPECT_FALSE(probe::Find(tree.bytes, probe::Int32Key(1), [](std::string_view) { return 8; }));

  // The leaves in order, their free bytes counted, each listed once.
  std::vector<std::int32_t> walked;
  probe::Enumerate(tree.bytes, [&](std::string_view e) {
    walked.push_back(probe::I32(e, 0));
    return std::size_t{8};
  });
  ASSERT_EQ(walked.size(), entries.size());
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
  std::string_view pages = std::string_view(tree.bytes).substr(38);
  for (const BtreeLeafPage& leaf : tree.leaves) {
    std::string_view page = pages.substr(leaf.page * 0x800, 0x800);
    EXPECT_EQ(probe::U16(page, 0), 0x800 - 8 - 8 * probe::U16(page, 2));
    EXPECT_EQ(probe::I32(page, 8), probe::I32(entries.Key(leaf.first_entry), 0));
  }
}

TEST(BtreeBuilderTest, StringKeysOfVaryingLengthAreFoundThroughIndexPages) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("keyword number " + std::to_string(i) + std::string(i % 40, 'x'));
  std::sort(names.begin(), names.end());
  BtreeEntries entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    AppendStringZ(entries.bytes(), names[i]);
    entries.EndKey();
    AppendU16(entries.bytes(), static_cast<std::uint32_t>(i));
    AppendU32(entries.bytes(), static_cast<std::uint32_t>(i * 4));
    entries.EndEntry();
  }
  Btree tree = BuildBtree({0x0002, 0x0800, "i24"}, entries);
  EXPECT_GE(probe::ReadBtreeHeader(tree.bytes).levels, 2u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto found = probe::Find(tree.bytes, probe::StringKey(names[i]),
                             [](std::string_view e) { return std::strlen(e.data()) + 7; });
    ASSERT_TRUE(found) << names[i];
    EXPECT_EQ(probe::U16(*found, 0), i);
  }
}

TEST(BtreeBuilderTest, AnEmptyTreeIsOneEmptyLeaf) {
  Btree tree = BuildBtree({0x0002, 0x0800, "L4"}, {});
  probe::BtreeHeader h = probe::ReadBtreeHeader(tree.bytes);
  EXPECT_EQ(h.pages, 1u);
  EXPECT_EQ(h.levels, 1u);
  EXPECT_EQ(h.entries, 0u);
  EXPECT_FALSE(probe::Find(tree.bytes, probe::Int32Key(5), [](std::string_view) { return 8; }));
}

}  // namespace
