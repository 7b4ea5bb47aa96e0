#include "platform/os/text_chunk.h"

#include "platform/os/file_layer.h"
#include "platform/os/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <future>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

uint64_t ByteBitsPortable(const char* bytes, char c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const uint64_t pattern = 0x0101010101010101 * static_cast<unsigned char>(c);
  // Gathers the top bits of the eight bytes into one byte, first byte
  // lowest: the partial products land on bits of their own, so nothing
  // carries.
  constexpr uint64_t kGather = 0x0102040810204080;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t word;
    std::memcpy(&word, bytes + 8 * i, sizeof word);
    uint64_t x = word ^ pattern;                           // a zero byte for each `c`
    uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // its top bit, and no other
    bits |= (((zero >> 7) * kGather) >> 56) << (8 * i);
  }
  return bits;
}

#if defined(__SSE2__)
uint64_t ByteBits(const char* bytes, char c) {
  const __m128i pattern = _mm_set1_epi8(c);
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    uint64_t found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    bits |= found << (16 * i);
  }
  return bits;
}
#else
uint64_t ByteBits(const char* bytes, char c) { return ByteBitsPortable(bytes, c); }
#endif

// Reads up to `length` bytes at `offset` behind the bytes read so far;
// returns how many it read, fewer only at the end of the file. A long read
// is shared out among `helpers`, if given.
size_t TextChunk::Read(int fd, size_t offset, size_t length, WorkQueue* helpers) {
  Reserve(used_ + length);
  char* into = bytes_.get() + used_;
  std::atomic<bool> failed{false};
  auto read = [fd, &failed](char* bytes, size_t offset, size_t length) {
    size_t done = 0;
    while (done < length) {
      ssize_t got = ReadAt(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  };
  constexpr size_t kPiece = 1 << 20;
  if (helpers == nullptr || length < 2 * kPiece) {
    size_t done = read(into, offset, length);
    used_ += done;
    read_failed_ = read_failed_ || failed;
    return done;
  }
  // Pieces at their offsets, read at once; the read ends with the first
  // piece that the end of the file cuts short.
  size_t pieces = (length + kPiece - 1) / kPiece;
  std::vector<size_t> got(pieces);
  std::vector<std::future<void>> done;
  for (size_t i = 0; i < pieces; ++i) {
    size_t from = i * kPiece;
    size_t part = std::min(kPiece, length - from);
    done.push_back(helpers->Submit([&, i, from, part] { got[i] = read(into + from, offset + from, part); }));
  }
  for (std::future<void>& piece : done) piece.get();
  size_t total = 0;
  for (size_t i = 0; i < pieces; ++i) {
    total += got[i];
    if (got[i] < std::min(kPiece, length - i * kPiece)) break;
  }
  used_ += total;
  read_failed_ = read_failed_ || failed;
  return total;
}

namespace {

// The bytes of `fd` from `offset` to its end as its size tells, and one more
// to show the end; no limit when the size is not known.
size_t RoomFor(int fd, size_t offset) {
  struct stat info;
  if (Files().Fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return SIZE_MAX;
  size_t size = static_cast<size_t>(info.st_size);
  return (size > offset ? size - offset : 0) + 1;
}

}  // namespace

bool TextChunk::ReadLines(int fd, size_t block, size_t most, WorkQueue* helpers) {
  Clear();
  used_ = 0;
  const size_t block_size = BlockSize();
  size_t offset = block * block_size;
  // The block and a little more, where the line that runs past its end
  // usually ends; no room is made for more than the file holds, so that a
  // small file costs little memory.
  size_t wanted = block_size + kLookAhead;
  size_t room = std::min(wanted, RoomFor(fd, offset));
  size_t got = Read(fd, offset, room);
  // The file has grown since its size was asked for.
  if (got == room && room < wanted) got += Read(fd, offset + got, wanted - got);
  if (read_failed_) return Failed(block);
  const char* bytes = bytes_.get();
  size_t in_block = std::min(got, block_size);
  size_t from = 0;
  if (block == 0) {
    if (std::string_view(bytes, got).starts_with(kByteOrderMark)) from = kByteOrderMark.size();
  } else if (const void* newline = std::memchr(bytes, '\n', in_block)) {
    // The block's first line began in a block before: it is that one's.
    from = static_cast<size_t>(static_cast<const char*>(newline) - bytes) + 1;
  } else {
    // No line begins in the block.
    ends_input_ = got < block_size;
    next_block_ = block + 1;
    Prepare();
    return true;
  }
  begin_ = from;
  bool complete = true;
  size_t end = got;
  if (got > block_size) {
    const void* newline = std::memchr(bytes + block_size, '\n', got - block_size);
    if (newline != nullptr) {
      end = static_cast<size_t>(static_cast<const char*>(newline) - bytes) + 1;
    } else if (got == wanted) {
      complete = ReadOn(fd, offset + got, most, helpers);
      end = used_;
    } else {
      ends_input_ = true;  // the end of the file
    }
  } else {
    ends_input_ = got < wanted;
  }
  if (read_failed_) return Failed(block);
  if (!complete || end - begin_ > most) {
    Clear();
    next_block_ = block + 1;
    return false;
  }
  size_ = end - begin_;
  // The block that holds the chunk's last byte begins with the rest of its
  // line, which is this chunk's.
  next_block_ = end > 0 ? std::max(block + 1, (offset + end - 1) / block_size) : block + 1;
  // A Ctrl-Z ends the input; ReadOn looked for one in what it read.
  if (const void* stop = std::memchr(bytes_.get() + begin_, '\x1A', std::min(end, got) - begin_)) {
    size_ = static_cast<size_t>(static_cast<const char*>(stop) - (bytes_.get() + begin_));
    ends_input_ = true;
  }
  Prepare();
  return true;
}

// A read of the file failed: the chunk is empty and ends the input.
bool TextChunk::Failed(size_t block) {
  Clear();
  read_failed_ = ends_input_ = true;
  next_block_ = block + 1;
  return true;
}

// Reads on from `offset` to the end of a line that runs on far past the
// block, as long as the chunk holds at most `most` bytes. False when it
// would hold more.
bool TextChunk::ReadOn(int fd, size_t offset, size_t most, WorkQueue* helpers) {
  constexpr size_t kFirstStep = 1 << 16;
  const size_t kLastStep = helpers != nullptr ? size_t{1} << 25 : size_t{1} << 22;
  // Room for the rest of the file at once, and for a read past it, so that
  // a very long line is not copied again at each growth.
  size_t expected = 0;
  struct stat info;
  if (Files().Fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) > offset) {
    expected = static_cast<size_t>(info.st_size) - offset;
  }
  Reserve(used_ + std::min(expected, most) + kFirstStep);
  size_t step = kFirstStep;
  for (;;) {
    if (used_ - begin_ >= most) return false;
    size_t before = used_;
    size_t wanted = std::min(step, most - (used_ - begin_));
    // No further than the file's end, as far as its size tells.
    if (expected > 0) wanted = std::min(wanted, std::max(expected, kFirstStep));
    size_t got = Read(fd, offset, wanted, helpers);
    offset += got;
    expected -= std::min(expected, got);
    // The line ends at a newline, or the input at a Ctrl-Z before it.
    const char* read = bytes_.get() + before;
    const void* stop = std::memchr(read, '\x1A', got);
    size_t scan = stop ? static_cast<size_t>(static_cast<const char*>(stop) - read) : got;
    if (const void* newline = std::memchr(read, '\n', scan)) {
      used_ = static_cast<size_t>(static_cast<const char*>(newline) - bytes_.get()) + 1;
      return true;
    }
    if (stop != nullptr || got < wanted) {
      used_ = before + scan;
      ends_input_ = true;  // at the Ctrl-Z, or the end of the file
      return true;
    }
    // A long line: the steps grow with it, so that it is read in few reads.
    step = std::min(2 * step, kLastStep);
  }
}

// Makes room for `size` bytes, keeping those of the chunk; at least
// doubles the room when it grows.
void TextChunk::Reserve(size_t size) {
  if (capacity_ >= size) return;
  size = std::max(size, 2 * capacity_);
  // Mapping reads the bytes 64 at a time: room for one more block behind.
  std::unique_ptr<char[]> larger(new char[size + 64]);
  if (used_ > 0) std::memcpy(larger.get(), bytes_.get(), used_);
  bytes_ = std::move(larger);
  capacity_ = size;
}

// Maps the newlines, and drops the carriage returns if there are any.
void TextChunk::Prepare() {
  if (size_ == 0) {
    newlines_.clear();
    return;
  }
  if (Map()) {
    char* data = bytes_.get() + begin_;
    size_t from = 0;
    size_t kept = 0;
    while (from < size_) {
      const void* cr = std::memchr(data + from, '\r', size_ - from);
      size_t run_end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : size_;
      if (kept != from) std::memmove(data + kept, data + from, run_end - from);
      kept += run_end - from;
      from = run_end + 1;
    }
    size_ = kept;
    Map();
  }
}

// Maps the newlines; tells whether the chunk holds a carriage return.
bool TextChunk::Map() {
  char* data = bytes_.get() + begin_;
  size_t words = (size_ + 63) / 64;
  std::memset(data + size_, 0, words * 64 - size_);  // nothing past the end
  newlines_.resize(words);
  uint64_t returns = 0;
  for (size_t word = 0; word < words; ++word) {
    newlines_[word] = ByteBits(data + 64 * word, '\n');
    returns |= ByteBits(data + 64 * word, '\r');
  }
  return returns != 0;
}
