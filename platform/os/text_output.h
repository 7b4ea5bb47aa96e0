// A text file being written by the original platform's rule: every "\n"
// becomes CR LF. Writes are buffered; a failure of a write, of a flush or
// of the close is kept, and every later write is dropped.
//
// With write-behind on, full buffers are written by a thread of its own
// while the next fill, so a failed write shows some buffers later: at a
// later write, at Settle or at Close. The file receives the same bytes.
//
// A TextOutput can also gather its text in memory, to be written to a file
// later with WriteRaw.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/write_behind.h"

class TextOutput {
 public:
  static constexpr size_t kBufferSize = 1 << 18;
  static constexpr size_t kShortPiece = 32;
  // How many full buffers may wait to be written behind.
  static constexpr size_t kBuffersBehind = 16;

  TextOutput() = default;
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Opens `name` (resolved as ResolveName does), emptied ("wt") or for
  // appending ("at"), creating it when missing. False when it cannot be
  // opened.
  bool Create(std::string_view name);
  bool Append(std::string_view name);
  // The same for a path that names the file exactly, such as a temporary
  // file's: it is opened without a look-up.
  bool CreateAt(const std::string& path);
  bool AppendAt(const std::string& path);
  // Starts gathering text in memory, empty, with room for about
  // `expected` bytes at first.
  void CreateInMemory(size_t expected = kBufferSize);

  // Writes `text` with each "\n" as CR LF. False when this write failed or
  // an earlier one had.
  bool Write(std::string_view text) {
    // Short pieces, the most common, are copied a byte at a time, which costs
    // less than a search and a copy; inline, a literal's copy is unrolled.
    if (text.size() <= kShortPiece && writable_ && used_ + 2 * text.size() <= capacity_) {
      char* out = buffer_.get() + used_;
      size_t newlines = 0;
      for (char c : text) {
        if (c == '\n') {
          *out++ = '\r';
          ++newlines;
        }
        *out++ = c;
      }
      used_ = static_cast<size_t>(out - buffer_.get());
      newlines_ += newlines;
      return true;
    }
    return WriteLong(text);
  }

  // Write for a piece of one line: `line` holds no newline, or one as its
  // last character, so no search for newlines is needed. (Inline: a piece
  // that fits in the buffer is one copy.)
  bool WriteLine(std::string_view line) {
    size_t size = line.size();
    if (writable_ && used_ + size + 1 <= capacity_) {
      char* out = buffer_.get() + used_;
      std::memcpy(out, line.data(), size);
      if (size > 0 && line.back() == '\n') {
        out[size - 1] = '\r';
        out[size++] = '\n';
        ++newlines_;
      }
      used_ += size;
      return true;
    }
    return WriteLineLong(line);
  }

  // Writes `bytes` as they are, such as text gathered in memory.
  bool WriteRaw(std::string_view bytes);
  // The same without a copy when writing behind: the bytes stay the
  // caller's, unchanged until WaitLent with the number returned (0 when
  // they were written at once).
  size_t WriteLent(std::string_view bytes);
  void WaitLent(size_t ticket);

  // Flushes and closes. False when anything written was lost.
  bool Close();

  // Turns write-behind on for the files opened from now on.
  void SetWriteBehind(bool on) { write_behind_ = on; }

  // Waits for the buffer being written behind, if any. False when this or
  // an earlier write failed.
  bool Settle();

  // The text gathered in memory, as it would reach a file.
  std::string_view gathered() const { return {buffer_.get(), used_}; }

  // The newlines that Write and WriteLine took since the file was opened
  // or the gathering started; raw bytes are not looked at.
  size_t newlines() const { return newlines_; }

  bool is_open() const { return fd_ >= 0 || in_memory_; }
  bool failed() const { return failed_; }

 private:
  static std::unique_ptr<char[]> TakeSpare();
  bool Open(const std::string& resolved, int flags);
  bool WriteLong(std::string_view text);
  bool WriteLineLong(std::string_view line);
  bool Put(std::string_view bytes);
  bool WriteAll(std::string_view bytes);
  bool Flush();
  void Fail();

  int fd_ = -1;
  bool in_memory_ = false;
  bool failed_ = false;
  bool writable_ = false;  // open and not failed
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  size_t newlines_ = 0;
  bool write_behind_ = false;
  std::unique_ptr<WriteBehind> behind_;  // started at the first flush
};
