// File access with the original platform's semantics, on every platform,
// because the generated files are read by its tools:
// - names: '\\' separates folders as '/' does, and each part of a name is
//   matched against the disk without regard to case;
// - reading text: a UTF-8 byte order mark at the start is skipped, every
//   carriage return is dropped, a Ctrl-Z byte ends the input;
// - writing text: every "\n" becomes CR LF.
#pragma once

#include <sys/types.h>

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

// Reads a whole text file by the reading rules above. False when the file
// cannot be opened for reading or is a folder.
bool ReadTextFile(const std::string& resolved, std::string& content);

// Applies the reading rules to raw bytes, in place.
void CleanText(std::string& bytes);

// A text file being written. Writes are buffered; a failure of a write, of
// a flush or of the close is kept, and every later write is dropped.
class TextOutput {
 public:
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
  bool Write(std::string_view text);

  // Flushes and closes. False when anything written was lost.
  bool Close();

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return failed_; }

 private:
  bool Open(std::string_view name, int flags);
  bool Put(std::string_view bytes);
  bool WriteAll(std::string_view bytes);
  bool Flush();

  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};
