// File access with the original platform's semantics, on every platform,
// because the generated files are read by its tools:
// - names: '\\' separates folders as '/' does, and each part of a name is
//   matched against the disk without regard to case;
// - reading text: a UTF-8 byte order mark at the start is skipped, every
//   carriage return is dropped, a Ctrl-Z byte ends the input;
// - writing text: every "\n" becomes CR LF.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// The name as it is found on disk: separators turned into '/', each part
// spelled as the existing entry that matches it without regard to case.
// Parts that match nothing keep their spelling.
std::string ResolveName(std::string_view name);

// What identifies a file however its name is spelled.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A regular file's identity and the facts that tell whether it changed.
struct FileStamp {
  FileIdentity identity;
  off_t size = 0;
  long long modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Looks up a resolved name. False when it names nothing readable as a file
// (missing, a folder, a device that is not a regular file is accepted).
bool StampFile(const std::string& resolved, FileStamp& stamp);

// A text file being read line by line by the reading rules above, through
// a buffer that is used again for every line, so that reading a large file
// costs no memory of its size. A line longer than the buffer grows it.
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
  // none. It stays valid until the next call. False at the end of the input;
  // a read error ends the input like the end of the file.
  bool NextLine(std::string_view& line);

  // The next line if the buffer holds all of it, with its newline, and
  // `starts` accepts its first character; otherwise false, and nothing is
  // read or taken. (Inline: it serves the most common lines.)
  bool NextLineIf(bool (*starts)(char), std::string_view& line) {
    if (begin_ >= end_ || !starts(buffer_[begin_])) return false;
    const char* data = buffer_.get();
    const void* newline = std::memchr(data + begin_, '\n', end_ - begin_);
    if (newline == nullptr) {
      scanned_ = end_;  // the unfinished line holds no newline so far
      return false;
    }
    size_t stop = static_cast<size_t>(static_cast<const char*>(newline) - data) + 1;
    line = std::string_view(data + begin_, stop - begin_);
    begin_ = scanned_ = stop;
    return true;
  }

  void Close();

 private:
  bool Fill();
  size_t Clean(size_t from, size_t to);

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;    // the next line's first byte
  size_t scanned_ = 0;  // bytes before this hold no newline of the next line
  size_t end_ = 0;      // the end of the bytes read and cleaned
  size_t unread_ = 0;   // what the file's size says is still to read
  bool at_start_ = true;
  bool at_end_ = false;
};

// A text file being written. Writes are buffered; a failure of a write, of
// a flush or of the close is kept, and every later write is dropped.
class TextOutput {
 public:
  static constexpr size_t kBufferSize = 1 << 18;
  static constexpr size_t kShortPiece = 32;

  TextOutput() = default;
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Opens `name` (resolved as above), emptied ("wt") or for appending
  // ("at"), creating it when missing. False when it cannot be opened.
  bool Create(std::string_view name);
  bool Append(std::string_view name);

  // Writes `text` with each "\n" as CR LF. False when this write failed or
  // an earlier one had.
  bool Write(std::string_view text) {
    // Short pieces, the most common, are copied a byte at a time, which costs
    // less than a search and a copy; inline, a literal's copy is unrolled.
    if (text.size() <= kShortPiece && fd_ >= 0 && !failed_ && used_ + 2 * text.size() <= kBufferSize) {
      char* out = buffer_.get() + used_;
      for (char c : text) {
        if (c == '\n') *out++ = '\r';
        *out++ = c;
      }
      used_ = static_cast<size_t>(out - buffer_.get());
      return true;
    }
    return WriteLong(text);
  }

  // Write for a piece of one line: `line` holds no newline, or one as its
  // last character, so no search for newlines is needed. (Inline: a piece
  // that fits in the buffer is one copy.)
  bool WriteLine(std::string_view line) {
    size_t size = line.size();
    if (fd_ >= 0 && !failed_ && used_ + size + 1 <= kBufferSize) {
      char* out = buffer_.get() + used_;
      std::memcpy(out, line.data(), size);
      if (size > 0 && line.back() == '\n') {
        out[size - 1] = '\r';
        out[size++] = '\n';
      }
      used_ += size;
      return true;
    }
    return WriteLineLong(line);
  }

  // Flushes and closes. False when anything written was lost.
  bool Close();

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return failed_; }

 private:
  bool Open(std::string_view name, int flags);
  bool WriteLong(std::string_view text);
  bool WriteLineLong(std::string_view line);
  bool Put(std::string_view bytes);
  bool WriteAll(std::string_view bytes);
  bool Flush();

  int fd_ = -1;
  bool failed_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};
