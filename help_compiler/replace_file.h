// Writing an output file in one step, so that a failed run leaves the
// previous file as it was.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Writes `bytes` to a new file beside `path` and renames it over `path`.
// Readers see the old file or the new one, never a part. On failure the new
// file is removed, `path` is untouched and `why` says what failed.
// The file is not synced to the disk: an output made again from its
// sources, as the compile's outputs are, goes there as the system sees fit.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& why);

// The same for a file written from `pieces`, one after the other.
bool ReplaceFileContent(const std::string& path, const std::vector<std::string_view>& pieces, std::string& why);

// Up to four bytes of a file, at `at`.
struct FilePatch {
  std::size_t at = 0;
  std::size_t size = 0;
  std::array<char, 4> bytes{};
};

// The same in steps: parts of the new file are written at their offsets,
// some on a thread of their own while the caller makes the rest, and the
// file then takes `path`'s place. Dropped before Replace, or after a failed
// one, the new file is removed and `path` is untouched.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes `pieces`, one after the other, from `offset` on the writing
  // thread (here, at once, when the system gives none). They stay valid
  // until Replace returns or the replacement is dropped.
  void StartWriting(std::size_t offset, std::vector<std::string_view> pieces);
  // Writes `bytes` from `offset` on the writing thread, after what was
  // handed to it before.
  void WriteLater(std::size_t offset, std::string bytes);
  // The same for `pieces`, one after the other, views of what `owner`
  // holds (let go once they are written).
  void WriteLater(std::size_t offset, std::vector<std::string_view> pieces, std::shared_ptr<const void> owner);
  // On the writing thread, once what it was handed before is written: sets
  // `patches` in the file (they fall in what was written, in order).
  void PatchLater(std::vector<FilePatch> patches);
  // Writes `pieces` from `offset` here, once what the thread was handed is
  // written.
  void Write(std::size_t offset, const std::vector<std::string_view>& pieces);
  // Once everything is written: the new file in `path`'s place. False,
  // with `why`, when any write or this failed.
  bool Replace(std::string& why);

 private:
  struct Job {
    std::size_t offset = 0;
    std::vector<std::string_view> pieces;
    std::string bytes;  // owned, when the pieces are not
    std::shared_ptr<const void> owner;  // what the pieces view, when given
    std::vector<FilePatch> patches;  // a patch job's
  };

  bool Open();
  void Queue(Job job);
  // 0, or what failed.
  int Do(Job& job);
  void Run();
  void WaitForWriting();
  void Failed(int error);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;  // the thread is writing a job
  bool stopping_ = false;
  int error_ = 0;  // the first failure
  std::thread writing_;
  bool threadless_ = false;  // no thread to be had: jobs are written at once
  bool replaced_ = false;
};
