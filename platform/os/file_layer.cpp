/*
 * Passes each file call on to the system call it is named for, and keeps the process-wide choice
 * of layer. Callers fetch the layer through Files(), so a switch by UseFileLayer takes effect at
 * their next fetch. A descriptor means something only to the layer that gave it, which is why a
 * switch has to wait until no file is open.
 */
#include "platform/os/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

class SystemFiles final : public FileLayer {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  int Close(int fd) override { return ::close(fd); }
  int Stat(const char* path, struct stat* info) override { return ::stat(path, info); }
  int Lstat(const char* path, struct stat* info) override { return ::lstat(path, info); }
  int Fstat(int fd, struct stat* info) override { return ::fstat(fd, info); }
  int Access(const char* path, int mode) override { return ::access(path, mode); }
  ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset) override {
    return ::pread(fd, bytes, count, offset);
  }
  ssize_t Write(int fd, const void* bytes, size_t count) override { return ::write(fd, bytes, count); }
  int Fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Flock(int fd, int operation) override { return ::flock(fd, operation); }
  int Rename(const char* from, const char* to) override { return ::rename(from, to); }
  int Unlink(const char* path) override { return ::unlink(path); }
  bool ListFolder(const char* path, std::vector<std::string>& names) override {
    names.clear();
    // Closed on every way out, an allocation that fails included.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path), ::closedir);
    // No deleter runs on a null pointer, so errno from opendir reaches the caller, with the list
    // already emptied.
    if (dir == nullptr) return false;
    while (dirent* entry = ::readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        // Copied, because the next readdir may overwrite the entry.
        names.emplace_back(entry->d_name);
      }
    }
    return true;
  }
};

SystemFiles g_system;
std::atomic<FileLayer*> g_layer{&g_system};

}  // namespace

// The relaxed load orders no other memory, so a new layer's own setup must reach other threads by
// other means, such as starting them after the switch.
FileLayer& Files() { return *g_layer.load(std::memory_order_relaxed); }

void UseFileLayer(FileLayer* layer) { g_layer.store(layer != nullptr ? layer : &g_system); }

bool UsingSystemFiles() { return g_layer.load(std::memory_order_relaxed) == &g_system; }
