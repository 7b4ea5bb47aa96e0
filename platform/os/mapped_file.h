// A file's bytes mapped read-only into memory, so that a large input is
// read where it lies instead of being copied, and the parts already used
// can be given back while the rest is still read (they come back from the
// file if read again).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False when the file cannot be opened or mapped (an empty file maps to
  // no bytes and succeeds).
  bool Map(const std::string& path);
  std::string_view Bytes() const { return {bytes_, size_}; }
  // Gives back the memory of the whole pages within [begin, end) of the
  // bytes. Safe from several threads, also on parts being read.
  void Release(std::size_t begin, std::size_t end) const;

 private:
  const char* bytes_ = nullptr;
  std::size_t size_ = 0;
};
