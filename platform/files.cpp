#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kOutputBufferSize = TextOutput::kBufferSize;
constexpr size_t kInputBufferSize = 1 << 18;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// The entry of `folder` spelled like `part` without regard to case; the
// first in byte order when several are.
std::string FindEntry(const std::string& folder, std::string_view part) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::string(part);
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, part)) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return std::string(part);
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ResolveName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  std::string resolved = path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (!part.empty()) {
      std::string folder = resolved;
      if (part == "." || part == ".." || Exists(folder + std::string(part))) {
        resolved += part;
      } else {
        resolved += FindEntry(folder, part);
      }
      if (end < path.size()) resolved += '/';
    } else if (end == path.size() && !resolved.empty() && resolved.back() != '/') {
      resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

bool StampFile(const std::string& resolved, FileStamp& stamp) {
  struct stat info;
  if (::stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  stamp.identity = {info.st_dev, info.st_ino};
  stamp.size = info.st_size;
  stamp.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return true;
}

TextInput::~TextInput() { Close(); }

// Only a regular file is read: a pipe could block the build and a device
// such as /dev/zero would never end it. O_NONBLOCK keeps the open of a pipe
// from waiting for a writer; it changes nothing for a regular file.
bool TextInput::Open(const std::string& resolved, FileStamp& stamp) {
  Close();
  fd_ = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  stamp.identity = {info.st_dev, info.st_ino};
  stamp.size = info.st_size;
  stamp.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  unread_ = static_cast<size_t>(info.st_size);
  if (!buffer_) {
    buffer_.reset(new char[kInputBufferSize]);
    capacity_ = kInputBufferSize;
  }
  return true;
}

void TextInput::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  begin_ = scanned_ = end_ = 0;
  at_start_ = true;
  at_end_ = false;
}

bool TextInput::NextLine(std::string_view& line) {
  if (!buffer_) return false;
  for (;;) {
    const char* data = buffer_.get();
    const void* newline = std::memchr(data + scanned_, '\n', end_ - scanned_);
    if (newline != nullptr) {
      size_t stop = static_cast<size_t>(static_cast<const char*>(newline) - data) + 1;
      line = std::string_view(data + begin_, stop - begin_);
      begin_ = scanned_ = stop;
      return true;
    }
    scanned_ = end_;
    if (!Fill()) break;
  }
  if (begin_ == end_) return false;
  line = std::string_view(buffer_.get() + begin_, end_ - begin_);
  begin_ = scanned_ = end_;
  return true;
}

// Reads more bytes behind the unfinished line, moving it to the front of
// the buffer first, or growing the buffer when it fills the buffer. False
// when the input has ended.
bool TextInput::Fill() {
  if (at_end_ || fd_ < 0) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    // A line longer than the buffer: make room for the rest of the file at
    // once, so that a very long line is copied once and not at each doubling.
    size_t rest = unread_ > 0 ? unread_ + 1 : 0;
    size_t larger_capacity = std::max(2 * capacity_, end_ + rest);
    std::unique_ptr<char[]> larger(new char[larger_capacity]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = larger_capacity;
  }
  size_t from = end_;
  // The byte order mark needs the file's first three bytes at once.
  size_t wanted = at_start_ ? kByteOrderMark.size() : 1;
  while (end_ - from < wanted) {
    ssize_t got = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      at_end_ = true;
      break;
    }
    end_ += static_cast<size_t>(got);
    unread_ -= std::min(unread_, static_cast<size_t>(got));
  }
  if (at_start_) {
    at_start_ = false;
    if (std::string_view(buffer_.get(), end_).starts_with(kByteOrderMark)) {
      from = begin_ = scanned_ = kByteOrderMark.size();
    }
  }
  end_ = Clean(from, end_);
  if (at_end_) {
    ::close(fd_);
    fd_ = -1;
  }
  return from < end_ || !at_end_;
}

// Applies the reading rules to the bytes [from, to) just read: a Ctrl-Z
// ends the input there, and carriage returns are dropped. Returns the new
// end of the bytes.
size_t TextInput::Clean(size_t from, size_t to) {
  char* data = buffer_.get();
  if (const void* stop = std::memchr(data + from, '\x1A', to - from)) {
    to = static_cast<size_t>(static_cast<const char*>(stop) - data);
    at_end_ = true;
  }
  size_t kept = from;
  while (from < to) {
    const void* cr = std::memchr(data + from, '\r', to - from);
    size_t run_end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : to;
    if (kept != from) std::memmove(data + kept, data + from, run_end - from);
    kept += run_end - from;
    from = run_end + 1;
  }
  return kept;
}

TextOutput::~TextOutput() {
  if (fd_ >= 0) Close();
}

bool TextOutput::Create(std::string_view name) { return Open(name, O_TRUNC); }

bool TextOutput::Append(std::string_view name) { return Open(name, O_APPEND); }

bool TextOutput::Open(std::string_view name, int flags) {
  if (fd_ >= 0) Close();
  failed_ = false;
  used_ = 0;
  std::string resolved = ResolveName(name);
  if (resolved.empty()) return false;
  fd_ = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd_ < 0) return false;
  if (!buffer_) buffer_.reset(new char[kOutputBufferSize]);
  return true;
}

bool TextOutput::WriteLong(std::string_view text) {
  if (fd_ < 0 || failed_) return false;
  size_t from = 0;
  while (from < text.size()) {
    const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    size_t length = end - from;
    size_t needed = length + (nl ? 2 : 0);
    if (used_ + needed <= kOutputBufferSize && length < kOutputBufferSize) {
      // The line and its CR LF fit: copied at once, as the Puts below would.
      char* out = buffer_.get() + used_;
      std::memcpy(out, text.data() + from, length);
      if (nl) {
        out[length] = '\r';
        out[length + 1] = '\n';
      }
      used_ += needed;
    } else {
      if (!Put(text.substr(from, length))) return false;
      if (nl && !Put("\r\n")) return false;
    }
    from = end + (nl ? 1 : 0);
  }
  return true;
}

// WriteLine for a piece that does not fit in the buffer as it is.
bool TextOutput::WriteLineLong(std::string_view line) {
  if (fd_ < 0 || failed_) return false;
  if (line.empty() || line.back() != '\n') return Put(line);
  return Put(line.substr(0, line.size() - 1)) && Put("\r\n");
}

// Buffers `bytes`; a run larger than the buffer goes straight to the file,
// so a very long line costs no memory of its own.
bool TextOutput::Put(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (used_ + bytes.size() > kOutputBufferSize && !Flush()) return false;
  if (bytes.size() >= kOutputBufferSize) return WriteAll(bytes);
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return true;
}

bool TextOutput::WriteAll(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool TextOutput::Flush() {
  bool written = WriteAll(std::string_view(buffer_.get(), used_));
  used_ = 0;
  return written;
}

bool TextOutput::Close() {
  if (fd_ < 0) return !failed_;
  if (!failed_) Flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}
