// A temporary file of this process beside the file it will replace:
// ".NAME.PID.COUNT.tmp" in the same folder, created exclusively and locked
// (flock) for as long as it is open. It takes the final name in one rename;
// until then readers of the final name see the old file complete.
//
// A writer that dies leaves its file behind. RemoveDeadTempFiles removes
// such files, and only those: the pid in the name no longer runs and no
// one holds the lock, so a writer running beside us keeps its file.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>

class TempFile {
 public:
  TempFile() = default;
  // Removes the file if it never took its final name.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates the temporary file for `final_path` (a resolved name) with
  // `mode`. False, with errno set, when it cannot be created.
  bool Create(const std::string& final_path, mode_t mode);

  // Renames the file over its final name. False, with errno set, when the
  // rename failed; the file is then removed.
  bool Commit();
  // Removes the file.
  void Remove();

  const std::string& path() const { return path_; }
  const std::string& final_path() const { return final_path_; }
  int fd() const { return fd_; }

 private:
  void Forget();

  std::string path_;
  std::string final_path_;
  int fd_ = -1;
  int slot_ = -1;  // in the list that a signal handler removes
};

// Removes the temporary files for `final_path` (".NAME.PID.COUNT.tmp"
// beside it) whose writers no longer run.
void RemoveDeadTempFiles(const std::string& final_path);
// The same for each of `final_paths`, reading each of their folders once.
void RemoveDeadTempFiles(std::span<const std::string> final_paths);

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove this process's
// temporary files before the process ends as the signal would end it.
void RemoveTempFilesOnSignals();
