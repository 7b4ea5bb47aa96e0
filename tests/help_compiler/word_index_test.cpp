#include "help_compiler/word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Words added, looked up and counted through the table's growth from its
// smallest size: each keeps its value, the first one added.
TEST(WordIndexTest, KeepsEveryWordAndItsValueAsItGrows) {
  std::vector<std::string> words;
  for (int i = 0; i < 5000; ++i) words.push_back("w" + std::to_string(i * 7919 % 100003));
  WordIndex<int> index;
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_TRUE(index.Add(words[i], static_cast<int>(i)));
  EXPECT_FALSE(index.Add(words[10], -1));  // a repeat keeps the first value
  EXPECT_EQ(index.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int* value = index.Find(words[i]);
    ASSERT_NE(value, nullptr) << words[i];
    EXPECT_EQ(*value, static_cast<int>(i));
  }
  for (const char* absent : {"", "w", "w1x", "x0"}) EXPECT_EQ(index.Find(absent), nullptr) << absent;

  WordIndex<std::size_t> counts(2);
  for (std::size_t round = 0; round < 3; ++round)
    for (const std::string& word : words) ++counts[word];
  std::size_t seen = 0;
  counts.ForEach([&](std::string_view, std::size_t uses) {
    EXPECT_EQ(uses, 3u);
    ++seen;
  });
  EXPECT_EQ(seen, words.size());
}
