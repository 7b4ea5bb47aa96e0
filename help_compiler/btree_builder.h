// B+ trees as the help file stores them (the directory, |CONTEXT, |TTLBTREE,
// |KWBTREE): leaf pages of key + data, index pages of key + child page, as
// many levels as the entries need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BtreeEntry {
  std::string key;   // the key as stored (a STRINGZ or a 4-byte integer)
  std::string data;  // what follows the key in a leaf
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
Btree BuildBtree(const BtreeShape& shape, const std::vector<BtreeEntry>& entries);
