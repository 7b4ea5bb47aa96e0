#include "help_compiler/replace_file.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os/threads.h"

namespace {

// Pieces handed to one writev, at most (the system's limit is 1024).
constexpr std::size_t kBatch = 1024;

// A name beside `path` that no other file has, created and opened for
// writing; -1 when none could be made.
int CreateBeside(const std::string& path, std::string& temp) {
  static unsigned counter = 0;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Room for ".", ".PID-COUNT.tmp" in a name of at most 255 bytes, so that
  // an output whose own name is near that limit can still be written.
  name.resize(std::min<size_t>(name.size(), 255 - 1 - (1 + 10 + 1 + 10 + 4)));
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
           std::to_string(++counter) + ".tmp";
    // 0666 and the umask: the mode any new file of the user gets.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Asks the system to start writing [from, from + size) of the file to the
// disk now, without waiting: the fsync at the end then waits for less.
void StartWriteBack(int fd, std::size_t from, std::size_t size) {
#if defined(SYNC_FILE_RANGE_WRITE)
  ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)from;
  (void)size;
#endif
}

// Writes `pieces` one after the other from `offset`, many in one call:
// |TOPIC of raw blocks is three pieces a block. Each few megabytes written
// go to the disk while the next are written. 0, or what failed.
int WritePieces(int fd, std::size_t offset, const std::vector<std::string_view>& pieces) {
  constexpr std::size_t kWriteBackEvery = std::size_t{4} << 20;
  std::size_t at = offset, sent_to_disk = offset;
  std::vector<iovec> batch;
  for (std::size_t next = 0; next < pieces.size();) {
    batch.clear();
    for (; next < pieces.size() && batch.size() < kBatch; ++next)
      if (!pieces[next].empty())
        batch.push_back({const_cast<char*>(pieces[next].data()), pieces[next].size()});
    std::size_t first = 0;
    while (first < batch.size()) {
      ssize_t written = ::pwritev(fd, batch.data() + first, static_cast<int>(batch.size() - first),
                                  static_cast<off_t>(at));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return written == 0 ? ENOSPC : errno;
      at += static_cast<std::size_t>(written);
      if (at - sent_to_disk >= kWriteBackEvery) {
        StartWriteBack(fd, sent_to_disk, at - sent_to_disk);
        sent_to_disk = at;
      }
      // Past the pieces written whole; into the one written in part.
      std::size_t done = static_cast<std::size_t>(written);
      while (first < batch.size() && done >= batch[first].iov_len) done -= batch[first++].iov_len;
      if (first < batch.size()) {
        batch[first].iov_base = static_cast<char*>(batch[first].iov_base) + done;
        batch[first].iov_len -= done;
      }
    }
  }
  return 0;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& why) {
  return ReplaceFileContent(path, std::vector<std::string_view>{bytes}, why);
}

bool ReplaceFileContent(const std::string& path, const std::vector<std::string_view>& pieces, std::string& why) {
  FileReplacement replacement(path);
  replacement.Write(0, pieces);
  return replacement.Replace(why);
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  WaitForWriting();
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !replaced_) ::unlink(temp_.c_str());
}

// The new file, made on the first write.
bool FileReplacement::Open() {
  if (fd_ >= 0 || error_ != 0) return fd_ >= 0;
  fd_ = CreateBeside(path_, temp_);
  if (fd_ < 0) {
    error_ = errno != 0 ? errno : EIO;
    temp_.clear();
  }
  return fd_ >= 0;
}

void FileReplacement::WriteHere(std::size_t offset, const std::vector<std::string_view>& pieces) {
  if (!Open()) return;
  int error = WritePieces(fd_, offset, pieces);
  if (error_ == 0) error_ = error;
}

void FileReplacement::StartWriting(std::size_t offset, std::vector<std::string_view> pieces) {
  WaitForWriting();
  if (!Open()) return;
  started_ = std::move(pieces);
  int fd = fd_;
  if (!StartThread(writing_, [this, fd, offset] { writing_error_ = WritePieces(fd, offset, started_); }))
    WriteHere(offset, started_);
}

void FileReplacement::Write(std::size_t offset, const std::vector<std::string_view>& pieces) {
  // After what was started: the two may write the same bytes.
  WaitForWriting();
  WriteHere(offset, pieces);
}

void FileReplacement::WaitForWriting() {
  if (!writing_.joinable()) return;
  writing_.join();
  if (error_ == 0) error_ = writing_error_;
  writing_error_ = 0;
}

bool FileReplacement::Replace(std::string& why) {
  WaitForWriting();
  Open();  // a file of nothing written is made too
  int error = error_;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (fd_ >= 0 && ::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    why = std::strerror(error);
    return false;
  }
  replaced_ = true;
  return true;
}
