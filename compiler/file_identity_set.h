// The files met in an include chain, by identity: the first few in place,
// since most chains are short and a set costs allocations, the rest in a
// hash set, since a chain may run to thousands of files.
#pragma once

#include <array>
#include <cstddef>
#include <unordered_set>

#include "platform/os/files.h"

class FileIdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool Insert(const FileIdentity& identity) {
    for (size_t i = 0; i < few_count_; ++i) {
      if (few_[i] == identity) return false;
    }
    if (few_count_ < kInPlace) {
      few_[few_count_++] = identity;
      return true;
    }
    return rest_.insert(identity).second;
  }

  void Clear() {
    few_count_ = 0;
    rest_.clear();
  }

 private:
  struct Hash {
    size_t operator()(const FileIdentity& id) const { return id.inode * 31 + id.device; }
  };
  static constexpr size_t kInPlace = 4;
  std::array<FileIdentity, kInPlace> few_;
  size_t few_count_ = 0;
  std::unordered_set<FileIdentity, Hash> rest_;
};
