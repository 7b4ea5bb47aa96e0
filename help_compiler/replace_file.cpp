#include "help_compiler/replace_file.h"

#include <fcntl.h>
#include <sys/mman.h>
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
    // 0666 and the umask: the mode any new file of the user gets. Open for
    // reading too, so that what was written can be mapped and patched.
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes `pieces` one after the other from `offset`, many in one call:
// |TOPIC of raw blocks is three pieces a block. 0, or what failed.
int WritePieces(int fd, std::size_t offset, const std::vector<std::string_view>& pieces) {
  std::size_t at = offset;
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

// Sets `patches` (in order, in bytes written before) through mappings of
// the file, still in the system's cache (a write each would take a call
// each), a few megabytes at a time: mapped, they count as the program's
// memory. 0, or what failed.
int SetPatches(int fd, const std::vector<FilePatch>& patches) {
  constexpr std::size_t kWindow = std::size_t{4} << 20;
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t p = 0; p < patches.size();) {
    std::size_t base = patches[p].at / page * page, end = base;
    std::size_t q = p;
    for (; q < patches.size() && patches[q].at >= base && patches[q].at + patches[q].size <= base + kWindow; ++q)
      end = std::max(end, patches[q].at + patches[q].size);
    void* mapped = ::mmap(nullptr, end - base, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(base));
    for (; p < q; ++p) {
      const FilePatch& patch = patches[p];
      if (mapped != MAP_FAILED) {
        std::memcpy(static_cast<char*>(mapped) + (patch.at - base), patch.bytes.data(), patch.size);
      } else if (::pwrite(fd, patch.bytes.data(), patch.size, static_cast<off_t>(patch.at)) !=
                 static_cast<ssize_t>(patch.size)) {
        return errno != 0 ? errno : EIO;
      }
    }
    if (mapped != MAP_FAILED) ::munmap(mapped, end - base);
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
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  if (writing_.joinable()) writing_.join();
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !replaced_) ::unlink(temp_.c_str());
}

// The new file, made on the first write.
// (Only the caller's thread opens it, before the writing thread starts.)
bool FileReplacement::Open() {
  if (fd_ >= 0) return true;
  std::lock_guard lock(mutex_);
  if (error_ != 0) return false;
  fd_ = CreateBeside(path_, temp_);
  if (fd_ < 0) {
    error_ = errno != 0 ? errno : EIO;
    temp_.clear();
  }
  return fd_ >= 0;
}

void FileReplacement::Failed(int error) {
  std::lock_guard lock(mutex_);
  if (error_ == 0) error_ = error;
}

void FileReplacement::Queue(Job job) {
  if (!Open()) return;
  if (!writing_.joinable() && !threadless_ && !StartThread(writing_, [this] { Run(); })) threadless_ = true;
  if (threadless_) {
    std::lock_guard lock(mutex_);
    if (error_ == 0) error_ = Do(job);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

// The writing thread: the jobs in the order they came, each let go once
// written.
void FileReplacement::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // After a failed write the bytes to patch may be missing: a mapping
    // would fault on them.
    bool skip = error_ != 0;
    lock.unlock();
    int error = skip ? 0 : Do(job);
    job = Job();
    lock.lock();
    busy_ = false;
    if (error != 0 && error_ == 0) error_ = error;
    changed_.notify_all();
  }
}

void FileReplacement::WaitForWriting() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void FileReplacement::StartWriting(std::size_t offset, std::vector<std::string_view> pieces) {
  WriteLater(offset, std::move(pieces), nullptr);  // the caller keeps what they view
}

void FileReplacement::WriteLater(std::size_t offset, std::string bytes) {
  if (bytes.empty()) return;
  Job job;
  job.offset = offset;
  job.bytes = std::move(bytes);
  Queue(std::move(job));
}

void FileReplacement::WriteLater(std::size_t offset, std::vector<std::string_view> pieces,
                                 std::shared_ptr<const void> owner) {
  Job job;
  job.offset = offset;
  job.pieces = std::move(pieces);
  job.owner = std::move(owner);
  Queue(std::move(job));
}

void FileReplacement::PatchLater(std::vector<FilePatch> patches) {
  if (patches.empty()) return;
  Job job;
  job.patches = std::move(patches);
  Queue(std::move(job));
}

int FileReplacement::Do(Job& job) {
  if (!job.patches.empty()) return SetPatches(fd_, job.patches);
  if (!job.bytes.empty()) job.pieces = {job.bytes};
  return WritePieces(fd_, job.offset, job.pieces);
}

void FileReplacement::Write(std::size_t offset, const std::vector<std::string_view>& pieces) {
  // After what was handed to the thread: the two may write the same bytes.
  WaitForWriting();
  if (!Open()) return;
  if (int error = WritePieces(fd_, offset, pieces)) Failed(error);
}

bool FileReplacement::Replace(std::string& why) {
  WaitForWriting();
  Open();  // a file of nothing written is made too
  int error;
  {
    std::lock_guard lock(mutex_);
    error = error_;
  }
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
