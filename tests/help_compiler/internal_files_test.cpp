#include "help_compiler/internal_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::uint32_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t U32(std::string_view bytes, std::size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

// The header before a B+ tree's first page.
constexpr std::size_t kBtreeHeader = 38;
constexpr std::size_t kLeafHeader = 8;

struct KeywordRow {
  std::string keyword;
  std::vector<std::uint32_t> offsets;
};

// The keywords of a one-page |KWBTREE with their topics from |KWDATA.
std::vector<KeywordRow> Rows(const KeywordFiles& files) {
  std::string_view tree = files.btree;
  std::vector<KeywordRow> rows;
  std::size_t entries = U16(tree, kBtreeHeader + 2);
  std::size_t at = kBtreeHeader + kLeafHeader;
  for (std::size_t e = 0; e < entries; ++e) {
    KeywordRow row;
    std::size_t end = tree.find('\0', at);
    row.keyword = std::string(tree.substr(at, end - at));
    std::uint32_t count = U16(tree, end + 1), data = U32(tree, end + 3);
    for (std::uint32_t i = 0; i < count; ++i) row.offsets.push_back(U32(files.data, data + 4 * i));
    rows.push_back(row);
    at = end + 7;
  }
  return rows;
}

TEST(KeywordFilesTest, EachKeywordOnceInTheReadersOrderWithItsTopicsAsUsed) {
  // Keywords that differ only in case stay apart, the capital first; a
  // keyword given twice in a row for one topic counts it once, and its
  // topics keep the order of the uses.
  std::vector<KeywordUse> uses = {{"beta", 10}, {"Alpha", 10}, {"alpha", 20}, {"beta", 10},
                                  {"beta", 30}, {"alpha", 20}, {"Beta", 40},  {"beta", 20},
                                  {"alp", 50},  {"alpha", 10}};
  KeywordFiles files = KeywordFilesFor(uses);
  std::vector<KeywordRow> rows = Rows(files);
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> keywords;
  for (const KeywordRow& row : rows) keywords.push_back(row.keyword);
  EXPECT_EQ(keywords, (std::vector<std::string>{"alp", "Alpha", "alpha", "Beta", "beta"}));
  EXPECT_EQ(rows[0].offsets, std::vector<std::uint32_t>{50});
  EXPECT_EQ(rows[1].offsets, std::vector<std::uint32_t>{10});
  EXPECT_EQ(rows[2].offsets, (std::vector<std::uint32_t>{20, 10}));
  EXPECT_EQ(rows[3].offsets, std::vector<std::uint32_t>{40});
  EXPECT_EQ(rows[4].offsets, (std::vector<std::uint32_t>{10, 30, 20}));
  EXPECT_EQ(files.data.size(), 4u * 8);
  // |KWMAP: one leaf, from the first keyword.
  EXPECT_EQ(files.map, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
}

TEST(TitleFileTest, TitlesStandByTopicOffsetWhateverTheirOrder) {
  for (const std::vector<TitleEntry>& titles :
       {std::vector<TitleEntry>{{0, "first"}, {300, "second"}, {900, "third"}},
        std::vector<TitleEntry>{{900, "third"}, {0, "first"}, {300, "second"}}}) {
    std::string tree = TitleFile(titles);
    ASSERT_EQ(U16(tree, kBtreeHeader + 2), 3u);
    std::size_t at = kBtreeHeader + kLeafHeader;
    for (auto [offset, title] : {std::pair<std::uint32_t, std::string>{0, "first"}, {300, "second"}, {900, "third"}}) {
      EXPECT_EQ(U32(tree, at), offset);
      EXPECT_EQ(std::string(tree.c_str() + at + 4), title);
      at += 4 + title.size() + 1;
    }
  }
}

}  // namespace
