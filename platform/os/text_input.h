// A text file read line by line by the original platform's reading rules
// (see TextChunk), a chunk at a time, so that reading a large file costs no
// memory of its size.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/files.h"
#include "platform/os/text_chunk.h"

class TextInput {
 public:
  TextInput() = default;
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Opens a resolved name for reading and gives its stamp. False when it
  // cannot be opened or is not a regular file (a folder, a pipe, a device).
  bool Open(const std::string& resolved, FileStamp& stamp);

  // The next line, with its newline unless it is the last line and has
  // none. It stays valid until the next call. False at the end of the input
  // and after a failed read (see failed()).
  bool NextLine(std::string_view& line) {
    if (next_ >= chunk_.size() && !NextChunk()) return false;
    size_t newline = chunk_.NextNewline(next_);
    size_t end = newline < chunk_.size() ? newline + 1 : chunk_.size();
    line = std::string_view(chunk_.data() + next_, end - next_);
    next_ = end;
    return true;
  }

  // For a reader that takes whole chunks instead of lines (see TextChunk):
  // the open file and the size it had when opened; -1 when none is open.
  int fd() const { return fd_; }
  size_t size() const { return size_; }

  // Whether the input ended because a read failed.
  bool failed() const { return failed_; }

  void Close();

 private:
  bool NextChunk();

  int fd_ = -1;
  size_t size_ = 0;
  size_t block_ = 0;  // the next block to read
  bool ended_ = false;
  bool failed_ = false;
  TextChunk chunk_;   // kept from file to file, with its buffer
  size_t next_ = 0;   // the next line's first byte in the chunk
};
