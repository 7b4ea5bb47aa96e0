// B+ trees as the help file stores them (the directory, |CONTEXT, |TTLBTREE,
// |KWBTREE): leaf pages of key + data, index pages of key + child page, as
// many levels as the entries need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entries of a tree in order, each its key as stored (a STRINGZ or a
// 4-byte integer) and then its data (what follows the key in a leaf), one
// after the other in one string: a large tree's entries take little more
// room than its leaves.
class BtreeEntries {
 public:
  // An entry is written as its key appended to bytes(), then EndKey(), its
  // data appended, then EndEntry().
  std::string& bytes() { return bytes_; }
  void EndKey() { key_ends_.push_back(static_cast<std::uint32_t>(bytes_.size())); }
  void EndEntry() { entry_ends_.push_back(static_cast<std::uint32_t>(bytes_.size())); }
  void Add(std::string_view key, std::string_view data);
  void Reserve(std::size_t entries, std::size_t bytes);

  std::size_t size() const { return entry_ends_.size(); }
  bool empty() const { return entry_ends_.empty(); }
  std::string_view Key(std::size_t i) const { return Range(Start(i), key_ends_[i]); }
  std::string_view Data(std::size_t i) const { return Range(key_ends_[i], entry_ends_[i]); }
  std::string_view Entry(std::size_t i) const { return Range(Start(i), entry_ends_[i]); }

 private:
  std::uint32_t Start(std::size_t i) const { return i == 0 ? 0 : entry_ends_[i - 1]; }
  std::string_view Range(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(bytes_).substr(begin, end - begin);
  }

  std::string bytes_;
  std::vector<std::uint32_t> key_ends_;
  std::vector<std::uint32_t> entry_ends_;
};

struct BtreeShape {
  std::uint16_t flags = 0x0002;
  std::uint16_t page_size = 0x0800;
  std::string structure;  // e.g. "L4", "z4", at most 15 characters
};

struct BtreeLeafPage {
  int page = 0;         // page number
  int first_entry = 0;  // index of its first entry
};

struct Btree {
  std::string bytes;  // BTREEHEADER and pages: the internal file's content
  std::vector<BtreeLeafPage> leaves;
};

// Builds the tree from `entries`, which must be sorted by the comparison the
// reader uses, each small enough for a page. Leaves are pages 0..L-1 in key
// order, then each index level; the root is the last page.
Btree BuildBtree(const BtreeShape& shape, const BtreeEntries& entries);
