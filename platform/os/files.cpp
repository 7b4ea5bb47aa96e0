#include "platform/os/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/file_layer.h"

namespace {

std::atomic<ReadAtCall> g_read_at{nullptr};

bool Exists(const std::string& path) {
  struct stat info;
  return Files().Lstat(path.c_str(), &info) == 0;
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
  std::vector<std::string> names;
  if (!Files().ListFolder(folder.empty() ? "." : folder.c_str(), names)) return std::string(part);
  std::vector<std::string> matches;
  for (std::string& name : names) {
    if (SameIgnoringCase(name, part)) matches.push_back(std::move(name));
  }
  if (matches.empty()) return std::string(part);
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ResolveName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  std::string resolved = path[0] == '/' ? "/" : "";
  std::string candidate;  // the folder so far and the part as given
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (!part.empty()) {
      candidate.assign(resolved).append(part);
      if (part == "." || part == ".." || Exists(candidate)) {
        resolved += part;
      } else {
        resolved += FindEntry(resolved, part);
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
  if (Files().Stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  stamp.identity = {info.st_dev, info.st_ino};
  stamp.size = info.st_size;
  stamp.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return true;
}

bool IsRegularFile(const std::string& resolved) {
  struct stat info;
  return Files().Stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = Files().Write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset) {
  ReadAtCall call = g_read_at.load(std::memory_order_relaxed);
  return call != nullptr ? call(fd, bytes, count, offset) : Files().ReadAt(fd, bytes, count, offset);
}

void UseReadAt(ReadAtCall call) { g_read_at.store(call); }
