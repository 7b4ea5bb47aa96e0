// Writing an output file in one step, so that a failed run leaves the
// previous file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Writes `bytes` to a new file beside `path` and renames it over `path`.
// Readers see the old file or the new one, never a part. On failure the new
// file is removed, `path` is untouched and `why` says what failed.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& why);

// The same for a file written from `pieces`, one after the other.
bool ReplaceFileContent(const std::string& path, const std::vector<std::string_view>& pieces, std::string& why);

// The same in steps: parts of the new file are written at their offsets,
// one of them while the caller makes the rest, and the file then takes
// `path`'s place. Dropped before Replace, or after a failed one, the new
// file is removed and `path` is untouched.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes `pieces`, one after the other, from `offset` on a thread of its
  // own (here, at once, when the system gives none). They stay valid until
  // Replace returns or the replacement is dropped.
  void StartWriting(std::size_t offset, std::vector<std::string_view> pieces);
  // Writes `pieces` from `offset` here, once what was started is written.
  void Write(std::size_t offset, const std::vector<std::string_view>& pieces);
  // Once what was started is written: the new file to the disk and in
  // `path`'s place. False, with `why`, when any write or this failed.
  bool Replace(std::string& why);

 private:
  bool Open();
  void WriteHere(std::size_t offset, const std::vector<std::string_view>& pieces);
  void WaitForWriting();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;  // the first write's failure
  std::thread writing_;
  int writing_error_ = 0;  // what the thread's write failed with
  std::vector<std::string_view> started_;
  bool replaced_ = false;
};
