// A piece of a text file: the lines that begin in one block of it, with the
// original platform's reading rules applied (a byte order mark at the start
// of the file skipped, carriage returns dropped, Ctrl-Z ending the input),
// and a map of where its newlines are, so that the end of each line is found
// in a few steps whatever its length.
//
// The blocks lie at fixed offsets, and each chunk finds its own lines: from
// the first line that begins in its block to the first newline at or past
// the block's end. So the chunks of a file can be read in any order, on
// several threads at once, and together they hold each line once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/work_queue.h"

// Builds that test the reading in chunks make the blocks small, so that
// every test crosses block boundaries.
#ifndef QUILLMARK_BLOCK_SIZE
#define QUILLMARK_BLOCK_SIZE (1 << 18)
#endif

class TextChunk {
 public:
  static constexpr size_t kBlockSize = QUILLMARK_BLOCK_SIZE;
  // The block size in use: kBlockSize, unless a check that compares the
  // reading at several sizes in one program chose another. Set it only
  // while no file is read.
  static size_t BlockSize() { return block_size_; }
  static void SetBlockSize(size_t size) { block_size_ = size > 0 ? size : kBlockSize; }
  // Read with the block, for the end of the line that runs past it.
  static constexpr size_t kLookAhead = 1 << 12;
  static constexpr size_t kNoLimit = SIZE_MAX;

  TextChunk() = default;
  TextChunk(const TextChunk&) = delete;
  TextChunk& operator=(const TextChunk&) = delete;

  // The number of blocks of a file of `size` bytes.
  static size_t Blocks(size_t size) { return (size + BlockSize() - 1) / BlockSize(); }

  // Reads the lines of `fd` that begin in block `block`. Takes at most
  // `most` bytes of the file: false, and the chunk is empty, when the lines
  // run longer. A very long line is read by `helpers` in pieces at once,
  // when given. A read error ends the input, and read_failed() tells.
  bool ReadLines(int fd, size_t block, size_t most = kNoLimit, WorkQueue* helpers = nullptr);

  // Makes the chunk empty.
  void Clear() {
    begin_ = size_ = 0;
    ends_input_ = false;
    read_failed_ = false;
    newlines_.clear();
  }

  // Whether the input ends in this chunk: at the end of the file or at a
  // Ctrl-Z. The chunks after it are not part of the input.
  bool ends_input() const { return ends_input_; }

  // Whether a read of the file failed (an I/O error, not its end): the
  // chunk is empty and the input ends with it.
  bool read_failed() const { return read_failed_; }

  // The first block whose chunk may hold lines after this one's: the next
  // block, or a later one when this chunk's last line runs through blocks.
  size_t next_block() const { return next_block_; }

  const char* data() const { return bytes_.get() + begin_; }
  size_t size() const { return size_; }

  // The index of the first newline at or after `from`, size() if none is.
  size_t NextNewline(size_t from) const {
    if (from >= size_) return size_;
    size_t word = from / 64;
    uint64_t bits = newlines_[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word >= newlines_.size()) return size_;
      bits = newlines_[word];
    }
    return word * 64 + static_cast<size_t>(std::countr_zero(bits));
  }

 private:
  size_t Read(int fd, size_t offset, size_t length, WorkQueue* helpers = nullptr);
  bool ReadOn(int fd, size_t offset, size_t most, WorkQueue* helpers);
  bool Failed(size_t block);
  void Reserve(size_t size);
  void Prepare();
  bool Map();

  static inline size_t block_size_ = kBlockSize;

  std::unique_ptr<char[]> bytes_;
  size_t capacity_ = 0;  // of bytes_, less the room that mapping needs behind
  size_t used_ = 0;      // bytes read into bytes_
  size_t begin_ = 0;     // the chunk is bytes_[begin_, begin_ + size_)
  size_t size_ = 0;
  size_t next_block_ = 0;
  bool ends_input_ = false;
  bool read_failed_ = false;
  std::vector<uint64_t> newlines_;  // bit i % 64 of word i / 64: data()[i] is '\n'
};

// Where `c` is among the 64 bytes at `bytes`: bit i is set when bytes[i]
// is `c`. The portable form, and the fastest form this machine has.
uint64_t ByteBitsPortable(const char* bytes, char c);
uint64_t ByteBits(const char* bytes, char c);
